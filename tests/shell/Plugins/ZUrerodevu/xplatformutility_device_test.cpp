#include <gtest/gtest.h>

#include <functional>

#include "Core/Config/AppConfig.h"
#include "Core/Notify/NotifyMgr.h"
#include "Core/Singleton/Global.h"
#include "Plugins/ZUrerodevu/XPlatformUtility.h"
#include "engine/core/Console.h"
#include "engine/net/Dns.h"
#include "engine/core/SettingsStore.h"
#include "shell/Plugins/ZUrerodevu/FakeAndroidDevice.h"
#include "support/EngineTest.h"

using ZUrerodevu::XPlatformUtility;
using testsupport::FakeAndroidDevice;

namespace {

class XPlatformUtilityDeviceTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        device = std::make_unique<FakeAndroidDevice>();
        handlesBefore = engine::AndroidBridge::LiveHandleCount();
    }
    void TearDown() override {
        EXPECT_EQ(engine::AndroidBridge::LiveHandleCount(), handlesBefore) << "a bridge handle was not released";
        device.reset();
        EngineTest::TearDown();
    }

    std::unique_ptr<FakeAndroidDevice> device;
    int handlesBefore = 0;
};

const std::string kAdClassMissing =
    "java.lang.ClassNotFoundException: com.google.android.gms.ads.identifier.AdvertisingIdClient";

TEST_F(XPlatformUtilityDeviceTest, DeviceIdRoadsStoreWhatTheFirstCallFinds) {
    struct Case {
        const char* name;
        std::function<void(FakeAndroidDevice&)> setUp;
        std::string expectedId;
        std::vector<std::string> expectedLines;  // plain console lines, in order
        std::vector<std::string> expectedCalls;
    };
    const std::vector<Case> cases = {
        {"real advertising id", [](FakeAndroidDevice&) {}, "ad-0001",
         {"获取到广告id=ad-0001"}, {"getAdvertisingIdInfo(activity)", "getId"}},
        {"all-zero advertising id",
         [](FakeAndroidDevice& d) { d.advertisingId = XPlatformUtility::kZeroAdvertisingId; }, "maker-0001",
         {"广告id获取不到到设备id=maker-0001"},
         {"getAdvertisingIdInfo(activity)", "getId", "GetDeviceId(activity)"}},
        {"null advertising id", [](FakeAndroidDevice& d) { d.advertisingId.reset(); }, "maker-0001",
         {"广告id获取不到到设备id=maker-0001"},
         {"getAdvertisingIdInfo(activity)", "getId", "GetDeviceId(activity)"}},
        {"no advertising info", [](FakeAndroidDevice& d) { d.advertisingInfoNull = true; }, "maker-0001",
         {"广告id获取不到到设备id=maker-0001"}, {"getAdvertisingIdInfo(activity)", "GetDeviceId(activity)"}},
        {"empty maker id is kept",
         [](FakeAndroidDevice& d) {
             d.advertisingId = "";
             d.makerId = "";
         },
         "", {"广告id获取不到到设备id="}, {"getAdvertisingIdInfo(activity)", "getId", "GetDeviceId(activity)"}},
        {"both Android calls fail",
         [](FakeAndroidDevice& d) {
             d.RemoveClass(FakeAndroidDevice::kAdClient);
             d.RemoveClass(FakeAndroidDevice::kMaker);
         },
         "test-device-0001",
         {kAdClassMissing, "获取设备id报错  e=java.lang.ClassNotFoundException: com.tarvex.DeviceUtility"}, {}},
        {"advertising service fails, maker method missing",
         [](FakeAndroidDevice& d) {
             d.advertisingError = "java.io.IOException: service unavailable";
             engine::AndroidDesktop::DefineClass(FakeAndroidDevice::kMaker);  // the class without the method
         },
         "test-device-0001",
         {"java.io.IOException: service unavailable",
          "获取设备id报错  e=java.lang.NoSuchMethodError: no static method with name='GetDeviceId' "
          "signature='(Lcom/example/game/GameActivity;)Ljava/lang/String;' in class Lcom/tarvex/DeviceUtility;"},
         {"getAdvertisingIdInfo(activity)"}},
    };

    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        engine::SettingsStore::DeleteAll();
        device.reset();  // the old fake clears the registry when it goes
        device = std::make_unique<FakeAndroidDevice>();
        c.setUp(*device);
        {
            engine::ScopedConsoleCapture console;
            EXPECT_EQ(XPlatformUtility::GetDeviceId(), c.expectedId);
            EXPECT_EQ(console.Messages(engine::LogType::Log), c.expectedLines);
            EXPECT_EQ(console.Count(engine::LogType::Error), 0u);
        }
        EXPECT_EQ(device->calls, c.expectedCalls);
        EXPECT_EQ(engine::AndroidBridge::LiveHandleCount(), handlesBefore);

        // Stored and saved at once: after a restart the store answers, with no Android call and
        // no log line, even if the device would now answer differently.
        Restart();
        device->calls.clear();
        device->advertisingId = "ad-other";
        engine::ScopedConsoleCapture console;
        EXPECT_TRUE(engine::SettingsStore::HasKey("deviceId"));
        EXPECT_EQ(XPlatformUtility::GetDeviceId(), c.expectedId);
        EXPECT_TRUE(device->calls.empty());
        EXPECT_TRUE(console.Lines().empty());
    }
}

