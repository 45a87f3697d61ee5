// localcdn: serves the demo's CDN folder and update-info reply on 127.0.0.1.
//
//   localcdn --root DIR --update-info FILE [--port N] [--idle-seconds N] [--tls-cert FILE --tls-key FILE]
//
// --root is the folder served by GET, --update-info the JSON reply of POST /update_info, --port
// the port on 127.0.0.1 (default 7000, the development server's; 0 picks a free one),
// --idle-seconds how long a connection may stay silent before it is closed (default 10),
// --tls-cert and --tls-key the PEM files of its certificate and key for HTTPS. When it
// listens it prints "localcdn: listening on http(s)://127.0.0.1:PORT" and then one line per
// request ("localcdn: GET /Header.bin -> 200 (664 bytes)"); SIGINT or SIGTERM stops it (exit status 0). Exit status 1 when the port cannot be
// bound (the reason is printed: "address already in use" when the port is taken), 2 on bad usage.
#include <pthread.h>
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "CdnServer.h"

namespace {

int Usage(const std::string& problem) {
    std::fprintf(stderr, "localcdn: %s\nusage: localcdn --root DIR --update-info FILE [--port N] [--idle-seconds N]\n"
                 "                [--tls-cert FILE --tls-key FILE]\n",
                 problem.c_str());
    return 2;
}

// A decimal number from `min` to `max`, the whole text.
bool ParseNumber(const std::string& text, long min, long max, int& out) {
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || value < min || value > max) return false;
    out = static_cast<int>(value);
    return true;
}

std::mutex gOutput;

void PrintLine(const std::string& line) {
    std::lock_guard lock(gOutput);
    std::fprintf(stdout, "%s\n", line.c_str());
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    std::string root, reply;
    int port = 7000;
    localcdn::Limits limits;
    localcdn::Tls tls;
    for (int i = 1; i < argc; i += 2) {
        std::string flag = argv[i];
        if (i + 1 >= argc) return Usage(flag + " needs a value");
        std::string value = argv[i + 1];
        if (flag == "--root") {
            root = value;
        } else if (flag == "--update-info") {
            reply = value;
        } else if (flag == "--port") {
            if (!ParseNumber(value, 0, 65535, port)) return Usage("bad port " + value);
        } else if (flag == "--tls-cert") {
            tls.certFile = value;
        } else if (flag == "--tls-key") {
            tls.keyFile = value;
        } else if (flag == "--idle-seconds") {
            if (!ParseNumber(value, 1, 3600, limits.idleSeconds)) return Usage("bad idle time " + value);
        } else {
            return Usage("unknown option " + flag);
        }
    }
    if (root.empty() || reply.empty()) return Usage("--root and --update-info are required");
    if (tls.certFile.empty() != tls.keyFile.empty()) return Usage("--tls-cert and --tls-key go together");
    std::error_code ec;
    if (!std::filesystem::is_directory(root, ec)) return Usage("no folder " + root);

    // Signals go to one waiting thread, never into the server's threads, which start later and
    // inherit this mask.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    std::unique_ptr<localcdn::CdnServer> made;
    try {
        made = std::make_unique<localcdn::CdnServer>(
            root, reply, [](const std::string& line) { PrintLine("localcdn: " + line); }, limits, tls);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "localcdn: %s\n", e.what());
        return 1;
    }
    localcdn::CdnServer& server = *made;
    const int asked = port;
    std::string error;
    if (!server.Bind(port, error)) {
        std::fprintf(stderr, "localcdn: cannot listen on 127.0.0.1:%d: %s%s\n", asked, error.c_str(),
                     error == "address already in use" ? " (the port is taken by another program)" : "");
        return 1;
    }

    std::thread waiter([&server, stopSignals] {
        int signal = 0;
        sigwait(&stopSignals, &signal);
        server.Stop();
    });
    PrintLine(std::string("localcdn: listening on ") + (tls.enabled() ? "https" : "http") + "://127.0.0.1:" +
              std::to_string(port));
    const bool ok = server.Listen();
    // Listen also returns when the server fails; wake the waiter so that it ends.
    pthread_kill(waiter.native_handle(), SIGTERM);
    waiter.join();
    PrintLine("localcdn: stopped");
    return ok ? 0 : 1;
}
