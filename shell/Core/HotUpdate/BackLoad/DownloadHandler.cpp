#include "Core/HotUpdate/BackLoad/DownloadHandler.h"

#include <condition_variable>
#include <exception>
#include <mutex>
#include <queue>
#include <thread>
#include <utility>
#include <vector>

#include "Core/Util/AtomicSharedPtr.h"
#include "Core/Util/Log.h"
#include "engine/net/HttpClient.h"

namespace BackLoadModule {

namespace {

using Clock = std::chrono::steady_clock;

// The loaders' worker thread: it runs every completion (hashing and writing a large file must
// not hold up the engine's one network thread), the completions of requests that could not be
// started (which must not run inside the call that tried to start them, or an immediate retry
// would nest without end), and the retries that come too soon after the previous attempt, each
// at its due time.
class Worker {
public:
    static Worker& Instance() {
        static Worker worker;
        return worker;
    }

    void Post(Clock::time_point due, std::function<void()> work) {
        {
            std::lock_guard lock(mMutex);
            if (!mThread.joinable()) mThread = std::thread([this] { Run(); });
            mQueue.push(Item{due, mNextSeq++, std::move(work)});
        }
        mWake.notify_one();
    }

    ~Worker() {
        {
            std::lock_guard lock(mMutex);
            mStop = true;
        }
        mWake.notify_one();
        if (mThread.joinable()) mThread.join();
    }

private:
    struct Item {
        Clock::time_point due;
        uint64_t seq;  // keeps posting order among items due at once
        std::function<void()> work;
        bool operator>(const Item& o) const { return due != o.due ? due > o.due : seq > o.seq; }
    };

    void Run() {
        std::unique_lock lock(mMutex);
        while (!mStop) {
            if (mQueue.empty()) {
                mWake.wait(lock);
                continue;
            }
            // A copy: the queue may grow, and move its items, while the wait has the lock off.
            const Clock::time_point due = mQueue.top().due;
            if (Clock::now() < due) {
                mWake.wait_until(lock, due);
                continue;
            }
            std::function<void()> work = std::move(const_cast<Item&>(mQueue.top()).work);
            mQueue.pop();
            lock.unlock();
            work();
            work = nullptr;  // released outside the lock too
            lock.lock();
        }
    }

    std::mutex mMutex;
    std::condition_variable mWake;
    std::priority_queue<Item, std::vector<Item>, std::greater<>> mQueue;
    uint64_t mNextSeq = 0;
    bool mStop = false;
    std::thread mThread;
};

using CompletionList = std::vector<DownloadHandler::CompletionRef>;

}  // namespace

struct DownloadHandler::Core {
    std::string mRemoteUrl;
    std::string mDestPath;
    EFileType mFiletype = EFileType::AssetBundle;
    AtomicSharedPtr<const CompletionList> mCompleted{std::make_shared<const CompletionList>()};

