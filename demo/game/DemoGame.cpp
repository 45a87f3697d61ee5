/*
 * Runs the sample's start-up steps as one coroutine chain, started by Start, in which Run awaits
 * each step before it begins the next. Steps that wait on a callback keep their result in a
 * shared_ptr, which the callback writes and a WaitUntil predicate polls. The login and background
 * waits also end at a real-time deadline, while the event and timer waits have none. A step that
 * times out only logs that, so the chain still goes on to the final quit with status 0.
 */
#include "DemoGame.h"

#include <memory>

#include <nlohmann/json.hpp>

#include "Core/Bundle/AssetMgr.h"
#include "Core/Bundle/BundleMgr.h"
#include "Core/Component/ObjectMgr.h"
#include "Core/Config/ResConfig.h"
#include "Core/Const/GameEvent.h"
#include "Core/HotUpdate/AssetMd5Mgr.h"
#include "Core/HotUpdate/BackLoad/BackLoadMgr.h"
#include "Core/Notify/NotifyMgr.h"
#include "Logic/LaunchApp.h"
#include "KQFramework/Tools/GCMonitorPro.h"
#include "Logic/LoadView.h"
#include "SDK/SDKManager.h"
#include "engine/bundles/Assets.h"
#include "engine/core/Application.h"
#include "engine/core/Console.h"
#include "engine/core/SettingsStore.h"
#include "engine/core/Time.h"

namespace {

constexpr float kTimerInterval = 0.25f;
constexpr int kTimerFirings = 3;
// How long the game waits for the background loader's stage before it quits all the same.
constexpr double kBackgroundStageSeconds = 20;
constexpr double kLoginSeconds = 10;
constexpr float kGameScreenSeconds = 1;

// Strips the end only: "hi \r\n" becomes "hi", and leading blanks stay. The empty test comes first
// because back() on an empty string is undefined.
std::string Trimmed(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
    return text;
}

// The account's id from the login record, never its token.
std::string AccountName(const std::string& account) {
    // With exceptions off, malformed text gives a discarded value. It is not an object, so it ends
    // in the length-only answer below.
    const auto json = nlohmann::json::parse(account, nullptr, false);
    // The order matters: a const json must not be indexed with a missing key. {"uid":"u1"} gives
    // "account u1", while a numeric uid falls through to the length.
    if (json.is_object() && json.contains("uid") && json["uid"].is_string())
        return "account " + json["uid"].get<std::string>();
    return "an account record of " + std::to_string(account.size()) + " characters";
}

}  // namespace

void DemoGame::Say(const std::string& line) { engine::Debug::Log("[game] " + line); }

// Run is static and takes the Ref by value, so the coroutine frame holds its own handle to the
// component instead of a bare this.
void DemoGame::Start() { StartCoroutine(Run(engine::RefTo(this))); }

void DemoGame::OnDestroy() {
    // Covers destruction while UseEventBus is still waiting. After a completed step, this repeats
    // the UnMsg already made there.
    if (auto bus = NotifyMgr::TryGetInstance()) bus->UnMsg(GameEvent::OpenLobbyUI, Receiver(this));
}

engine::Routine DemoGame::Run(engine::Ref<DemoGame> self) {
    co_await UseEventBus(self);
    co_await UseTimer();
    co_await UseBundles();
    co_await LogIn();
    // The memory monitor overlay: frame rate, heap figures and the force-collection button. It
    // starts drawing from its first frame, so the released screen already shows it.
    KQFramework::GCMonitorPro::Instance();
    co_await engine::NextFrame{};
    Say("memory monitor: shown in the top-right corner");
    HandBack();
    co_await AwaitBackgroundStage();
    // A moment of the game's own screen (and the monitor) before the sample quits.
    engine::WaitForSecondsRealtime look{kGameScreenSeconds};
    co_await look;
    Say("quit: the sample game is done (exit status 0)");
    engine::Application::Quit(0);
}

engine::Routine DemoGame::UseEventBus(engine::Ref<DemoGame> self) {
    // Empty means "not arrived yet", so the message sent below has to carry a non-empty string or
    // the wait would never end.
    auto received = std::make_shared<std::string>();
    NotifyMgr::GetInstance()->OnMsg(
        GameEvent::OpenLobbyUI,
        [self, received](const engine::Args& args) {
            if (self) *received = engine::ArgAs<std::string>(args, 0);
        },
        Receiver(self));
    // Taken before sending, so the difference logged below counts the frames the delivery took.
    const int64_t sentIn = engine::Time::frameCount();
    NotifyMgr::GetInstance()->SendMsg(GameEvent::OpenLobbyUI, {std::string("lobby")});
    auto arrived = [received] { return !received->empty(); };
    co_await engine::WaitUntil(arrived);
    NotifyMgr::GetInstance()->UnMsg(GameEvent::OpenLobbyUI, Receiver(self));
    Say("event bus: OpenLobbyUI(\"" + *received + "\") sent on the launcher's NotifyMgr reached the game's listener " +
        std::to_string(engine::Time::frameCount() - sentIn) + " frame(s) later, in a fixed step");
}

