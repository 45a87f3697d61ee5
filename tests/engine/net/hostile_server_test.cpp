// Both request kinds against servers that misbehave on purpose: every exchange must end within
// its limit, cost memory only in step with what really arrived, and never follow a redirect
// from https down to http.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <string>

#include "ScriptedHttpServer.h"
#include "engine/core/Exceptions.h"
#include "engine/net/HttpCertificates.h"
#include "engine/net/HttpClient.h"
#include "engine/net/WebRequest.h"
#include "support/EngineTest.h"
#include "support/FramePump.h"
#include "support/LoopbackHttpServer.h"
#include "support/TestCertificates.h"

using namespace std::chrono_literals;
using engine::HttpFailure;
using engine::HttpRequest;
using engine::HttpResult;
using engine::WebRequest;
using engine::WebRequestResult;
using testsupport::PumpFramesUntil;
using testsupport::ScriptedHttpServer;
using Clock = std::chrono::steady_clock;

namespace {

// The key carries its colon, as in "VmRSS:", because the file is read word by word and the label
// and its colon are one word. The number after it is in KiB. Gives 0 when the label is not found.
long StatusKib(const char* key) {
    std::ifstream status("/proc/self/status");
    std::string word;
    while (status >> word) {
        if (word == key) {
            long kib = 0;
            status >> kib;
            return kib;
        }
    }
    return 0;
}

// Measures the peak resident memory the process reaches from now on, above what it holds now.
class PeakMemory {
public:
    PeakMemory() {
        // Must come before the base is read. The temporary stream is flushed and closed at the end
        // of this statement, so the reset has reached the kernel by the next line.
        std::ofstream("/proc/self/clear_refs") << "5";  // resets the peak (VmHWM) to the current size
        mBaseKib = StatusKib("VmRSS:");
    }
    // The peak can lie below the base when pages were given back, so the difference is clamped at
    // 0 before it turns unsigned. A base of 50000 KiB and a peak of 51024 KiB give 1024 KiB, or
    // 1048576 bytes.
    uint64_t GrowthBytes() const { return uint64_t(std::max(0L, StatusKib("VmHWM:") - mBaseKib)) * 1024; }

private:
    long mBaseKib = 0;
};

// Handed to HttpRequest as 1000 milliseconds and to WebRequest as 1 second. Keep it a whole number
// of seconds, as the cast for WebRequest drops any fraction.
constexpr auto kStall = 1s;
// Memory an exchange may hold beyond twice what it received: buffers of the transport,
// threads, the allocator's own.
constexpr uint64_t kSlackBytes = uint64_t(24) << 20;

// Sends about ten bytes a second until a write or a wait reports false. The line is never quiet
// for long, so a limit that watched only for silence would not end such an exchange.
void Drip(ScriptedHttpServer::Connection& c) {
    while (c.Write("a") && c.Wait(100ms)) {
    }
}

// One server script with the outcome expected from both request kinds: failure is for HttpRequest,
// result and webError are for WebRequest.
struct HostileCase {
    const char* name;
    ScriptedHttpServer::Script script;
    uint64_t maxBody;  // 0: the default
    HttpFailure failure;
    WebRequestResult result;
    const char* webError;
};

// Rows that end in a Timeout for HttpRequest end in a ConnectionError for WebRequest, and
// ResponseTooLarge pairs with DataProcessingError. The test relies on this pairing to decide which
// rows must also last at least the stall limit.
const HostileCase kCases[] = {
    {"head then silence",
     [](auto& c) {
         c.Write("HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n0123456789");
         // Holds the connection open far beyond the client's limit, so the exchange has to be
         // ended by the client and not by a closing server.
         c.Wait(60s);
     },
     0, HttpFailure::Timeout, WebRequestResult::ConnectionError, "Request timeout"},
    {"byte drip in the head",
     [](auto& c) {
         // The header line is never finished, so the client has no complete head and no body
         // length to go by.
         c.Write("HTTP/1.1 200 OK\r\nX-Drip: ");
         Drip(c);
     },
     0, HttpFailure::Timeout, WebRequestResult::ConnectionError, "Request timeout"},
    {"byte drip in the body",
     [](auto& c) {
         c.Write("HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n");
         Drip(c);
     },
     0, HttpFailure::Timeout, WebRequestResult::ConnectionError, "Request timeout"},
    {"endless chunked body",
     [](auto& c) {
         c.Write("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n");
         // Chunk sizes are hexadecimal: 10000 is 65536 bytes, the same as the 0x10000 characters
         // that follow. No length is declared, so the 4 MiB limit can only take effect while data
         // arrives, after about 64 chunks.
         const std::string chunk = "10000\r\n" + std::string(0x10000, 'z') + "\r\n";
         while (c.Write(chunk)) {
         }
     },
     uint64_t(4) << 20, HttpFailure::ResponseTooLarge, WebRequestResult::DataProcessingError,
     "Response body exceeds the maximum size"},
    {"400 MiB declared, 10 bytes sent",
     [](auto& c) {
         // 419430400 is 400 * 1048576. The expected failure is the time-out, so this length lies
         // within the default body limit and the head alone is no reason to refuse it.
         c.Write("HTTP/1.1 200 OK\r\nContent-Length: 419430400\r\n\r\n0123456789");
         c.Wait(60s);
     },
     0, HttpFailure::Timeout, WebRequestResult::ConnectionError, "Request timeout"},
    {"1 GiB declared, 10 bytes sent",
     [](auto& c) {
         // Above the default body limit, so the declared length is enough to fail the exchange
         // although only ten bytes of the body ever come.
         c.Write("HTTP/1.1 200 OK\r\nContent-Length: 1073741824\r\n\r\n0123456789");
         c.Wait(60s);
     },
     0, HttpFailure::ResponseTooLarge, WebRequestResult::DataProcessingError, "Response body exceeds the maximum size"},
};

class HostileServerTest : public testsupport::EngineTest {};

}  // namespace

