#include "DemoLaunch.h"

#include <memory>
#include <stdexcept>
#include <string>

#include "Core/Bundle/AssetMgr.h"
#include "Core/Bundle/BundleMgr.h"
#include "Core/Component/ObjectMgr.h"
#include "Core/Config/AppConfig.h"
#include "Core/Config/ResConfig.h"
#include "Core/Const/GameEvent.h"
#include "Core/File/FilePathMgr.h"
#include "Core/HotUpdate/AssetMd5Mgr.h"
#include "Core/HotUpdate/BackLoad/BackLoadMgr.h"
#include "Core/HotUpdate/HotUpdateMgr.h"
#include "Core/Notify/NotifyMgr.h"
#include "Core/Util/Utils.h"
#include "Logic/DynamicConfig.h"
#include "Logic/LaunchApp.h"
#include "Logic/LoadDll.h"
#include "Plugins/ZUrerodevu/XPlatformUtility.h"
#include "engine/core/Console.h"
#include "engine/core/Screen.h"
#include "engine/core/SettingsStore.h"
#include "engine/core/Time.h"
#include "engine/net/HttpClient.h"

namespace {

// How long the demo waits for the background stage after the hand-over.
constexpr float kBackgroundStageSeconds = 20;

// The receiver identity of the progress printer (a receiver registers once per id, and the
// component itself listens to the update's results).
const char sPrinterTag = 0;

constexpr GameEvent kPrintedEvents[] = {
    GameEvent::HotUpdateExtractLocal,   GameEvent::HotUpdateLocalTotal,        GameEvent::HotUpdateLocalProgress,
    GameEvent::HotUpdateLocalOver,      GameEvent::HotUpdateRequestGameCenter, GameEvent::HotUpdateRemoteTotal,
    GameEvent::HotUpdateRemote,         GameEvent::HotUpdateConnectError,      GameEvent::HotUpdateOver,
    GameEvent::DownLoadApp,             GameEvent::BackDownLoadProgress,       GameEvent::BackDownLoadOver};

void Say(const std::string& line) { engine::Debug::Log("[demo] " + line); }

// A failure of the hand-over: printed, and the demo quits with kExitFailed.
class RoadFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

std::string Kb(double kb) { return engine::ToText(std::any(kb)) + " KB"; }

void Finish(int code) {
    if (DemoLaunch::sExitCode >= 0) return;
    DemoLaunch::sExitCode = code;
    engine::Application::Quit();
}

// Lets the bus deliver what was sent last (it dispatches in the fixed step), then quits.
engine::Routine FinishSoon(int code) {
    engine::WaitForSecondsRealtime settle{0.1f};
    co_await settle;
    Finish(code);
}

// The background loader started by the update's hand-over step destroys itself once its stage
// is stored; the demo waits for that (or gives up after a while) and says what is installed.
engine::Routine AwaitBackgroundStage() {
    if (BackLoadModule::BackLoadMgr::TryGetInstance()) {
        Say("waiting for the background loader's stage");
        const double end = engine::Time::realtimeSinceStartup() + kBackgroundStageSeconds;
        auto over = [end] {
            return !BackLoadModule::BackLoadMgr::TryGetInstance() || engine::Time::realtimeSinceStartup() > end;
        };
        co_await engine::WaitUntil(over);
        engine::WaitForSecondsRealtime settle{0.1f};
        co_await settle;
        if (BackLoadModule::BackLoadMgr::TryGetInstance()) {
            engine::Debug::LogError("[demo] the background stage did not finish within " +
                                    std::to_string(static_cast<int>(kBackgroundStageSeconds)) + " s");
            co_return;
        }
    }
    AssetMd5Mgr staged;
    staged.LoadFromFile(ResConfig::externalResDir() + "CdnMd5Config.txt");
    std::string names;
    for (const auto& [name, cfg] : staged.mAssetDict)
        if (cfg->mState > 0) names += (names.empty() ? "" : ", ") + name + " (stage " + std::to_string(cfg->mState) + ")";
    Say("background stage " + std::to_string(engine::SettingsStore::GetInt("BackLoadCdn")) +
        " stored; the staged files installed: " + (names.empty() ? std::string("none") : names));
}

// What the launch component will do once the update is over: the bundle loaders and file roots,
// then the code loader on the launch object, which loads the two code packages and calls the
// game logic's GameEntry.StartGame. The game hands back with CloseLoadUI (RegisterListeners).
engine::Routine HandOver(bool codeUpdated, engine::Ref<engine::SceneObject> launchObject) {
    std::string failure;
    try {
        AssetMgr::GetInstance()->initData();
        BundleMgr::GetInstance()->initData();
        FilePathMgr* paths = FilePathMgr::GetInstance();
        paths->PushRootPath(ResConfig::externalResDir());
        for (const char* search : {"Lua", "Configs", "funcdll"}) paths->PushSearchPathes(search);
        Say("file roots: " + ResConfig::externalResDir() + " with search paths Lua, Configs, funcdll");
        Say(std::string("hand-over to the code loader") + (codeUpdated ? " (the code packages were updated in this run)" : ""));
        auto loader = launchObject->AddComponent<LoadDll>();
        loader->StartCoroutine(loader->StartGame());
    } catch (const std::exception& e) {
        failure = e.what();
    }
    if (!failure.empty()) {
        engine::Debug::LogError("[demo] failed: " + failure);
        co_await FinishSoon(DemoLaunch::kExitFailed);
    }
}

// The game logic has taken over; the demo ends once the background loader has stored its stage.
engine::Routine AfterHandBack() {
    co_await AwaitBackgroundStage();
    Finish(DemoLaunch::kExitDone);
}

const char* EventName(GameEvent id) {
    switch (id) {
        case GameEvent::HotUpdateExtractLocal: return "HotUpdateExtractLocal";
        case GameEvent::HotUpdateLocalTotal: return "HotUpdateLocalTotal";
        case GameEvent::HotUpdateLocalProgress: return "HotUpdateLocalProgress";
        case GameEvent::HotUpdateLocalOver: return "HotUpdateLocalOver";
        case GameEvent::HotUpdateRequestGameCenter: return "HotUpdateRequestGameCenter";
        case GameEvent::HotUpdateRemote: return "HotUpdateRemote";
        case GameEvent::HotUpdateRemoteTotal: return "HotUpdateRemoteTotal";
        case GameEvent::HotUpdateConnectError: return "HotUpdateConnectError";
        case GameEvent::HotUpdateOver: return "HotUpdateOver";
        case GameEvent::DownLoadApp: return "DownLoadApp";
        case GameEvent::BackDownLoadProgress: return "BackDownLoadProgress";
        case GameEvent::BackDownLoadOver: return "BackDownLoadOver";
        default: return "?";
    }
}

std::string Describe(GameEvent id, const engine::Args& args) {
    std::string line = std::string("[event] ") + EventName(id);
    if (id == GameEvent::HotUpdateRemote && args.size() == 2)
        return line + " " + Kb(engine::ArgAs<double>(args, 0)) + " of " + Kb(engine::ArgAs<double>(args, 1));
    if (id == GameEvent::HotUpdateRemoteTotal && args.size() == 1)
        return line + " " + Kb(engine::ArgAs<double>(args, 0)) + " to download";
    if (id == GameEvent::BackDownLoadProgress && args.size() == 3)
        return line + " " + std::to_string(engine::ArgAs<uint64_t>(args, 0)) + " of " +
               std::to_string(engine::ArgAs<uint64_t>(args, 1)) + " KB";
    for (const auto& arg : args) line += " " + engine::ToText(arg);
    return line;
}

}  // namespace

