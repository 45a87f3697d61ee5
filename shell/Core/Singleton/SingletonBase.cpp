#include "Core/Singleton/SingletonBase.h"

#include <memory>

#include "engine/core/MainThread.h"

namespace singleton_detail {
namespace {

std::atomic<size_t> gPending{0};

struct Release {
    void (*release)(void*);
    void operator()(void* storage) const {
        release(storage);
        gPending.fetch_sub(1, std::memory_order_relaxed);
    }
};

}  // namespace

void ReleaseAfterFrame(void* storage, void (*release)(void*)) {
    gPending.fetch_add(1, std::memory_order_relaxed);
    // Freed when the queued work is dropped: after the next frame's drain of the main-thread
    // queue has run it, or when the engine's shutdown clears the queue.
    std::shared_ptr<void> block(storage, Release{release});
    engine::MainThread::Post([block] {});
}

size_t PendingReleaseCount() { return gPending.load(std::memory_order_relaxed); }

}  // namespace singleton_detail
