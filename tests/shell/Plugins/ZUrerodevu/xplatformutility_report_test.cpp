/*
 * Checks what event reports and signed or plain JSON posts look like on the wire and how their
 * outcomes come back. The tests call the static utility, let frames run until a local test server
 * has the requests, then compare the recorded raw requests with what the callbacks collected.
 * Sending is asynchronous, so a scripted reply is set before the call, and variables captured by
 * reference must outlive the wait. The signature is recomputed with OpenSSL from the timestamp
 * each request carried, so no fixed clock is needed.
 */
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <algorithm>
#include <ctime>
#include <nlohmann/json.hpp>
#include <optional>

#include "Plugins/ZUrerodevu/XPlatformUtility.h"
#include "engine/core/SettingsStore.h"
#include "shell/Plugins/ZUrerodevu/ReportServiceFixture.h"

using ZUrerodevu::WWWHeaders;
using ZUrerodevu::WWWResponse;
using ZUrerodevu::XPlatformUtility;

namespace {

// The signature recomputed independently: Base64 of the lower-case hex HMAC-SHA256.
std::string ExpectedSignature(const std::string& message, const std::string& key) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(message.data()),
         message.size(), digest, &len);
    static const char* hex = "0123456789abcdef";
    std::string h;
    for (unsigned int i = 0; i < len; ++i) {
        // High half of the byte first, so 0xA7 becomes "a7"; the other order would give a
        // different text to encode.
        h += hex[digest[i] >> 4];
        h += hex[digest[i] & 15];
    }
    // Base64 turns every started group of 3 bytes into 4 characters: 64 hex digits make 22 groups,
    // so 88. EVP_EncodeBlock also writes a closing NUL, which lands on the string's own
    // terminator.
    std::string b64(4 * ((h.size() + 2) / 3), '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(b64.data()),
                                  reinterpret_cast<const unsigned char*>(h.data()), static_cast<int>(h.size()));
    b64.resize(n);
    return b64;
}

// The names of the request's headers, in wire order.
std::vector<std::string> HeaderNames(const testsupport::RawRequest& r) {
    std::vector<std::string> names;
    for (const auto& h : r.headers) names.push_back(h.first);
    return names;
}

// The order counts as well as the names, because the tests compare this list with Keys() as
// vectors.
const std::vector<std::string> kBodyKeys = {"func", "game", "platform", "channel", "system_info", "ad_channel",
                                            "ad_placement", "pkg", "device_id", "ua", "timestamp", "user_id",
                                            "role_id", "ip", "ext", "server_id", "action"};

// Takes ordered_json because it keeps insertion order; the plain json type sorts its keys, and the
// order checks would then say nothing about the body.
std::vector<std::string> Keys(const nlohmann::ordered_json& j) {
    std::vector<std::string> keys;
    for (const auto& [k, v] : j.items()) keys.push_back(k);
    return keys;
}

class XPlatformUtilityReportTest : public testsupport::ReportServiceFixture {};

TEST_F(XPlatformUtilityReportTest, EventBodyHasSeventeenKeysInOrderWithTheirTypes) {
    engine::ScopedConsoleCapture quiet;
    // Whole seconds taken on both sides of the call bracket the timestamp. If all three fall at
    // 100.7, before and after are both 100, and a value rounded up to 101 would fail the upper
    // check.
    const int64_t before = std::time(nullptr);
    auto body = XPlatformUtility::GetEventContentDict("activity", "", "");
    const int64_t after = std::time(nullptr);

    EXPECT_EQ(Keys(body), kBodyKeys);
    for (const auto& [key, value] : body.items())
        if (key != "timestamp") {
            EXPECT_TRUE(value.is_string()) << key;
        }
    ASSERT_TRUE(body["timestamp"].is_number_integer());
    EXPECT_GE(body["timestamp"].get<int64_t>(), before);
    EXPECT_LE(body["timestamp"].get<int64_t>(), after);  // truncated, never rounded up

    // The timestamp is copied from the body under test, since its exact value can't be known
    // beforehand; its range was checked above.
    const nlohmann::ordered_json expected = {
        {"func", "activity"}, {"game", "qorl_taptap"}, {"platform", "Android"}, {"channel", "common"},
        {"system_info", "Android"}, {"ad_channel", "default"}, {"ad_placement", "default"}, {"pkg", "com.morvek.r7"},
        {"device_id", "ad-0001"}, {"ua", ""}, {"timestamp", body["timestamp"]}, {"user_id", ""},
        {"role_id", "100000"}, {"ip", ""}, {"ext", ""}, {"server_id", "0"}, {"action", ""}};
    EXPECT_EQ(body, expected);

    // Values of the configuration and the store flow in; the device id is now the stored one.
    AppConfig::sServerId() = "17";
    // This number feeds "role_id", as text, while "user_id" comes from the settings store entry
    // set below. The two are easy to mix up.
    AppConfig::sUserId() = -5;
    AppConfig::Channel() = "morvek2";
    engine::SettingsStore::SetString("Authorization_UserID", "u-9");
    // The first call above has already fixed the device id, so this change must not show in the
    // second body.
    device->advertisingId = "ad-other";
    body = XPlatformUtility::GetEventContentDict("abort_load", "start", "{\"a\":1}");
    EXPECT_EQ(body["server_id"], "17");
    EXPECT_EQ(body["role_id"], "-5");
    EXPECT_EQ(body["channel"], "morvek2");
    EXPECT_EQ(body["user_id"], "u-9");
    EXPECT_EQ(body["device_id"], "ad-0001");
    // The extra data stays a string even when it holds JSON; it is not parsed into a nested
    // object.
    EXPECT_EQ(body["ext"], "{\"a\":1}");
    EXPECT_EQ(body["action"], "start");

    // The caller may replace a value; its key stays in place, so "action" stays last.
    body["action"] = "crash";
    EXPECT_EQ(Keys(body), kBodyKeys);
    // The expected ending is 18 characters long: comma 1, "action" with quotes 8, colon 1, "crash"
    // with quotes 7, brace 1. It also shows that the text is written without spaces.
    EXPECT_EQ(XPlatformUtility::ToJsonText(body).substr(XPlatformUtility::ToJsonText(body).size() - 18),
              ",\"action\":\"crash\"}");
}

