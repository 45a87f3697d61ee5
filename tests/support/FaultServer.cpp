#include "support/FaultServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>

#include "support/TempDir.h"

namespace testsupport {
namespace {

void SendAll(int fd, const std::string& data) {
    size_t off = 0;
    while (off < data.size()) {
        const ssize_t n = ::send(fd, data.data() + off, data.size() - off, MSG_NOSIGNAL);
        if (n <= 0) return;
        off += static_cast<size_t>(n);
    }
}

std::string Head(int status, const char* reason, size_t length) {
    return "HTTP/1.1 " + std::to_string(status) + " " + reason + "\r\nContent-Length: " + std::to_string(length) +
           "\r\nContent-Type: application/octet-stream\r\nConnection: close\r\n\r\n";
}

}  // namespace

FaultServer::FaultServer(std::string root) : mRoot(std::move(root)) {
    mListen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (mListen < 0) throw std::runtime_error("socket failed");
    int one = 1;
    ::setsockopt(mListen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (::bind(mListen, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::getsockname(mListen, reinterpret_cast<sockaddr*>(&addr), &len) != 0 || ::listen(mListen, 64) != 0) {
        ::close(mListen);
        throw std::runtime_error("cannot listen on 127.0.0.1");
    }
    mPort = ntohs(addr.sin_port);
    mAcceptThread = std::thread([this] { AcceptLoop(); });
}

FaultServer::~FaultServer() {
    mStop = true;
    ::shutdown(mListen, SHUT_RDWR);
    if (mAcceptThread.joinable()) mAcceptThread.join();
    ::close(mListen);
    std::vector<std::thread> workers;
    {
        std::lock_guard lock(mMutex);
        for (int fd : mOpenFds) ::shutdown(fd, SHUT_RDWR);
        workers.swap(mWorkers);
    }
    for (auto& w : workers) w.join();
}

std::string FaultServer::url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(mPort) + path; }

void FaultServer::SetFault(const std::string& path, Fault fault, int times) {
    std::lock_guard lock(mMutex);
    mRules[path] = Rule{fault, times};
}

void FaultServer::ClearFaults() {
    std::lock_guard lock(mMutex);
    mRules.clear();
}

std::vector<std::string> FaultServer::requests() const {
    std::lock_guard lock(mMutex);
    return mRequests;
}

size_t FaultServer::CountRequests(const std::string& path) const {
    auto all = requests();
    return static_cast<size_t>(std::count(all.begin(), all.end(), path));
}

FaultServer::Fault FaultServer::TakeFault(const std::string& path) {
    std::lock_guard lock(mMutex);
    mRequests.push_back(path);
    auto it = mRules.find(path);
    if (it == mRules.end() || it->second.times == 0) return Fault::None;
    if (it->second.times > 0) --it->second.times;
    return it->second.fault;
}

void FaultServer::AcceptLoop() {
    while (!mStop) {
        pollfd p{mListen, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0) continue;
        const int fd = ::accept4(mListen, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        std::lock_guard lock(mMutex);
        if (mStop) {
            ::close(fd);
            break;
        }
        mOpenFds.push_back(fd);
        mWorkers.emplace_back([this, fd] { Serve(fd); });
    }
}

void FaultServer::Serve(int fd) {
    ++mActive;
    std::string data;
    char buf[8192];
    while (!mStop && data.find("\r\n\r\n") == std::string::npos) {
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0) break;
        data.append(buf, static_cast<size_t>(n));
    }
    const size_t lineEnd = data.find("\r\n");
    const size_t sp1 = data.find(' ');
    const size_t sp2 = sp1 == std::string::npos ? std::string::npos : data.find(' ', sp1 + 1);
    bool keepOpen = false;
    if (lineEnd != std::string::npos && sp2 != std::string::npos && sp2 < lineEnd) {
        std::string path = data.substr(sp1 + 1, sp2 - sp1 - 1);
        if (size_t q = path.find('?'); q != std::string::npos) path.resize(q);
        const Fault fault = TakeFault(path);
        const std::filesystem::path file = std::filesystem::path(mRoot) / path.substr(path.empty() ? 0 : 1);
        const bool found = path.find("..") == std::string::npos && std::filesystem::is_regular_file(file);
        const std::string body = found ? ReadFile(file) : std::string();
        switch (fault) {
            case Fault::Stall: keepOpen = true; break;
            case Fault::NotFound: SendAll(fd, Head(404, "Not Found", 0)); break;
            case Fault::ServerError: SendAll(fd, Head(500, "Internal Server Error", 0)); break;
            case Fault::Truncate: SendAll(fd, Head(200, "OK", body.size()) + body.substr(0, body.size() / 2)); break;
            case Fault::WrongBytes: {
                std::string wrong = body.empty() ? std::string("x") : body;
                wrong[0] = static_cast<char>(wrong[0] ^ 0x5A);
                SendAll(fd, Head(200, "OK", wrong.size()) + wrong);
                break;
            }
            case Fault::ResetMidBody: {
                SendAll(fd, Head(200, "OK", body.size()) + body.substr(0, body.size() / 2));
                // A zero linger time makes close send a reset instead of an orderly end.
                linger reset{1, 0};
                ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
                break;
            }
            case Fault::None:
                SendAll(fd, found ? Head(200, "OK", body.size()) + body : Head(404, "Not Found", 0));
                break;
        }
    }
    if (keepOpen) {
        while (!mStop) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 50) > 0 && ::recv(fd, buf, sizeof buf, 0) <= 0) break;
        }
    }
    std::lock_guard lock(mMutex);
    mOpenFds.erase(std::remove(mOpenFds.begin(), mOpenFds.end(), fd), mOpenFds.end());
    ::close(fd);
    --mActive;
}

}  // namespace testsupport
