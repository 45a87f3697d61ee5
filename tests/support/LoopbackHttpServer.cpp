#include "support/LoopbackHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <stdexcept>

namespace testsupport {
namespace {

// Returns a socket that is bound but not yet listening; the caller owns the descriptor and must
// close it.
int BindLoopback(int& port) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) throw std::runtime_error("socket failed");
    int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel pick a free port, which getsockname reads back below.
    addr.sin_port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        throw std::runtime_error("bind failed");
    }
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    port = ntohs(addr.sin_port);
    return fd;
}

// One send may take only part of the data, so this goes on from the offset reached. An error ends
// it quietly; MSG_NOSIGNAL makes a hung-up client such an error instead of a SIGPIPE that would
// kill the test process.
void WriteAll(int fd, const std::string& data) {
    size_t off = 0;
    while (off < data.size()) {
        const ssize_t n = ::send(fd, data.data() + off, data.size() - off, MSG_NOSIGNAL);
        if (n <= 0) return;
        off += static_cast<size_t>(n);
    }
}

std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

int UnusedLoopbackPort() {
    int port = 0;
    int fd = BindLoopback(port);
    ::close(fd);
    return port;
}

#ifdef TESTS_HAVE_HTTPLIB
LoopbackHttpServer::LoopbackHttpServer() : mServer(std::make_unique<httplib::Server>()) {}

// SSLServer takes file paths, so the PEM texts are first written to a temporary folder that lives
// as long as the server.
LoopbackHttpServer::LoopbackHttpServer(const std::string& certPem, const std::string& keyPem)
    : mDir(std::make_unique<TempDir>()), mTls(true) {
    WriteFile(*mDir / "cert.pem", certPem);
    WriteFile(*mDir / "key.pem", keyPem);
    mServer = std::make_unique<httplib::SSLServer>((*mDir / "cert.pem").c_str(), (*mDir / "key.pem").c_str());
    if (!mServer->is_valid()) throw std::runtime_error("the test TLS server could not load its certificate");
}

LoopbackHttpServer::~LoopbackHttpServer() {
    mServer->stop();
    if (mThread.joinable()) mThread.join();
}

