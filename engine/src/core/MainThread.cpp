/*
 * Carries work from other threads to the main thread: Post appends a callable under the mutex, and
 * Drain, which PlayerLoop::Step calls early in the frame, runs what has gathered in posting order.
 */
#include "engine/core/MainThread.h"

#include <mutex>
#include <thread>
#include <vector>

#include "core/EngineState.h"
#include "engine/core/Console.h"

namespace engine {
namespace {

struct Queue {
    std::mutex mutex;
    std::vector<std::function<void()>> items;
};

Queue& TheQueue() {
    // Allocated once and not deleted, so the queue stays usable while static objects are destroyed
    // at exit.
    static Queue* q = new Queue();
    return *q;
}

}  // namespace

void MainThread::Post(std::function<void()> work) {
    if (!work) return;
    Queue& q = TheQueue();
    std::lock_guard lock(q.mutex);
    q.items.push_back(std::move(work));
}

bool MainThread::IsMainThread() noexcept { return std::this_thread::get_id() == internal::MainThreadId(); }

void MainThread::Drain() {
    Queue& q = TheQueue();
    std::vector<std::function<void()>> batch;
    {
        std::lock_guard lock(q.mutex);
        // The work runs without the mutex held, so it can call Post without a deadlock; what it
        // posts waits for the next Drain.
        batch.swap(q.items);
    }
    for (auto& work : batch) {
        try {
            work();
        } catch (const std::exception& e) {
            Debug::LogException(e);
        } catch (...) {
            Debug::LogError("Exception: unknown exception in main-thread work");
        }
    }
}

size_t MainThread::PendingCount() {
    Queue& q = TheQueue();
    std::lock_guard lock(q.mutex);
    return q.items.size();
}

namespace internal {
void ClearMainThreadQueue() {
    Queue& q = TheQueue();
    std::vector<std::function<void()>> dropped;
    {
        std::lock_guard lock(q.mutex);
        // dropped outlives the lock, so destructors of captured objects run with the mutex free.
        dropped.swap(q.items);
    }
}
}  // namespace internal

}  // namespace engine