// Each row runs once per request kind, in a block of its own with a fresh server, so bytesSent
// counts a single exchange and the first server is gone before the second is measured.
TEST_F(HostileServerTest, EveryExchangeEndsWithinItsLimitAndCostsOnlyWhatArrived) {
    for (const HostileCase& c : kCases) {
        SCOPED_TRACE(c.name);
        {
            ScriptedHttpServer server(c.script);
            auto req = HttpRequest::Create(server.url("/"));
            req->SetTimeout(static_cast<int>(std::chrono::milliseconds(kStall).count()));  // also the stall limit
            // A maxBody of 0 is skipped rather than passed on, because both setters throw for 0.
            if (c.maxBody) req->SetMaxResponseContentBufferSize(c.maxBody);
            std::optional<HttpResult> result;
            // Created after the server and the request, so that what they already hold belongs to
            // the base and not to the growth.
            PeakMemory peak;
            const auto start = Clock::now();
            req->Send([&](HttpResult r) { result = std::move(r); });
            ASSERT_TRUE(PumpFramesUntil([&] { return result.has_value(); }, 10));
            const auto took = Clock::now() - start;
            EXPECT_EQ(result->failure, c.failure) << result->failureMessage;
            EXPECT_LT(took, kStall + 1s);
            if (c.failure == HttpFailure::Timeout) {
                // Shows that the limit itself ended the exchange and not some earlier error; 100
                // ms are left for timer tolerance. With the check above, the time must lie between
                // 0.9 s and 2 s.
                EXPECT_GE(took, kStall - 100ms);
            }
            // For the row that declares 400 MiB and sends ten bytes, the bound is barely more than
            // 24 MiB, so reserving and touching the declared size up front would break it.
            EXPECT_LE(peak.GrowthBytes(), 2 * server.bytesSent() + kSlackBytes);
        }
        {
            ScriptedHttpServer server(c.script);
            auto req = WebRequest::Create(server.url("/"), "GET");
            req->SetDownloadHandler(std::make_unique<engine::DownloadHandlerBuffer>());
            req->SetStallTimeout(static_cast<int>(std::chrono::seconds(kStall).count()));
            if (c.maxBody) req->SetMaxResponseBodySize(c.maxBody);
            PeakMemory peak;
            const auto start = Clock::now();
            auto op = req->SendWebRequest();
            ASSERT_TRUE(PumpFramesUntil([&] { return op->isDone(); }, 10));
            const auto took = Clock::now() - start;
            EXPECT_EQ(req->result(), c.result);
            EXPECT_EQ(req->error(), c.webError);
            EXPECT_TRUE(req->downloadHandler()->data().empty());  // a failed request keeps nothing
            EXPECT_LT(took, kStall + 1s);
            if (c.result == WebRequestResult::ConnectionError) {
                EXPECT_GE(took, kStall - 100ms);
            }
            EXPECT_LE(peak.GrowthBytes(), 2 * server.bytesSent() + kSlackBytes);
        }
    }
}

// The length declared here is the 1 GiB that the cases above expect to be refused. A client that
// judged by the header without looking at the method and the status would fail both exchanges.
TEST_F(HostileServerTest, LengthOfABodyThatDoesNotComeIsNoReasonToRefuse) {
    // A HEAD answer and a 304 declare the length of a body they never send.
    ScriptedHttpServer server([](auto& c) {
        const bool head = c.head().starts_with("HEAD");
        c.Write(std::string(head ? "HTTP/1.1 200 OK" : "HTTP/1.1 304 Not Modified") + "\r\nContent-Length: 1073741824\r\n\r\n");
    });
    for (const char* method : {"HEAD", "GET"}) {
        auto req = HttpRequest::Create(server.url("/"));
        req->SetMethod(method);
        std::optional<HttpResult> result;
        req->Send([&](HttpResult r) { result = std::move(r); });
        ASSERT_TRUE(PumpFramesUntil([&] { return result.has_value(); }));
        EXPECT_FALSE(result->failed()) << method << ": " << result->failureMessage;
        EXPECT_EQ(result->response.statusCode, std::string(method) == "HEAD" ? 200 : 304);
    }
}