TEST_F(XPlatformUtilityDeviceTest, AdvertisingIdIsEmptyWhenMissingOrFailing) {
    engine::ScopedConsoleCapture console;
    EXPECT_EQ(XPlatformUtility::GetGoogleAndroidAdvertisingId(), "ad-0001");
    device->advertisingId.reset();
    EXPECT_EQ(XPlatformUtility::GetGoogleAndroidAdvertisingId(), "");
    device->advertisingInfoNull = true;
    EXPECT_EQ(XPlatformUtility::GetGoogleAndroidAdvertisingId(), "");
    EXPECT_TRUE(console.Lines().empty());

    device->advertisingError = "java.lang.IllegalStateException: not on this thread";
    EXPECT_EQ(XPlatformUtility::GetGoogleAndroidAdvertisingId(), "");
    device->RemoveClass(FakeAndroidDevice::kAdClient);
    EXPECT_EQ(XPlatformUtility::GetGoogleAndroidAdvertisingId(), "");
    EXPECT_EQ(console.Messages(engine::LogType::Log),
              (std::vector<std::string>{"java.lang.IllegalStateException: not on this thread", kAdClassMissing}));
    EXPECT_FALSE(engine::SettingsStore::HasKey("deviceId"));  // only GetDeviceId stores
}

TEST_F(XPlatformUtilityDeviceTest, CountryCodeFromTheLocaleOrEmptyWithAnErrorLine) {
    EXPECT_EQ(XPlatformUtility::GetCountryCode(), "VN");
    device->country = "";
    EXPECT_EQ(XPlatformUtility::GetCountryCode(), "");

    device->activity->Method("getResources", {});
    engine::ScopedConsoleCapture console;
    EXPECT_EQ(XPlatformUtility::GetCountryCode(), "");
    EXPECT_EQ(console.Messages(engine::LogType::Error),
              std::vector<std::string>{"java.lang.NoSuchMethodError: no non-static method with name='getResources' "
                                       "signature='()Ljava/lang/Object;' in class Lcom/example/game/GameActivity;"});
}

TEST_F(XPlatformUtilityDeviceTest, HostAddressesGiveTheFirstAddressAndRaiseFailures) {
    std::vector<std::string> asked;
    engine::ScopedResolver resolver([&asked](const std::string& host) -> std::vector<std::string> {
        asked.push_back(host);
        if (host == "nowhere.test") throw engine::SocketException("Name or service not known", -2);
        if (host == "empty.test") return {};
        return {"2001:db8::1", "192.0.2.10"};
    });
    EXPECT_EQ(XPlatformUtility::GetHostAddresses(std::string("game.test")), "2001:db8::1");
    EXPECT_EQ(XPlatformUtility::GetHostAddresses(std::string("")), "2001:db8::1");
    EXPECT_THROW(XPlatformUtility::GetHostAddresses(std::string("nowhere.test")), engine::SocketException);
    EXPECT_THROW(XPlatformUtility::GetHostAddresses(std::string("empty.test")), engine::ArgumentOutOfRangeException);
    try {
        XPlatformUtility::GetHostAddresses(std::nullopt);
        FAIL() << "no error for a null address";
    } catch (const engine::ArgumentNullException& e) {
        EXPECT_EQ(e.ParamName(), "hostNameOrAddress");
    }
    // The empty text asks for the local host name, not for "".
    EXPECT_EQ(asked, (std::vector<std::string>{"game.test", engine::Dns::GetHostName(), "nowhere.test", "empty.test"}));
}

TEST_F(XPlatformUtilityDeviceTest, RestartAppRelaunchesTheOwnPackageThenEndsTheProcess) {
    engine::ScopedConsoleCapture console;
    XPlatformUtility::RestartApp();
    EXPECT_EQ(device->calls, (std::vector<std::string>{"getLaunchIntentForPackage(com.example.game)",
                                                       "setFlags(268468224)", "startActivity(intent)", "finish",
                                                       "myPid", "killProcess(4711)"}));
    EXPECT_TRUE(console.Lines().empty());

    // No launch intent: the failure is logged and the app keeps running (no finish, no kill).
    device->calls.clear();
    device->launchIntentNull = true;
    XPlatformUtility::RestartApp();
    EXPECT_EQ(device->calls, std::vector<std::string>{"getLaunchIntentForPackage(com.example.game)"});
    EXPECT_EQ(console.Messages(engine::LogType::Log),
              std::vector<std::string>{"RestartApp Error  e=Object reference not set to an instance of an object."});

    device->calls.clear();
    device->launchIntentNull = false;
    device->RemoveClass(FakeAndroidDevice::kProcess);
    XPlatformUtility::RestartApp();
    EXPECT_EQ(device->calls.back(), "finish");
    EXPECT_TRUE(console.Contains(engine::LogType::Log, "RestartApp Error  e=java.lang.ClassNotFoundException: android.os.Process"));
}

