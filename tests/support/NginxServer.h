// nginx as a real CDN for tests: serves one folder on 127.0.0.1 at an ephemeral port, over HTTP
// or HTTPS with a certificate the test made, from a configuration written into a temporary
// folder. Started by Start(), stopped (and waited for) by Stop() or the destructor. Tests call
// Available() first and skip with a message when nginx is not installed.
//
// The served folder may change while the server runs (nginx reads files per request), so a test
// can publish a new set between two launches.
#pragma once

#include <sys/types.h>

#include <memory>
#include <string>

#include "support/TempDir.h"

namespace testsupport {

class NginxServer {
public:
    struct Options {
        std::string certPem;  // both set: HTTPS
        std::string keyPem;
        // Bytes per second sent to each client (nginx limit_rate), 0 for no limit.
        size_t limitRate = 0;
    };

    explicit NginxServer(std::string root);
    NginxServer(std::string root, Options options);
    ~NginxServer();
    NginxServer(const NginxServer&) = delete;
    NginxServer& operator=(const NginxServer&) = delete;

    static bool Available();

    // Starts nginx and waits until it accepts connections; throws std::runtime_error with
    // nginx's error log when it cannot start.
    void Start();
    void Stop();
    bool running() const { return mPid > 0; }

    int port() const { return mPort; }
    const std::string& root() const { return mRoot; }
    // "http(s)://127.0.0.1:port" + path.
    std::string url(const std::string& path = "/") const;

private:
    bool TryStart(std::string* error);

    std::string mRoot;
    Options mOptions;
    std::unique_ptr<TempDir> mWork;
    pid_t mPid = -1;
    int mPort = 0;
};

}  // namespace testsupport
