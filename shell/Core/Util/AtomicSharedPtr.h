// A shared pointer that several threads may load and replace by compare-and-swap, for immutable
// lists that are copied, changed and swapped in (callback lists). libstdc++ 12's
// std::atomic<std::shared_ptr> releases its internal lock with relaxed order after a load, which
// the C++ memory model counts as a data race with the next writer (ThreadSanitizer reports it);
// this one guards the pointer with a mutex held only while the pointer is copied or swapped.
// Nothing the pointers own is destroyed while the mutex is held.
#pragma once

#include <memory>
#include <mutex>
#include <utility>

template <class T>
class AtomicSharedPtr {
public:
    explicit AtomicSharedPtr(std::shared_ptr<T> value) : mValue(std::move(value)) {}
    AtomicSharedPtr(const AtomicSharedPtr&) = delete;
    AtomicSharedPtr& operator=(const AtomicSharedPtr&) = delete;

    std::shared_ptr<T> load() const {
        std::lock_guard lock(mMutex);
        return mValue;
    }

    // Stores `desired` when the held pointer is `expected` and returns true; otherwise loads the
    // held pointer into `expected` and returns false.
    bool compare_exchange(std::shared_ptr<T>& expected, std::shared_ptr<T> desired) {
        std::shared_ptr<T> released;  // dies after the lock is gone
        std::lock_guard lock(mMutex);
        if (mValue == expected) {
            released = std::exchange(mValue, std::move(desired));
            return true;
        }
        released = std::exchange(expected, mValue);
        return false;
    }

private:
    mutable std::mutex mMutex;
    std::shared_ptr<T> mValue;
};
