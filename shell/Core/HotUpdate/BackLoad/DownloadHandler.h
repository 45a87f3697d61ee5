// One background request: a GET of one URL into memory over the class library's HTTP client,
// whose completion runs on the loaders' own worker thread (never on the engine's network
// thread, which a large file's hashing and writing would hold up, and never inside the call
// that started the request). Used by BackLoadMgr, one handler per file in flight.
//
// The constructor starts the download at once; StartDownLoad starts it again with the same
// fields. The completion is called once per start, on success and on failure. Dispose drops the
// request and the completions: a request in flight is not aborted, but calls nobody any more.
//
// Attempts of one handler begin at least kMinAttemptSpacing apart: a retry asked for sooner
// (a refused connection or a 404 from a nearby server comes back within a millisecond) is
// deferred on the worker thread until then, so that unlimited retries neither nest calls nor
// spin a core. A retry after a slower failure (a time-out) starts at once.
//
// Any thread may call every operation.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "Core/HotUpdate/BackLoad/EFileType.h"
#include "engine/io/MemoryStream.h"

namespace BackLoadModule {

class DownloadHandler {
public:
    struct Result {
        std::string error;  // empty on success
        bool isHttpError() const noexcept { return !error.empty(); }
    };
    // (outcome, destination path, file type, the body: null when the request did not start or failed)
    using Completion =
        std::function<void(const Result&, const std::string&, EFileType, std::shared_ptr<engine::MemoryStream>)>;
    using CompletionRef = std::shared_ptr<const Completion>;

    static constexpr std::chrono::milliseconds kMinAttemptSpacing{50};

    // A URL that does not start with "http" gets "https://" in front. `speed` is not used.
    DownloadHandler(const std::string& url, std::string destPath, EFileType filetype, int speed, Completion completed);
    ~DownloadHandler();
    DownloadHandler(const DownloadHandler&) = delete;
    DownloadHandler& operator=(const DownloadHandler&) = delete;

    void StartDownLoad();
    void Dispose();

    // Combine or remove a completion (removal by the reference AddCompleted returned).
    CompletionRef AddCompleted(Completion completed);
    void RemoveCompleted(const CompletionRef& completed);

    const std::string& RemoteUrl() const noexcept;
    // The outcome: cleared when an attempt starts, set when it ends.
    Result LastResult() const;
    // Attempts started so far (diagnostics and tests).
    uint64_t AttemptCount() const noexcept;

    std::atomic<uint64_t> DownLoadedBytes{0};
    std::atomic<int> IsDone{0};
    float mProgress = 0;

private:
    static constexpr int DEFAULT_DOWNLOAD_TIMEOUT = 3;  // seconds: connecting plus the response headers

    struct Core;
    static void Attempt(const std::shared_ptr<Core>& core);
    static void Finish(const std::shared_ptr<Core>& core, Result result, std::shared_ptr<engine::MemoryStream> stream);

    std::shared_ptr<Core> mCore;
};

}  // namespace BackLoadModule
