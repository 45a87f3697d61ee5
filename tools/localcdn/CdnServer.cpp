#include "CdnServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <httplib.h>
#include <iterator>
#include <mutex>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <system_error>
#include <thread>

namespace fs = std::filesystem;

namespace localcdn {

namespace {

constexpr const char* kLoopback = "127.0.0.1";
constexpr const char* kUpdateInfoPath = "/update_info";
constexpr const char* kReportPath = "/api/data/report";

std::unique_ptr<httplib::Server> MakeServer(const Tls& tls) {
    if (!tls.enabled()) return std::make_unique<httplib::Server>();
    auto server = std::make_unique<httplib::SSLServer>(tls.certFile.c_str(), tls.keyFile.c_str());
    if (!server->is_valid())
        throw std::runtime_error("the certificate " + tls.certFile.string() + " or its key " + tls.keyFile.string() +
                                 " cannot be used");
    return server;
}

std::optional<std::string> ReadWholeFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), {});
}

const char* ContentTypeOf(const fs::path& path) {
    const std::string ext = path.extension().string();
    if (ext == ".txt") return "text/plain; charset=utf-8";
    if (ext == ".json") return "application/json";
    return "application/octet-stream";
}

bool IsInside(const fs::path& root, const fs::path& path) {
    auto r = root.begin(), p = path.begin();
    for (; r != root.end(); ++r, ++p)
        if (p == path.end() || *r != *p) return false;
    return true;
}

// Only SO_REUSEADDR: a listener that is still alive keeps its port (SO_REUSEPORT, the library's
// default, would let a second server share it silently).
void LoopbackSocketOptions(int sock) {
    int yes = 1;
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
}

// Why binding the port failed, found by binding it once more with the same options.
std::string BindFailure(int port) {
    int sock = socket(AF_INET, SOCK_STREAM, 0);
    if (sock < 0) return std::strerror(errno);
    LoopbackSocketOptions(sock);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    inet_pton(AF_INET, kLoopback, &addr.sin_addr);
    std::string reason = "cannot listen";
    if (bind(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0)
        reason = errno == EADDRINUSE ? "address already in use" : std::strerror(errno);
    close(sock);
    return reason;
}

// One thread per connection, at most `max` at once; connections beyond that wait for the next
// free thread. Threads end when there is no connection left for them.
class ConnectionThreads : public httplib::TaskQueue {
public:
    explicit ConnectionThreads(size_t max) : mMax(max) {}

    void enqueue(std::function<void()> connection) override {
        std::lock_guard lock(mMutex);
        mWaiting.push_back(std::move(connection));
        if (mRunning < mMax) {
            ++mRunning;
            std::thread([this] { Serve(); }).detach();
        }
    }

    // Waits for every connection to end (httplib calls it once it stops accepting).
    void shutdown() override {
        std::unique_lock lock(mMutex);
        mAllDone.wait(lock, [this] { return mRunning == 0; });
    }

private:
    void Serve() {
        std::unique_lock lock(mMutex);
        while (!mWaiting.empty()) {
            auto connection = std::move(mWaiting.front());
            mWaiting.pop_front();
            lock.unlock();
            connection();
            lock.lock();
        }
        if (--mRunning == 0) mAllDone.notify_all();
    }

    const size_t mMax;
    std::mutex mMutex;
    std::condition_variable mAllDone;
    std::deque<std::function<void()>> mWaiting;
    size_t mRunning = 0;
};

// The declared body length above `limit` (an unreadable length counts as none).
bool DeclaresMoreThan(const httplib::Request& req, size_t limit) {
    if (!req.has_header("Content-Length")) return false;
    const std::string text = req.get_header_value("Content-Length");
    errno = 0;
    char* end = nullptr;
    const unsigned long long length = std::strtoull(text.c_str(), &end, 10);
    return (errno == ERANGE || end != text.c_str()) && length > limit;
}

}  // namespace

std::optional<fs::path> ResolveServedPath(const fs::path& root, const std::string& requestPath) {
    if (requestPath.empty() || requestPath.front() != '/') return std::nullopt;
    if (requestPath.find('\\') != std::string::npos || requestPath.find('\0') != std::string::npos)
        return std::nullopt;
    fs::path relative;
    size_t start = 1;
    while (start <= requestPath.size()) {
        size_t end = requestPath.find('/', start);
        if (end == std::string::npos) end = requestPath.size();
        std::string segment = requestPath.substr(start, end - start);
        if (segment == "..") return std::nullopt;
        if (!segment.empty() && segment != ".") relative /= segment;
        start = end + 1;
    }
    if (relative.empty()) return root;  // the folder itself: no file
    // A symbolic link below the folder may still point out of it: judge the real target.
    std::error_code ec;
    fs::path real = fs::weakly_canonical(root / relative, ec);
    if (ec || !IsInside(root, real)) return std::nullopt;
    return real;
}

std::string CheckUpdateInfoRequest(const std::string& body) {
    nlohmann::json request = nlohmann::json::parse(body, nullptr, false);
    if (request.is_discarded() || !request.is_object()) return "the body is no JSON object";
    if (!request.contains("ver") || !request["ver"].is_number_integer()) return "\"ver\" must be an integer";
    for (const char* key : {"channel", "platform", "pkg"})
        if (!request.contains(key) || !request[key].is_string()) return std::string("\"") + key + "\" must be a text";
    return {};
}

