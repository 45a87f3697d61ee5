// Device and application queries, a few actions on the Android side, and the event reports and
// signed POSTs of the game (XPlatformUtility.cpp holds the device side, XPlatformUtilityReport.cpp
// the reporting side). Called by the start-up sequence (device id), the activity report and the
// loading screen (report body), the update-info request (bundle identifier) and the loaded game
// logic (everything).
//
// Main thread only. The Android calls go through the engine's bridge and run synchronously. The
// one piece of state is the stored setting "deviceId", written once per installation by the
// first GetDeviceId and read back ever after. Failures of the Android side are logged and give a
// fallback, except where an operation says it raises them to the caller.
#pragma once

#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "Plugins/ZUrerodevu/WWWRequest.h"

namespace ZUrerodevu {

class XPlatformUtility {
public:
    static constexpr const char* kDeviceIdKey = "deviceId";
    static constexpr const char* kZeroAdvertisingId = "00000000-0000-0000-0000-000000000000";

    // Simple queries and actions; none of them fails.
    static void Init() {}
    // The version the application was built with, as the engine reports it.
    static std::string GetApplicationVersion();
    // The resource version (AppConfig::sAppVer, which the version headers set).
    static std::string GetResourceVersion();
    // "Android": the name of AppConfig::PlatForm.
    static std::string GetPlatformName();
    static std::string GetCompanyName();
    static std::string GetProductName();
    // The fixed package identifier of the game (not read from the running app).
    static std::string GetBundleIdentifier();
    // The engine's unique identifier of the device (an identifier, not a model name).
    static std::string GetPhoneModel();
    // Opens a URL or file location with the platform's URL handler.
    static void InstallApp(const std::string& fileName);
    static std::string GetAndroidID() { return {}; }
    static std::string GetIDFVId() { return {}; }
    static void GetReferrerClient() {}

    // The persistent device id: the stored one, else the advertising id, else the maker's device
    // id, else the engine's device identifier; whichever the first call finds is stored.
    static std::string GetDeviceId();
    // The advertising id, or "" when there is none or the query fails (logged).
    static std::string GetGoogleAndroidAdvertisingId();
    // The region code of the current configuration's locale, or "" (a failure is logged).
    static std::string GetCountryCode();
    // The first address of the host as text; "" means the local host name. Resolution errors
    // and an empty answer are raised; a null address is an ArgumentNullException.
    static std::string GetHostAddresses(const std::optional<std::string>& address);
    // Relaunches the application and ends the process; a failure is logged and the app keeps
    // running. Does nothing in the editor.
    static void RestartApp();
    // Sends GameEvent::ReStartApp with no arguments to its listeners at once, on the caller's
    // thread, before returning. The shell itself does not listen.
    static void RestartAppToScene();
    // Calls the activity's "restartApp" for 0, "restartApp2" otherwise; failures are raised.
    static void Restart(int32_t t);
    // Asks the activity to request the battery-optimisation exemption; failures are raised.
    // Does nothing in the editor.
    static void IgnoreBatteryOptimization();

    // Event reports and signed POST.
    static constexpr const char* kJsonContentType = "application/json;charset=UTF-8";

    // The body of an event report: 17 keys in a fixed order ("func", "game", "platform",
    // "channel", "system_info", "ad_channel", "ad_placement", "pkg", "device_id", "ua",
    // "timestamp", "user_id", "role_id", "ip", "ext", "server_id", "action"), all texts except
    // "timestamp" (whole Unix seconds, a number). New for each call and the caller's: replacing a
    // value keeps its key in place. May reach Android through GetDeviceId the first time.
    static nlohmann::ordered_json GetEventContentDict(const std::string& funcName, const std::string& actionStr,
                                                      const std::string& extStr);
    // The JSON text of a report body as it is sent (compact; invalid UTF-8 replaced).
    static std::string ToJsonText(const nlohmann::ordered_json& body);
    // Posts a report to the report service (AppConfig::sGameCenterUrl). callBack (may be empty)
    // hears the reply text of a success, on the main thread from the request pump; a failure is
    // only logged ("WebRequest  error=..."). Note the order: callback second, action third.
    static void SendCenterEvent(const std::string& funcName, std::function<void(const std::string&)> callBack,
                                const std::string& actionName, const std::string& ext);
    // A JSON POST carrying the request signature in the headers "sign-algorithm", "sign-appid",
    // "sign-timestamp" and "sign-signature", appended in that order to the caller's dictionary
    // (or to a new one when headers is null), which keeps them afterwards. A dictionary that
    // already holds one of them (an ArgumentException), or an unset application id or secret,
    // raises before anything is sent and leaves the dictionary as it was. The outcome reaches
    // callBack through the request pump.
    static void SendRequestPostMsgWithHeader(const std::string& url, const std::optional<std::string>& content,
                                             WWWHeaders* headers, WWWCallback callBack);
    // A self-contained JSON POST outside the request pump (works without ObjectMgr). callback
    // (may be empty) gets ("", reply) on success and (error text, "") on failure: on the main
    // thread in a later frame, or within the call when the request could not even start.
    // Nothing is raised to the caller.
    static void requestPostMsg(const std::string& url, const std::optional<std::string>& content,
                               std::function<void(const std::string& result, const std::string& responseTxt)> callback);
    static void SendGravityEvent(const std::string& eventName, const std::string& param) {
        (void)eventName;
        (void)param;
    }

private:
    static void SaveDeviceId(const std::string& idStr);
};

}  // namespace ZUrerodevu
