#include "DemoGame.h"

#include <memory>

#include "Core/Bundle/AssetMgr.h"
#include "Core/Bundle/BundleMgr.h"
#include "Core/Component/ObjectMgr.h"
#include "Core/Const/GameEvent.h"
#include "Core/Notify/NotifyMgr.h"
#include "engine/bundles/Assets.h"
#include "engine/core/Console.h"
#include "engine/core/Time.h"

namespace {

constexpr float kTimerInterval = 0.25f;
constexpr int kTimerFirings = 3;

std::string Trimmed(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
    return text;
}

}  // namespace

void DemoGame::Say(const std::string& line) { engine::Debug::Log("[game] " + line); }

void DemoGame::Start() { StartCoroutine(Run(engine::RefTo(this))); }

void DemoGame::OnDestroy() {
    if (auto bus = NotifyMgr::TryGetInstance()) bus->UnMsg(GameEvent::OpenLobbyUI, Receiver(this));
}

engine::Routine DemoGame::Run(engine::Ref<DemoGame> self) {
    co_await UseEventBus(self);
    co_await UseTimer();
    co_await UseBundles();
    co_await HandBack();
}

engine::Routine DemoGame::UseEventBus(engine::Ref<DemoGame> self) {
    auto received = std::make_shared<std::string>();
    NotifyMgr::GetInstance()->OnMsg(
        GameEvent::OpenLobbyUI,
        [self, received](const engine::Args& args) {
            if (self) *received = engine::ArgAs<std::string>(args, 0);
        },
        Receiver(self));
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
    timer->mCallBack = [firings, weak = std::weak_ptr<TimerEvent>(timer)] {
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
    co_await engine::NextFrame{};
}

engine::Routine DemoGame::HandBack() {
    Say("hand-back: the game has taken over from the loading screen (CloseLoadUI sent)");
    NotifyMgr::GetInstance()->SendMsg(GameEvent::CloseLoadUI);
    co_await engine::NextFrame{};
}
