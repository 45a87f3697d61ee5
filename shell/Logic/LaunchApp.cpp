#include "Logic/LaunchApp.h"

#include <memory>

#include "Core/Bundle/AssetMgr.h"
#include "Core/Bundle/BundleMgr.h"
#include "Core/Config/AppConfig.h"
#include "Core/Config/ResConfig.h"
#include "Core/File/FilePathMgr.h"
#include "Core/Util/Log.h"
#include "Core/Util/Utils.h"
#include "CrashReport/CrashReportInit.h"
#include "Logic/DynamicConfig.h"
#include "Logic/LoadDll.h"
#include "Logic/LoadView.h"
#include "Logic/NotifyRegistrations.h"
#include "Plugins/Ads/AdsMgr.h"
#include "Plugins/ZUrerodevu/XPlatformUtility.h"
#include "SDK/SDKManager.h"
#include "engine/core/Application.h"
#include "engine/core/Console.h"
#include "engine/core/Screen.h"
#include "engine/core/SettingsStore.h"
#include "engine/net/HttpClient.h"

namespace {
constexpr const char* kQualityKey = "PhoneQuality";
}

void LaunchApp::Awake() { sInstance = engine::RefTo(this); }

void LaunchApp::Start() {
    engine::Console::SetStackTraceLogType(engine::LogType::Log, engine::StackTraceLogType::None);
    engine::Console::SetStackTraceLogType(engine::LogType::Warning, engine::StackTraceLogType::None);
    engine::Console::SetStackTraceLogType(engine::LogType::Error, engine::StackTraceLogType::ScriptOnly);
    engine::HttpClient::SetDefaultConnectionLimit(64);
    Utils::InitDeviceInfo();
    Utils::SetQuality(engine::SettingsStore::HasKey(kQualityKey) ? engine::SettingsStore::GetInt(kQualityKey) : 1);
    engine::Application::SetRunInBackground(true);
    engine::Screen::SetSleepTimeout(engine::SleepTimeout::NeverSleep);
    Utils::UpdateCACertificates();
    AppConfig::localAppVer() = Utils::CalacAppVersion(engine::Application::version());
    AppConfig::sUUID() = ZUrerodevu::XPlatformUtility::GetDeviceId();
    DynamicConfig::RunConfig();
    InitSDKs();
    regNotifies();
    mLoadView->BeginHotUpdate();
}

void LaunchApp::OnDestroy() { unRegNotifies(); }

void LaunchApp::InitSDKs() {
    if (AppConfig::InitedSdk()) return;
    AdsMgr::GetInstance();
    CrashReportInit::StartCrashReport();
    SDK::SDKManager::ReqInit();
    AppConfig::InitedSdk() = true;
}

void LaunchApp::regNotifies() {
    auto self = engine::RefTo(this);
    regNotify(GameEvent::HotUpdateOver, [self](const engine::Args&) {
        if (self) self->onHotUpdateOver();
    });
    regNotify(GameEvent::HotUpdateFail, [self](const engine::Args&) {
        if (self) self->onHotUpdateFail();
    });
    regNotify(GameEvent::DownLoadApp, [self](const engine::Args&) {
        if (self) self->onHotUpdateLoadApp();
    });
}

void LaunchApp::regNotify(GameEvent msgId, NotifyCallback callback) {
    NotifyRegistrations::RegNotify(mEvents, msgId, std::move(callback), Receiver(this));
}

void LaunchApp::unRegNotifies() { NotifyRegistrations::UnRegNotifies(mEvents, Receiver(this)); }

void LaunchApp::onHotUpdateOver() {
    Log::d("资源加载步骤完成");
    if (sCodeUpdated && sReturnGame) {
        Log::d("需要app重新启动");
        mLoadView->OpenAppQuitPage();
        return;
    }
    startGame();
}

void LaunchApp::onHotUpdateFail() { Log::d("资源加载步骤失败"); }

void LaunchApp::onHotUpdateLoadApp() { Log::d("资源加载步骤失败 直接进入AppLoad"); }

void LaunchApp::startGame() {
    AssetMgr::GetInstance()->initData();
    BundleMgr::GetInstance()->initData();
    initFileRoot();
    // A code package that never comes ends the loader's wait on the connection-failure page.
    LoadDll::sShowConnectionFailurePage = [weak = std::weak_ptr<GameMain::Scripts::Runtime::Logic::LoadView>(mLoadView.shared())] {
        if (auto view = weak.lock(); view && !view->IsDestroyed()) view->OpenConnectionFailurePage();
    };
    auto loader = sceneObject()->AddComponent<LoadDll>();
    loader->StartCoroutine(loader->StartGame());
}

void LaunchApp::initFileRoot() {
    FilePathMgr* paths = FilePathMgr::GetInstance();
    paths->PushRootPath(ResConfig::externalResDir());
    for (const char* search : {"Lua", "Configs", "funcdll"}) paths->PushSearchPathes(search);
}
