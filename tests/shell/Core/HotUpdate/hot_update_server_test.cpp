// Step 7: the update-info request, its reply, its five attempts and the replies that cannot be
// used; "hotUpdate" 0 or missing, and the app-version gate of step 9.
#include <nlohmann/json.hpp>

#include "Core/Util/AESUtils.h"
#include "HotUpdateFixture.h"
#include "Plugins/ZUrerodevu/XPlatformUtility.h"

namespace hotupdatetest {
namespace {

using U = UpdateTask;

TEST_F(HotUpdateTest, TheReplyFillsTheConfigurationInItsKeysOrder) {
    UseFaultServer();
    nlohmann::json reply = nlohmann::json::parse(Publisher().UpdateInfoReply(faults->url("/android/101")));
    reply["app_ver"] = "1.0.0";
    reply["serverState"] = "3";  // a numeric string is an integer too
    reply["port"] = 7100;        // a number's text form is its decimal text
    reply["verify"] = "1";
    reply["verify_key"] = "vk";
    service.Reply(reply.dump());
    Begin();
    ASSERT_TRUE(RunUntilEvent(GameEvent::HotUpdateOver));

    ASSERT_EQ(service.requestCount(), 1u);
    const auto requests = service.requests();
    const auto& request = requests[0];
    EXPECT_EQ(request.body, R"({"ver":100,"channel":"common","platform":"ANDROID_SMALLPKG","pkg":")" +
                                ZUrerodevu::XPlatformUtility::GetBundleIdentifier() + "\"}");
    ASSERT_NE(request.Header("Content-Type"), nullptr);
    EXPECT_EQ(*request.Header("Content-Type"), "application/json");

