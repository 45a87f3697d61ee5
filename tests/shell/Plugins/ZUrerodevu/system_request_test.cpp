#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Core/Component/ObjectMgr.h"
#include "Plugins/ZUrerodevu/WWWSystemRequest.h"
#include "Plugins/ZUrerodevu/XWebRequest.h"
#include "engine/core/Console.h"
#include "engine/core/Exceptions.h"
#include "engine/core/MainThread.h"
#include "support/EngineTest.h"
#include "support/FramePump.h"
#include "support/LoopbackHttpServer.h"

using namespace std::chrono_literals;
using testsupport::PumpFramesUntil;
using testsupport::RawHttpServer;
using testsupport::RawReply;
using testsupport::RawRequest;
using ZUrerodevu::WWWHeaders;
using ZUrerodevu::WWWResponse;
using ZUrerodevu::XWebRequest;

namespace {

class SystemRequestTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        ObjectMgr::sInstance.reset();
        mgr = engine::SceneObject::Create("Main")->AddComponent<ObjectMgr>();
    }

    // A request whose callback records its response, on the main thread only.
    std::shared_ptr<ZUrerodevu::WWWRequest> Request(const std::string& url, const std::string& contentType = "text/plain") {
        return XWebRequest::CreateSystemRequest(url, contentType, [this](std::shared_ptr<WWWResponse> r) {
            EXPECT_TRUE(engine::MainThread::IsMainThread());
            responses.push_back(r);
        });
    }
    bool WaitForResponses(size_t n, double seconds = 10) {
        return PumpFramesUntil([&] { return responses.size() >= n; }, seconds);
    }

    engine::ScopedConsoleCapture console;  // the pump writes one line per request
    engine::Ref<ObjectMgr> mgr;
    std::vector<std::shared_ptr<WWWResponse>> responses;
};

RawHttpServer EchoServer() {
    return RawHttpServer([](const RawRequest& r) {
        if (r.path() == "/missing") return RawReply::Text(404, "Not Found", "not here");
        if (r.path() == "/error") return RawReply::Text(500, "Internal Server Error", "");
        if (r.path() == "/busy") return RawReply::Text(503, "Service Unavailable", "");
        if (r.path() == "/teapot") return RawReply::Text(418, "I'm a teapot", "");
        if (r.path() == "/empty") return RawReply::Text(200, "OK", "");
        if (r.path() == "/bom") return RawReply::Text(200, "OK", "\xEF\xBB\xBF{\"ok\":1}");
        if (r.path() == "/go") return RawReply::Text(302, "Found", "", "Location: /empty\r\n");
        return RawReply::Text(200, "OK", "reply to " + r.method());
    });
}

}  // namespace

TEST_F(SystemRequestTest, PostSendsItsContentAndDeliversTheBody) {
    RawHttpServer server = EchoServer();
    auto req = Request(server.url("/post"), "application/json");
    req->Post(std::string("{}"));
    ASSERT_TRUE(WaitForResponses(1));
    EXPECT_FALSE(responses[0]->IsError());
    EXPECT_EQ(responses[0]->mResponseContent, "reply to POST");
    EXPECT_EQ(responses[0], req->mResponse);  // the callback gets the request's own record
    EXPECT_EQ(mgr->PendingRequestCount(), 0u);

    const RawRequest seen = server.requests().at(0);
    EXPECT_EQ(seen.method(), "POST");
    EXPECT_EQ(*seen.Header("Content-Type"), "application/json");
    EXPECT_EQ(*seen.Header("Content-Length"), "2");
    EXPECT_EQ(seen.body, "{}");
    EXPECT_EQ(*seen.Header("Connection"), "close");
}

TEST_F(SystemRequestTest, LargePostGoesOutWithoutWaitingForContinue) {
    RawHttpServer server = EchoServer();
    const std::string content(2 * 1024 * 1024 + 1, 'j');  // a client would send Expect from 1 MiB
    Request(server.url("/post"))->Post(content);
    ASSERT_TRUE(WaitForResponses(1));
    EXPECT_FALSE(responses[0]->IsError());
    const RawRequest seen = server.requests().at(0);
    EXPECT_EQ(seen.Header("Expect"), nullptr);
    EXPECT_EQ(seen.body.size(), content.size());
}

TEST_F(SystemRequestTest, NullOrEmptyContentSendsNoBody) {
    RawHttpServer server = EchoServer();
    Request(server.url("/a"))->Post(std::nullopt);
    Request(server.url("/b"))->Post(std::string());
    ASSERT_TRUE(WaitForResponses(2));
    for (const auto& seen : server.requests()) {
        EXPECT_EQ(seen.method(), "POST");
        EXPECT_TRUE(seen.body.empty());
        const std::string* length = seen.Header("Content-Length");
        EXPECT_TRUE(length == nullptr || *length == "0");
    }
}