void DemoLaunch::Start() {
    Say("start-up");
    engine::Console::SetStackTraceLogType(engine::LogType::Log, engine::StackTraceLogType::None);
    engine::Console::SetStackTraceLogType(engine::LogType::Warning, engine::StackTraceLogType::None);
    engine::Console::SetStackTraceLogType(engine::LogType::Error, engine::StackTraceLogType::ScriptOnly);
    engine::HttpClient::SetDefaultConnectionLimit(64);
    Utils::InitDeviceInfo();
    const int quality = engine::SettingsStore::HasKey("PhoneQuality") ? engine::SettingsStore::GetInt("PhoneQuality") : 1;
    Utils::SetQuality(quality);
    engine::Application::SetRunInBackground(true);
    engine::Screen::SetSleepTimeout(engine::SleepTimeout::NeverSleep);
    Utils::UpdateCACertificates();
    AppConfig::localAppVer() = Utils::CalacAppVersion(engine::Application::version());
    AppConfig::sUUID() = ZUrerodevu::XPlatformUtility::GetDeviceId();
    DynamicConfig::RunConfig();
    Say("app " + engine::Application::version() + " (code " + std::to_string(AppConfig::localAppVer()) +
        "), quality " + std::to_string(quality) + ", device id of " + std::to_string(AppConfig::sUUID().size()) +
        " characters, channel " + AppConfig::Channel() + "; the SDKs are not part of the demo");
    RegisterListeners();
    Say("hot update: writable bundle root " + ResConfig::externalResDir());
    HotUpdateMgr::GetInstance()->BeginHotUpdate();
}

