// The launch component in the sample's launch scene: its first-frame steps and what they leave
// behind, the stored quality level, the SDKs started once per process across a return to the
// launcher, the three result handlers (the hand-over to the code loader, or the restart page when
// a code package changed on a return), its registrations and a failing step that ends the
// sequence.
#include <gtest/gtest.h>

#include "Core/Config/ResConfig.h"
#include "Core/Util/Utils.h"
#include "CrashReport/CrashReportInit.h"
#include "Logic/LaunchApp.h"
#include "engine/core/Console.h"
#include "engine/core/Screen.h"
#include "engine/core/SceneManager.h"
#include "engine/core/SettingsStore.h"
#include "engine/net/HttpClient.h"
#include "shell/Logic/LaunchSceneFixture.h"

namespace {

class LaunchAppTest : public launchtest::LaunchSceneFixture {
protected:
    LaunchAppTest() {
        screenWidth = 2560;
        screenHeight = 1440;
    }
    void SetUp() override {
        options().version = "1.2.3";
        LaunchSceneFixture::SetUp();
    }

    // The scene loaded as the launcher (or the game logic returning to it) loads it, then its
    // first frame.
    void Launch() {
        LaunchScene::Register((launchtest::SceneFolder() / "Launch.json").string());
        engine::SceneManager::LoadScene(LaunchScene::kSceneName);
        Frame();
        ASSERT_TRUE(LaunchApp::sInstance);
    }
    static engine::Ref<engine::SceneObject> LaunchObject() { return LaunchApp::sInstance->sceneObject(); }
};

// The registration helpers, open to the test.
class ExposedLaunchApp : public LaunchApp {
public:
    using LaunchApp::regNotify;
    using LaunchApp::registeredEvents;
};

}  // namespace

TEST_F(LaunchAppTest, FirstFrameConfiguresTheProcessStartsTheSdksAndBeginsTheUpdate) {
    engine::ScopedConsoleCapture console;
    Launch();
    EXPECT_EQ(engine::Console::GetStackTraceLogType(engine::LogType::Log), engine::StackTraceLogType::None);
    EXPECT_EQ(engine::Console::GetStackTraceLogType(engine::LogType::Warning), engine::StackTraceLogType::None);
    EXPECT_EQ(engine::Console::GetStackTraceLogType(engine::LogType::Error), engine::StackTraceLogType::ScriptOnly);
    EXPECT_EQ(engine::HttpClient::DefaultConnectionLimit(), 64);
    EXPECT_EQ(Utils::originResolution.width, 2560);
    EXPECT_TRUE(engine::Application::runInBackground());
    EXPECT_EQ(engine::Screen::sleepTimeout(), engine::SleepTimeout::NeverSleep);
    // No packaged certificate list here: the error line, and the default trust stays.
    EXPECT_TRUE(console.Contains(engine::LogType::Error, "Failed to load cacert.pem file."));
    EXPECT_EQ(AppConfig::localAppVer(), 10203);
    EXPECT_EQ(AppConfig::sUUID(), "test-device-0001");
    EXPECT_EQ(AppConfig::Channel(), "morvek2");
    EXPECT_TRUE(AppConfig::InitedSdk());
    EXPECT_NE(AdsMgr::TryGetInstance(), nullptr);
    EXPECT_TRUE(CrashReportInit::isInit());
    EXPECT_EQ(engine::ChannelSdkDesktop::CallsOf("Init").size(), 1u);
    // The three results are registered (the loading screen listens to two of them as well), and
    // the update has begun.
    auto bus = NotifyMgr::GetInstance();
    EXPECT_EQ(bus->ListenerCount(GameEvent::HotUpdateOver), 2u);
    EXPECT_EQ(bus->ListenerCount(GameEvent::HotUpdateFail), 1u);
    EXPECT_EQ(bus->ListenerCount(GameEvent::DownLoadApp), 2u);
    ASSERT_TRUE(HotUpdateMgr::TryGetInstance());
    EXPECT_EQ(HotUpdateMgr::TryGetInstance()->currentTask(), HotUpdateMgr::UpdateTask::CheckLocalHeadRes);
    EXPECT_EQ(LaunchApp::sInstance->mLoadView, View());
}

TEST_F(LaunchAppTest, QualityLevelComesFromTheStoredSetting) {
    const struct {
        int stored;  // 0: no stored setting
        int fps, width, height;
    } cases[] = {{0, 60, 2560, 1440}, {3, 30, 1280, 720}, {2, 60, 1920, 1080}, {1, 60, 2560, 1440}};
    for (const auto& c : cases) {
        Restart();
        AppConfig::Reset();
        engine::SettingsStore::DeleteAll();
        if (c.stored) engine::SettingsStore::SetInt("PhoneQuality", c.stored);
        engine::ScopedConsoleCapture quiet;
        Launch();
        EXPECT_EQ(engine::Application::targetFrameRate(), c.fps) << c.stored;
        EXPECT_EQ(engine::Screen::width(), c.width) << c.stored;
        EXPECT_EQ(engine::Screen::height(), c.height) << c.stored;
    }
}