TEST_F(SystemRequestTest, PostWithHeadersForcesJsonTypeAndKeepsHeaderOrder) {
    RawHttpServer server = EchoServer();
    const WWWHeaders headers{{"sign-algorithm", "HMAC-SHA256"}, {"sign-appid", "12345678"}, {"sign-timestamp", "1700000000"},
                             {"sign-signature", "abc"}};
    Request(server.url("/signed"), "text/plain")->PostWithHeaders(std::string("{\"a\":1}"), &headers);
    const WWWHeaders none;
    Request(server.url("/plain"), "text/plain")->PostWithHeaders(std::string("x"), &none);
    Request(server.url("/null"), "text/plain")->PostWithHeaders(std::nullopt, nullptr);
    ASSERT_TRUE(WaitForResponses(3));

    auto seen = server.requests();
    std::sort(seen.begin(), seen.end(), [](const RawRequest& a, const RawRequest& b) { return a.path() < b.path(); });
    ASSERT_EQ(seen.size(), 3u);
    std::vector<std::string> signs;
    for (const auto& h : seen[2].headers)
        if (h.first.starts_with("sign-")) signs.push_back(h.first + "=" + h.second);
    EXPECT_EQ(signs, (std::vector<std::string>{"sign-algorithm=HMAC-SHA256", "sign-appid=12345678",
                                               "sign-timestamp=1700000000", "sign-signature=abc"}));
    for (const auto& s : seen) EXPECT_EQ(*s.Header("Content-Type"), "application/json;charset=UTF-8") << s.path();
    EXPECT_TRUE(seen[0].body.empty());   // /null
    EXPECT_EQ(seen[1].body, "x");        // /plain: no extra headers
    EXPECT_EQ(seen[1].CountHeader("sign-appid"), 0u);
}

TEST_F(SystemRequestTest, GetSendsContentTypeAndHeaders) {
    RawHttpServer server = EchoServer();
    const WWWHeaders headers{{"X-B", "2"}, {"X-A", "1"}};
    Request(server.url("/get"), "application/json")->Get();
    Request(server.url("/getwith"), "text/xml")->GetWithHeaders(&headers);
    ASSERT_TRUE(WaitForResponses(2));
    for (const auto& r : responses) EXPECT_EQ(r->mResponseContent, "reply to GET");
    auto seen = server.requests();
    std::sort(seen.begin(), seen.end(), [](const RawRequest& a, const RawRequest& b) { return a.path() < b.path(); });
    EXPECT_EQ(*seen[0].Header("Content-Type"), "application/json");
    EXPECT_EQ(*seen[1].Header("Content-Type"), "text/xml");
    std::vector<std::string> order;
    for (const auto& h : seen[1].headers)
        if (h.first.starts_with("X-")) order.push_back(h.first);
    EXPECT_EQ(order, (std::vector<std::string>{"X-B", "X-A"}));
}

TEST_F(SystemRequestTest, ErrorStatusesGiveTheirNameAndNoContent) {
    RawHttpServer server = EchoServer();
    struct Case {
        const char* path;
        const char* name;
    };
    const Case cases[] = {{"/missing", "NotFound"}, {"/error", "InternalServerError"}, {"/busy", "ServiceUnavailable"},
                          {"/teapot", "418"}};
    for (const Case& c : cases) {
        responses.clear();
        Request(server.url(c.path))->Get();
        ASSERT_TRUE(WaitForResponses(1));
        EXPECT_TRUE(responses[0]->IsError());
        EXPECT_EQ(responses[0]->error, std::string("请求失败，状态码: ") + c.name + ", 网址:" + server.url(c.path));
        EXPECT_FALSE(responses[0]->mResponseContent.has_value());
    }
}

TEST_F(SystemRequestTest, EmptyBodyRedirectAndByteOrderMark) {
    RawHttpServer server = EchoServer();
    Request(server.url("/empty"))->Get();
    ASSERT_TRUE(WaitForResponses(1));
    EXPECT_FALSE(responses[0]->IsError());
    EXPECT_EQ(responses[0]->mResponseContent, "");
    Request(server.url("/go"))->Get();
    Request(server.url("/bom"))->Get();
    ASSERT_TRUE(WaitForResponses(3));
    std::vector<std::string> contents;
    for (const auto& r : responses) contents.push_back(r->mResponseContent.value_or("<null>"));
    std::sort(contents.begin(), contents.end());
    EXPECT_EQ(contents, (std::vector<std::string>{"", "", "{\"ok\":1}"}));
}

