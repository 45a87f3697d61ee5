#include <gtest/gtest.h>

#include "Core/Config/DeploymentSettings.h"
#include "engine/core/Application.h"
#include "engine/core/Console.h"
#include "engine/core/Engine.h"
#include "engine/core/Exceptions.h"
#include "support/EngineTest.h"

namespace {

class DeploymentSettingsTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        DeploymentSettings::Reset();
        EngineTest::SetUp();
    }
    void TearDown() override {
        EngineTest::TearDown();
        DeploymentSettings::Reset();
    }
    void WriteSettings(const std::string& text) {
        testsupport::WriteFile(engine::Application::packagedDataPath() + "/" + DeploymentSettings::kFileName, text);
    }
};

}  // namespace

TEST_F(DeploymentSettingsTest, ReadsThePackagedFileOnceAtFirstUse) {
    WriteSettings(R"({"aes_iv": "AAAAAAAAAAAAAAAAAAAAAA==", "empty": ""})");
    EXPECT_EQ(DeploymentSettings::Get("aes_iv"), std::optional<std::string>("AAAAAAAAAAAAAAAAAAAAAA=="));
    WriteSettings(R"({"aes_iv": "changed"})");
    EXPECT_EQ(DeploymentSettings::Require("aes_iv"), "AAAAAAAAAAAAAAAAAAAAAA==");  // read once
    EXPECT_EQ(DeploymentSettings::Get("missing"), std::nullopt);
    for (const char* key : {"missing", "empty"}) {
        try {
            DeploymentSettings::Require(key);
            ADD_FAILURE() << key;
        } catch (const engine::InvalidOperationException& e) {
            EXPECT_NE(std::string(e.what()).find(std::string("'") + key + "'"), std::string::npos) << e.what();
        }
    }
}

TEST_F(DeploymentSettingsTest, UseBeforeTheEngineRunsDoesNotHideTheFile) {
    WriteSettings(R"({"header_key": "k"})");
    engine::Engine::Shutdown();
    EXPECT_EQ(DeploymentSettings::Get("header_key"), std::nullopt);
    engine::Engine::Initialize(options());
    EXPECT_EQ(DeploymentSettings::Get("header_key"), std::optional<std::string>("k"));
}

TEST_F(DeploymentSettingsTest, MalformedFileIsOneErrorAndNoValues) {
    for (const char* text : {"{not json", R"(["a"])", R"({"a": 1})"}) {
        DeploymentSettings::Reset();
        WriteSettings(text);
        engine::ScopedConsoleCapture capture;
        EXPECT_EQ(DeploymentSettings::Get("a"), std::nullopt) << text;
        EXPECT_EQ(capture.Count(engine::LogType::Error), 1u) << text;
    }
    EXPECT_THROW(DeploymentSettings::LoadFromText("[]"), engine::FormatException);
}
