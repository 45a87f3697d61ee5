/*
 * Counts down and runs the callbacks on the step from 1 to 0. A published callback list is never
 * changed: adding and removing copy it, edit the copy and swap that in, retrying when another
 * thread was faster.
 */
#include "Core/Util/NCounter.h"

Utils::NCounter::NCounter(int32_t c, Callback func) : _count(c) {
    if (func) AddOnCountTriggered(std::move(func));
}

void Utils::NCounter::Increment() {
    const int32_t before = _count;
    _count = static_cast<int32_t>(static_cast<uint32_t>(before) - 1u);  // wraps like the platform's int
    if (before != 1) return;
    // This snapshot stays alive and unchanged during the loop, so a callback may add or remove
    // entries; the change does not affect this round.
    const auto list = OnCountTriggered.load();
    for (const auto& entry : *list) entry.callback();
}

int64_t Utils::NCounter::AddOnCountTriggered(Callback callback) {
    const int64_t token = mNextToken.fetch_add(1, std::memory_order_relaxed);
    auto current = OnCountTriggered.load();
    for (;;) {
        auto next = std::make_shared<List>(*current);
        // Copied, not moved, because a failed swap builds the list again.
        next->push_back(Entry{token, callback});
        if (OnCountTriggered.compare_exchange(current, std::shared_ptr<const List>(std::move(next))))
            return token;
    }
}

bool Utils::NCounter::RemoveOnCountTriggered(int64_t token) {
    auto current = OnCountTriggered.load();
    for (;;) {
        auto next = std::make_shared<List>(*current);
        const auto removed = std::erase_if(*next, [token](const Entry& e) { return e.token == token; });
        if (removed == 0) return false;
        if (OnCountTriggered.compare_exchange(current, std::shared_ptr<const List>(std::move(next))))
            return true;
    }
}
