#include "Plugins/ZUrerodevu/XPlatformUtility.h"

#include "Core/Config/AppConfig.h"
#include "Core/Notify/NotifyMgr.h"
#include "Core/Util/Log.h"
#include "engine/android/AndroidBridge.h"
#include "engine/core/Application.h"
#include "engine/core/Console.h"
#include "engine/net/Dns.h"
#include "engine/core/SettingsStore.h"

namespace ZUrerodevu {

namespace {

constexpr const char* kBundleIdentifier = "com.morvek.r7";
constexpr const char* kDeviceUtilityClass = "com.tarvex.DeviceUtility";
constexpr const char* kAdvertisingIdClientClass = "com.google.android.gms.ads.identifier.AdvertisingIdClient";
constexpr const char* kProcessClass = "android.os.Process";
// FLAG_ACTIVITY_NEW_TASK | FLAG_ACTIVITY_CLEAR_TASK
constexpr int32_t kRestartFlags = 0x10000000 | 0x00008000;

engine::AndroidObject CurrentActivity(const engine::AndroidClass& player) {
    return player.GetStatic<engine::AndroidObject>(engine::AndroidBridge::kCurrentActivityField);
}

}  // namespace

std::string XPlatformUtility::GetApplicationVersion() { return engine::Application::version(); }
std::string XPlatformUtility::GetResourceVersion() { return AppConfig::sAppVer(); }
std::string XPlatformUtility::GetPlatformName() { return ToString(AppConfig::PlatForm); }
std::string XPlatformUtility::GetCompanyName() { return engine::Application::companyName(); }
std::string XPlatformUtility::GetProductName() { return engine::Application::productName(); }
std::string XPlatformUtility::GetBundleIdentifier() { return kBundleIdentifier; }
std::string XPlatformUtility::GetPhoneModel() { return engine::SystemInfo::deviceUniqueIdentifier(); }
void XPlatformUtility::InstallApp(const std::string& fileName) { engine::Application::OpenURL(fileName); }

std::string XPlatformUtility::GetDeviceId() {
    if (engine::SettingsStore::HasKey(kDeviceIdKey)) return engine::SettingsStore::GetString(kDeviceIdKey);

    std::string id = GetGoogleAndroidAdvertisingId();
    if (id.empty() || id == kZeroAdvertisingId) {
        try {
            engine::AndroidClass player(engine::AndroidBridge::kPlayerClass);
            engine::AndroidObject activity = CurrentActivity(player);
            engine::AndroidClass utility(kDeviceUtilityClass);
            // The maker's id is taken as it comes, even when empty.
            id = utility.CallStatic<std::string>("GetDeviceId", activity);
            activity.Dispose();
            player.Dispose();
            Log::d("广告id获取不到到设备id=" + id);
        } catch (const std::exception& e) {
            Log::d(std::string("获取设备id报错  e=") + e.what());
            id = engine::SystemInfo::deviceUniqueIdentifier();
        }
    } else {
        Log::d("获取到广告id=" + id);
    }
    SaveDeviceId(id);
    return id;
}

void XPlatformUtility::SaveDeviceId(const std::string& idStr) {
    engine::SettingsStore::SetString(kDeviceIdKey, idStr);
    engine::SettingsStore::Save();
}

std::string XPlatformUtility::GetGoogleAndroidAdvertisingId() {
    try {
        engine::AndroidClass player(engine::AndroidBridge::kPlayerClass);
        engine::AndroidObject activity = CurrentActivity(player);
        engine::AndroidClass client(kAdvertisingIdClientClass);
        engine::AndroidObject info = client.CallStatic<engine::AndroidObject>("getAdvertisingIdInfo", activity);
        if (!info) return {};
        return info.Call<std::string>("getId");  // a Java null comes back as ""
    } catch (const std::exception& e) {
        engine::Debug::Log(e.what());
        return {};
    }
}

std::string XPlatformUtility::GetCountryCode() {
    try {
        engine::AndroidClass player(engine::AndroidBridge::kPlayerClass);
        engine::AndroidObject activity = CurrentActivity(player);
        engine::AndroidObject resources = activity.Call<engine::AndroidObject>("getResources");
        engine::AndroidObject configuration = resources.Call<engine::AndroidObject>("getConfiguration");
        engine::AndroidObject locale = configuration.Get<engine::AndroidObject>("locale");
        return locale.Call<std::string>("getCountry");
    } catch (const std::exception& e) {
        engine::Debug::LogError(e.what());
        return {};
    }
}

std::string XPlatformUtility::GetHostAddresses(const std::optional<std::string>& address) {
    if (!address) throw engine::ArgumentNullException("hostNameOrAddress");
    const std::string name = address->empty() ? engine::Dns::GetHostName() : *address;
    const std::vector<std::string> addresses = engine::Dns::GetHostAddresses(name);
    if (addresses.empty())
        throw engine::ArgumentOutOfRangeException("index", "Index was outside the bounds of the array.");
    return addresses.front();
}

void XPlatformUtility::RestartApp() {
    if (engine::Application::isEditor()) return;
    // Every handle is scoped to this block, so each is released on every road.
    try {
        engine::AndroidClass player(engine::AndroidBridge::kPlayerClass);
        engine::AndroidObject activity = CurrentActivity(player);
        engine::AndroidObject packageManager = activity.Call<engine::AndroidObject>("getPackageManager");
        engine::AndroidObject intent =
            packageManager.Call<engine::AndroidObject>("getLaunchIntentForPackage", engine::Application::identifier());
        intent.Call<engine::AndroidObject>("setFlags", kRestartFlags);
        activity.Call("startActivity", intent);
        activity.Call("finish");
        engine::AndroidClass process(kProcessClass);
        const int32_t pid = process.CallStatic<int32_t>("myPid");
        process.CallStatic("killProcess", pid);
    } catch (const std::exception& e) {
        engine::Debug::Log(std::string("RestartApp Error  e=") + e.what());
    }
}

void XPlatformUtility::RestartAppToScene() { NotifyMgr::GetInstance()->SendMsgImmediateRun(GameEvent::ReStartApp, {}); }

void XPlatformUtility::Restart(int32_t t) {
    engine::AndroidClass player(engine::AndroidBridge::kPlayerClass);
    engine::AndroidObject activity = CurrentActivity(player);
    activity.Call(t == 0 ? "restartApp" : "restartApp2");
    activity.Dispose();
    player.Dispose();
}

void XPlatformUtility::IgnoreBatteryOptimization() {
    if (engine::Application::isEditor()) return;
    engine::AndroidClass player(engine::AndroidBridge::kPlayerClass);
    engine::AndroidObject activity = CurrentActivity(player);
    activity.Call("IgnoreBatteryOptimization");
    activity.Dispose();
}

}  // namespace ZUrerodevu
