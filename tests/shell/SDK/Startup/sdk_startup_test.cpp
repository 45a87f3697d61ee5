// The SDK start of the start-up sequence, as the launch component runs it, in a program that
// never names the channel adapter: the adapter is found through the type registry alone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/Config/AppConfig.h"
#include "CrashReport/CrashReportInit.h"
#include "Plugins/Ads/AdsMgr.h"
#include "SDK/SDKManager.h"
#include "engine/core/Console.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeName.h"
#include "engine/sdk/ChannelSdkDesktop.h"
#include "shell/SDK/ChannelSdkFixture.h"

namespace {

class SdkStartupTest : public sdktest::ChannelSdkFixture {
protected:
    // What the start-up sequence does to start the SDKs, once per process.
    static void InitSDKs() {
        if (AppConfig::InitedSdk()) return;
        AdsMgr::GetInstance();
        CrashReportInit::StartCrashReport();
        SDK::SDKManager::ReqInit();
        AppConfig::InitedSdk() = true;
    }
};

}  // namespace

TEST_F(SdkStartupTest, StartsTheAdsTheCrashReportAndTheChannelAdapterOnce) {
    engine::ScopedConsoleCapture capture;
    InitSDKs();
    EXPECT_NE(AdsMgr::TryGetInstance(), nullptr);
    EXPECT_TRUE(CrashReportInit::isInit());
    ASSERT_EQ(SDK::SDKManager::Sdks().size(), 1u);
    EXPECT_EQ(engine::TypeShortName(typeid(*SDK::SDKManager::Sdks()[0])), "ChannelSDKModImp");
    EXPECT_TRUE(SDK::SDKManager::Enabled());
    EXPECT_NE(engine::SceneObject::Find("SDKAdapter"), nullptr);

    std::vector<std::string> notifications;
    SDK::SDKManager::SetCallbackFunc([&](const SDK::StrMap& n) { notifications.push_back(*n.at("event") + ":" + *n.at("res")); });
    EXPECT_EQ(notifications, std::vector<std::string>{"init:success"});

    // A second run of the sequence starts nothing again.
    InitSDKs();
    EXPECT_EQ(SDK::SDKManager::Sdks().size(), 1u);
    EXPECT_EQ(engine::ChannelSdkDesktop::CallsOf("Init").size(), 1u);
    // Nothing of the crash-report settings reaches the console.
    for (const auto& line : capture.Lines()) EXPECT_EQ(line.message.find("crash"), std::string::npos) << line.message;
}
