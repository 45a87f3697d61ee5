// A plain-socket HTTP server on 127.0.0.1 at an ephemeral port whose answers are scripts: for
// each request, a function writes to the connection as it likes (a head and then silence, a
// byte at a time, a body without end) until it returns or the server stops. Each script runs on
// its own thread, one request per connection; the destructor stops and joins them all,
// however long they meant to run.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

class ScriptedHttpServer {
public:
    // What a script gets: the request head as received, and ways to write and wait that stop
    // as soon as the server stops or the client hangs up.
    class Connection {
    public:
        const std::string& head() const { return mHead; }
        std::string path() const {
            const size_t a = mHead.find(' ');
            const size_t b = mHead.find(' ', a + 1);
            return mHead.substr(a + 1, b - a - 1);
        }
        // False once the peer is gone or the server stops.
        bool Write(const std::string& data) {
            size_t off = 0;
            while (off < data.size() && alive()) {
                const ssize_t n = ::send(mFd, data.data() + off, data.size() - off, MSG_NOSIGNAL);
                if (n <= 0) {
                    mGone = true;
                    return false;
                }
                off += static_cast<size_t>(n);
                *mSent += static_cast<uint64_t>(n);
            }
            return alive();
        }
        // Sleeps, waking early when the server stops or the client closes; false then.
        bool Wait(std::chrono::milliseconds time) {
            const auto end = std::chrono::steady_clock::now() + time;
            while (alive()) {
                const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
                if (left.count() <= 0) return true;
                pollfd p{mFd, POLLIN, 0};
                if (::poll(&p, 1, static_cast<int>(std::min<long long>(left.count(), 20))) > 0) {
                    char b[4096];
                    if (::recv(mFd, b, sizeof b, MSG_DONTWAIT) == 0) mGone = true;
                }
            }
            return false;
        }
        bool alive() const { return !mGone && !mStop->load(); }

    private:
        friend class ScriptedHttpServer;
        int mFd = -1;
        std::string mHead;
        bool mGone = false;
        const std::atomic<bool>* mStop = nullptr;
        std::atomic<uint64_t>* mSent = nullptr;
    };
    using Script = std::function<void(Connection&)>;

    explicit ScriptedHttpServer(Script script) : mScript(std::move(script)) {
        mListen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        if (mListen < 0 || ::bind(mListen, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(mListen, 64) != 0 ||
            ::getsockname(mListen, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
            throw std::runtime_error("the scripted server could not listen");
        mPort = ntohs(addr.sin_port);
        mAccept = std::thread([this] { AcceptLoop(); });
    }

    ~ScriptedHttpServer() {
        mStop = true;
        if (mAccept.joinable()) mAccept.join();
        std::vector<std::thread> workers;
        {
            std::lock_guard lock(mMutex);
            workers.swap(mWorkers);
        }
        for (auto& w : workers) w.join();
        ::close(mListen);
    }
    ScriptedHttpServer(const ScriptedHttpServer&) = delete;
    ScriptedHttpServer& operator=(const ScriptedHttpServer&) = delete;

    std::string url(const std::string& path = "/") const { return "http://127.0.0.1:" + std::to_string(mPort) + path; }
    // Bytes written to clients so far (an upper bound of what they received).
    uint64_t bytesSent() const { return mSent.load(); }
    int requests() const { return mRequests.load(); }

private:
    void AcceptLoop() {
        while (!mStop) {
            pollfd p{mListen, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0) continue;
            const int fd = ::accept4(mListen, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) continue;
            std::lock_guard lock(mMutex);
            mWorkers.emplace_back([this, fd] { Serve(fd); });
        }
    }

    // One request per connection: read its head, run the script, close.
    void Serve(int fd) {
        std::string data;
        char buf[65536];
        size_t end = std::string::npos;
        while (!mStop && (end = data.find("\r\n\r\n")) == std::string::npos) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0) continue;
            const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            if (n <= 0) break;
            data.append(buf, static_cast<size_t>(n));
        }
        if (end != std::string::npos) {
            Connection c;
            c.mFd = fd;
            c.mHead = data.substr(0, end);
            c.mStop = &mStop;
            c.mSent = &mSent;
            ++mRequests;
            mScript(c);
        }
        ::shutdown(fd, SHUT_RDWR);
        ::close(fd);
    }

    Script mScript;
    int mListen = -1;
    int mPort = 0;
    std::atomic<bool> mStop{false};
    std::atomic<uint64_t> mSent{0};
    std::atomic<int> mRequests{0};
    std::thread mAccept;
    std::mutex mMutex;
    std::vector<std::thread> mWorkers;
};

}  // namespace testsupport
