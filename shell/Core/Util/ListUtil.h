// List helpers over std::vector of any element type: a range check, searches for the last
// equal element (elements compare with ==, so two empty handles or two nullopts are equal and
// texts compare by value) and removal from the end. Static, any thread for lists it alone uses.
#pragma once

#include <algorithm>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "engine/core/Exceptions.h"

class ListUtil {
public:
    // All three at least 0, off + count <= total, and off < total (off == 0 when total is 0).
    static bool CheckRange(int32_t total, int32_t off, int32_t count) {
        if (total < 0 || off < 0 || count < 0) return false;
        if (int64_t{off} + count > total) return false;
        return total == 0 ? off == 0 : off < total;
    }

    template <class T>
    static int32_t LastIndexOf(const std::vector<T>& list, const std::type_identity_t<T>& item) {
        return LastIndexOf(list, item, 0, Count(list));
    }

    template <class T>
    static int32_t LastIndexOf(const std::vector<T>& list, const std::type_identity_t<T>& item, int32_t index) {
        // Wraps like the platform's int instead of overflowing: a negative index fails the range
        // check either way.
        const auto count = static_cast<int32_t>(static_cast<uint32_t>(Count(list)) - static_cast<uint32_t>(index));
        return LastIndexOf(list, item, index, count);
    }

    // Scans index + count - 1 down to index; -1 when no element equals item. A range outside
    // the list is an ArgumentOutOfRangeException.
    template <class T>
    static int32_t LastIndexOf(const std::vector<T>& list, const std::type_identity_t<T>& item, int32_t index,
                               int32_t count) {
        if (!CheckRange(Count(list), index, count)) throw engine::ArgumentOutOfRangeException("index");
        for (int32_t i = index + count - 1; i >= index; --i)
            if (list[static_cast<size_t>(i)] == item) return i;
        return -1;
    }

    // Removes up to num elements from the end (none when num <= 0); the remaining count.
    template <class T>
    static int32_t RemoveNum(std::vector<T>& list, int32_t num) {
        if (num > 0) list.resize(list.size() - std::min(list.size(), static_cast<size_t>(num)));
        return Count(list);
    }

private:
    template <class T>
    static int32_t Count(const std::vector<T>& list) {
        return static_cast<int32_t>(list.size());
    }
};
