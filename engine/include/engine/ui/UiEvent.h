// A UI event with listeners: persistent ones (set from a scene description, kept by
// RemoveAllListeners) and run-time ones added by code. Invoke calls the persistent listeners
// first, then the run-time ones, each in the order it was added; listeners added or removed
// during an Invoke take effect from the next one. An exception from a listener leaves Invoke
// (the event system catches it at the event). Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace engine::ui {

template <class... Args>
class UiEvent {
public:
    using Listener = std::function<void(Args...)>;
    using ListenerId = uint64_t;

    ListenerId AddListener(Listener listener) {
        const ListenerId id = ++mNextId;
        auto copy = std::make_shared<std::vector<Entry>>(*mRuntime);
        copy->push_back({id, std::move(listener)});
        mRuntime = std::move(copy);
        return id;
    }
    // False when no run-time listener has that id.
    bool RemoveListener(ListenerId id) {
        auto copy = std::make_shared<std::vector<Entry>>(*mRuntime);
        for (auto it = copy->begin(); it != copy->end(); ++it)
            if (it->id == id) {
                copy->erase(it);
                mRuntime = std::move(copy);
                return true;
            }
        return false;
    }
    void RemoveAllListeners() { mRuntime = std::make_shared<std::vector<Entry>>(); }
    // Persistent listeners too (the owner is being destroyed).
    void Clear() {
        RemoveAllListeners();
        mPersistent = std::make_shared<std::vector<Entry>>();
    }

    void AddPersistentListener(Listener listener) {
        auto copy = std::make_shared<std::vector<Entry>>(*mPersistent);
        copy->push_back({0, std::move(listener)});
        mPersistent = std::move(copy);
    }
    size_t GetPersistentEventCount() const noexcept { return mPersistent->size(); }
    size_t GetRuntimeListenerCount() const noexcept { return mRuntime->size(); }

    void Invoke(Args... args) const {
        // Snapshots, so that listeners may change the lists.
        auto persistent = mPersistent;
        auto runtime = mRuntime;
        for (const auto& e : *persistent)
            if (e.fn) e.fn(args...);
        for (const auto& e : *runtime)
            if (e.fn) e.fn(args...);
    }

private:
    struct Entry {
        ListenerId id;
        Listener fn;
    };
    // Copy-on-write: a change makes a new list, so an ongoing Invoke keeps iterating its own.
    std::shared_ptr<std::vector<Entry>> mPersistent = std::make_shared<std::vector<Entry>>();
    std::shared_ptr<std::vector<Entry>> mRuntime = std::make_shared<std::vector<Entry>>();
    ListenerId mNextId = 0;
};

}  // namespace engine::ui