TEST_F(XPlatformUtilityReportTest, CenterEventPostsTheBodyAndHandsOverTheRawReply) {
    // The odd spacing is deliberate: parsing and writing the reply again would lose it, so an
    // exact match shows that the text came through untouched.
    ReplyText(200, "OK", "{ \"code\" : 1000 }");
    engine::ScopedConsoleCapture console;
    std::vector<std::string> replies;
    XPlatformUtility::SendCenterEvent(
        "login", [&replies](const std::string& text) { replies.push_back(text); }, "tap", "extra");
    ASSERT_TRUE(WaitForRequests(1));
    ASSERT_EQ(replies, std::vector<std::string>{"{ \"code\" : 1000 }"});  // not parsed

    const auto r = server->requests().at(0);
    EXPECT_EQ(r.requestLine, "POST /api/data/report HTTP/1.1");
    // Header() gives a pointer that is null for an absent header, so this must stop the test
    // before the next line dereferences it.
    ASSERT_NE(r.Header("Content-Type"), nullptr);
    EXPECT_EQ(*r.Header("Content-Type"), "application/json;charset=UTF-8");
    // Parsed as ordered_json, so that the key check below sees the order on the wire.
    const auto sent = nlohmann::ordered_json::parse(r.body);
    EXPECT_EQ(Keys(sent), kBodyKeys);
    EXPECT_EQ(sent["func"], "login");
    EXPECT_EQ(sent["action"], "tap");  // the third argument is the action
    EXPECT_EQ(sent["ext"], "extra");
    EXPECT_TRUE(sent["timestamp"].is_number_integer());
    EXPECT_TRUE(sent["role_id"].is_string());
    EXPECT_EQ(console.Count(engine::LogType::Error), 0u);
}

TEST_F(XPlatformUtilityReportTest, CenterEventFailureIsOnlyLogged) {
    ReplyText(500, "Internal Server Error", "boom");
    engine::ScopedConsoleCapture console;
    int called = 0;
    XPlatformUtility::SendCenterEvent("login", [&called](const std::string&) { ++called; }, "", "");
    XPlatformUtility::SendCenterEvent("login", nullptr, "", "");  // no callback: sent all the same
    ASSERT_TRUE(WaitForRequests(2));
    EXPECT_EQ(called, 0);
    // The status appears as a name without spaces, not as the reason phrase the server sent, and
    // the reply body "boom" is not part of the line.
    const std::string line = "WebRequest  error=请求失败，状态码: InternalServerError, 网址:" + reportUrl();
    const auto lines = console.Messages(engine::LogType::Log);
    // One line per request: the call without a callback must log its failure as well.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), line), 2) << ::testing::PrintToString(lines);
}

