#include "DemoLaunch.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "Compression/ZipUtinity.h"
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
#include "Plugins/ZUrerodevu/XPlatformUtility.h"
#include "engine/core/Console.h"
#include "engine/core/Screen.h"
#include "engine/core/SettingsStore.h"
#include "engine/core/Time.h"
#include "engine/io/BinaryIO.h"
#include "engine/io/MemoryStream.h"
#include "engine/net/HttpClient.h"

namespace {

struct CodePackage {
    const char* bundle;
    const char* asset;
};
constexpr CodePackage kGameLogicPackage{"generated/hotfix", "Assets/Generated/Dlls/hotfix.bytes"};
constexpr CodePackage kMetadataPackage{"generated/base", "Assets/Generated/Dlls/base.bytes"};
constexpr const char* kGameLogicEntry = "GameLogic.dll";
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

// The name-to-bytes container of a code package, in container order.
std::vector<std::pair<std::string, std::vector<uint8_t>>> ReadContainer(const std::vector<uint8_t>& packed) {
    engine::MemoryStream input(packed, false);
    engine::MemoryStream output;
    if (!GameMain::Utils::ZipUtinity::Decompress(&input, &output)) throw RoadFailure("empty code package");
    engine::BinaryReader reader(std::make_unique<engine::MemoryStream>(output.ToArray(), false));
    std::vector<std::pair<std::string, std::vector<uint8_t>>> entries;
    const int32_t count = reader.ReadInt32();
    for (int32_t i = 0; i < count; ++i) {
        std::string name = reader.ReadString();
        const int32_t length = reader.ReadInt32();
        if (length < 0) throw RoadFailure("code package entry " + name + " has a negative length");
        auto data = reader.ReadBytes(length);
        if (static_cast<int32_t>(data.size()) != length) throw RoadFailure("code package entry " + name + " is cut short");
        for (const auto& entry : entries)
            if (entry.first == name) throw RoadFailure("code package entry " + name + " appears twice");
        entries.emplace_back(std::move(name), std::move(data));
    }
    return entries;
}

std::vector<std::pair<std::string, std::vector<uint8_t>>> LoadCodePackage(const CodePackage& package) {
    auto asset = BundleMgr::GetInstance()->LoadTextAsset(package.bundle, package.asset);
    if (!asset) throw RoadFailure(std::string("no text asset ") + package.asset + " in bundle " + package.bundle);
    auto entries = ReadContainer(asset->bytes());
    Say(std::string("code package ") + package.bundle + ": " + std::to_string(asset->bytes().size()) +
        " packed bytes, " + std::to_string(entries.size()) + (entries.size() == 1 ? " entry" : " entries"));
    for (const auto& [name, data] : entries) Say("  " + name + "  " + std::to_string(data.size()) + " bytes");
    return entries;
}

// What the launch component and the code loader will do once the update is over, as far as the
// framework goes: bundle loaders, file roots, the two code packages through the encrypted road.
engine::Routine HandOver(bool codeUpdated) {
    std::string failure;
    try {
        AssetMgr::GetInstance()->initData();
        BundleMgr::GetInstance()->initData();
        FilePathMgr* paths = FilePathMgr::GetInstance();
        paths->PushRootPath(ResConfig::externalResDir());
        for (const char* search : {"Lua", "Configs", "funcdll"}) paths->PushSearchPathes(search);
        Say("file roots: " + ResConfig::externalResDir() + " with search paths Lua, Configs, funcdll");

        auto welcome = BundleMgr::GetInstance()->LoadAsset<engine::TextAsset>("ui/main", "Assets/Texts/welcome.txt");
        if (!welcome) throw RoadFailure("bundle ui/main has no Assets/Texts/welcome.txt");
        std::string text = welcome->text();
        while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
        Say("bundle ui/main (with its manifest dependencies, " + std::to_string(AssetMgr::GetInstance()->CachedCount()) +
            " bundles cached): \"" + text + "\"");

        auto gameLogic = LoadCodePackage(kGameLogicPackage);
        auto metadata = LoadCodePackage(kMetadataPackage);
        auto image = std::find_if(gameLogic.begin(), gameLogic.end(),
                                  [](const auto& entry) { return entry.first == kGameLogicEntry; });
        if (image == gameLogic.end() || image->second.empty())
            throw RoadFailure(std::string("the game-logic package holds no ") + kGameLogicEntry);
        std::string names;
        for (const auto& [name, data] : metadata) names += (names.empty() ? "" : ", ") + name;
        Say(std::string("hand-over: ") + kGameLogicEntry + " (" + std::to_string(image->second.size()) +
            " bytes) is the game logic whose GameEntry.StartGame would be called, after the metadata of " + names +
            "; the code loader is a later step, so the demo stops here once the background stage is in" +
            (codeUpdated ? " (the code packages were updated in this run)" : ""));
    } catch (const std::exception& e) {
        failure = e.what();
    }
    if (!failure.empty()) {
        engine::Debug::LogError("[demo] failed: " + failure);
        co_await FinishSoon(DemoLaunch::kExitFailed);
        co_return;
    }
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
        for (GameEvent id : {GameEvent::HotUpdateOver, GameEvent::HotUpdateConnectError, GameEvent::DownLoadApp})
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
    for (GameEvent id : kPrintedEvents)
        bus->OnMsg(
            id, [self, id](const engine::Args& args) { if (self) engine::Debug::Log(Describe(id, args)); },
            Receiver::Identity(&sPrinterTag));
}

void DemoLaunch::OnHotUpdateOver() {
    Say("the update is over: hand-over to the game logic");
    ObjectMgr::GetInstance()->StartCoroutine(HandOver(LaunchApp::sCodeUpdated));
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
