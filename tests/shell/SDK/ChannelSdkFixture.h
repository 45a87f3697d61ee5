// Fixture for tests of the real channel adapter: a running engine, the SDK manager, the desktop
// channel SDK plugin, the deployment settings and the configuration all fresh, and the
// adapter's setting "sdk_type" set. The host's registered types are used as they are.
#pragma once

#include "Core/Config/AppConfig.h"
#include "Core/Config/DeploymentSettings.h"
#include "SDK/SDKManager.h"
#include "engine/sdk/ChannelSdkDesktop.h"
#include "support/EngineTest.h"

namespace sdktest {

class ChannelSdkFixture : public testsupport::EngineTest {
protected:
    static constexpr const char* kSdkType = "desktop-channel";

    void SetUp() override {
        ResetAll();
        EngineTest::SetUp();
        DeploymentSettings::Set("sdk_type", kSdkType);
    }
    void TearDown() override {
        EngineTest::TearDown();
        ResetAll();
    }

private:
    static void ResetAll() {
        SDK::SDKManager::ResetState();
        engine::ChannelSdkDesktop::Reset();
        DeploymentSettings::Reset();
        AppConfig::Reset();
    }
};

}  // namespace sdktest
