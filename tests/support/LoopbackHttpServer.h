// Test servers on 127.0.0.1 at an ephemeral port, started by the test and stopped when the
// object goes away.
//
// LoopbackHttpServer: cpp-httplib (HTTP, or HTTPS with a certificate the test made); add
// handlers through server() before Start(). Only built when cpp-httplib is available
// (TESTS_HAVE_HTTPLIB).
//
// RawHttpServer: a plain-socket HTTP/1.1 server that records each request exactly as it came
// over the wire (header order and spelling included) and answers with the raw bytes a responder
// returns; it can also hold a connection without answering (a stalled server) or trickle its
// answer, or end it with a reset. One thread per connection; any thread may read what it recorded.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#ifdef TESTS_HAVE_HTTPLIB
#include <httplib.h>
#endif

#include "support/TempDir.h"

namespace testsupport {

// A loopback port on which nothing listens (bound once, then closed).
int UnusedLoopbackPort();

#ifdef TESTS_HAVE_HTTPLIB
class LoopbackHttpServer {
public:
    LoopbackHttpServer();                                                    // HTTP
    LoopbackHttpServer(const std::string& certPem, const std::string& keyPem);  // HTTPS
    ~LoopbackHttpServer();

    httplib::Server& server() { return *mServer; }
    void Start();
    int port() const { return mPort; }
    // "http(s)://127.0.0.1:port" + path, or with "localhost" as host.
    std::string url(const std::string& path = "/") const;
    std::string localhostUrl(const std::string& path = "/") const;

private:
    std::unique_ptr<TempDir> mDir;
    std::unique_ptr<httplib::Server> mServer;
    std::thread mThread;
    int mPort = 0;
    bool mTls = false;
};
#endif

struct RawRequest {
    std::string requestLine;                                   // "POST /x HTTP/1.1"
    std::vector<std::pair<std::string, std::string>> headers;  // in wire order
    std::string body;

    std::string method() const { return requestLine.substr(0, requestLine.find(' ')); }
    std::string path() const;
    // First header of that name (any case), or nullptr.
    const std::string* Header(const std::string& name) const;
    size_t CountHeader(const std::string& name) const;
};

// What a responder gives back for one request.
struct RawReply {
    std::vector<std::string> parts;  // written in order, `gap` apart
    std::chrono::milliseconds gap{0};
    bool stall = false;  // hold the connection open without writing anything until the server stops
    bool reset = false;  // end the connection with a reset instead of an orderly close

    static RawReply Text(int status, const std::string& reason, const std::string& body,
                         const std::string& extraHeaders = "");
};

class RawHttpServer {
public:
    using Responder = std::function<RawReply(const RawRequest&)>;
    explicit RawHttpServer(Responder responder);
    ~RawHttpServer();
    RawHttpServer(const RawHttpServer&) = delete;
    RawHttpServer& operator=(const RawHttpServer&) = delete;

    int port() const { return mPort; }
    std::string url(const std::string& path = "/") const;
    std::vector<RawRequest> requests() const;
    int maxConcurrentConnections() const { return mMaxConcurrent.load(); }
    int connectionCount() const { return mConnections.load(); }
    // Connections open now (a stalled one stays open until the client hangs up).
    int activeConnections() const { return mActive.load(); }

private:
    void AcceptLoop();
    void Serve(int fd);

    Responder mResponder;
    int mListen = -1;
    int mPort = 0;
    std::atomic<bool> mStop{false};
    std::thread mAcceptThread;
    mutable std::mutex mMutex;
    std::vector<std::thread> mWorkers;
    std::vector<int> mOpenFds;
    std::vector<RawRequest> mRequests;
    std::atomic<int> mActive{0}, mMaxConcurrent{0}, mConnections{0};
};

}  // namespace testsupport
