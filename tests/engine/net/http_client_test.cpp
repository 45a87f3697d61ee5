/*
 * Checks the HTTP client from its parsing helpers up to whole exchanges with servers on the
 * loopback address. The tests without a fixture call the status names, body decoding, response
 * head reader and request validation directly and send nothing. The others use a fixture on top of
 * EngineTest, and most of them go through Exchange, which sends a request and pumps frames until
 * the completion has delivered its result on the main thread. Server handlers run beside the
 * test's thread, so values they share with a test are atomic, locked or read back from the
 * server's list of requests. The HTTP/2 test is built only when httplib is available.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <optional>
#include <thread>

#include "engine/core/Exceptions.h"
#include "engine/net/HttpCertificates.h"
#include "engine/net/HttpClient.h"
#include "engine/net/HttpResponseHead.h"
#include "engine/core/MainThread.h"
#include "ScriptedHttpServer.h"
#include "support/EngineTest.h"
#include "support/FramePump.h"
#include "support/LoopbackHttpServer.h"
#include "support/TestCertificates.h"

using namespace std::chrono_literals;
using engine::HttpClient;
using engine::HttpCompletionThread;
using engine::HttpFailure;
using engine::HttpRequest;
using engine::HttpResult;
using testsupport::PumpFramesUntil;
using testsupport::RawHttpServer;
using testsupport::RawReply;
using testsupport::RawRequest;

namespace {

class HttpClientTest : public testsupport::EngineTest {
protected:
    // Sends and pumps frames until the completion ran on the main thread.
    HttpResult Exchange(const std::shared_ptr<HttpRequest>& req) {
        std::optional<HttpResult> result;
        req->Send([&](HttpResult r) {
            EXPECT_TRUE(engine::MainThread::IsMainThread());
            result = std::move(r);
        });
        // EXPECT and not ASSERT, because ASSERT returns without a value and does not compile in a
        // function that returns a result. An exchange that never finished is recorded as a failure
        // here and yields an empty HttpResult below.
        EXPECT_TRUE(PumpFramesUntil([&] { return result.has_value(); }));
        return result ? std::move(*result) : HttpResult{};
    }
};

std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

}  // namespace

TEST(HttpStatusNameTest, NamedCodesArePascalCaseOthersTheirNumber) {
    EXPECT_EQ(engine::HttpStatusName(200), "OK");
    EXPECT_EQ(engine::HttpStatusName(404), "NotFound");
    EXPECT_EQ(engine::HttpStatusName(500), "InternalServerError");
    EXPECT_EQ(engine::HttpStatusName(503), "ServiceUnavailable");
    EXPECT_EQ(engine::HttpStatusName(429), "TooManyRequests");
    EXPECT_EQ(engine::HttpStatusName(418), "418");
    EXPECT_EQ(engine::HttpStatusName(599), "599");
}

// The decoded text is UTF-8 whatever the input was, and a body without a mark is read as UTF-8.
// Bytes that form no valid sequence become U+FFFD, which is EF BF BD in the expected texts.
TEST(HttpBodyTextTest, ByteOrderMarkSelectsEncodingAndIsDropped) {
    struct Case {
        std::vector<uint8_t> bytes;
        // One row splits its literal after \xBD, since a letter b directly behind it would be read
        // as one more hex digit of the escape.
        std::string text;
    };
    // In the surrogate row the little-endian units are D83D and DE00, together U+1F600, which is
    // F0 9F 98 80 in UTF-8. The row with FF FE 00 00 is marked as UTF-32: that mark begins with
    // the UTF-16 one, so the longer has to be tried first or the text would start with a null
    // character. A cut-off sequence gives one replacement for its two bytes, the overlong form one
    // for each byte.
    const Case cases[] = {
        {{}, ""},
        {{'h', 'i'}, "hi"},
        {{0xEF, 0xBB, 0xBF, 'h', 'i'}, "hi"},
        {{0xEF, 0xBB, 0xBF}, ""},
        {{0xFF, 0xFE, 'h', 0, 'i', 0}, "hi"},
        {{0xFE, 0xFF, 0, 'h', 0, 'i'}, "hi"},
        {{0xFF, 0xFE, 0x3D, 0xD8, 0x00, 0xDE}, "\xF0\x9F\x98\x80"},  // surrogate pair
        {{0xFF, 0xFE, 0, 0, 'h', 0, 0, 0}, "h"},
        {{0xE4, 0xB8, 0xAD}, "\xE4\xB8\xAD"},  // a CJK character stays as it is
        {{'a', 0xFF, 'b'}, "a\xEF\xBF\xBD" "b"},
        {{'a', 0xE4, 0xB8}, "a\xEF\xBF\xBD"},  // cut-off sequence at the end
        {{0xC0, 0x80}, "\xEF\xBF\xBD\xEF\xBF\xBD"},  // overlong form
    };
    for (const auto& c : cases) EXPECT_EQ(engine::DecodeHttpBodyText(c.bytes), c.text);
}

// The reader is fed one header line at a time and reports an event only at the blank line that
// ends a head. It carries state from head to head: whether the current hop is https and how many
// redirects were taken.
TEST(HttpResponseHeadReaderTest, FindsTheFinalHeadAndRefusesOnlyTheDowngrade) {
    using Event = engine::HttpResponseHeadReader::Event;
    struct Case {
        // Scheme of the first URL only; an accepted redirect can change it for the heads that
        // follow.
        bool https;
        int maxRedirects;
        // Written without line endings, which the loop adds. A case needs at least two lines, as
        // the failure message of the length check reads lines[1].
        std::vector<std::string> lines;
        std::vector<Event> events;  // one per blank line
        // Empty when the final head has no usable length: no header at all, two that disagree, a
        // negative one, or one that does not fit. 99999999999999999999 is above
        // 18446744073709551615, the largest 64-bit value.
        std::optional<uint64_t> length;
    };
    const Case cases[] = {
        {false, 5, {"HTTP/1.1 100 Continue", "", "HTTP/1.1 200 OK", "Content-Length: 12", ""}, {Event::Interim, Event::Final}, 12},
        // Relative and scheme-relative locations stay on https; a Location-less 302 is final.
        {true, 5, {"HTTP/1.1 302 Found", "Location: /a", "", "HTTP/1.1 301 Moved", "location: //host/b", "", "HTTP/1.1 302 Found", ""},
         {Event::Redirect, Event::Redirect, Event::Final}, std::nullopt},
        {true, 5, {"HTTP/1.1 307 Temporary Redirect", "Location:  HTTP://plain/x ", ""}, {Event::InsecureRedirect}, std::nullopt},
        // Up to https is fine, and from there down again is not.
        {false, 5, {"HTTP/1.1 302 Found", "Location: https://s/", "", "HTTP/1.1 302 Found", "Location: http://p/", ""},
         {Event::Redirect, Event::InsecureRedirect}, std::nullopt},
        // Past the limit the redirect is the final head (the transport then fails it).
        {false, 1, {"HTTP/1.1 302 Found", "Location: /1", "", "HTTP/1.1 302 Found", "Location: /2", ""},
         {Event::Redirect, Event::Final}, std::nullopt},
        {false, 5, {"HTTP/1.1 200 OK", "Content-Length: 5", "Content-Length: 6", ""}, {Event::Final}, std::nullopt},
        {false, 5, {"HTTP/1.1 200 OK", "Content-Length: 99999999999999999999", ""}, {Event::Final}, std::nullopt},
        {false, 5, {"HTTP/1.1 200 OK", "Content-Length: -1", ""}, {Event::Final}, std::nullopt},
    };
    for (const Case& c : cases) {
        engine::HttpResponseHeadReader reader(c.https, c.maxRedirects);
        std::vector<Event> events;
        for (const auto& line : c.lines) {
            const Event e = reader.Feed(line + "\r\n");
            if (e != Event::None) events.push_back(e);
        }
        EXPECT_EQ(events, c.events) << c.lines[0] << " ... " << c.lines.back();
        // The length belongs to the final head, so it is not compared when the case ends in a
        // refused redirect.
        if (!events.empty() && events.back() == Event::Final) {
            EXPECT_EQ(reader.contentLength(), c.length) << c.lines[1];
        }
    }
}

// Two kinds of refusal: a well-formed URL with another scheme is not supported, while text that is
// no absolute URL is a format error. The port 99999 counts as the latter, being above 65535.
TEST(HttpRequestTest, CreateAcceptsOnlyAbsoluteHttpUrls) {
    EXPECT_NO_THROW(HttpRequest::Create("http://127.0.0.1:1/x"));
    EXPECT_NO_THROW(HttpRequest::Create("https://localhost/"));
    EXPECT_THROW(HttpRequest::Create("ftp://127.0.0.1/file"), engine::NotSupportedException);
    EXPECT_THROW(HttpRequest::Create("mailto:someone"), engine::NotSupportedException);
    for (const char* bad : {"not a url", "", "/relative/path", "http://", "http://host:99999/", "http://a b/"})
        EXPECT_THROW(HttpRequest::Create(bad), engine::FormatException) << bad;
}

TEST(HttpRequestTest, HeadersTheClientManagesOrMalformedOnesAreRefused) {
    auto req = HttpRequest::Create("http://127.0.0.1:1/");
    // The names are mixed in case on purpose: "content-length" must be recognised just like
    // "Content-Type". The value is harmless, so it is the name that causes the refusal.
    for (const char* managed : {"Content-Type", "content-length", "Connection", "Expect", "Host", "Transfer-Encoding", "User-Agent"})
        EXPECT_THROW(req->AddHeader(managed, "x"), engine::ArgumentException) << managed;
    // A line break inside a value would end the header and start a second one on the wire. The
    // method below is refused for the same reason, as it is written into the request line.
    EXPECT_THROW(req->AddHeader("X-Bad", "a\r\nInjected: 1"), engine::ArgumentException);
    EXPECT_THROW(req->AddHeader("Bad Name", "x"), engine::ArgumentException);
    EXPECT_THROW(req->SetMethod("GET /x HTTP/1.1\r\n"), engine::ArgumentException);
    EXPECT_NO_THROW(req->AddHeader("sign-appid", "12345678"));
}

TEST_F(HttpClientTest, StatusesAreResponsesWithTheirBodies) {
    RawHttpServer server([](const RawRequest& r) {
        if (r.path() == "/ok") return RawReply::Text(200, "OK", "hello");
        if (r.path() == "/empty") return RawReply::Text(200, "OK", "");
        if (r.path() == "/missing") return RawReply::Text(404, "Not Found", "no such page");
        return RawReply::Text(500, "Internal Server Error", "boom");
    });
    struct Case {
        const char* path;
        int status;
        const char* body;
    };
    for (const Case c : {Case{"/ok", 200, "hello"}, Case{"/empty", 200, ""}, Case{"/missing", 404, "no such page"},
                         Case{"/fail", 500, "boom"}}) {
        HttpResult r = Exchange(HttpRequest::Create(server.url(c.path)));
        // A 404 or 500 is still an answer: failed() tells whether the exchange broke down, not
        // what status the server chose.
        ASSERT_FALSE(r.failed()) << c.path << ": " << r.failureMessage;
        EXPECT_EQ(r.response.statusCode, c.status) << c.path;
        EXPECT_EQ(r.response.ReadAsText(), c.body) << c.path;
    }
}

// /hop1 to /hop5 each redirect once and /final answers, which makes the six requests counted
// below. Odd hops use 302 and even ones 301, so both are followed within one chain.
TEST_F(HttpClientTest, RedirectChainIsFollowedToTheFinalResponse) {
    RawHttpServer server([](const RawRequest& r) {
        const std::string p = r.path();
        if (p.starts_with("/hop")) {
            // Drops the four characters of "/hop", so "/hop3" gives 3 and leads on to "/hop4".
            const int n = std::stoi(p.substr(4));
            const std::string next = n < 5 ? "/hop" + std::to_string(n + 1) : "/final";
            return RawReply::Text(n % 2 ? 302 : 301, "Moved", "", "Location: " + next + "\r\n");
        }
        return RawReply::Text(200, "OK", "arrived");
    });
    HttpResult r = Exchange(HttpRequest::Create(server.url("/hop1")));
    ASSERT_FALSE(r.failed()) << r.failureMessage;
    EXPECT_EQ(r.response.statusCode, 200);
    EXPECT_EQ(r.response.ReadAsText(), "arrived");
    // The response carries the address it finally came from, not the one that was asked for.
    EXPECT_EQ(r.response.responseUri, server.url("/final"));
    EXPECT_EQ(server.requests().size(), 6u);

    auto limited = HttpRequest::Create(server.url("/hop1"));
    // Three redirects lead as far as /hop4. Its answer is a fourth redirect, which is past the
    // limit and fails the exchange.
    limited->SetMaximumAutomaticRedirections(3);
    HttpResult tooMany = Exchange(limited);
    EXPECT_TRUE(tooMany.failed());
}

TEST_F(HttpClientTest, RequestGoesOutAsConfigured) {
    RawHttpServer server([](const RawRequest&) { return RawReply::Text(200, "OK", "{}"); });
    auto req = HttpRequest::Create(server.url("/post"));
    req->SetMethod("POST");
    req->SetContentType("application/json");
    // Added in neither alphabetical nor numerical order, so a client that sorted or hashed its
    // headers would fail the order check below.
    req->AddHeader("X-Third", "3");
    req->AddHeader("X-First", "1");
    req->AddHeader("X-Second", "2");
    req->SetKeepAlive(false);
    req->SetExpect100Continue(false);
    req->SetBody(Bytes("{}"));
    ASSERT_FALSE(Exchange(req).failed());

    ASSERT_EQ(server.requests().size(), 1u);
    const RawRequest seen = server.requests()[0];
    EXPECT_EQ(seen.requestLine, "POST /post HTTP/1.1");
    std::vector<std::string> custom;
    for (const auto& h : seen.headers)
        if (h.first.starts_with("X-")) custom.push_back(h.first + "=" + h.second);
    EXPECT_EQ(custom, (std::vector<std::string>{"X-Third=3", "X-First=1", "X-Second=2"}));
    ASSERT_NE(seen.Header("Content-Type"), nullptr);
    EXPECT_EQ(*seen.Header("Content-Type"), "application/json");
    // Exactly one: the configured type must take the place of any type the transport would add and
    // not stand beside it.
    EXPECT_EQ(seen.CountHeader("Content-Type"), 1u);
    ASSERT_NE(seen.Header("Connection"), nullptr);
    EXPECT_EQ(*seen.Header("Connection"), "close");
    ASSERT_NE(seen.Header("Content-Length"), nullptr);
    EXPECT_EQ(*seen.Header("Content-Length"), "2");
    EXPECT_EQ(seen.body, "{}");
    EXPECT_EQ(seen.Header("Expect"), nullptr);
}

TEST_F(HttpClientTest, LargeBodyIsSentWithoutWaitingForContinue) {
    RawHttpServer server([](const RawRequest&) { return RawReply::Text(200, "OK", ""); });
    auto req = HttpRequest::Create(server.url("/big"));
    req->SetMethod("POST");
    req->SetExpect100Continue(false);
    // 3 MiB is large enough for libcurl to add "Expect: 100-continue" to a POST on its own. This
    // server does not send a 100, so the wait would show in the time measured below.
    req->SetBody(std::vector<uint8_t>(3 * 1024 * 1024, 'z'));
    const auto start = std::chrono::steady_clock::now();
    ASSERT_FALSE(Exchange(req).failed());
    EXPECT_LT(std::chrono::steady_clock::now() - start, 900ms);  // libcurl would wait 1 s for a 100
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].Header("Expect"), nullptr);
    EXPECT_EQ(server.requests()[0].body.size(), 3u * 1024 * 1024);
}

TEST_F(HttpClientTest, PostWithoutBodyHasNoContentTypeUnlessSet) {
    RawHttpServer server([](const RawRequest&) { return RawReply::Text(200, "OK", ""); });
    auto req = HttpRequest::Create(server.url("/"));
    req->SetMethod("POST");
    ASSERT_FALSE(Exchange(req).failed());
    // Using at makes a missing request fail the test with an exception, where an index into an
    // empty list would be undefined.
    const RawRequest seen = server.requests().at(0);
    EXPECT_EQ(seen.Header("Content-Type"), nullptr);  // no form type made up by the transport
    EXPECT_TRUE(seen.body.empty());
}

TEST_F(HttpClientTest, ConnectionRefusedFailsQuicklyAsClientFailure) {
    // Nothing listens on this port, so the loopback address refuses the connection at once.
    auto req = HttpRequest::Create("http://127.0.0.1:" + std::to_string(testsupport::UnusedLoopbackPort()) + "/");
    // Longer than a refusal takes. Together with the bound on the elapsed time below, it shows
    // that the failure did not come from the time-out.
    req->SetTimeout(6000);
    const auto start = std::chrono::steady_clock::now();
    HttpResult r = Exchange(req);
    EXPECT_TRUE(r.failed());
    EXPECT_EQ(r.failure, HttpFailure::Connect);
    EXPECT_FALSE(r.failureMessage.empty());
    EXPECT_LT(std::chrono::steady_clock::now() - start, 6s);
}

TEST_F(HttpClientTest, StalledServerTimesOutButSlowBodyDoesNot) {
    RawHttpServer server([](const RawRequest& r) {
        RawReply reply;
        if (r.path() == "/stall") {
            reply.stall = true;
        } else {
            // Headers at once, then the body in pieces spread well past the time-out, each of
            // them enough to show the exchange is not stalled.
            const std::string piece(2048, 'p');
            // Four pieces of 2048 bytes make up the declared 8192. The first travels with the
            // head, so three gaps of 400 ms, 1.2 s in all, lie between the first byte and the
            // last.
            reply.parts = {"HTTP/1.1 200 OK\r\nContent-Length: 8192\r\nConnection: close\r\n\r\n" + piece, piece, piece, piece};
            reply.gap = 400ms;
        }
        return reply;
    });
    auto stalled = HttpRequest::Create(server.url("/stall"));
    stalled->SetTimeout(300);
    const auto start = std::chrono::steady_clock::now();
    HttpResult r = Exchange(stalled);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(r.failure, HttpFailure::Timeout);
    EXPECT_EQ(r.failureMessage, "The operation has timed out.");
    // Leaves 10 ms for timers that fire slightly early against the limit of 300 ms.
    EXPECT_GE(took, 290ms);
    EXPECT_LT(took, 3s);

    auto slow = HttpRequest::Create(server.url("/slow"));
    slow->SetTimeout(1000);  // also the stall limit; the body takes 1.2 s
    HttpResult s = Exchange(slow);
    ASSERT_FALSE(s.failed()) << s.failureMessage;
    EXPECT_EQ(s.response.body.size(), 8192u);
}

TEST_F(HttpClientTest, ConnectionLimitQueuesAndQueuedTimeDoesNotCount) {
    // Exchanges the server is serving at once. One counts from its request until just before
    // its last byte goes out, so it no longer counts by the time the client can be done with it
    // (counting connections instead would see the closing one beside the client's next).
    std::atomic<int> serving{0}, mostServing{0};
    testsupport::ScriptedHttpServer server([&](testsupport::ScriptedHttpServer::Connection& c) {
        // The increment returns the new value, so the count includes this exchange.
        const int now = ++serving;
        // Raises mostServing to now without a lock. If another thread changed it in between, or
        // the weak exchange fails for no reason, seen is loaded afresh and compared again. With
        // seen 0 and now 1 it stores 1; with seen already 1 the loop ends at once.
        for (int seen = mostServing; now > seen && !mostServing.compare_exchange_weak(seen, now);) {
        }
        c.Write("HTTP/1.1 200 OK\r\nContent-Length: 1\r\nConnection: close\r\n\r\n");
        c.Wait(700ms);  // headers at once, the body a while later: the connection stays busy
        --serving;
        c.Write("x");
    });
    // Read before any request names a limit for this server, so it is still the default one.
    EXPECT_EQ(HttpClient::ConnectionLimit(server.url()), HttpClient::DefaultConnectionLimit());
    // Sized once and never resized, so each completion can write its own element through the
    // reference.
    std::vector<std::optional<HttpResult>> results(3);
    for (size_t i = 0; i < results.size(); ++i) {
        auto req = HttpRequest::Create(server.url("/" + std::to_string(i)));
        // Set through a request but kept for the server as a whole, as the check after the loop
        // shows. The three exchanges therefore run one after the other, about 2.1 s in all.
        req->SetConnectionLimit(1);
        req->SetTimeout(1000);  // shorter than the time the last one waits for its turn (1.4 s)
        req->Send([&results, i](HttpResult r) { results[i] = std::move(r); });
    }
    EXPECT_EQ(HttpClient::ConnectionLimit(server.url()), 1);
    ASSERT_TRUE(PumpFramesUntil([&] {
        for (auto& r : results)
            if (!r) return false;
        return true;
    }));
    for (auto& r : results) EXPECT_FALSE(r->failed()) << r->failureMessage;
    EXPECT_EQ(server.requests(), 3);
    EXPECT_EQ(mostServing.load(), 1);
}

TEST_F(HttpClientTest, DefaultLimitAppliesToGroupsFirstUsedAfterIt) {
    // The default is shared by the whole process, so it is put back below for the tests that
    // follow.
    const int before = HttpClient::DefaultConnectionLimit();
    HttpClient::SetDefaultConnectionLimit(64);
    // A port no other server is using stands for a group that has not been set up yet.
    const std::string fresh = "http://127.0.0.1:" + std::to_string(testsupport::UnusedLoopbackPort()) + "/";
    EXPECT_EQ(HttpClient::ConnectionLimit(fresh), 64);
    auto req = HttpRequest::Create(fresh);
    req->SetConnectionLimit(512);
    EXPECT_EQ(HttpClient::ConnectionLimit(fresh), 512);
    // Restored before the last check on purpose: changing the default once more must not touch the
    // 512 the group already has.
    HttpClient::SetDefaultConnectionLimit(before);
    EXPECT_EQ(HttpClient::ConnectionLimit(fresh), 512);  // a group keeps its own
}

TEST_F(HttpClientTest, MainThreadCompletionWaitsForAFrameNetworkCompletionDoesNot) {
    RawHttpServer server([](const RawRequest&) { return RawReply::Text(200, "OK", "x"); });
    std::atomic<bool> networkDone{false};
    std::thread::id networkThread;
    auto onNetwork = HttpRequest::Create(server.url("/a"));
    onNetwork->Send(
        [&](HttpResult) {
            // Written before the flag. The test reads the id only after it has seen the atomic
            // networkDone, which makes this plain variable visible to it without a lock.
            networkThread = std::this_thread::get_id();
            networkDone = true;
        },
        HttpCompletionThread::NetworkThread);
    // Only sleeps, so a completion that needed a frame would never arrive and the assertion below
    // would fail after about five seconds.
    for (int i = 0; i < 5000 && !networkDone; ++i) std::this_thread::sleep_for(1ms);  // no frames stepped
    ASSERT_TRUE(networkDone.load());
    EXPECT_NE(networkThread, std::this_thread::get_id());

    bool mainDone = false;
    auto onMain = HttpRequest::Create(server.url("/b"));
    onMain->Send([&](HttpResult) { mainDone = true; });
    // Waits until the completion has been posted to the main thread. Without this, mainDone could
    // be false simply because the answer was not there yet.
    for (int i = 0; i < 5000 && engine::MainThread::PendingCount() == 0; ++i) std::this_thread::sleep_for(1ms);
    EXPECT_FALSE(mainDone);  // posted, not yet run
    Frame();
    EXPECT_TRUE(mainDone);
}

TEST_F(HttpClientTest, AbortedRequestNeverCompletes) {
    RawHttpServer server([](const RawRequest&) {
        RawReply reply;
        reply.stall = true;
        return reply;
    });
    bool called = false;
    // A probe for the lifetime of the completion, which holds a copy. Once the local pointer is
    // reset, the completion is the last owner, so watch expires exactly when it is destroyed.
    auto held = std::make_shared<int>(0);
    std::weak_ptr<int> watch = held;
    auto req = HttpRequest::Create(server.url("/"));
    req->SetTimeout(200);
    req->Send([&called, held](HttpResult) { called = true; });
    held.reset();
    req->Abort();
    EXPECT_TRUE(watch.expired());  // the completion is released by Abort, on this thread
    // Pumps well past the 200 ms time-out, so a time-out still reported after Abort would set
    // called.
    testsupport::PumpFramesFor(0.5);
    EXPECT_FALSE(called);
}

TEST_F(HttpClientTest, ShutdownStopsExchangesAndNothingCallsBack) {
    RawHttpServer server([](const RawRequest&) {
        RawReply reply;
        reply.stall = true;
        return reply;
    });
    // Records the thread that releases the completions.
    struct Released {
        explicit Released(std::thread::id* w) : where(w) {}
        ~Released() { *where = std::this_thread::get_id(); }
        std::thread::id* where;
    };
    std::atomic<int> calls{0};
    std::thread::id releasedOn;
    for (auto thread : {HttpCompletionThread::MainThread, HttpCompletionThread::NetworkThread}) {
        auto req = HttpRequest::Create(server.url("/"));
        req->SetTimeout(0);
        // Only the completion still owns the marker once the loop body ends, so the marker's
        // destructor runs when the completion is released.
        auto marker = std::make_shared<Released>(&releasedOn);
        req->Send([&calls, marker](HttpResult) { ++calls; }, thread);
    }
    // Both requests must have reached the server first, so that the shutdown meets exchanges in
    // progress.
    for (int i = 0; i < 2000 && server.requests().size() < 2; ++i) std::this_thread::sleep_for(1ms);
    // A default thread id names no thread: neither completion has been released so far.
    EXPECT_EQ(releasedOn, std::thread::id());
    const auto start = std::chrono::steady_clock::now();
    engine::Engine::Shutdown();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
    // Objects captured by a completion are destroyed on the thread that calls Shutdown, even for
    // the exchange that asked for the network thread.
    EXPECT_EQ(releasedOn, std::this_thread::get_id());
    // The rest of the test needs a running engine. The frames pumped next would also run any
    // callback left over from before the shutdown.
    engine::Engine::Initialize(options());
    testsupport::PumpFramesFor(0.2);
    EXPECT_EQ(calls.load(), 0);

    // The network comes back for the next exchange.
    RawHttpServer again([](const RawRequest&) { return RawReply::Text(200, "OK", "back"); });
    HttpResult r = Exchange(HttpRequest::Create(again.url("/")));
    EXPECT_EQ(r.response.ReadAsText(), "back");
}

#ifdef TESTS_HAVE_HTTPLIB

namespace {

// ALPN choice of a TLS server that prefers HTTP/2 whenever the client offers it.
int PreferHttp2(SSL*, const unsigned char** out, unsigned char* outlen, const unsigned char* in, unsigned int inlen, void*) {
    // Points at the length byte in front of the name, so both the length and the name can be taken
    // from it after the loop.
    const unsigned char* fallback = nullptr;
    // The client's list is a length byte followed by that many characters, repeated. For h2 and
    // http/1.1 the lengths are 2 and 8: i goes from 0 to 3 and then to 12, the end of the list.
    for (unsigned int i = 0; i < inlen; i += 1u + in[i]) {
        // Names in the list are not null-terminated, so the view takes its size from the length
        // byte.
        const std::string_view protocol(reinterpret_cast<const char*>(in + i + 1), in[i]);
        if (protocol == "h2") {
            *out = in + i + 1;
            *outlen = in[i];
            return SSL_TLSEXT_ERR_OK;
        }
        // Only remembered, so that an h2 further on in the list still wins.
        if (protocol == "http/1.1") fallback = in + i;
    }
    // No known protocol was offered: the handshake goes on without a choice instead of failing.
    if (!fallback) return SSL_TLSEXT_ERR_NOACK;
    *out = fallback + 1;
    *outlen = fallback[0];
    return SSL_TLSEXT_ERR_OK;
}

}  // namespace

TEST_F(HttpClientTest, SpeaksHttp11AndAsksToCloseAlsoWhenTheServerPrefersHttp2) {
    testsupport::TestCa ca("Protocol Test CA");
    const auto cert = ca.Issue("server");
    testsupport::LoopbackHttpServer server(cert.certPem, cert.keyPem);
    // Set before the server starts, so that it applies to the first handshake. The cast throws if
    // the server was not built as a TLS one.
    SSL_CTX_set_alpn_select_cb(dynamic_cast<httplib::SSLServer&>(server.server()).ssl_context(), PreferHttp2, nullptr);
    std::mutex mutex;
    std::string version, connection;
    server.server().Get("/", [&](const httplib::Request& req, httplib::Response& res) {
        // The handler runs on a thread of the server, so the two strings are written here and read
        // at the end under the same mutex.
        std::lock_guard lock(mutex);
        version = req.version;
        connection = req.get_header_value("Connection");
        res.set_content("spoken", "text/plain");
    });
    server.Start();
    engine::HttpCertificates::InstallTrustedCertificates(engine::X509Certificate::ParsePem(ca.certificate().certPem));
    // Clears the installed certificates on every way out, including the early return of the ASSERT
    // below.
    struct Uninstall {
        ~Uninstall() { engine::HttpCertificates::ClearTrustedCertificates(); }
    } uninstall;

    auto req = HttpRequest::Create(server.url("/"));
    req->SetKeepAlive(false);
    HttpResult r = Exchange(req);
    ASSERT_FALSE(r.failed()) << r.failureMessage;
    EXPECT_EQ(r.response.statusCode, 200);
    EXPECT_EQ(r.response.ReadAsText(), "spoken");
    std::lock_guard lock(mutex);
    // The server would have chosen h2 if it had been offered, so this shows that the client did
    // not offer it.
    EXPECT_EQ(version, "HTTP/1.1");
    EXPECT_EQ(connection, "close");
}

#endif
