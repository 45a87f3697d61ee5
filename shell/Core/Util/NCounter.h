// A count-down trigger: made with a count and a callback, it calls its callbacks once, on the
// Increment that takes the count from 1 to 0; later calls only keep counting down, and a start
// count of 0 or less never calls. Callbacks may be added and removed from several threads at
// once (the list is replaced by compare-and-swap); Increment itself is not atomic and belongs
// to one thread at a time.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "Core/Util/AtomicSharedPtr.h"
#include "Core/Util/Utils.h"

class Utils::NCounter {
public:
    using Callback = std::function<void()>;

    NCounter(int32_t c, Callback func);

    void Increment();
    int32_t count() const noexcept { return _count; }

    // The OnCountTriggered event. Adding gives a token that removes that callback again.
    int64_t AddOnCountTriggered(Callback callback);
    // False when the token is not (or no longer) registered.
    bool RemoveOnCountTriggered(int64_t token);

private:
    struct Entry {
        int64_t token;
        Callback callback;
    };
    using List = std::vector<Entry>;

    int32_t _count;
    AtomicSharedPtr<const List> OnCountTriggered{std::make_shared<const List>()};
    std::atomic<int64_t> mNextToken{1};
};
