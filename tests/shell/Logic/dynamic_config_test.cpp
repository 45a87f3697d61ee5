/*
 * Checks that RunConfig replaces AppConfig's default channel and game and derives the report URL
 * from the report_service_host deployment setting, and that GetConfig yields no value for the
 * names tried.
 */
#include <gtest/gtest.h>

#include "Core/Config/AppConfig.h"
#include "Core/Config/DeploymentSettings.h"
#include "Logic/DynamicConfig.h"
#include "engine/core/Exceptions.h"
#include "support/EngineTest.h"

namespace {

class DynamicConfigTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        DeploymentSettings::LoadFromText(R"({"report_service_host": "https://report.example.test"})");
        AppConfig::Reset();
    }
    void TearDown() override {
        // Both hold static state that outlives a test, so a channel or host left here would reach
        // the next one.
        DeploymentSettings::Reset();
        AppConfig::Reset();
        EngineTest::TearDown();
    }
};

}  // namespace

TEST_F(DynamicConfigTest, RunConfigAppliesTheFlavour) {
    EXPECT_EQ(AppConfig::Channel(), "common");
    EXPECT_EQ(AppConfig::sGame(), "qorl_taptap");
    // A value set beforehand shows that RunConfig overwrites the URL rather than only filling an
    // empty one.
    AppConfig::sGameCenterUrl() = "https://changed.example.test";
    DynamicConfig::RunConfig();
    EXPECT_EQ(AppConfig::Channel(), "morvek2");
    EXPECT_EQ(AppConfig::sGame(), "qorl_morvek");
    EXPECT_EQ(AppConfig::sGameCenterUrl().value(), "https://report.example.test/api/data/report");
}

TEST_F(DynamicConfigTest, RunConfigWithoutReportHostLeavesTheUrlUnset) {
    DeploymentSettings::Set("report_service_host", std::nullopt);
    DynamicConfig::RunConfig();
    EXPECT_EQ(AppConfig::Channel(), "morvek2");
    // The channel is still applied without a host; only reading the URL throws.
    EXPECT_THROW((void)AppConfig::sGameCenterUrl().value(), engine::InvalidOperationException);
}

TEST(DynamicConfigLookupTest, GetConfigIsAlwaysNull) {
    for (const char* name : {"", "Channel", "anything"}) EXPECT_FALSE(DynamicConfig::GetConfig(name).has_value());
}