// Nothing is sent here: the setters throw at the call, so neither a server nor a running engine
// fixture is needed.
TEST(HttpLimitsTest, LimitsMustBePositive) {
    auto http = HttpRequest::Create("http://127.0.0.1:1/");
    EXPECT_THROW(http->SetStallTimeout(0), engine::ArgumentOutOfRangeException);
    EXPECT_THROW(http->SetMaxResponseContentBufferSize(0), engine::ArgumentOutOfRangeException);
    auto web = WebRequest::Create("http://127.0.0.1:1/", "GET");
    EXPECT_THROW(web->SetStallTimeout(-1), engine::ArgumentOutOfRangeException);
    EXPECT_THROW(web->SetMaxResponseBodySize(0), engine::ArgumentOutOfRangeException);
}

#ifdef TESTS_HAVE_HTTPLIB

namespace {

// An https server whose redirects lead to a plain http server that must never be asked.
class DowngradeTest : public testsupport::EngineTest {
protected:
    // The chain under test is /up (http) to /hop (https) to /down (https) to /leak (http). Only
    // the last step goes down and must be refused.
    void SetUp() override {
        EngineTest::SetUp();
        const auto cert = mCa.Issue("secure");
        mTls = std::make_unique<testsupport::LoopbackHttpServer>(cert.certPem, cert.keyPem);
        // Copied into the handlers below, since this local string is gone by the time they run.
        const std::string leak = mPlain.url("/leak");
        mTls->server().Get("/down", [leak](const httplib::Request&, httplib::Response& res) { res.set_redirect(leak, 302); });
        // A 307 keeps the method and the body, so a client that followed it would send the signed
        // POST again in clear text.
        mTls->server().Post("/down", [leak](const httplib::Request&, httplib::Response& res) { res.set_redirect(leak, 307); });
        mTls->server().Get("/hop", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/down", 301); });
        mTls->Start();
        // Must be set before a test asks for "/up", as the script of the plain server reads it at
        // that moment.
        mUpTarget = mTls->url("/hop");
        // Makes the TLS handshake succeed, so that a failure in the test comes from the redirect
        // and not from an unknown issuer.
        engine::HttpCertificates::InstallTrustedCertificates(engine::X509Certificate::ParsePem(mCa.certificate().certPem));
    }
    void TearDown() override {
        engine::HttpCertificates::ClearTrustedCertificates();
        EngineTest::TearDown();
    }

    testsupport::TestCa mCa{"Downgrade Test CA"};
    std::string mUpTarget;  // where the plain server's "/up" sends the client
    // Declared after mUpTarget because its script reads that string through this: members are
    // destroyed in reverse order, so the server goes first.
    ScriptedHttpServer mPlain{[this](auto& c) {
        if (c.path() == "/up") {
            c.Write("HTTP/1.1 302 Found\r\nLocation: " + mUpTarget + "\r\nContent-Length: 0\r\n\r\n");
            return;
        }
        // Any path but "/up" gets a successful answer, so a client that did follow the redirect
        // down would complete without an error and be noticed.
        c.Write("HTTP/1.1 200 OK\r\nContent-Length: 6\r\n\r\nleaked");
    }};
    std::unique_ptr<testsupport::LoopbackHttpServer> mTls;
};

}  // namespace

TEST_F(DowngradeTest, RedirectFromHttpsToHttpIsRefusedAndNamed) {
    // A signed POST: nothing of it may go out in clear text.
    auto post = HttpRequest::Create(mTls->url("/down"));
    post->SetMethod("POST");
    post->AddHeader("sign-signature", "secret");
    post->SetBody({'{', '}'});
    std::optional<HttpResult> posted;
    post->Send([&](HttpResult r) { posted = std::move(r); });
    ASSERT_TRUE(PumpFramesUntil([&] { return posted.has_value(); }));
    EXPECT_EQ(posted->failure, HttpFailure::InsecureRedirect);
    EXPECT_NE(posted->failureMessage.find(mPlain.url("/leak")), std::string::npos) << posted->failureMessage;

    // After an https hop of its own, and starting on http then going up to https.
    for (const std::string& url : {mTls->url("/hop"), mPlain.url("/up")}) {
        auto get = WebRequest::Create(url, "GET");
        get->SetDownloadHandler(std::make_unique<engine::DownloadHandlerBuffer>());
        auto op = get->SendWebRequest();
        ASSERT_TRUE(PumpFramesUntil([&] { return op->isDone(); }));
        EXPECT_EQ(get->result(), WebRequestResult::ConnectionError) << url;
        EXPECT_NE(get->error().find("redirect from https to http: " + mPlain.url("/leak")), std::string::npos) << get->error();
    }
    EXPECT_EQ(mPlain.requests(), 1);  // the one that went up to https; none came down
}

#endif
