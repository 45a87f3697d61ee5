#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "Core/Component/ObjectMgr.h"
#include "Plugins/ZUrerodevu/WWWEngineRequest.h"
#include "Plugins/ZUrerodevu/XWebRequest.h"
#include "engine/core/Console.h"
#include "engine/core/Exceptions.h"
#include "engine/net/HttpCertificates.h"
#include "engine/core/MainThread.h"
#include "support/EngineTest.h"
#include "support/FramePump.h"
#include "support/LoopbackHttpServer.h"
#include "support/TestCertificates.h"

using testsupport::PumpFramesUntil;
using testsupport::RawHttpServer;
using testsupport::RawReply;
using testsupport::RawRequest;
using ZUrerodevu::WWWHeaders;
using ZUrerodevu::WWWResponse;
using ZUrerodevu::XWebRequest;

namespace {

class EngineRequestTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        ObjectMgr::sInstance.reset();
        mgr = engine::SceneObject::Create("Main")->AddComponent<ObjectMgr>();
    }
    void TearDown() override {
        engine::HttpCertificates::ClearTrustedCertificates();
        EngineTest::TearDown();
    }

    std::shared_ptr<ZUrerodevu::WWWRequest> Request(const std::string& url, const std::string& contentType = "text/plain") {
        return XWebRequest::CreateEngineRequest(url, contentType, [this](std::shared_ptr<WWWResponse> r) {
            EXPECT_TRUE(engine::MainThread::IsMainThread());
            responses.push_back(r);
        });
    }
    bool WaitForResponses(size_t n) { return PumpFramesUntil([&] { return responses.size() >= n; }); }
    static std::vector<RawRequest> ByPath(std::vector<RawRequest> seen) {
        std::sort(seen.begin(), seen.end(), [](const RawRequest& a, const RawRequest& b) { return a.path() < b.path(); });
        return seen;
    }

    engine::ScopedConsoleCapture console;
    engine::Ref<ObjectMgr> mgr;
    std::vector<std::shared_ptr<WWWResponse>> responses;
};

RawHttpServer Server() {
    return RawHttpServer([](const RawRequest& r) {
        if (r.path() == "/missing") return RawReply::Text(404, "Not Found", "nope");
        if (r.path() == "/bytes") return RawReply::Text(200, "OK", "\xEF\xBB\xBFok\xFF\xC3");
        return RawReply::Text(200, "OK", "body of " + r.path());
    });
}

}  // namespace

TEST_F(EngineRequestTest, PostContentDecidesBodyAndContentType) {
    RawHttpServer server = Server();
    Request(server.url("/null"), "application/json")->Post(std::nullopt);
    Request(server.url("/empty"), "application/json")->Post(std::string());
    Request(server.url("/json"), "application/json")->Post(std::string("{}"));
    ASSERT_TRUE(WaitForResponses(3));
    for (const auto& r : responses) EXPECT_FALSE(r->IsError());

    const auto seen = ByPath(server.requests());
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].path(), "/empty");
    EXPECT_EQ(*seen[0].Header("Content-Type"), "application/json");
    EXPECT_EQ(*seen[0].Header("Content-Length"), "0");
    EXPECT_EQ(*seen[1].Header("Content-Type"), "application/json");  // /json
    EXPECT_EQ(seen[1].body, "{}");
    EXPECT_EQ(seen[2].Header("Content-Type"), nullptr);  // /null
    EXPECT_TRUE(seen[2].body.empty());
    for (const auto& s : seen) EXPECT_EQ(s.method(), "POST");
}

TEST_F(EngineRequestTest, HeaderDictionaryThenContentTypeOverridesIt) {
    RawHttpServer server = Server();
    const WWWHeaders headers{{"X-Second", "2"}, {"Content-Type", "text/html"}, {"X-First", "1"}};
    Request(server.url("/p"), "application/x-custom")->PostWithHeaders(std::string("a=b"), &headers);
    Request(server.url("/q"), "application/x-custom")->PostWithHeaders(std::nullopt, &headers);
    Request(server.url("/r"), "application/x-custom")->GetWithHeaders(&headers);
    Request(server.url("/s"), "application/x-custom")->Get();
    ASSERT_TRUE(WaitForResponses(4));
    const auto seen = ByPath(server.requests());
    ASSERT_EQ(seen.size(), 4u);
    std::vector<std::string> order;
    for (const auto& h : seen[0].headers)
        if (h.first.starts_with("X-") || h.first == "Content-Type") order.push_back(h.first + "=" + h.second);
    EXPECT_EQ(order, (std::vector<std::string>{"X-Second=2", "Content-Type=application/x-custom", "X-First=1"}));
    EXPECT_EQ(seen[0].body, "a=b");
    EXPECT_EQ(*seen[1].Header("Content-Type"), "text/html");  // null content: the dictionary's own type stays
    EXPECT_EQ(seen[2].method(), "GET");
    EXPECT_EQ(*seen[2].Header("Content-Type"), "application/x-custom");
    EXPECT_NE(seen[2].Header("X-First"), nullptr);
    EXPECT_EQ(*seen[3].Header("Content-Type"), "application/x-custom");
    EXPECT_TRUE(seen[3].body.empty());
    EXPECT_EQ(responses[0]->mResponseContent.value_or("").substr(0, 8), "body of ");
}