TEST_F(XPlatformUtilityReportTest, SignedPostAppendsFourHeadersWithARecomputableSignature) {
    const std::string content = R"({"order":"A-1","price":6})";
    std::vector<std::shared_ptr<WWWResponse>> responses;
    auto collect = [&responses](std::shared_ptr<WWWResponse> r) { responses.push_back(std::move(r)); };

    WWWHeaders mine = {{"X-Trace", "t-1"}, {"Authorization", "Bearer x"}};
    const int64_t before = std::time(nullptr);
    engine::ScopedConsoleCapture quiet;
    XPlatformUtility::SendRequestPostMsgWithHeader(server->url("/pay"), content, &mine, collect);
    // The extra space makes the two bodies differ, which lets the loop below tell the requests
    // apart. With no dictionary passed, there is nothing to hand the four headers back in.
    XPlatformUtility::SendRequestPostMsgWithHeader(server->url("/pay"), content + " ", nullptr, collect);
    ASSERT_TRUE(WaitForRequests(2));
    const int64_t after = std::time(nullptr);

    // The caller's dictionary keeps the four headers, after its own.
    ASSERT_EQ(mine.size(), 6u);
    // Two headers of the caller's own plus four make 6, so the signing headers sit at indexes 2 to
    // 5.
    EXPECT_EQ(mine[2].first, "sign-algorithm");
    EXPECT_EQ(mine[5].first, "sign-signature");

    std::vector<std::string> signatures;
    for (const auto& r : server->requests()) {
        SCOPED_TRACE(r.body);
        EXPECT_EQ(r.requestLine, "POST /pay HTTP/1.1");
        EXPECT_EQ(*r.Header("Content-Type"), "application/json;charset=UTF-8");
        std::vector<std::string> order;
        // Other headers, such as Content-Type, are left out, so the order check covers the
        // caller's headers and the signing ones. The rfind call with position 0 is a prefix test.
        for (const auto& name : HeaderNames(r))
            if (name.rfind("sign-", 0) == 0 || name == "X-Trace" || name == "Authorization") order.push_back(name);
        // The request is recognised by its body, not by its position, so the check doesn't depend
        // on which of the two arrives first.
        const bool withMine = r.body == content;
        std::vector<std::string> expected = {"sign-algorithm", "sign-appid", "sign-timestamp", "sign-signature"};
        if (withMine) expected.insert(expected.begin(), {"X-Trace", "Authorization"});
        EXPECT_EQ(order, expected);

        EXPECT_EQ(*r.Header("sign-algorithm"), "HMAC-SHA256");
        EXPECT_EQ(*r.Header("sign-appid"), kAppId);
        const std::string ts = *r.Header("sign-timestamp");
        EXPECT_GE(std::stoll(ts), before);
        EXPECT_LE(std::stoll(ts), after);
        const std::string sig = *r.Header("sign-signature");
        // A SHA-256 digest has 32 bytes, so 64 hex digits, so 88 Base64 characters. Encoding the
        // raw digest instead would give 44.
        EXPECT_EQ(sig.size(), 88u);
        // The signed message is algorithm, timestamp, application id and body joined without
        // separators; a change in this order changes the signature.
        EXPECT_EQ(sig, ExpectedSignature("HMAC-SHA256" + ts + kAppId + r.body, kSecret));
        signatures.push_back(sig);
    }
    EXPECT_NE(signatures[0], signatures[1]);  // one byte more of content changes it
    ASSERT_EQ(responses.size(), 2u);
    EXPECT_FALSE(responses[0]->IsError());
}

TEST_F(XPlatformUtilityReportTest, SignedPostWithNullContentSignsTheEmptyTextAndSendsNoBody) {
    engine::ScopedConsoleCapture quiet;
    // Null content counts as empty in the signed message, which therefore ends with the
    // application id.
    XPlatformUtility::SendRequestPostMsgWithHeader(server->url("/sign"), std::nullopt, nullptr, nullptr);
    ASSERT_TRUE(WaitForRequests(1));
    const auto r = server->requests().at(0);
    EXPECT_EQ(r.body, "");
    const std::string ts = *r.Header("sign-timestamp");
    EXPECT_EQ(*r.Header("sign-signature"), ExpectedSignature("HMAC-SHA256" + ts + kAppId, kSecret));
}

TEST_F(XPlatformUtilityReportTest, SignedPostRefusesBeforeSendingAnything) {
    // The clash is with the second of the four signing headers. Code that added them one by one
    // would already have left "sign-algorithm" behind, and the comparison with the copy below
    // would catch it.
    WWWHeaders clash = {{"X-Trace", "t-1"}, {"sign-appid", "99999999"}};
    const WWWHeaders original = clash;
    // Written as try and catch because the message text is checked too. FAIL() returns from the
    // test without throwing, so it can't end up in the handler.
    try {
        XPlatformUtility::SendRequestPostMsgWithHeader(server->url("/pay"), "{}", &clash, nullptr);
        FAIL() << "no error for a clashing header";
    } catch (const engine::ArgumentException& e) {
        EXPECT_EQ(e.Message(), "An item with the same key has already been added. Key: sign-appid");
    }
    EXPECT_EQ(clash, original);

    // An unset application secret is raised too.
    DeploymentSettings::Set("server_center_secret", std::nullopt);
    AppConfig::Reset();
    WWWHeaders empty;
    EXPECT_THROW(XPlatformUtility::SendRequestPostMsgWithHeader(server->url("/pay"), "{}", &empty, nullptr),
                 engine::InvalidOperationException);
    EXPECT_TRUE(empty.empty());

    EXPECT_EQ(mainLoop->PendingRequestCount(), 0u);
    // Gives a request that was wrongly started time to reach the server; without these frames the
    // empty list below would prove little.
    testsupport::PumpFramesFor(0.2);
    EXPECT_TRUE(server->requests().empty());
}