TEST_F(LaunchAppTest, HotUpdateOverHandsOverUnlessACodePackageChangedOnAReturn) {
    const struct {
        bool codeUpdated, returnGame, restart;
    } cases[] = {{false, false, false}, {true, false, false}, {false, true, false}, {true, true, true}};
    for (const auto& c : cases) {
        Restart();
        AppConfig::Reset();
        LaunchApp::sCodeUpdated = c.codeUpdated;
        LaunchApp::sReturnGame = c.returnGame;
        LoadDll::sShowConnectionFailurePage = nullptr;
        FilePathMgr::DoDestroyInstance();
        engine::ScopedConsoleCapture console;
        Launch();
        Send(GameEvent::HotUpdateOver);
        Dispatch();
        const auto logged = console.Messages(engine::LogType::Log);
        const auto has = [&](const char* line) { return std::find(logged.begin(), logged.end(), line) != logged.end(); };
        EXPECT_TRUE(has("资源加载步骤完成"));
        EXPECT_EQ(has("需要app重新启动"), c.restart);
        EXPECT_EQ(View()->mUpdateComplatedPage->activeSelf(), c.restart);
        EXPECT_EQ(static_cast<bool>(LaunchObject()->GetComponent<LoadDll>()), !c.restart);
        EXPECT_EQ(has("[GameRoot::LoadGameDll] Start"), !c.restart);
        if (c.restart) continue;
        // The bundle loaders and the file roots came first.
        EXPECT_NE(AssetMgr::TryGetInstance(), nullptr);
        EXPECT_NE(BundleMgr::TryGetInstance(), nullptr);
        EXPECT_EQ(FilePathMgr::GetInstance()->RootUniquePaths(), std::vector<std::string>{ResConfig::externalResDir()});
        EXPECT_EQ(FilePathMgr::GetInstance()->SearchUniquePaths(),
                  (std::vector<std::string>{"Lua/", "Configs/", "funcdll/"}));
        // The code loader's time limit leads to the connection-failure page.
        ASSERT_TRUE(LoadDll::sShowConnectionFailurePage);
        LoadDll::sShowConnectionFailurePage();
        EXPECT_TRUE(View()->mProbhibitPage->activeSelf());
    }
}

TEST_F(LaunchAppTest, ASecondLaunchStartsNoSdkAgainAndAfterACodeUpdateAsksForARestart) {
    engine::ScopedConsoleCapture console;
    Launch();
    const auto first = LaunchApp::sInstance;
    Send(GameEvent::HotUpdateOver);
    Dispatch();
    ASSERT_TRUE(LaunchObject()->GetComponent<LoadDll>());

    // The game logic returns to the launcher; this update replaced a code package.
    LaunchApp::sReturnGame = true;
    LaunchApp::sCodeUpdated = true;
    Launch();
    EXPECT_NE(LaunchApp::sInstance, first);
    EXPECT_FALSE(first);  // the first launch scene is gone with its component
    EXPECT_TRUE(AppConfig::InitedSdk());
    EXPECT_EQ(engine::ChannelSdkDesktop::CallsOf("Init").size(), 1u);
    EXPECT_EQ(SDK::SDKManager::Sdks().size(), 1u);
    // The first component took its registrations with it; the first screen, never released,
    // left its own.
    EXPECT_EQ(NotifyMgr::GetInstance()->ListenerCount(GameEvent::HotUpdateOver), 3u);

    Send(GameEvent::HotUpdateOver);
    Dispatch();
    EXPECT_TRUE(View()->mUpdateComplatedPage->activeSelf());
    EXPECT_FALSE(LaunchObject()->GetComponent<LoadDll>());
}

TEST_F(LaunchAppTest, RegNotifyTwiceRegistersOneHandler) {
    auto app = engine::SceneObject::Create("LaunchApp")->AddComponent<ExposedLaunchApp>();
    EXPECT_EQ(LaunchApp::sInstance, app);
    int first = 0, second = 0;
    app->regNotify(GameEvent::ShowMsg, [&](const engine::Args&) { ++first; });
    app->regNotify(GameEvent::ShowMsg, [&](const engine::Args&) { ++second; });
    EXPECT_EQ(NotifyMgr::GetInstance()->ListenerCount(GameEvent::ShowMsg), 1u);
    EXPECT_EQ(app->registeredEvents(), std::vector<GameEvent>{GameEvent::ShowMsg});
    NotifyMgr::GetInstance()->SendMsgImmediateRun(GameEvent::ShowMsg);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
    engine::DestroyImmediate(app);
    EXPECT_EQ(NotifyMgr::GetInstance()->ListenerCount(GameEvent::ShowMsg), 0u);
}

TEST_F(LaunchAppTest, DestroyedBeforeTheBusExistsItCreatesNone) {
    auto app = engine::SceneObject::Create("LaunchApp")->AddComponent<ExposedLaunchApp>();
    engine::DestroyImmediate(app);
    EXPECT_FALSE(NotifyMgr::TryGetInstance());
    EXPECT_TRUE(app->registeredEvents().empty());
}

TEST_F(LaunchAppTest, AFailingStepEndsTheSequenceBeforeTheUpdate) {
    DeploymentSettings::Set("sdk_type", std::nullopt);  // SDKManager::ReqInit cannot start the channel
    engine::ScopedConsoleCapture console;
    Launch();
    EXPECT_TRUE(console.Contains(engine::LogType::Error, "sdk_type"));
    EXPECT_FALSE(AppConfig::InitedSdk());
    EXPECT_FALSE(HotUpdateMgr::TryGetInstance());
    // Only the loading screen's registration: the launch component never registered.
    EXPECT_EQ(NotifyMgr::GetInstance()->ListenerCount(GameEvent::HotUpdateOver), 1u);
}
