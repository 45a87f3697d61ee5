// The local CDN of the demo: an HTTP server on 127.0.0.1 that serves the files of one folder by
// GET and answers the update-info POST ("/update_info") with the text of a JSON reply file. It
// stands in for the content delivery network and the update-info service on a development
// machine; it is a build-side tool and is never shipped.
//
// Requests: GET of a path below the folder gives the file (200) or 404; a path that would lead
// out of the folder ("..", a back-slash, a NUL, or a symbolic link that points elsewhere) is
// refused with 403 and nothing is read. POST "/update_info" with a JSON object holding "ver"
// (integer), "channel", "platform" and "pkg" (texts) gives the reply file, read afresh for every
// request; any other body is a 400. POST "/api/data/report" (the game's event reports) is logged
// and answered {"code":1000}. POST to any other path is a 404, other methods than GET, HEAD and
// POST a 405. Every answered request is written as one line to the request log.
//
// With a certificate and its key (PEM files) it speaks HTTPS instead of HTTP.
//
// Limits: each connection has a thread of its own (up to maxConnections at once; more wait for a
// free one), so that idle or slow clients never hold up others; a connection on which no byte
// comes or goes for idleSeconds is closed. A request body above maxBodyBytes is refused with 413
// without being read (from its Content-Length, or as soon as a chunked body passes the limit);
// a client that asks "Expect: 100-continue" for such a body gets the 413 instead.
//
// Threads: Listen blocks on the calling thread and serves on the connection threads; Stop may be
// called from any other thread and makes Listen return. The log callback runs on the connection
// threads, one line at a time.
#pragma once

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace httplib {
class Server;
}

namespace localcdn {

// The file that a request path names inside `root` (the canonical folder), or none when the
// path would leave it. The file need not exist. `requestPath` is the decoded URL path.
std::optional<std::filesystem::path> ResolveServedPath(const std::filesystem::path& root,
                                                       const std::string& requestPath);

// The empty text when the update-info request body is acceptable, else the reason.
std::string CheckUpdateInfoRequest(const std::string& body);

// What one client may take of the server (see "Limits" above).
struct Limits {
    int idleSeconds = 10;
    size_t maxBodyBytes = 64 * 1024;
    size_t maxConnections = 256;
};

// PEM files of the server's certificate (its chain may follow it) and private key; both empty
// for plain HTTP.
struct Tls {
    std::filesystem::path certFile, keyFile;
    bool enabled() const { return !certFile.empty(); }
};

class CdnServer {
public:
    using LogLine = std::function<void(const std::string&)>;

    // `root` must be an existing folder; `replyFile` is read when a request asks for it. Files of
    // a `tls` that cannot be used are a std::runtime_error.
    CdnServer(std::filesystem::path root, std::filesystem::path replyFile, LogLine log, Limits limits = {},
              const Tls& tls = {});
    ~CdnServer();
    CdnServer(const CdnServer&) = delete;
    CdnServer& operator=(const CdnServer&) = delete;

    // Binds 127.0.0.1:port (0: a free port). On failure returns false and sets `error` to the
    // reason (for a port in use: "address already in use"). Returns the bound port in `port`.
    bool Bind(int& port, std::string& error);
    // Serves until Stop. Call after a successful Bind.
    bool Listen();
    // Makes Listen return, also when it is called just before Listen's loop has started (or
    // before Listen itself): a stop is never lost.
    void Stop();

private:
    // The update-info POST's status and reply for a body within the limit.
    void AnswerUpdateInfo(const std::string& body, int& status, std::string& reply);

    std::filesystem::path mRoot, mReplyFile;
    LogLine mLog;
    Limits mLimits;
    std::unique_ptr<httplib::Server> mServer;
    int mListenSocket = -1;
    std::atomic<bool> mStopRequested{false}, mListening{false}, mListenDone{false};
};

}  // namespace localcdn