CdnServer::CdnServer(fs::path root, fs::path replyFile, LogLine log, Limits limits, const Tls& tls)
    : mRoot(fs::canonical(root)), mReplyFile(std::move(replyFile)), mLog(std::move(log)), mLimits(limits),
      mServer(MakeServer(tls)) {
    mServer->set_socket_options([this](int sock) {
        LoopbackSocketOptions(sock);
        mListenSocket = sock;
    });
    const size_t maxConnections = mLimits.maxConnections;
    mServer->new_task_queue = [maxConnections] { return new ConnectionThreads(maxConnections); };
    mServer->set_read_timeout(mLimits.idleSeconds, 0);
    mServer->set_write_timeout(mLimits.idleSeconds, 0);
    mServer->set_keep_alive_timeout(mLimits.idleSeconds);

    const size_t maxBody = mLimits.maxBodyBytes;
    const std::string tooLarge = " -> 413 (body over " + std::to_string(maxBody) + " bytes)";
    mServer->set_expect_100_continue_handler([this, maxBody, tooLarge](const httplib::Request& req, httplib::Response& res) {
        if (!DeclaresMoreThan(req, maxBody)) return 100;
        mLog(req.method + " " + req.path + tooLarge);
        return res.status = 413;
    });
    // Before any body is read: what is refused stays unread.
    mServer->set_pre_routing_handler([this, maxBody, tooLarge](const httplib::Request& req, httplib::Response& res) {
        if (req.method != "GET" && req.method != "HEAD" && req.method != "POST") {
            res.status = 405;
            mLog(req.method + " " + req.path + " -> 405");
        } else if (DeclaresMoreThan(req, maxBody)) {
            res.status = 413;
            mLog(req.method + " " + req.path + tooLarge);
        } else {
            return httplib::Server::HandlerResponse::Unhandled;
        }
        return httplib::Server::HandlerResponse::Handled;
    });

    mServer->Get(R"(/.*)", [this](const httplib::Request& req, httplib::Response& res) {
        auto file = ResolveServedPath(mRoot, req.path);
        std::optional<std::string> body;
        if (!file) {
            res.status = 403;
        } else if (std::error_code ec; !fs::is_regular_file(*file, ec) || !(body = ReadWholeFile(*file))) {
            res.status = 404;
        } else {
            res.status = 200;
            res.set_content(std::move(*body), ContentTypeOf(*file));
        }
        mLog("GET " + req.path + " -> " + std::to_string(res.status) +
             (res.status == 200 ? " (" + std::to_string(res.body.size()) + " bytes)" : ""));
    });

    // Every POST reads its body itself, so that a chunked one is bounded too.
    mServer->Post(R"(/.*)", [this, maxBody, tooLarge](const httplib::Request& req, httplib::Response& res,
                                                      const httplib::ContentReader& reader) {
        std::string body;
        bool over = false;
        reader([&](const char* data, size_t size) {
            if (body.size() + size > maxBody) return !(over = true);
            body.append(data, size);
            return true;
        });
        if (over) {
            res.status = 413;
            mLog("POST " + req.path + tooLarge);
            return;
        }
        std::string reply;
        int status = 404;
        if (req.path == kUpdateInfoPath) {
            AnswerUpdateInfo(body, status, reply);
        } else if (req.path == kReportPath) {
            status = 200;
            reply = R"({"code":1000})";
        }
        res.status = status;
        if (!reply.empty()) res.set_content(std::move(reply), "application/json");
        // A long body is cut in the log, so that the log stays readable and small.
        constexpr size_t kLoggedBody = 200;
        mLog("POST " + req.path + " " +
             (body.size() <= kLoggedBody ? body
                                         : body.substr(0, kLoggedBody) + "... (" + std::to_string(body.size()) + " bytes)") +
             " -> " + std::to_string(res.status));
    });
}

void CdnServer::AnswerUpdateInfo(const std::string& body, int& status, std::string& reply) {
    const std::string problem = CheckUpdateInfoRequest(body);
    if (!problem.empty()) {
        status = 400;
        reply = nlohmann::json{{"error", problem}}.dump();
    } else if (auto text = ReadWholeFile(mReplyFile)) {
        status = 200;
        reply = std::move(*text);
    } else {
        status = 500;
        reply = R"({"error":"no update-info reply file"})";
    }
}

CdnServer::~CdnServer() = default;

bool CdnServer::Bind(int& port, std::string& error) {
    const int asked = port;
    if (asked == 0 ? (port = mServer->bind_to_any_port(kLoopback)) <= 0 : !mServer->bind_to_port(kLoopback, port)) {
        error = BindFailure(asked);
        return false;
    }
    // The library listens with a backlog of 5; a burst of connections (a client opening many at
    // once) would have its connects dropped and retried a second later.
    ::listen(mListenSocket, SOMAXCONN);
    return true;
}

bool CdnServer::Listen() {
    mListening = true;
    if (mStopRequested) {
        mListenDone = true;
        return true;
    }
    const bool ok = mServer->listen_after_bind();
    mListenDone = true;
    return ok;
}

void CdnServer::Stop() {
    mStopRequested = true;
    // The library ignores a stop that comes before its accept loop runs: repeat until Listen
    // has returned.
    while (mListening && !mListenDone) {
        mServer->stop();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

}  // namespace localcdn