TEST_F(XPlatformUtilityReportTest, RequestPostMsgCallsBackWithErrorTextOrReply) {
    // No main loop is needed: this road does not use the request pump.
    engine::DestroyImmediate(mainLoop->sceneObject());
    ASSERT_FALSE(ObjectMgr::GetInstance());

    // The flag is needed because a successful call reports an empty result text, which looks the
    // same as a callback that hasn't run.
    struct Outcome {
        std::string result, reply;
        bool done = false;
    };
    // The callback keeps a reference to the outcome, so each outcome must stay alive until its
    // callback has run.
    auto post = [](const std::string& url, const std::optional<std::string>& content, Outcome& out) {
        XPlatformUtility::requestPostMsg(url, content, [&out](const std::string& result, const std::string& reply) {
            out = {result, reply, true};
        });
    };

    Outcome ok, failed, refused, bad;
    Reply([](const testsupport::RawRequest& r) {
        if (r.path() == "/fail") return testsupport::RawReply::Text(500, "Internal Server Error", "secret body");
        // Echoes the body behind a UTF-8 byte-order mark. The last hex escape ends where it should
        // because "p" is not a hex digit.
        return testsupport::RawReply::Text(200, "OK", "\xEF\xBB\xBFpong:" + r.body);
    });
    post(server->url("/ok"), std::string("{\"ping\":1}"), ok);
    post(server->url("/fail"), std::nullopt, failed);
    // Nothing listens on this port, so the connection itself fails, unlike "/fail", where the
    // server answers with an error status.
    post("http://127.0.0.1:" + std::to_string(testsupport::UnusedLoopbackPort()) + "/x", std::string("{}"), refused);
    post("ftp://127.0.0.1/x", std::string("{}"), bad);
    EXPECT_TRUE(bad.done);  // failed before any wait: within the call
    EXPECT_FALSE(ok.done);  // the others come back in a later frame
    ASSERT_TRUE(testsupport::PumpFramesUntil([&] { return ok.done && failed.done && refused.done; }));

    EXPECT_EQ(ok.result, "");
    EXPECT_EQ(ok.reply, "pong:{\"ping\":1}");  // byte-order mark dropped
    EXPECT_EQ(failed.result, "请求失败，状态码: InternalServerError");
    EXPECT_EQ(failed.reply, "");
    // Just the start is compared, since the rest is the error text of the network layer and can
    // vary.
    EXPECT_EQ(refused.result.rfind("网络请求失败，错误信息: ", 0), 0u) << refused.result;
    EXPECT_EQ(refused.result.find("网址"), std::string::npos) << "no URL appended";
    EXPECT_EQ(refused.reply, "");
    EXPECT_EQ(bad.result.rfind("请求处理过程中发生错误，错误信息: ", 0), 0u) << bad.result;
    EXPECT_EQ(bad.result.find("网址"), std::string::npos);
    EXPECT_EQ(bad.reply, "");

    const auto requests = server->requests();
    // The refused connection and the ftp address never reach the server, which leaves "/ok" and
    // "/fail".
    ASSERT_EQ(requests.size(), 2u);
    for (const auto& r : requests) {
        EXPECT_EQ(r.method(), "POST");
        EXPECT_EQ(*r.Header("Content-Type"), "application/json;charset=UTF-8");
        ASSERT_NE(r.Header("Connection"), nullptr);
        EXPECT_EQ(*r.Header("Connection"), "close");
        // A null pointer means the header is absent: the body is sent without asking the server
        // first.
        EXPECT_EQ(r.Header("Expect"), nullptr);
        if (r.path() == "/fail") {
            EXPECT_EQ(r.body, "");  // null content: no body
        }
    }

    // An empty callback is allowed on every road.
    XPlatformUtility::requestPostMsg("ftp://127.0.0.1/x", std::string("{}"), nullptr);
    XPlatformUtility::requestPostMsg(server->url("/ok"), std::string("{}"), nullptr);
    // Two requests from before plus the one to "/ok"; the ftp call adds none.
    ASSERT_TRUE(testsupport::PumpFramesUntil([&] { return server->requests().size() == 3; }));
    // The server records a request before its reply is handled, so these frames let the completion
    // run with the empty callback before the test ends.
    testsupport::PumpFramesFor(0.1);
}

}  // namespace