engine::Routine DemoGame::UseTimer() {
    auto firings = std::make_shared<int>(0);
    auto timer = std::make_shared<TimerEvent>();
    timer->mInterval = kTimerInterval;
    // The timer owns this callback, so capturing the shared_ptr itself would make a cycle that
    // keeps the TimerEvent alive.
    timer->mCallBack = [firings, weak = std::weak_ptr<TimerEvent>(timer)] {
        // Equality, not >=, asks for the removal once, on the third firing.
        if (++*firings == kTimerFirings)
            if (auto self = weak.lock()) ObjectMgr::GetInstance()->RemoveEvent(self);
    };
    const double startedAt = engine::Time::time();
    ObjectMgr::GetInstance()->AddEvent(timer);
    auto done = [firings] { return *firings >= kTimerFirings; };
    co_await engine::WaitUntil(done);
    Say("timer: a " + std::to_string(static_cast<int>(kTimerInterval * 1000)) + " ms TimerEvent on ObjectMgr fired " +
        std::to_string(*firings) + " times in " + std::to_string(static_cast<int>((engine::Time::time() - startedAt) * 1000)) +
        " ms of game time");
}

engine::Routine DemoGame::UseBundles() {
    auto welcome = BundleMgr::GetInstance()->LoadAsset<engine::TextAsset>("ui/main", "Assets/Texts/welcome.txt");
    if (welcome)
        Say("bundle ui/main through BundleMgr (" + std::to_string(AssetMgr::GetInstance()->CachedCount()) +
            " bundles cached with its dependencies): \"" + Trimmed(welcome->text()) + "\"");
    else
        Say("bundle ui/main through BundleMgr: no Assets/Texts/welcome.txt");
    // Gives the next step a fresh frame. It is also the only co_await here, and without one this
    // function would not be a coroutine.
    co_await engine::NextFrame{};
}

engine::Routine DemoGame::LogIn() {
    auto result = std::make_shared<std::string>();
    SDK::SDKManager::SetCallbackFunc([result](const SDK::StrMap& notification) {
        const auto* event = notification.Find("event");
        // Other notifications leave the result empty, so the wait goes on.
        if (!event || *event != "login") return;
        const auto* res = notification.Find("res");
        const auto* uri = notification.Find("uri");
        // Each field may be absent or hold a null, hence the two tests before the double
        // dereference. A res of "ok", a uri of {"uid":"u1"} and no msg give "ok, account u1"; a
        // missing res becomes "?".
        const auto* msg = notification.Find("msg");
        *result = (res && *res ? **res : std::string("?")) + (uri && *uri ? ", " + AccountName(**uri) : std::string()) +
                  (msg && *msg ? ", " + **msg : std::string());
    });
    // Asked only after the callback is set, so an answer delivered during the call itself is
    // caught too.
    SDK::SDKManager::ReqLogin({});
    const double end = engine::Time::realtimeSinceStartup() + kLoginSeconds;
    auto answered = [result, end] { return !result->empty() || engine::Time::realtimeSinceStartup() > end; };
    co_await engine::WaitUntil(answered);
    // Detaches the lambda on both outcomes, so a notification after the deadline no longer reaches
    // it.
    SDK::SDKManager::SetCallbackFunc({});
    Say("login through the channel SDK (" + std::string(SDK::SDKManager::SdkType().value_or("no SDK")) +
        "): " + (result->empty() ? std::string("no answer") : *result));
}

void DemoGame::HandBack() {
    auto launch = LaunchApp::sInstance;
    if (launch && launch->mLoadView) {
        launch->mLoadView->Release();
        Say("hand-back: LoadView.Release, the game has taken over from the loading screen");
    } else {
        Say("hand-back: no loading screen to release");
    }
}

// The background loader started by the update's hand-over step destroys itself once its stage
// is stored; the game waits for that (or gives up after a while) and says what is installed.
engine::Routine DemoGame::AwaitBackgroundStage() {
    // With no loader alive, there is nothing to wait for and the installed files are listed at
    // once.
    if (BackLoadModule::BackLoadMgr::TryGetInstance()) {
        const double end = engine::Time::realtimeSinceStartup() + kBackgroundStageSeconds;
        auto over = [end] {
            return !BackLoadModule::BackLoadMgr::TryGetInstance() || engine::Time::realtimeSinceStartup() > end;
        };
        co_await engine::WaitUntil(over);
        // The wait ends for either reason, so a loader that is still there means the deadline
        // passed.
        if (BackLoadModule::BackLoadMgr::TryGetInstance()) {
            Say("background: the stage did not finish within " + std::to_string(static_cast<int>(kBackgroundStageSeconds)) +
                " s");
            // Leaves only this step; Run resumes and still quits normally.
            co_return;
        }
    }
    AssetMd5Mgr staged;
    staged.LoadFromFile(ResConfig::externalResDir() + "CdnMd5Config.txt");
    std::string names;
    for (const auto& [name, cfg] : staged.mAssetDict)
        if (cfg->mState > 0) names += (names.empty() ? "" : ", ") + name + " (stage " + std::to_string(cfg->mState) + ")";
    Say("background: stage " + std::to_string(engine::SettingsStore::GetInt("BackLoadCdn")) +
        " stored; the staged files installed: " + (names.empty() ? std::string("none") : names));
}