void LoopbackHttpServer::Start() {
    // Binding before the thread starts makes the port known to url() as soon as Start returns. The
    // loop below waits at most about a second, 500 turns of 2 ms.
    mPort = mServer->bind_to_any_port("127.0.0.1");
    if (mPort <= 0) throw std::runtime_error("the test server could not bind");
    mThread = std::thread([this] { mServer->listen_after_bind(); });
    for (int i = 0; i < 500 && !mServer->is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

std::string LoopbackHttpServer::url(const std::string& path) const {
    return std::string(mTls ? "https" : "http") + "://127.0.0.1:" + std::to_string(mPort) + path;
}

std::string LoopbackHttpServer::localhostUrl(const std::string& path) const {
    return std::string(mTls ? "https" : "http") + "://localhost:" + std::to_string(mPort) + path;
}
#endif

// In "GET /a/b HTTP/1.1" the spaces are at 3 and 8, so this returns the 4 characters from 4 on,
// "/a/b". A query string stays in the result.
std::string RawRequest::path() const {
    const size_t a = requestLine.find(' ');
    const size_t b = requestLine.find(' ', a + 1);
    return requestLine.substr(a + 1, b - a - 1);
}

// The pointer leads into this request's own headers, so it is valid only while they are unchanged.
const std::string* RawRequest::Header(const std::string& name) const {
    for (const auto& [n, v] : headers)
        if (strcasecmp(n.c_str(), name.c_str()) == 0) return &v;
    return nullptr;
}

size_t RawRequest::CountHeader(const std::string& name) const {
    return static_cast<size_t>(std::count_if(headers.begin(), headers.end(),
                                             [&](const auto& h) { return strcasecmp(h.first.c_str(), name.c_str()) == 0; }));
}

// Each line in extraHeaders must end with its own CRLF, because the blank line that ends the head
// follows directly. The close header matches Serve, which answers one request per connection.
RawReply RawReply::Text(int status, const std::string& reason, const std::string& body, const std::string& extraHeaders) {
    RawReply r;
    r.parts.push_back("HTTP/1.1 " + std::to_string(status) + " " + reason + "\r\nContent-Length: " + std::to_string(body.size()) +
                      "\r\nConnection: close\r\n" + extraHeaders + "\r\n" + body);
    return r;
}

RawHttpServer::RawHttpServer(Responder responder) : mResponder(std::move(responder)) {
    mListen = BindLoopback(mPort);
    ::listen(mListen, 64);
    // Started last, since the loop uses the listening socket as well as members declared after the
    // thread.
    mAcceptThread = std::thread([this] { AcceptLoop(); });
}

RawHttpServer::~RawHttpServer() {
    mStop = true;
    ::shutdown(mListen, SHUT_RDWR);
    // Joined before the listening descriptor is closed, so the loop cannot poll a reused number,
    // and before the workers are collected, so no new one can appear.
    if (mAcceptThread.joinable()) mAcceptThread.join();
    ::close(mListen);
    std::vector<std::thread> workers;
    {
        std::lock_guard lock(mMutex);
        // Wakes workers blocked in recv or send; each still closes its own descriptor.
        for (int fd : mOpenFds) ::shutdown(fd, SHUT_RDWR);
        workers.swap(mWorkers);
    }
    // Joined without the lock, because a worker needs the mutex to finish.
    for (auto& w : workers) w.join();
}

std::string RawHttpServer::url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(mPort) + path; }

std::vector<RawRequest> RawHttpServer::requests() const {
    std::lock_guard lock(mMutex);
    return mRequests;
}

void RawHttpServer::AcceptLoop() {
    while (!mStop) {
        pollfd p{mListen, POLLIN, 0};
        // The 50 ms timeout bounds how long the loop goes without looking at mStop.
        if (::poll(&p, 1, 50) <= 0) continue;
        const int fd = ::accept4(mListen, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        // Held across both insertions, so the descriptor is listed before its worker can try to
        // remove it.
        std::lock_guard lock(mMutex);
        if (mStop) {
            ::close(fd);
            break;
        }
        mOpenFds.push_back(fd);
        mWorkers.emplace_back([this, fd] { Serve(fd); });
    }
}

void RawHttpServer::Serve(int fd) {
    ++mConnections;
    const int active = ++mActive;
    int seen = mMaxConcurrent.load();
    // A failed exchange reloads seen, so the loop ends once this count is stored or another thread
    // has stored one at least as high.
    while (active > seen && !mMaxConcurrent.compare_exchange_weak(seen, active)) {
    }
    std::string data;
    char buf[65536];
    size_t headEnd = std::string::npos;
    // Read the head, then as many body bytes as Content-Length says.
    while (!mStop) {
        if (headEnd == std::string::npos) headEnd = data.find("\r\n\r\n");
        if (headEnd != std::string::npos) {
            const std::string head = Lower(data.substr(0, headEnd));
            size_t want = 0;
            // 17 is the length of the search text including its leading CRLF, which makes it match
            // only at the start of a header line. Without the header no body is expected.
            if (size_t at = head.find("\r\ncontent-length:"); at != std::string::npos) want = std::stoul(head.substr(at + 17));
            // The 4 bytes are the blank line: with headEnd at 100 and a length of 20, reading
            // stops at 124 bytes.
            if (data.size() >= headEnd + 4 + want) break;
        }
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        // If the client stops sending after a complete head, the request is still recorded, with
        // the part of the body that came.
        if (n <= 0) break;
        data.append(buf, static_cast<size_t>(n));
    }
    if (headEnd != std::string::npos) {
        RawRequest req;
        std::string head = data.substr(0, headEnd);
        size_t lineEnd = head.find("\r\n");
        req.requestLine = head.substr(0, lineEnd);
        size_t pos = lineEnd == std::string::npos ? head.size() : lineEnd + 2;
        while (pos < head.size()) {
            size_t end = head.find("\r\n", pos);
            if (end == std::string::npos) end = head.size();
            std::string line = head.substr(pos, end - pos);
            const size_t colon = line.find(':');
            if (colon != std::string::npos) {
                std::string value = line.substr(colon + 1);
                value.erase(0, value.find_first_not_of(' '));
                req.headers.emplace_back(line.substr(0, colon), value);
            }
            pos = end + 2;
        }
        req.body = data.substr(headEnd + 4);
        {
            // Recorded before the responder runs, so a test that has an answer also finds its
            // request. The lock is released first, so a slow responder does not hold up readers.
            std::lock_guard lock(mMutex);
            mRequests.push_back(req);
        }
        RawReply reply = mResponder(req);
        if (reply.stall) {
            while (!mStop) {
                pollfd p{fd, POLLIN, 0};
                // Bytes that arrive during a stall are dropped; a hang-up or an error ends it, as
                // does mStop.
                if (::poll(&p, 1, 50) > 0 && ::recv(fd, buf, sizeof buf, 0) <= 0) break;
            }
        } else {
            for (size_t i = 0; i < reply.parts.size() && !mStop; ++i) {
                if (i > 0) std::this_thread::sleep_for(reply.gap);
                WriteAll(fd, reply.parts[i]);
            }
            if (reply.reset) {
                // A zero linger time makes the close below send a reset.
                linger now{1, 0};
                ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &now, sizeof now);
            }
        }
    }
    // Lowered before the close, so a client that has seen the close finds the count already down.
    --mActive;
    std::lock_guard lock(mMutex);
    // Removal and close share one lock, so the destructor cannot shut down a number that has since
    // been reused.
    mOpenFds.erase(std::remove(mOpenFds.begin(), mOpenFds.end(), fd), mOpenFds.end());
    ::close(fd);
}

}  // namespace testsupport
