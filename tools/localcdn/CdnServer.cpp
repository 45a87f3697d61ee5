#include "CdnServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <httplib.h>
#include <iterator>
#include <nlohmann/json.hpp>
#include <system_error>
#include <thread>
#include <chrono>

namespace fs = std::filesystem;

namespace localcdn {

namespace {

constexpr const char* kLoopback = "127.0.0.1";
constexpr const char* kUpdateInfoPath = "/update_info";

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

CdnServer::CdnServer(fs::path root, fs::path replyFile, LogLine log)
    : mRoot(fs::canonical(root)), mReplyFile(std::move(replyFile)), mLog(std::move(log)),
      mServer(std::make_unique<httplib::Server>()) {
    mServer->set_socket_options(LoopbackSocketOptions);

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

    mServer->Post(kUpdateInfoPath, [this](const httplib::Request& req, httplib::Response& res) {
        std::string problem = CheckUpdateInfoRequest(req.body);
        std::optional<std::string> reply;
        if (!problem.empty()) {
            res.status = 400;
            res.set_content(nlohmann::json{{"error", problem}}.dump(), "application/json");
        } else if (!(reply = ReadWholeFile(mReplyFile))) {
            res.status = 500;
            res.set_content(R"({"error":"no update-info reply file"})", "application/json");
        } else {
            res.status = 200;
            res.set_content(std::move(*reply), "application/json");
        }
        mLog("POST " + req.path + " " + req.body + " -> " + std::to_string(res.status));
    });
}

CdnServer::~CdnServer() = default;

bool CdnServer::Bind(int& port, std::string& error) {
    if (port == 0) {
        port = mServer->bind_to_any_port(kLoopback);
        if (port > 0) return true;
        error = BindFailure(0);
        return false;
    }
    if (mServer->bind_to_port(kLoopback, port)) return true;
    error = BindFailure(port);
    return false;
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
