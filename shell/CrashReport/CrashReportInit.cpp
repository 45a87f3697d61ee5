/*
 * Reads both credentials through DeploymentSettings on each call and keeps the started flag in a
 * function-local static, which isInit exposes by reference.
 */
#include "CrashReport/CrashReportInit.h"

#include "Core/Config/DeploymentSettings.h"

std::string CrashReportInit::CrashReportAppID() { return DeploymentSettings::Require(kAppIdSetting); }
std::string CrashReportInit::CrashReportAppKey() { return DeploymentSettings::Require(kAppKeySetting); }

bool& CrashReportInit::isInit() {
    static bool value = false;
    return value;
}

void CrashReportInit::StartCrashReport() {
    if (!isInit()) isInit() = true;
}
