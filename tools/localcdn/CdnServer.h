// The local CDN of the demo: an HTTP server on 127.0.0.1 that serves the files of one folder by
// GET and answers the update-info POST ("/update_info") with the text of a JSON reply file. It
// stands in for the content delivery network and the update-info service on a development
// machine; it is a build-side tool and is never shipped.
//
// Requests: GET of a path below the folder gives the file (200) or 404; a path that would lead
// out of the folder ("..", a back-slash, a NUL, or a symbolic link that points elsewhere) is
// refused with 403 and nothing is read. POST "/update_info" with a JSON object holding "ver"
// (integer), "channel", "platform" and "pkg" (texts) gives the reply file, read afresh for every
// request; any other body is a 400. Every answered request is written as one line to the
// request log.
//
// Threads: Listen blocks on the calling thread and serves on the server's own worker threads;
// Stop may be called from any other thread and makes Listen return. The log callback runs on
// the worker threads, one line at a time.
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

class CdnServer {
public:
    using LogLine = std::function<void(const std::string&)>;

    // `root` must be an existing folder; `replyFile` is read when a request asks for it.
    CdnServer(std::filesystem::path root, std::filesystem::path replyFile, LogLine log);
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
    std::filesystem::path mRoot, mReplyFile;
    LogLine mLog;
    std::unique_ptr<httplib::Server> mServer;
    std::atomic<bool> mStopRequested{false}, mListening{false}, mListenDone{false};
};

}  // namespace localcdn
