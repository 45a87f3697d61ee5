// The crash-report starter that the start-up sequence calls once. This build talks to no
// crash-reporting service: StartCrashReport only records that it ran. The service's application
// id and key are deployment settings ("crash_report_app_id", 10 hexadecimal digits, and
// "crash_report_app_key", a UUID, docs/DEPLOYMENT.md); the key is a secret and is never logged.
// Static members only; main thread.
#pragma once

#include <array>
#include <string>

class CrashReportInit {
public:
    static constexpr const char* kAppIdSetting = "crash_report_app_id";
    static constexpr const char* kAppKeySetting = "crash_report_app_key";

    // The settings' values; engine::InvalidOperationException naming the key when unset. Not
    // read by this build.
    static std::string CrashReportAppID();
    static std::string CrashReportAppKey();

    // Set when StartCrashReport has run; never cleared.
    static bool& isInit();
    // The crash-reporting service's monitoring plugins; not read by this build.
    static constexpr std::array<const char*, 6> PluginArray = {"looper_metric",   "looper_stack", "launch_metric",
                                                               "memory_quantile", "activity_leak", "big_bitmap"};

    // The first call sets isInit; later calls do nothing.
    static void StartCrashReport();
    static void SetUserId(const std::string& /*userId*/) {}
};