    // Guards the request, the result and the attempt bookkeeping.
    mutable std::mutex mMutex;
    std::shared_ptr<engine::HttpRequest> mRequest;
    Result mResult;
    bool mDisposed = false;
    bool mRetryPending = false;
    uint64_t mAttempts = 0;
    Clock::time_point mLastStart{};
};

DownloadHandler::DownloadHandler(const std::string& url, std::string destPath, EFileType filetype, int /*speed*/,
                                 Completion completed)
    : mCore(std::make_shared<Core>()) {
    mCore->mRemoteUrl = url.starts_with("http") ? url : "https://" + url;
    mCore->mDestPath = std::move(destPath);
    mCore->mFiletype = filetype;
    if (completed) AddCompleted(std::move(completed));
    StartDownLoad();
}

DownloadHandler::~DownloadHandler() = default;

const std::string& DownloadHandler::RemoteUrl() const noexcept { return mCore->mRemoteUrl; }

DownloadHandler::Result DownloadHandler::LastResult() const {
    std::lock_guard lock(mCore->mMutex);
    return mCore->mResult;
}

uint64_t DownloadHandler::AttemptCount() const noexcept {
    std::lock_guard lock(mCore->mMutex);
    return mCore->mAttempts;
}

DownloadHandler::CompletionRef DownloadHandler::AddCompleted(Completion completed) {
    auto ref = std::make_shared<const Completion>(std::move(completed));
    std::shared_ptr<const CompletionList> expected = mCore->mCompleted.load();
    for (;;) {
        auto next = std::make_shared<CompletionList>(*expected);
        next->push_back(ref);
        if (mCore->mCompleted.compare_exchange(expected, std::move(next))) return ref;
    }
}

void DownloadHandler::RemoveCompleted(const CompletionRef& completed) {
    std::shared_ptr<const CompletionList> expected = mCore->mCompleted.load();
    for (;;) {
        auto next = std::make_shared<CompletionList>(*expected);
        // The most recent combination goes first, as a delegate's removal does.
        for (auto it = next->rbegin(); it != next->rend(); ++it) {
            if (*it == completed) {
                next->erase(std::next(it).base());
                break;
            }
        }
        if (mCore->mCompleted.compare_exchange(expected, std::move(next))) return;
    }
}

void DownloadHandler::StartDownLoad() {
    DownLoadedBytes.store(0);
    IsDone.store(0);
    const std::shared_ptr<Core>& core = mCore;
    std::lock_guard lock(core->mMutex);
    if (core->mDisposed || core->mRetryPending) return;
    const Clock::time_point due = core->mLastStart + kMinAttemptSpacing;
    if (core->mAttempts > 0 && Clock::now() < due) {
        core->mRetryPending = true;
        Worker::Instance().Post(due, [weak = std::weak_ptr<Core>(core)] {
            std::shared_ptr<Core> c = weak.lock();
            if (!c) return;
            std::lock_guard relock(c->mMutex);
            c->mRetryPending = false;
            if (!c->mDisposed) Attempt(c);
        });
        return;
    }
    Attempt(core);
}

// Runs under core->mMutex.
void DownloadHandler::Attempt(const std::shared_ptr<Core>& core) {
    ++core->mAttempts;
    core->mLastStart = Clock::now();
    core->mResult.error.clear();
    core->mRequest.reset();
    try {
        auto request = engine::HttpRequest::Create(core->mRemoteUrl);
        request->SetMethod("GET");
        request->SetContentType("application/octet-stream");
        request->SetTimeout(DEFAULT_DOWNLOAD_TIMEOUT * 1000);
        request->SetConnectionLimit(512);
        core->mRequest = request;
        // The completion holds the handler's state weakly: a disposed handler's state goes away
        // with it, and whatever the exchange still holds calls nobody.
        request->Send(
            [weak = std::weak_ptr<Core>(core)](engine::HttpResult r) {
                std::shared_ptr<Core> c = weak.lock();
                if (!c) return;
                Result result;
                std::shared_ptr<engine::MemoryStream> stream;
                try {
                    if (r.failed()) {
                        result.error = r.failureMessage.empty() ? "The request failed." : r.failureMessage;
                    } else if (r.response.statusCode >= 400) {
                        result.error = engine::HttpStatusName(r.response.statusCode);
                    } else {
                        stream = std::make_shared<engine::MemoryStream>(std::move(r.response.body), false);
                    }
                } catch (const std::exception& e) {
                    result.error = e.what();
                    stream.reset();
                }
                Worker::Instance().Post(Clock::now(), [weak, result, stream] {
                    if (std::shared_ptr<Core> alive = weak.lock()) Finish(alive, result, stream);
                });
            },
            engine::HttpCompletionThread::NetworkThread);
    } catch (const std::exception& e) {
        core->mRequest.reset();
        core->mResult.error = e.what();
        Result result = core->mResult;
        // Not here, inside the caller's start: on the worker's next turn.
        Worker::Instance().Post(Clock::now(), [weak = std::weak_ptr<Core>(core), result] {
            if (std::shared_ptr<Core> c = weak.lock()) Finish(c, result, nullptr);
        });
    }
}

void DownloadHandler::Finish(const std::shared_ptr<Core>& core, Result result,
                             std::shared_ptr<engine::MemoryStream> stream) {
    {
        std::lock_guard lock(core->mMutex);
        if (core->mDisposed) return;
        core->mResult = result;
    }
    std::shared_ptr<const CompletionList> completions = core->mCompleted.load();
    for (const CompletionRef& completed : *completions) {
        if (!*completed) continue;
        // Nothing may escape onto the worker thread.
        try {
            (*completed)(result, core->mDestPath, core->mFiletype, stream);
        } catch (const std::exception& e) {
            Log::e(std::string("DownloadHandler completion failed: ") + e.what());
        }
    }
}

void DownloadHandler::Dispose() {
    std::shared_ptr<engine::HttpRequest> dropped;
    {
        std::lock_guard lock(mCore->mMutex);
        mCore->mDisposed = true;
        dropped = std::move(mCore->mRequest);
    }
    std::shared_ptr<const CompletionList> expected = mCore->mCompleted.load();
    while (!mCore->mCompleted.compare_exchange(expected, std::make_shared<const CompletionList>())) {
    }
}

}  // namespace BackLoadModule