void DemoLaunch::OnDestroy() {
    if (auto bus = NotifyMgr::TryGetInstance()) {
        for (GameEvent id : {GameEvent::HotUpdateOver, GameEvent::HotUpdateConnectError, GameEvent::DownLoadApp,
                             GameEvent::CloseLoadUI})
            bus->UnMsg(id, Receiver(this));
        for (GameEvent id : kPrintedEvents) bus->UnMsg(id, Receiver::Identity(&sPrinterTag));
    }
}

void DemoLaunch::RegisterListeners() {
    auto bus = NotifyMgr::GetInstance();
    auto self = engine::RefTo(this);
    // The results, registered first, so that the printer (called last-registered first) reports
    // each message before the demo acts on it.
    bus->OnMsg(
        GameEvent::HotUpdateOver, [self](const engine::Args&) { if (self) self->OnHotUpdateOver(); }, Receiver(this));
    bus->OnMsg(
        GameEvent::HotUpdateConnectError, [self](const engine::Args&) { if (self) self->OnHotUpdateConnectError(); },
        Receiver(this));
    bus->OnMsg(
        GameEvent::DownLoadApp, [self](const engine::Args&) { if (self) self->OnDownLoadApp(); }, Receiver(this));
    // The game logic's hand-back (demo/game/DemoGame.h).
    bus->OnMsg(
        GameEvent::CloseLoadUI,
        [self](const engine::Args&) {
            if (!self) return;
            Say("the game logic has taken over: the launch road is done");
            ObjectMgr::GetInstance()->StartCoroutine(AfterHandBack());
        },
        Receiver(this));
    LoadDll::sShowConnectionFailurePage = [] {
        Say("the code packages did not come: the loading screen would show its connection-failure page");
        ObjectMgr::GetInstance()->StartCoroutine(FinishSoon(kExitFailed));
    };
    for (GameEvent id : kPrintedEvents)
        bus->OnMsg(
            id, [self, id](const engine::Args& args) { if (self) engine::Debug::Log(Describe(id, args)); },
            Receiver::Identity(&sPrinterTag));
}

void DemoLaunch::OnHotUpdateOver() {
    Say("the update is over: hand-over to the game logic");
    ObjectMgr::GetInstance()->StartCoroutine(HandOver(LaunchApp::sCodeUpdated, sceneObject()));
}

void DemoLaunch::OnHotUpdateConnectError() {
    // A player would see the connection-failure page and could try again (Resume); the demo has
    // no player, so it stops.
    engine::Debug::LogError("[demo] failed: the update reported HotUpdateConnectError (see the line above)");
    ObjectMgr::GetInstance()->StartCoroutine(FinishSoon(kExitFailed));
}

void DemoLaunch::OnDownLoadApp() {
    Say("a newer app is published (code " + std::to_string(AppConfig::sRemoteAppVer()) +
        "): the update stops here and the player would be offered the download");
    ObjectMgr::GetInstance()->StartCoroutine(FinishSoon(kExitNewAppPublished));
}
