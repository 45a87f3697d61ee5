// The value shapes of the SDK layer: text-to-text maps (P) whose values may be none,
// text-to-value maps of dynamically typed values, and the dynamically typed answer of a
// property query (none, a text or a 32-bit integer). Every map enumerates its entries in the
// order in which their keys were first inserted; setting a key that is present replaces its
// value in place. Plain values; a map is used by one thread at a time.
#pragma once

#include <any>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "engine/core/Exceptions.h"

namespace SDK {

using OptText = std::optional<std::string>;

template <class V>
class OrderedMap {
public:
    using Entry = std::pair<std::string, V>;

    OrderedMap() = default;
    // Later entries with a key already given replace the earlier value.
    OrderedMap(std::initializer_list<Entry> entries) {
        for (const auto& e : entries) Set(e.first, e.second);
    }

    bool ContainsKey(std::string_view key) const { return Find(key) != nullptr; }
    const V* Find(std::string_view key) const {
        for (const auto& e : mEntries)
            if (e.first == key) return &e.second;
        return nullptr;
    }
    // The value; KeyNotFoundException when the key is absent.
    const V& at(std::string_view key) const {
        if (const V* v = Find(key)) return *v;
        throw engine::KeyNotFoundException("The given key '" + std::string(key) + "' was not present in the dictionary.");
    }
    void Set(std::string key, V value) {
        for (auto& e : mEntries)
            if (e.first == key) {
                e.second = std::move(value);
                return;
            }
        mEntries.emplace_back(std::move(key), std::move(value));
    }
    // Adds a new key; ArgumentException when it is present.
    void Add(std::string key, V value) {
        if (ContainsKey(key))
            throw engine::ArgumentException("An item with the same key has already been added. Key: " + key);
        mEntries.emplace_back(std::move(key), std::move(value));
    }
    // Adds the key unless it is present; returns whether it did.
    bool TryAdd(std::string key, V value) {
        if (ContainsKey(key)) return false;
        mEntries.emplace_back(std::move(key), std::move(value));
        return true;
    }

    size_t size() const noexcept { return mEntries.size(); }
    bool empty() const noexcept { return mEntries.empty(); }
    void clear() noexcept { mEntries.clear(); }
    auto begin() const noexcept { return mEntries.begin(); }
    auto end() const noexcept { return mEntries.end(); }

    friend bool operator==(const OrderedMap& a, const OrderedMap& b)
        requires std::equality_comparable<V>
    {
        return a.mEntries == b.mEntries;
    }

private:
    std::vector<Entry> mEntries;
};

// A text-to-text map (the SDK layer's P).
using StrMap = OrderedMap<OptText>;
// A text-to-value map: texts, numbers, engine::DateTime and the like.
using ValueMap = OrderedMap<std::any>;
// The answer of a property query: none, a text or a 32-bit integer.
using SdkValue = std::variant<std::monostate, std::string, int32_t>;

}  // namespace SDK