    EXPECT_EQ(AppConfig::sCdnUrl(), faults->url("/android/101"));
    EXPECT_EQ(AppConfig::appDownloadUrl(), "https://store.example.test/app");
    EXPECT_EQ(AppConfig::sRemoteAppVer(), 10000);
    EXPECT_EQ(AppConfig::sCdnState(), 1);
    EXPECT_EQ(AppConfig::sServerGetGuestCodeUrl(), "http://127.0.0.1:1/guest_code");
    EXPECT_EQ(AppConfig::sServerSignUpUrl(), "http://127.0.0.1:1/signup");
    EXPECT_EQ(AppConfig::sServerIp(), "127.0.0.1");
    EXPECT_EQ(AppConfig::sServerPort(), "7100");
    EXPECT_EQ(AppConfig::sServerState(), 3);
    EXPECT_EQ(AppConfig::sVerify(), "1");
    EXPECT_EQ(AppConfig::sVerifyKey(), "vk");
    // The session key is unwrapped: what the shell encrypts with it opens with the published key.
    EXPECT_EQ(Util::AESUtils::AESDecrypt(Util::AESUtils::AESEncrypt("session"), Publisher().SessionKey()), "session");
}

struct NoUpdateCase {
    const char* name;
    bool hotUpdateKey;  // false: the key is missing (the default state 0 stays)
    friend void PrintTo(const NoUpdateCase& c, std::ostream* os) { *os << c.name; }
};

class NoUpdateTest : public HotUpdateTest, public ::testing::WithParamInterface<NoUpdateCase> {};

TEST_P(NoUpdateTest, GoesStraightToTheEndWithoutTheCdn) {
    UseFaultServer();
    // First start: the package is installed, then the reply says not to update.
    nlohmann::json reply = nlohmann::json::parse(Publisher().UpdateInfoReply(faults->url("/android/101"), "1.0.0", 0));
    if (!GetParam().hotUpdateKey) reply.erase("hotUpdate");
    service.Reply(reply.dump());
    Begin();
    ASSERT_TRUE(RunUntilEvent(GameEvent::HotUpdateLocalOver));
    const std::string list = testsupport::ReadFile(Root() / "Md5Config.txt");
    const auto headerBefore = fs::last_write_time(Root() / "Header.bin");
    ASSERT_TRUE(RunUntilEvent(GameEvent::HotUpdateOver));
    Settle();

    // The reply queues step 17 alone, which runs in the frame the reply arrives.
    EXPECT_EQ(std::vector<U>(heads.end() - 2, heads.end()), (std::vector<U>{U::HandleServerState, U::None}));
    EXPECT_TRUE(console.Contains("完成资源加载 "));
    EXPECT_TRUE(faults->requests().empty());
    EXPECT_EQ(testsupport::ReadFile(Root() / "Md5Config.txt"), list);
    // The installed header written again, with the installed versions.
    EXPECT_NE(fs::last_write_time(Root() / "Header.bin"), headerBefore);
    EXPECT_EQ(StoredHeader()->mResVersion(), 100);
}

INSTANTIATE_TEST_SUITE_P(Replies, NoUpdateTest,
                         ::testing::Values(NoUpdateCase{"HotUpdateZero", true}, NoUpdateCase{"HotUpdateMissing", false}),
                         [](const auto& p) { return std::string(p.param.name); });

struct BadReply {
    const char* name;
    int status;
    const char* body;
    friend void PrintTo(const BadReply& c, std::ostream* os) { *os << c.name; }
};

class BadReplyTest : public HotUpdateTest, public ::testing::WithParamInterface<BadReply> {};

// An error status, a body that is no JSON object, or a key that cannot be applied is a failed
// attempt: five of them send 17 five times and 21 once, the step is not marked done and nothing
// of the reply is applied. Resume allows one more attempt, whose failure is reported at once.
TEST_P(BadReplyTest, CountsAsAFailedAttempt) {
    const BadReply& r = GetParam();
    if (r.status == 200)
        service.Reply(r.body);
    else
        service.Status(r.status, "Internal Server Error");
    Begin();
    ASSERT_TRUE(RunUntilEvent(GameEvent::HotUpdateConnectError));
    for (int i = 0; i < 30; ++i) Step();
    EXPECT_EQ(Count(GameEvent::HotUpdateRequestGameCenter), 5u);
    EXPECT_EQ(Count(GameEvent::HotUpdateConnectError), 1u);
    EXPECT_EQ(service.requestCount(), 5u);
    EXPECT_EQ(Mgr().currentTask(), U::HandleServerState);
    EXPECT_FALSE(AppConfig::sCdnUrl().has_value());
    EXPECT_EQ(AppConfig::sCdnState(), 0);

    Mgr().Resume();
    ASSERT_TRUE(RunUntilEvent(GameEvent::HotUpdateConnectError, 2));
    EXPECT_EQ(Count(GameEvent::HotUpdateRequestGameCenter), 6u);
    EXPECT_EQ(service.requestCount(), 6u);
    EXPECT_EQ(Mgr().currentTask(), U::HandleServerState);
}

INSTANTIATE_TEST_SUITE_P(
    Replies, BadReplyTest,
    ::testing::Values(BadReply{"ErrorStatus", 500, ""}, BadReply{"NoJson", 200, "<html>maintenance</html>"},
                      BadReply{"JsonArray", 200, R"(["cdn"])"},
                      BadReply{"HotUpdateNoInteger", 200, R"({"cdn":"http://127.0.0.1:1/x","hotUpdate":"yes"})"},
                      BadReply{"ServerStateFraction", 200, R"({"cdn":"http://127.0.0.1:1/x","serverState":1.5})"},
                      BadReply{"KeyThatDoesNotUnwrap", 200, R"({"cdn":"http://127.0.0.1:1/x","tt_key":"bm90IGEga2V5"})"},
                      BadReply{"AppVersionNoVersion", 200, R"({"cdn":"http://127.0.0.1:1/x","app_ver":"1.x"})"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(HotUpdateTest, AnUnreachableServiceGetsFiveAttempts) {
    PublishedSet packaged = PackagedSet();
    packaged.resUrl = "http://127.0.0.1:" + std::to_string(testsupport::UnusedLoopbackPort()) + "/update_info";
    Publisher().Publish(packaged, Packaged());
    Begin();
    ASSERT_TRUE(RunUntilEvent(GameEvent::HotUpdateConnectError));
    Settle(30);
    EXPECT_EQ(Count(GameEvent::HotUpdateRequestGameCenter), 5u);
    EXPECT_EQ(Count(GameEvent::HotUpdateConnectError), 1u);
}

TEST_F(HotUpdateTest, TheAppVersionGateStopsTheUpdateBeforeTheCdn) {
    UseFaultServer("1.2.0");
    AppConfig::localAppVer() = 10109;
    Begin();
    ASSERT_TRUE(RunUntilEvent(GameEvent::DownLoadApp));
    Settle();
    EXPECT_EQ(Mgr().currentTask(), U::None);
    EXPECT_EQ(heads, (std::vector<U>{U::CheckLocalHeadRes, U::ClearLocalResource, U::ExtractBundleMd5Res,
                                     U::ExtractLocalBundle, U::ComplateLocalResources, U::HandleServerState,
                                     U::None}));
    EXPECT_EQ(AppConfig::sRemoteAppVer(), 10200);
    EXPECT_TRUE(faults->requests().empty());
    EXPECT_EQ(Count(GameEvent::HotUpdateOver), 0u);
}

TEST_F(HotUpdateTest, PauseLetsTheReplyInFlightCompleteButNothingRunsUntilResume) {
    UseFaultServer();
    service.Delay(std::chrono::milliseconds(1500));
    Begin();
    ASSERT_TRUE(RunUntilEvent(GameEvent::HotUpdateRequestGameCenter));
    Mgr().Pause();
    ASSERT_TRUE(RunUntilHead(U::CheckRemoteHeadRes));  // the reply was applied while paused
    for (int i = 0; i < 20; ++i) Step(1.0f);
    EXPECT_TRUE(faults->requests().empty());
    Mgr().Resume();
    ASSERT_TRUE(RunUntilEvent(GameEvent::HotUpdateOver));
}

}  // namespace
}  // namespace hotupdatetest
