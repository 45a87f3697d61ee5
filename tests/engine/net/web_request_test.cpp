/*
 * Runs WebRequest against a loopback HTTP server whose handler lambda picks a reply per request,
 * and checks what the caller can see afterwards: result, error text, body bytes and headers. Most
 * tests build a request with a buffering download handler, send it, pump frames until the
 * operation reports done and then read the request object. The server also records what it
 * received, so that outgoing headers and bodies can be checked as they arrived. Stalled replies
 * serve the timeout and dispose tests, where the exchange must end without an answer.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

#include "engine/core/Exceptions.h"
#include "engine/core/SceneObject.h"
#include "engine/core/MainThread.h"
#include "engine/core/Time.h"
#include "engine/net/WebRequest.h"
#include "engine/runtime/GC.h"
#include "support/EngineTest.h"
#include "support/FramePump.h"
#include "support/LoopbackHttpServer.h"

using namespace std::chrono_literals;
using engine::WebRequest;
using engine::WebRequestResult;
using testsupport::PumpFramesUntil;
using testsupport::RawHttpServer;
using testsupport::RawReply;
using testsupport::RawRequest;

namespace {

class WebRequestTest : public testsupport::EngineTest {
protected:
    // Returns the request it was given, so that a call can be chained straight into an
    // expectation. If the operation does not finish, the expectation here fails but the request
    // still comes back, and the caller's checks then see an unfinished one.
    std::shared_ptr<WebRequest> Run(std::shared_ptr<WebRequest> req) {
        auto op = req->SendWebRequest();
        EXPECT_TRUE(PumpFramesUntil([&] { return op->isDone(); }));
        return req;
    }
    // The download handler has to be in place before the send, because the tests read the body
    // through downloadHandler(). A new handler goes to each request by unique_ptr, so no two
    // requests share a buffer.
    static std::shared_ptr<WebRequest> Buffered(const std::string& url, const std::string& method = "GET") {
        auto req = WebRequest::Create(url, method);
        req->SetDownloadHandler(std::make_unique<engine::DownloadHandlerBuffer>());
        return req;
    }
};

// Has no behaviour of its own; a coroutine needs a component to run on.
struct Host : engine::GameComponent {};

// Filled by AwaitRequest and read by the test. Both hold it by shared_ptr, so neither side depends
// on the other's lifetime. The initial values differ from the expected ones, so a routine that
// never resumed cannot pass.
struct Awaited {
    bool resumed = false;
    bool onMainThread = false;
    int64_t frameSent = 0, frameResumed = 0;
    WebRequestResult result = WebRequestResult::InProgress;
    std::string text;
};

// The parameters are taken by value because a coroutine copies them into its frame. References to
// the temporaries passed by the test would dangle after the first suspension.
engine::Routine AwaitRequest(std::shared_ptr<WebRequest> req, std::shared_ptr<Awaited> out) {
    auto op = req->SendWebRequest();
    out->frameSent = engine::Time::frameCount();
    co_await engine::WaitForAsync(op);
    out->resumed = true;
    out->onMainThread = engine::MainThread::IsMainThread();
    out->frameResumed = engine::Time::frameCount();
    out->result = req->result();
    out->text = req->downloadHandler()->text();
}

}  // namespace

TEST_F(WebRequestTest, RoutineAwaitsTheExchangeAndResumesOnTheMainThreadLater) {
    // The body starts with the three bytes of a UTF-8 byte order mark. The test expects plain
    // "payload", so text() must drop the mark.
    RawHttpServer server([](const RawRequest&) { return RawReply::Text(200, "OK", "\xEF\xBB\xBFpayload"); });
    auto go = engine::SceneObject::Create("host");
    auto host = go->AddComponent<Host>();
    auto state = std::make_shared<Awaited>();
    host->StartCoroutine(AwaitRequest(Buffered(server.url("/")), state));
    // Nothing has resumed yet: StartCoroutine ran the routine up to its wait, which sent the
    // request, and no frame has been pumped since.
    EXPECT_FALSE(state->resumed);
    ASSERT_TRUE(PumpFramesUntil([&] { return state->resumed; }));
    EXPECT_TRUE(state->onMainThread);
    // Strictly greater, so even a reply that is there at once must not resume the routine in the
    // frame that sent the request.
    EXPECT_GT(state->frameResumed, state->frameSent);
    EXPECT_EQ(state->result, WebRequestResult::Success);
    EXPECT_EQ(state->text, "payload");
}

TEST_F(WebRequestTest, OutcomesAreClassified) {
    // Paths without a branch of their own fall through to the 200 reply, including /here, the
    // target that /moved redirects to.
    RawHttpServer server([](const RawRequest& r) {
        if (r.path() == "/missing") return RawReply::Text(404, "Not Found", "nope");
        if (r.path() == "/broken") return RawReply::Text(503, "Service Unavailable", "");
        if (r.path() == "/moved") return RawReply::Text(302, "Found", "", "Location: /here\r\n");
        if (r.path() == "/stall") {
            RawReply stall;
            stall.stall = true;
            return stall;
        }
        return RawReply::Text(200, "OK", "here");
    });
    // A reply with status 404 is a finished exchange, so it gives ProtocolError and a response
    // code, and the error text is the status line. ConnectionError covers the cases below where no
    // usable reply came.
    auto missing = Run(Buffered(server.url("/missing")));
    EXPECT_EQ(missing->result(), WebRequestResult::ProtocolError);
    EXPECT_EQ(missing->responseCode(), 404);
    EXPECT_EQ(missing->error(), "HTTP/1.1 404 Not Found");
    EXPECT_EQ(Run(Buffered(server.url("/broken")))->error(), "HTTP/1.1 503 Service Unavailable");

    // The redirect is followed before the request completes: the text is "here" from the second
    // exchange, not the empty body of the 302.
    auto moved = Run(Buffered(server.url("/moved")));
    EXPECT_EQ(moved->result(), WebRequestResult::Success);
    EXPECT_EQ(moved->downloadHandler()->text(), "here");

    // Nothing listens on this port, so the connect itself fails and there is no status line to
    // report.
    auto refused = Run(Buffered("http://127.0.0.1:" + std::to_string(testsupport::UnusedLoopbackPort()) + "/"));
    EXPECT_EQ(refused->result(), WebRequestResult::ConnectionError);
    EXPECT_EQ(refused->error(), "Cannot connect to destination host");

    auto stalled = Buffered(server.url("/stall"));
    // The timeout is one second, and the check below allows five. That leaves room for a slow
    // machine while still showing that the timeout ended the wait.
    stalled->SetTimeout(1);
    const auto start = std::chrono::steady_clock::now();
    Run(stalled);
    EXPECT_EQ(stalled->result(), WebRequestResult::ConnectionError);
    EXPECT_EQ(stalled->error(), "Request timeout");
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);

    // Unsupported and malformed URLs do not throw from Create or SendWebRequest. They complete
    // like a failed connection, so a caller has one place to look for the failure.
    for (const char* url : {"ftp://127.0.0.1/file", "not a url", "relative/path"})
        EXPECT_EQ(Run(Buffered(url))->result(), WebRequestResult::ConnectionError) << url;
}

TEST_F(WebRequestTest, HeadersAndBodiesGoOutAsSet) {
    RawHttpServer server([](const RawRequest&) { return RawReply::Text(200, "OK", ""); });
    auto post = Buffered(server.url("/a"), "POST");
    post->SetRequestHeader("X-One", "1");
    post->SetRequestHeader("Content-Type", "text/plain");
    post->SetRequestHeader("X-Two", "2");
    post->SetRequestHeader("content-type", "application/json");  // replaces, keeps its place
    post->SetUploadData(std::vector<uint8_t>{'{', '}'});
    Run(post);

    // The next three requests separate no upload from an empty upload: without one no Content-Type
    // goes out, while with a zero-byte one the header set by the caller is still sent, for POST as
    // for GET.
    auto bare = Buffered(server.url("/b"), "POST");  // no upload, no content type
    Run(bare);
    auto empty = Buffered(server.url("/c"), "POST");
    empty->SetRequestHeader("Content-Type", "text/plain");
    empty->SetUploadData(std::vector<uint8_t>{});
    Run(empty);
    auto get = Buffered(server.url("/d"), "GET");
    get->SetRequestHeader("Content-Type", "text/plain");
    get->SetUploadData(std::vector<uint8_t>{});
    Run(get);
    // Large enough that a client would ask for a 100 Continue first (libcurl does from 1 MiB).
    auto big = Buffered(server.url("/e"), "POST");
    big->SetUploadData(std::vector<uint8_t>(2 * 1024 * 1024 + 1, 'u'));
    Run(big);

    // Run finishes one request before the next is sent, so the indexes follow the order above: 0
    // is /a and 4 is /e. The size is asserted because the lines below index into the list.
    const auto seen = server.requests();
    ASSERT_EQ(seen.size(), 5u);
    std::vector<std::string> order;
    // The names are compared with exact case, so a header recorded as "content-type" would be
    // missing from the list. The second spelling must therefore change the value but not the name.
    for (const auto& h : seen[0].headers)
        if (h.first == "X-One" || h.first == "X-Two" || h.first == "Content-Type") order.push_back(h.first + "=" + h.second);
    EXPECT_EQ(order, (std::vector<std::string>{"X-One=1", "Content-Type=application/json", "X-Two=2"}));
    EXPECT_EQ(seen[0].body, "{}");
    EXPECT_EQ(*seen[0].Header("Content-Length"), "2");

    EXPECT_EQ(seen[1].method(), "POST");
    // Header returns a pointer that is null when the request did not carry that header.
    EXPECT_EQ(seen[1].Header("Content-Type"), nullptr);
    EXPECT_TRUE(seen[1].body.empty());
    EXPECT_EQ(*seen[2].Header("Content-Type"), "text/plain");
    EXPECT_EQ(*seen[2].Header("Content-Length"), "0");
    EXPECT_EQ(seen[3].method(), "GET");
    EXPECT_EQ(*seen[3].Header("Content-Type"), "text/plain");
    EXPECT_TRUE(seen[3].body.empty());
    // The 2097153-byte body must go out without an Expect header, so the client does not wait for
    // an interim reply before sending it.
    EXPECT_EQ(seen[4].Header("Expect"), nullptr);
    EXPECT_EQ(seen[4].body.size(), 2u * 1024 * 1024 + 1);

    // Bad input is refused in the call that sets it, before anything is sent. Content-Length and
    // Host may not be set by the caller, a line break in a value would begin another header line,
    // and a space in the method would change the request line.
    auto req = WebRequest::Create(server.url("/"), "GET");
    EXPECT_THROW(req->SetRequestHeader("Content-Length", "5"), engine::InvalidOperationException);
    EXPECT_THROW(req->SetRequestHeader("Host", "elsewhere"), engine::InvalidOperationException);
    EXPECT_THROW(req->SetRequestHeader("X-A", "b\r\nX-Injected: 1"), engine::ArgumentException);
    EXPECT_THROW(WebRequest::Create(server.url("/"), "GET /x"), engine::ArgumentException);
}

TEST_F(WebRequestTest, LocalFilesAreReadByPath) {
    // The length 7 is needed because the data starts with a zero byte: built from the bare
    // literal, the string would end there and be empty.
    testsupport::WriteFile(dir() / "packaged" / "Header.bin", std::string("\0\1bytes", 7));
    auto file = Run(Buffered((dir() / "packaged" / "Header.bin").string()));
    EXPECT_EQ(file->result(), WebRequestResult::Success);
    EXPECT_EQ(file->downloadHandler()->data(), (std::vector<uint8_t>{0, 1, 'b', 'y', 't', 'e', 's'}));
    auto viaUrl = Run(Buffered("file://" + (dir() / "packaged" / "Header.bin").string()));
    EXPECT_EQ(viaUrl->result(), WebRequestResult::Success);
    EXPECT_EQ(viaUrl->downloadedBytes(), 7u);

    // A missing file and a directory both end as ConnectionError, the same class as an unreachable
    // host.
    EXPECT_EQ(Run(Buffered((dir() / "packaged" / "none.bin").string()))->result(), WebRequestResult::ConnectionError);
    EXPECT_EQ(Run(Buffered((dir() / "packaged").string()))->result(), WebRequestResult::ConnectionError);
}

TEST_F(WebRequestTest, DisposeInFlightNeverCompletesAndReleasesTheHandler) {
    RawHttpServer server([](const RawRequest&) {
        RawReply stall;
        stall.stall = true;
        return stall;
    });
    // Its destructor sets a flag that the test shares, which shows when the last owner lets go of
    // the handler. The flag is atomic because that release may happen on another thread than the
    // test's.
    struct Tracked : engine::CertificateHandler {
        std::shared_ptr<std::atomic<bool>> gone;
        explicit Tracked(std::shared_ptr<std::atomic<bool>> g) : gone(std::move(g)) {}
        ~Tracked() override { *gone = true; }
    };
    auto gone = std::make_shared<std::atomic<bool>>(false);
    auto req = Buffered(server.url("/"));
    req->SetCertificateHandler(std::make_shared<Tracked>(gone));
    auto op = req->SendWebRequest();
    // A request can be sent once. A second send throws while the first is in flight, and the last
    // line of the test shows that it still throws after Dispose.
    EXPECT_THROW(req->SendWebRequest(), engine::InvalidOperationException);
    // Waits until the server has the request, so that Dispose meets an exchange under way and not
    // one that has yet to start.
    ASSERT_TRUE(PumpFramesUntil([&] { return server.requests().size() == 1; }));
    req->Dispose();
    EXPECT_EQ(req->certificateHandler(), nullptr);
    // The getter above is null at once, but the handler object itself may be released some frames
    // later, hence the pumping.
    ASSERT_TRUE(PumpFramesUntil([&] { return gone->load(); }, 5));
    // Gives a late completion time to show itself. After Dispose the operation must stay undone,
    // so code that waits for isDone() would wait forever.
    testsupport::PumpFramesFor(0.2);
    EXPECT_FALSE(op->isDone());
    EXPECT_EQ(req->result(), WebRequestResult::InProgress);
    EXPECT_THROW(req->SendWebRequest(), engine::InvalidOperationException);
}

TEST_F(WebRequestTest, LargeBodyArrivesWhole) {
    // The extra 17 bytes leave a short tail after the last full block. The pattern wraps within a
    // byte: index 0 gives 7, index 8 gives 255 and index 9 gives 30, so lost or shifted data is
    // likely to show.
    std::string body(8 * 1024 * 1024 + 17, '\0');
    for (size_t i = 0; i < body.size(); ++i) body[i] = static_cast<char>(i * 31 + 7);
    RawHttpServer server([&](const RawRequest&) { return RawReply::Text(200, "OK", body); });
    auto req = Run(Buffered(server.url("/big")));
    ASSERT_EQ(req->result(), WebRequestResult::Success);
    EXPECT_EQ(req->downloadedBytes(), body.size());
    const auto& data = req->downloadHandler()->data();
    // Compared inside EXPECT_TRUE because EXPECT_EQ would print both bodies, 8 MiB each, on a
    // mismatch.
    EXPECT_TRUE(std::string(data.begin(), data.end()) == body);
    EXPECT_EQ(data.capacity(), body.size());  // grown to the declared length, not past it
}

// Storage of bodies the game drops is filled again by later downloads: every body must arrive
// whole and with nothing of an earlier one, and bodies still held must stay as they came.
TEST_F(WebRequestTest, DroppedBodiesAreRefilledWithoutTouchingHeldOnes) {
    // Used by the server and by the test, so both sides derive the same body from size and seed.
    // The seed shifts the whole pattern: byte 0 is 8 for seed 1 and 15 for seed 2. The 36 seeds
    // used here give 36 different shifts, so bytes left from an earlier body do not match.
    auto bodyOf = [](size_t size, int seed) {
        std::string body(size, '\0');
        for (size_t i = 0; i < size; ++i) body[i] = static_cast<char>(i * 131 + static_cast<size_t>(seed) * 7 + 1);
        return body;
    };
    RawHttpServer server([&](const RawRequest& r) {
        const std::string path = r.path();  // "/<size>/<seed>"
        // For "/90000/3" the second slash is at index 6, which gives size 90000 and seed 3.
        const size_t slash = path.find('/', 1);
        return RawReply::Text(200, "OK", bodyOf(std::stoul(path.substr(1, slash - 1)), std::stoi(path.substr(slash + 1))));
    });
    // Equal sizes (reused as they are), a little smaller or larger than a dropped one, tiny, empty.
    const size_t sizes[] = {100000, 100000, 90000, 100000, 110000, 1000, 0, 100000, 80000, 100000, 100000, 1 << 20};
    struct Held {
        std::shared_ptr<WebRequest> req;
        std::string expected;
    };
    std::vector<Held> held;
    int seed = 0;
    for (int round = 0; round < 3; ++round) {
        for (size_t size : sizes) {
            ++seed;
            auto req = Run(Buffered(server.url("/" + std::to_string(size) + "/" + std::to_string(seed))));
            ASSERT_EQ(req->result(), WebRequestResult::Success) << req->error();
            // This reference points into the handler, so it must not be used after the Dispose
            // below.
            const auto& data = req->downloadHandler()->data();
            const std::string expected = bodyOf(size, seed);
            ASSERT_TRUE(std::string(data.begin(), data.end()) == expected) << "body " << seed << " of " << size << " bytes";
            // Every third request is kept and every fifth is disposed; the rest are dropped when
            // req goes out of scope. Seeds 15 and 30 are both kept and disposed, which is why the
            // final loop can meet a null handler.
            if (seed % 3 == 0) held.push_back({req, expected});
            if (seed % 5 == 0) req->Dispose();  // dropped while the game still holds the request
        }
        if (round == 1) engine::GC::Collect();  // frees the kept storage; later bodies get their own
    }
    for (const auto& h : held) {
        const auto* handler = h.req->downloadHandler();
        if (!handler) continue;  // disposed
        EXPECT_TRUE(std::string(handler->data().begin(), handler->data().end()) == h.expected);
    }
}
