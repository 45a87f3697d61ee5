// Fixture of the report and signed-POST tests: a running engine with the main loop, the scripted
// Android side, deployment settings of our own pointing the report service at a recording
// loopback server, and helpers to wait for what the server received.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Core/Component/ObjectMgr.h"
#include "Core/Config/AppConfig.h"
#include "Core/Config/DeploymentSettings.h"
#include "Core/Notify/NotifyMgr.h"
#include "Core/Singleton/Global.h"
#include "engine/core/Console.h"
#include "engine/core/SceneObject.h"
#include "shell/Plugins/ZUrerodevu/FakeAndroidDevice.h"
#include "support/EngineTest.h"
#include "support/FramePump.h"
#include "support/LoopbackHttpServer.h"

namespace testsupport {

class ReportServiceFixture : public EngineTest {
protected:
    static constexpr const char* kAppId = "20250107";
    static constexpr const char* kSecret = "0f1e2d3c4b5a69788796a5b4c3d2e1f0";

    void SetUp() override {
        EngineTest::SetUp();
        device = std::make_unique<FakeAndroidDevice>();
        server = std::make_unique<RawHttpServer>([this](const RawRequest& r) {
            std::lock_guard lock(mReplyMutex);
            return reply(r);
        });
        DeploymentSettings::LoadFromText(R"({"report_service_host":"http://127.0.0.1:)" + std::to_string(server->port()) +
                                         R"(","server_center_app_id":")" + kAppId +
                                         R"(","server_center_secret":")" + kSecret + R"("})");
        AppConfig::Reset();
        ObjectMgr::sInstance.reset();
        NotifyMgr::sInstance.reset();
        Global::sGlobalObj.reset();
        engine::ScopedConsoleCapture quiet;
        mainLoop = engine::SceneObject::Create("Main")->AddComponent<ObjectMgr>();
    }

    void TearDown() override {
        server.reset();
        DeploymentSettings::Reset();
        AppConfig::Reset();
        ObjectMgr::sInstance.reset();
        device.reset();
        EngineTest::TearDown();
    }

    // What the server answers from now on.
    void Reply(std::function<RawReply(const RawRequest&)> r) {
        std::lock_guard lock(mReplyMutex);
        reply = std::move(r);
    }
    void ReplyText(int status, const std::string& reason, const std::string& body) {
        Reply([=](const RawRequest&) { return RawReply::Text(status, reason, body); });
    }

    // Steps frames until the server has seen n requests and the main loop has no request
    // pending (so their callbacks have run).
    bool WaitForRequests(size_t n) {
        return PumpFramesUntil([&] { return server->requests().size() >= n && mainLoop->PendingRequestCount() == 0; });
    }

    std::string reportUrl() const { return server->url("/api/data/report"); }

    std::unique_ptr<FakeAndroidDevice> device;
    std::unique_ptr<RawHttpServer> server;
    engine::Ref<ObjectMgr> mainLoop;

private:
    std::mutex mReplyMutex;
    std::function<RawReply(const RawRequest&)> reply = [](const RawRequest&) {
        return RawReply::Text(200, "OK", R"({"code":1000})");
    };
};

}  // namespace testsupport