TEST_F(SystemRequestTest, UrlsThatAreNotHttpFailInsideTheCallAndCallBackNextFrame) {
    for (const std::string url : {"ftp://127.0.0.1/file.txt", "not a url"}) {
        responses.clear();
        auto req = Request(url);
        req->Get();
        auto* system = dynamic_cast<ZUrerodevu::WWWSystemRequest*>(req.get());
        ASSERT_NE(system, nullptr);
        EXPECT_TRUE(system->Result());  // already set when the operation returns
        EXPECT_TRUE(responses.empty());
        Frame();
        ASSERT_EQ(responses.size(), 1u) << url;
        const std::string& error = *responses[0]->error;
        EXPECT_TRUE(error.starts_with("请求处理过程中发生错误，错误信息: ")) << error;
        EXPECT_TRUE(error.ends_with(", 网址:" + url)) << error;
        EXPECT_FALSE(responses[0]->mResponseContent.has_value());
    }
}

TEST_F(SystemRequestTest, RefusedHeaderIsAGeneralFailure) {
    const WWWHeaders headers{{"Content-Type", "text/plain"}};
    Request("http://127.0.0.1:1/")->PostWithHeaders(std::string("{}"), &headers);
    Frame();
    ASSERT_EQ(responses.size(), 1u);
    EXPECT_TRUE(responses[0]->error->starts_with("请求处理过程中发生错误，错误信息: "));
}

TEST_F(SystemRequestTest, UnreachableServerIsAClientFailureWithinTheTimeOut) {
    const std::string url = "http://127.0.0.1:" + std::to_string(testsupport::UnusedLoopbackPort()) + "/";
    const auto start = std::chrono::steady_clock::now();
    Request(url)->Get();
    ASSERT_TRUE(WaitForResponses(1, 8));
    EXPECT_LT(std::chrono::steady_clock::now() - start, 6500ms);
    const std::string& error = *responses[0]->error;
    EXPECT_TRUE(error.starts_with("网络请求失败，错误信息: ")) << error;
    EXPECT_TRUE(error.ends_with(", 网址:" + url)) << error;
}

TEST_F(SystemRequestTest, StalledServerTimesOutAfterSixSeconds) {
    RawHttpServer server([](const RawRequest&) {
        RawReply stall;
        stall.stall = true;
        return stall;
    });
    const auto start = std::chrono::steady_clock::now();
    Request(server.url("/"))->Get();
    ASSERT_TRUE(WaitForResponses(1, 12));
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_GE(took, 5900ms);
    EXPECT_LT(took, 8s);
    EXPECT_EQ(*responses[0]->error, "网络请求失败，错误信息: The operation has timed out., 网址:" + server.url("/"));
}

TEST_F(SystemRequestTest, CallbacksRunFromThePumpNewestFirst) {
    RawHttpServer server = EchoServer();
    std::vector<std::string> order;
    auto make = [&](const std::string& name) {
        return XWebRequest::CreateSystemRequest(server.url("/" + name), "", [&order, name, this](std::shared_ptr<WWWResponse>) {
            EXPECT_TRUE(engine::MainThread::IsMainThread());
            EXPECT_EQ(mgr->PendingRequestCount(), 2u - order.size());  // taken out of the list first
            order.push_back(name);
        });
    };
    auto idle = make("never");  // created, never started: sends nothing, never calls back
    make("first")->Get();
    make("second")->Get();
    make("third")->Get();
    EXPECT_EQ(mgr->PendingRequestCount(), 3u);
    // Let all three complete on the network before the next frame, so one pump sees them all.
    for (int i = 0; i < 5000 && engine::MainThread::PendingCount() < 3; ++i) std::this_thread::sleep_for(1ms);
    ASSERT_EQ(engine::MainThread::PendingCount(), 3u);
    EXPECT_TRUE(order.empty());
    Frame();
    EXPECT_EQ(order, (std::vector<std::string>{"third", "second", "first"}));
    const auto lines = console.Messages(engine::LogType::Log);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "判断消息收到了"), 3);
    Frames(3);
    EXPECT_EQ(server.requests().size(), 3u);
    idle.reset();
}

TEST_F(SystemRequestTest, NullCallbackCompletesSilentlyAndLeavesTheList) {
    RawHttpServer server = EchoServer();
    auto req = XWebRequest::CreateSystemRequest(server.url("/"), "", nullptr);
    req->Get();
    ASSERT_TRUE(PumpFramesUntil([&] { return mgr->PendingRequestCount() == 0; }));
    EXPECT_EQ(server.requests().size(), 1u);
}

TEST_F(SystemRequestTest, WithoutMainLoopTheCallerGetsNullReference) {
    RawHttpServer server = EchoServer();
    engine::DestroyImmediate(mgr->sceneObject());
    auto req = Request(server.url("/"));
    EXPECT_THROW(req->Post(std::string("{}")), engine::NullReferenceException);
    EXPECT_THROW(req->Get(), engine::NullReferenceException);
    testsupport::PumpFramesFor(0.2);
    EXPECT_TRUE(server.requests().empty());
    EXPECT_TRUE(responses.empty());
}