TEST_F(XPlatformUtilityDeviceTest, RestartChoosesTheActivityMethodAndRaisesFailures) {
    for (const auto& [t, method] : std::vector<std::pair<int32_t, std::string>>{
             {0, "restartApp"}, {1, "restartApp2"}, {-1, "restartApp2"}, {INT32_MIN, "restartApp2"}}) {
        device->calls.clear();
        XPlatformUtility::Restart(t);
        EXPECT_EQ(device->calls, std::vector<std::string>{method}) << t;
    }
    XPlatformUtility::IgnoreBatteryOptimization();
    EXPECT_EQ(device->calls.back(), "IgnoreBatteryOptimization");

    device->activity->Method("restartApp", {}).Method("IgnoreBatteryOptimization", {});
    engine::ScopedConsoleCapture console;
    EXPECT_THROW(XPlatformUtility::Restart(0), engine::AndroidJavaException);
    EXPECT_THROW(XPlatformUtility::IgnoreBatteryOptimization(), engine::AndroidJavaException);
    EXPECT_TRUE(console.Lines().empty());
}

TEST_F(XPlatformUtilityDeviceTest, RestartAppToSceneRunsTheListenersBeforeReturning) {
    Global::sGlobalObj.reset();
    NotifyMgr::sInstance.reset();
    auto owner = std::make_shared<int>(0);
    std::vector<size_t> argCounts;
    NotifyMgr::GetInstance()->OnMsg(
        GameEvent::ReStartApp, [&argCounts](const engine::Args& args) { argCounts.push_back(args.size()); }, owner);
    XPlatformUtility::RestartAppToScene();
    EXPECT_EQ(argCounts, std::vector<size_t>{0});  // already ran, with an empty argument array
    Frame();
    EXPECT_EQ(argCounts.size(), 1u);  // nothing was queued besides
    EXPECT_TRUE(device->calls.empty());
}

TEST_F(XPlatformUtilityDeviceTest, EditorSkipsRestartAppAndBatteryRequestButNotRestart) {
    options().isEditor = true;
    Restart();
    XPlatformUtility::RestartApp();
    XPlatformUtility::IgnoreBatteryOptimization();
    EXPECT_TRUE(device->calls.empty());
    XPlatformUtility::Restart(1);  // no editor test here
    EXPECT_EQ(device->calls, std::vector<std::string>{"restartApp2"});
}

TEST_F(XPlatformUtilityDeviceTest, ApplicationQueriesComeFromTheEngine) {
    options().version = "2.3.4";
    options().companyName = "Studio";
    options().productName = "Quest";
    options().deviceUniqueIdentifier = "engine-device-77";
    Restart();
    EXPECT_EQ(XPlatformUtility::GetApplicationVersion(), "2.3.4");
    EXPECT_EQ(XPlatformUtility::GetCompanyName(), "Studio");
    EXPECT_EQ(XPlatformUtility::GetProductName(), "Quest");
    EXPECT_EQ(XPlatformUtility::GetPhoneModel(), "engine-device-77");  // an identifier, not a model name
    EXPECT_EQ(XPlatformUtility::GetBundleIdentifier(), "com.morvek.r7");
    EXPECT_EQ(XPlatformUtility::GetPlatformName(), "Android");
    AppConfig::Reset();
    EXPECT_EQ(XPlatformUtility::GetResourceVersion(), "1.0.0");
    AppConfig::sAppVer() = "1.2.150";  // as a version header sets it
    EXPECT_EQ(XPlatformUtility::GetResourceVersion(), "1.2.150");
    EXPECT_EQ(XPlatformUtility::GetApplicationVersion(), "2.3.4");  // the build's, not the resources'
    AppConfig::Reset();
    EXPECT_EQ(XPlatformUtility::GetAndroidID(), "");
    EXPECT_EQ(XPlatformUtility::GetIDFVId(), "");

    engine::ScopedConsoleCapture console;
    XPlatformUtility::InstallApp("file:///sdcard/update.apk");
    EXPECT_EQ(engine::Application::OpenedURLs(), std::vector<std::string>{"file:///sdcard/update.apk"});
}

}  // namespace
