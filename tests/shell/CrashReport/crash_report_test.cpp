#include <gtest/gtest.h>

#include <string>

#include "Core/Config/DeploymentSettings.h"
#include "CrashReport/CrashReportInit.h"
#include "engine/core/Console.h"
#include "engine/core/Exceptions.h"

TEST(CrashReportInitTest, StartsOnceAndLogsNothing) {
    engine::ScopedConsoleCapture capture;
    CrashReportInit::isInit() = false;
    CrashReportInit::StartCrashReport();
    EXPECT_TRUE(CrashReportInit::isInit());
    CrashReportInit::StartCrashReport();
    EXPECT_TRUE(CrashReportInit::isInit());
    CrashReportInit::SetUserId("user-1");
    EXPECT_TRUE(capture.Lines().empty());
    EXPECT_EQ(std::string(CrashReportInit::PluginArray[0]), "looper_metric");
    EXPECT_EQ(std::string(CrashReportInit::PluginArray[5]), "big_bitmap");
}

TEST(CrashReportInitTest, IdAndKeyAreSettingsAndAMissingKeyDoesNotLeakTheOtherValues) {
    DeploymentSettings::Reset();
    DeploymentSettings::LoadFromText(R"({"crash_report_app_id": "0123456789"})");
    EXPECT_EQ(CrashReportInit::CrashReportAppID(), "0123456789");
    try {
        CrashReportInit::CrashReportAppKey();
        ADD_FAILURE() << "no error for the missing key";
    } catch (const engine::InvalidOperationException& e) {
        EXPECT_NE(std::string(e.what()).find("crash_report_app_key"), std::string::npos) << e.what();
    }
    DeploymentSettings::Set("crash_report_app_key", "3670d0af-4c3e-4879-b539-5ec9ba93d779");
    EXPECT_EQ(CrashReportInit::CrashReportAppKey(), "3670d0af-4c3e-4879-b539-5ec9ba93d779");
    DeploymentSettings::Reset();
}
