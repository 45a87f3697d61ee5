#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/core/SettingsStore.h"
#include "shell/Plugins/ZUrerodevu/ReportServiceFixture.h"

namespace {

class ActivityReportTest : public testsupport::ReportServiceFixture {};

TEST_F(ActivityReportTest, AcceptedReplyStoresActivityAndLaterCallsSendNothing) {
    engine::ScopedConsoleCapture console;
    mainLoop->sendActivityEvent();
    ASSERT_TRUE(WaitForRequests(1));
    EXPECT_EQ(engine::SettingsStore::GetString("Activity"), "true");

    const auto body = nlohmann::ordered_json::parse(server->requests().at(0).body);
    EXPECT_EQ(body.size(), 17u);
    EXPECT_EQ(body["func"], "activity");
    EXPECT_EQ(body["action"], "");
    EXPECT_EQ(body["ext"], "");
    EXPECT_EQ(server->requests().at(0).path(), "/api/data/report");

    const auto lines = console.Messages(engine::LogType::Log);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "激活上传 DeviceID =ad-0001 uuID="), lines.end());
    EXPECT_EQ(lines.back(), "激活事件发送成功 success value=True");

    // Saved at once, so a restart still knows; then no report goes out and nothing is logged.
    Restart();
    ObjectMgr::sInstance.reset();
    mainLoop = engine::SceneObject::Create("Main")->AddComponent<ObjectMgr>();
    EXPECT_TRUE(engine::SettingsStore::HasKey("Activity"));
    console.Clear();
    mainLoop->sendActivityEvent();
    testsupport::PumpFramesFor(0.2);
    EXPECT_EQ(server->requests().size(), 1u);
    EXPECT_TRUE(console.Lines().empty());
}

TEST_F(ActivityReportTest, AnyOtherReplyLeavesTheReportUndoneSoTheNextCallSendsAgain) {
    struct Case {
        const char* name;
        int status;
        std::string body;
    };
    const std::vector<Case> cases = {
        {"other code", 200, R"({"code":500})"},
        {"no code", 200, R"({"msg":"ok"})"},
        {"null code", 200, R"({"code":null})"},
        {"code as text", 200, R"({"code":"1000"})"},
        {"not an object", 200, "[1000]"},
        {"not JSON", 200, "code=1000"},
        {"empty reply", 200, ""},
        {"server error", 500, R"({"code":1000})"},
    };
    size_t sent = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ReplyText(c.status, c.status == 200 ? "OK" : "Internal Server Error", c.body);
        engine::ScopedConsoleCapture console;
        mainLoop->sendActivityEvent();
        ASSERT_TRUE(WaitForRequests(++sent));
        EXPECT_FALSE(engine::SettingsStore::HasKey("Activity"));
        EXPECT_FALSE(console.Contains("激活事件发送成功"));
        EXPECT_EQ(console.Count(engine::LogType::Error) + console.Count(engine::LogType::Exception), 0u);
        if (c.status == 500) {
            EXPECT_TRUE(console.Contains(engine::LogType::Log,
                                         "WebRequest  error=请求失败，状态码: InternalServerError, 网址:" + reportUrl()));
        }
    }
    // And once the service accepts, the state is marked.
    ReplyText(200, "OK", R"({"code":1000,"data":{}})");
    engine::ScopedConsoleCapture quiet;
    mainLoop->sendActivityEvent();
    ASSERT_TRUE(WaitForRequests(++sent));
    EXPECT_TRUE(engine::SettingsStore::HasKey("Activity"));
}

TEST_F(ActivityReportTest, CallsBeforeTheFirstReplyEachSendAReport) {
    engine::ScopedConsoleCapture quiet;
    mainLoop->sendActivityEvent();
    mainLoop->sendActivityEvent();
    ASSERT_TRUE(WaitForRequests(2));
    EXPECT_EQ(server->requests().size(), 2u);
    EXPECT_EQ(engine::SettingsStore::GetString("Activity"), "true");
}

TEST_F(ActivityReportTest, RefusedConnectionIsLoggedAndStoresNothing) {
    const int port = testsupport::UnusedLoopbackPort();
    DeploymentSettings::Set("report_service_host", "http://127.0.0.1:" + std::to_string(port));
    AppConfig::Reset();
    engine::ScopedConsoleCapture console;
    mainLoop->sendActivityEvent();
    ASSERT_TRUE(testsupport::PumpFramesUntil([&] { return mainLoop->PendingRequestCount() == 0; }));
    EXPECT_FALSE(engine::SettingsStore::HasKey("Activity"));
    EXPECT_TRUE(console.Contains(engine::LogType::Log, "WebRequest  error=网络请求失败，错误信息: "));
}

}  // namespace
