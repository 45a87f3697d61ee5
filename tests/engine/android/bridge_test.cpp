#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/android/AndroidBridge.h"
#include "engine/android/AndroidDesktop.h"

using namespace engine;

namespace {

class AndroidBridgeTest : public ::testing::Test {
protected:
    void SetUp() override {
        AndroidDesktop::Reset();
        mHandlesBefore = AndroidBridge::LiveHandleCount();
    }
    void TearDown() override {
        EXPECT_EQ(AndroidBridge::LiveHandleCount(), mHandlesBefore) << "a handle was not released";
        AndroidDesktop::Reset();
    }

    // Runs f, expecting an AndroidJavaException, and returns its message.
    template <class F>
    static std::string JavaError(F&& f) {
        try {
            f();
        } catch (const AndroidJavaException& e) {
            return e.Message();
        }
        ADD_FAILURE() << "no AndroidJavaException";
        return {};
    }

    int mHandlesBefore = 0;
};

TEST_F(AndroidBridgeTest, CurrentActivityComesFromThePlayerClass) {
    AndroidClass player(AndroidBridge::kPlayerClass);
    AndroidObject activity = player.GetStatic<AndroidObject>(AndroidBridge::kCurrentActivityField);
    ASSERT_TRUE(activity);
    EXPECT_EQ(activity.ClassName(), AndroidDesktop::kDefaultActivityClass);

    auto mine = AndroidDesktop::NewObject("com.example.GameActivity");
    AndroidDesktop::SetCurrentActivity(mine);
    AndroidObject again = player.GetStatic<AndroidObject>(AndroidBridge::kCurrentActivityField);
    EXPECT_EQ(again.ref().get(), mine.get());
    EXPECT_EQ(AndroidDesktop::CurrentActivity(), mine);
}

TEST_F(AndroidBridgeTest, MissingClassMethodAndFieldFailWithTheDevicesTexts) {
    EXPECT_EQ(JavaError([] { AndroidClass c("com.tarvex.DeviceUtility"); }),
              "java.lang.ClassNotFoundException: com.tarvex.DeviceUtility");

    AndroidClass player(AndroidBridge::kPlayerClass);
    AndroidObject activity = player.GetStatic<AndroidObject>(AndroidBridge::kCurrentActivityField);
    AndroidDesktop::DefineClass("com.tarvex.DeviceUtility");
    AndroidClass util("com.tarvex.DeviceUtility");
    EXPECT_EQ(JavaError([&] { util.CallStatic<std::string>("GetDeviceId", activity); }),
              "java.lang.NoSuchMethodError: no static method with name='GetDeviceId' "
              "signature='(Lorg/launchshell/engine/PlayerActivity;)Ljava/lang/String;' in class "
              "Lcom/tarvex/DeviceUtility;");
    EXPECT_EQ(JavaError([&] { activity.Call("restartApp"); }),
              "java.lang.NoSuchMethodError: no non-static method with name='restartApp' signature='()V' in class "
              "Lorg/launchshell/engine/PlayerActivity;");
    EXPECT_EQ(JavaError([&] { activity.Call<int32_t>("setFlags", 0x10008000, true, int64_t{1}, 2.5, "x", nullptr); }),
              "java.lang.NoSuchMethodError: no non-static method with name='setFlags' "
              "signature='(IZJDLjava/lang/String;Ljava/lang/Object;)I' in class Lorg/launchshell/engine/PlayerActivity;");
    EXPECT_EQ(JavaError([&] { activity.Get<AndroidObject>("locale"); }),
              "java.lang.NoSuchFieldError: no \"Ljava/lang/Object;\" field \"locale\" in class "
              "\"Lorg/launchshell/engine/PlayerActivity;\" or its superclasses");
}

TEST_F(AndroidBridgeTest, StaticAndInstanceCallsPassArgumentsAndReturnValues) {
    auto activity = AndroidDesktop::NewObject("com.example.GameActivity");
    AndroidDesktop::SetCurrentActivity(activity);

    // The locale road: activity.getResources().getConfiguration().locale.getCountry().
    auto locale = AndroidDesktop::NewObject("java.util.Locale");
    locale->Method("getCountry", [](const AndroidArgs&) { return AndroidValue(std::string("VN")); });
    auto config = AndroidDesktop::NewObject("android.content.res.Configuration");
    config->Field("locale", AndroidRef(locale));
    auto resources = AndroidDesktop::NewObject("android.content.res.Resources");
    resources->Method("getConfiguration", [config](const AndroidArgs&) { return AndroidValue(AndroidRef(config)); });
    activity->Method("getResources", [resources](const AndroidArgs&) { return AndroidValue(AndroidRef(resources)); });

    AndroidPeer* seenArgument = nullptr;
    AndroidDesktop::DefineClass("com.tarvex.DeviceUtility")
        ->Method("GetDeviceId", [&seenArgument](const AndroidArgs& args) {
            seenArgument = args.size() == 1 ? std::get<AndroidRef>(args[0]).get() : nullptr;
            return AndroidValue(std::string("maker-id"));
        });
    AndroidDesktop::DefineClass("android.os.Process")
        ->Method("myPid", [](const AndroidArgs&) { return AndroidValue(int32_t{4242}); })
        .Field("SIGNAL_KILL", int32_t{9});

    {
        AndroidClass player(AndroidBridge::kPlayerClass);
        AndroidObject act = player.GetStatic<AndroidObject>(AndroidBridge::kCurrentActivityField);
        AndroidClass util("com.tarvex.DeviceUtility");
        EXPECT_EQ(util.CallStatic<std::string>("GetDeviceId", act), "maker-id");
        EXPECT_EQ(seenArgument, activity.get());

        AndroidObject res = act.Call<AndroidObject>("getResources");
        AndroidObject cfg = res.Call<AndroidObject>("getConfiguration");
        AndroidObject loc = cfg.Get<AndroidObject>("locale");
        EXPECT_EQ(loc.Call<std::string>("getCountry"), "VN");
        EXPECT_EQ(AndroidBridge::LiveHandleCount() - mHandlesBefore, 6);

        AndroidClass process("android.os.Process");
        EXPECT_EQ(process.CallStatic<int32_t>("myPid"), 4242);
        EXPECT_EQ(process.GetStatic<int32_t>("SIGNAL_KILL"), 9);
    }
    // A method may call into the bridge and redefine itself while it runs.
    int calls = 0;
    activity->Method("finish", [&calls, weak = std::weak_ptr<AndroidDesktopObject>(activity)](const AndroidArgs&) {
        ++calls;
        AndroidClass p("android.os.Process");
        (void)p.CallStatic<int32_t>("myPid");
        if (auto self = weak.lock()) self->Method("finish", {});
        return AndroidValue();
    });
    AndroidClass player(AndroidBridge::kPlayerClass);
    AndroidObject act = player.GetStatic<AndroidObject>(AndroidBridge::kCurrentActivityField);
    act.Call("finish");
    EXPECT_EQ(calls, 1);
    EXPECT_THROW(act.Call("finish"), AndroidJavaException);
}

TEST_F(AndroidBridgeTest, NullsWrongTypesAndJavaExceptions) {
    auto obj = AndroidDesktop::NewObject("com.google.android.gms.ads.identifier.AdvertisingIdClient$Info");
    obj->Method("getId", [](const AndroidArgs&) { return AndroidValue(); })
        .Method("isLimitAdTrackingEnabled", [](const AndroidArgs&) { return AndroidValue(false); })
        .Method("boom", [](const AndroidArgs&) -> AndroidValue {
            throw AndroidJavaException("java.io.IOException: service unavailable");
        })
        .Method("crash", [](const AndroidArgs&) -> AndroidValue { throw std::runtime_error("desktop fault"); });
    auto cls = AndroidDesktop::DefineClass("com.google.android.gms.ads.identifier.AdvertisingIdClient");
    cls->Method("getAdvertisingIdInfo", [](const AndroidArgs&) { return AndroidValue(); });
    cls->Field("info", AndroidRef(obj));

    AndroidClass client("com.google.android.gms.ads.identifier.AdvertisingIdClient");
    AndroidObject none = client.CallStatic<AndroidObject>("getAdvertisingIdInfo", nullptr);
    EXPECT_FALSE(none);
    EXPECT_THROW(none.Call<std::string>("getId"), NullReferenceException);

    AndroidObject info = client.GetStatic<AndroidObject>("info");
    EXPECT_EQ(info.Call<std::string>("getId"), "");                            // a Java null as text
    EXPECT_EQ(info.Call<std::optional<std::string>>("getId"), std::nullopt);  // or kept as null
    EXPECT_FALSE(info.Call<bool>("isLimitAdTrackingEnabled"));
    // Asking for another return type finds no method of that signature, as on a device.
    EXPECT_EQ(JavaError([&] { info.Call<int32_t>("isLimitAdTrackingEnabled"); }),
              "java.lang.NoSuchMethodError: no non-static method with name='isLimitAdTrackingEnabled' "
              "signature='()I' in class Lcom/google/android/gms/ads/identifier/AdvertisingIdClient$Info;");
    EXPECT_THROW(client.GetStatic<std::string>("info"), AndroidJavaException);
    EXPECT_EQ(JavaError([&] { info.Call("boom"); }), "java.io.IOException: service unavailable");
    EXPECT_EQ(JavaError([&] { info.Call("crash"); }), "java.lang.RuntimeException: desktop fault");
}

TEST_F(AndroidBridgeTest, HandlesCountUntilDisposedOrDestroyedAndDoNotWorkAfterwards) {
    const int base = AndroidBridge::LiveHandleCount();
    AndroidClass player(AndroidBridge::kPlayerClass);
    AndroidObject activity = player.GetStatic<AndroidObject>(AndroidBridge::kCurrentActivityField);
    EXPECT_EQ(AndroidBridge::LiveHandleCount(), base + 2);

    AndroidObject moved = std::move(activity);
    EXPECT_FALSE(activity);  // NOLINT(bugprone-use-after-move): a moved-from handle is empty
    EXPECT_EQ(AndroidBridge::LiveHandleCount(), base + 2);

    moved.Dispose();
    moved.Dispose();  // twice is harmless
    EXPECT_EQ(AndroidBridge::LiveHandleCount(), base + 1);
    EXPECT_THROW(moved.Call("finish"), NullReferenceException);
    EXPECT_THROW(moved.ClassName(), NullReferenceException);

    {
        AndroidObject scoped = player.GetStatic<AndroidObject>(AndroidBridge::kCurrentActivityField);
        EXPECT_EQ(AndroidBridge::LiveHandleCount(), base + 2);
        moved = std::move(scoped);
    }
    EXPECT_EQ(AndroidBridge::LiveHandleCount(), base + 2);
    player.Dispose();
    EXPECT_THROW(player.GetStatic<AndroidObject>(AndroidBridge::kCurrentActivityField), NullReferenceException);
    moved = AndroidObject();
    EXPECT_EQ(AndroidBridge::LiveHandleCount(), base);
}

TEST_F(AndroidBridgeTest, ResetRestoresTheBarePlayer) {
    AndroidDesktop::DefineClass("android.os.Process");
    AndroidDesktop::SetCurrentActivity(nullptr);
    {
        AndroidClass player(AndroidBridge::kPlayerClass);
        EXPECT_FALSE(player.GetStatic<AndroidObject>(AndroidBridge::kCurrentActivityField));
    }
    AndroidDesktop::Reset();
    EXPECT_EQ(AndroidDesktop::GetClass("android.os.Process"), nullptr);
    ASSERT_NE(AndroidDesktop::CurrentActivity(), nullptr);
    EXPECT_EQ(AndroidDesktop::CurrentActivity()->ClassName(), AndroidDesktop::kDefaultActivityClass);
    AndroidDesktop::RemoveClass(AndroidBridge::kPlayerClass);
    EXPECT_THROW(AndroidClass{AndroidBridge::kPlayerClass}, AndroidJavaException);
}

}  // namespace
