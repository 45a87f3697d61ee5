// Test helpers that run the build's programs as child processes: ChildProcess starts a program
// with its standard output and error on one pipe and reads that output line by line with a
// time-out; LocalCdn starts tools/localcdn on 127.0.0.1 at a free port (HTTP, or HTTPS when
// given --tls-cert and --tls-key) and waits for its ready line. A child still running when its object goes away is killed. Header-only, so that both
// the localcdn tests and the demo-road tests can use it. One thread per object.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace testsupport {

inline std::string BuiltToolPath(const std::string& name) {
    const char* dir = std::getenv("SHELL_TEST_TOOLS_DIR");
    return (dir ? std::string(dir) + "/" + name + "/" : std::string()) + name;
}

class ChildProcess {
public:
    explicit ChildProcess(const std::vector<std::string>& argv) {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe2 failed");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
        std::vector<char*> args;
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        const int rc = posix_spawn(&mPid, args[0], &actions, nullptr, args.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        mOut = fds[0];
        if (rc != 0) {
            mPid = -1;
            throw std::runtime_error("cannot start " + argv[0]);
        }
    }
    ~ChildProcess() {
        if (mPid > 0) {
            kill(mPid, SIGKILL);
            waitpid(mPid, nullptr, 0);
        }
        if (mOut >= 0) close(mOut);
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t pid() const { return mPid; }

    // The next whole line of output (without its line break), or none at the end of the output
    // or when `timeout` passes first.
    std::optional<std::string> ReadLine(std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            if (size_t nl = mBuffer.find('\n'); nl != std::string::npos) {
                std::string line = mBuffer.substr(0, nl);
                mBuffer.erase(0, nl + 1);
                mOutput += line + "\n";
                return line;
            }
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0 || !Fill(static_cast<int>(left.count()))) return std::nullopt;
        }
    }
    // Everything read so far plus what is already waiting in the pipe; does not wait.
    std::string OutputSoFar() {
        while (Fill(0)) {
        }
        return mOutput + mBuffer;
    }
    // Reads until the output ends and gives everything read so far (ReadLine's lines included).
    std::string AllOutput() {
        while (Fill(30000)) {
        }
        mOutput += mBuffer;
        mBuffer.clear();
        return mOutput;
    }
    // Waits for the exit: the exit status, or 128 + the signal that ended it.
    int Wait() {
        int status = 0;
        if (mPid <= 0 || waitpid(mPid, &status, 0) != mPid) return -1;
        mPid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    int Stop(int signal = SIGTERM) {
        if (mPid > 0) kill(mPid, signal);
        return Wait();
    }

private:
    // Reads what is there within `ms`; false at the end of the output or on a time-out.
    bool Fill(int ms) {
        if (mOut < 0) return false;
        pollfd p{mOut, POLLIN, 0};
        if (poll(&p, 1, ms) <= 0) return false;
        char buf[4096];
        ssize_t n = read(mOut, buf, sizeof buf);
        if (n <= 0) return false;
        mBuffer.append(buf, static_cast<size_t>(n));
        return true;
    }

    pid_t mPid = -1;
    int mOut = -1;
    std::string mBuffer, mOutput;
};

// tools/localcdn serving `root` with the reply file `reply`, on a free port of 127.0.0.1.
class LocalCdn {
public:
    LocalCdn(const std::string& root, const std::string& reply, const std::vector<std::string>& extraArgs = {})
        : mProcess(Command(root, reply, extraArgs)) {
        auto line = mProcess.ReadLine();
        for (const char* scheme : {"http", "https"}) {
            const std::string prefix = std::string("localcdn: listening on ") + scheme + "://127.0.0.1:";
            if (line && line->rfind(prefix, 0) == 0) {
                mScheme = scheme;
                mPort = std::stoi(line->substr(prefix.size()));
            }
        }
        if (!mPort) throw std::runtime_error("localcdn did not start: " + line.value_or(""));
    }
    int port() const { return mPort; }
    std::string url(const std::string& path) const { return mScheme + "://127.0.0.1:" + std::to_string(mPort) + path; }
    ChildProcess& process() { return mProcess; }

private:
    static std::vector<std::string> Command(const std::string& root, const std::string& reply,
                                            const std::vector<std::string>& extraArgs) {
        std::vector<std::string> argv{BuiltToolPath("localcdn"), "--root", root, "--update-info", reply, "--port", "0"};
        argv.insert(argv.end(), extraArgs.begin(), extraArgs.end());
        return argv;
    }

    ChildProcess mProcess;
    std::string mScheme;
    int mPort = 0;
};

}  // namespace testsupport