TEST_F(EngineRequestTest, BodyIsDeliveredAsUtf8TextWithoutItsByteOrderMark) {
    RawHttpServer server = Server();
    Request(server.url("/bytes"))->Get();
    ASSERT_TRUE(WaitForResponses(1));
    // Bytes that are no UTF-8 become U+FFFD, one per invalid part, as a UTF-8 decoder gives them.
    EXPECT_EQ(responses[0]->mResponseContent, "ok\xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST_F(EngineRequestTest, ProtocolAndConnectionErrors) {
    RawHttpServer server = Server();
    Request(server.url("/missing"))->Get();
    ASSERT_TRUE(WaitForResponses(1));
    EXPECT_EQ(responses[0]->error, "ProtocolError");
    EXPECT_FALSE(responses[0]->mResponseContent.has_value());

    Request("http://127.0.0.1:" + std::to_string(testsupport::UnusedLoopbackPort()) + "/")->Get();
    ASSERT_TRUE(WaitForResponses(2));
    EXPECT_EQ(responses[1]->error, "ConnectionError");
    EXPECT_FALSE(responses[1]->mResponseContent.has_value());
}

TEST_F(EngineRequestTest, GetWithARelativeUrlMakesNoRequestButPostHandsItOn) {
    for (const std::string url : {"relative/path", "not a url", ""}) {
        console.Clear();
        auto req = Request(url);
        EXPECT_NO_THROW(req->Get());
        EXPECT_TRUE(console.Contains(engine::LogType::Error, "Invalid URI")) << url;
    }
    testsupport::PumpFramesFor(0.2);
    EXPECT_TRUE(responses.empty());

    Request("relative/path")->Post(std::string("{}"));
    ASSERT_TRUE(WaitForResponses(1));
    EXPECT_EQ(responses[0]->error, "ConnectionError");
}

TEST_F(EngineRequestTest, NullCallbackStillExchangesAndAThrowingOneIsReported) {
    RawHttpServer server = Server();
    XWebRequest::CreateEngineRequest(server.url("/silent"), "", nullptr)->Get();
    ASSERT_TRUE(PumpFramesUntil([&] { return server.requests().size() == 1; }));

    bool called = false;
    XWebRequest::CreateEngineRequest(server.url("/throws"), "", [&](std::shared_ptr<WWWResponse>) {
        called = true;
        throw std::runtime_error("callback failed");
    })->Get();
    ASSERT_TRUE(PumpFramesUntil([&] { return called; }));
    EXPECT_TRUE(console.Contains(engine::LogType::Error, "callback failed"));
}

TEST_F(EngineRequestTest, StoppedRoutineNeverCallsBack) {
    RawHttpServer server([](const RawRequest&) {
        RawReply stall;
        stall.stall = true;
        return stall;
    });
    Request(server.url("/"))->Get();
    ASSERT_TRUE(PumpFramesUntil([&] { return server.requests().size() == 1; }));
    EXPECT_EQ(server.activeConnections(), 1);
    engine::DestroyImmediate(mgr->sceneObject());  // its routines end with it
    // The engine request is released with the routine: the client hangs up.
    EXPECT_TRUE(PumpFramesUntil([&] { return server.activeConnections() == 0; }, 5));
    testsupport::PumpFramesFor(0.2);
    EXPECT_TRUE(responses.empty());
    EXPECT_THROW(Request(server.url("/"))->Get(), engine::NullReferenceException);
    EXPECT_THROW(Request(server.url("/"))->Post(std::nullopt), engine::NullReferenceException);
}

#ifdef TESTS_HAVE_HTTPLIB
TEST_F(EngineRequestTest, ServerCertificateMustChainToTheInstalledList) {
    testsupport::TestCa installed("Installed CA"), other("Other CA");
    testsupport::TestCa sub = installed.IssueIntermediate("Sub CA");
    auto good = installed.Issue("good");
    auto bad = other.Issue("bad");
    auto chained = sub.Issue("chained");
    testsupport::LoopbackHttpServer goodServer(good.certPem, good.keyPem), badServer(bad.certPem, bad.keyPem);
    // Sends its intermediate after its own certificate; only the root is installed.
    testsupport::LoopbackHttpServer chainServer(chained.certPem + sub.certificate().certPem, chained.keyPem);
    for (auto* s : {&goodServer, &badServer, &chainServer}) {
        s->server().Get("/", [](const httplib::Request&, httplib::Response& res) { res.set_content("secure", "text/plain"); });
        s->Start();
    }
    engine::HttpCertificates::InstallTrustedCertificates(engine::X509Certificate::ParsePem(installed.certificate().certPem));
    Request(goodServer.url("/"))->Get();
    ASSERT_TRUE(WaitForResponses(1));
    EXPECT_EQ(responses[0]->mResponseContent, "secure");
    Request(badServer.url("/"))->Get();
    ASSERT_TRUE(WaitForResponses(2));
    EXPECT_EQ(responses[1]->error, "ConnectionError");
    Request(chainServer.url("/"))->Get();
    ASSERT_TRUE(WaitForResponses(3));
    EXPECT_EQ(responses[2]->mResponseContent, "secure");
}
#endif
