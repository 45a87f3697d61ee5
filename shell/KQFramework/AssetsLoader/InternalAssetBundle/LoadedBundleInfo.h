// A stand-alone record of asset references per bundle, for the game logic's own bookkeeping,
// with a console summary (Dump). Nothing in the framework creates or feeds it. Records and
// assets enumerate in the order they were first added. Main thread only (no lock).
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace KQFramework {

// A map kept in insertion order: lookups through an index, enumeration in first-add order.
template <class V>
class InsertionOrderedMap {
public:
    V* Find(const std::string& key) {
        auto it = mIndex.find(key);
        return it == mIndex.end() ? nullptr : &mItems[it->second].second;
    }
    V& GetOrAdd(const std::string& key) {
        if (V* v = Find(key)) return *v;
        mIndex.emplace(key, mItems.size());
        mItems.emplace_back(key, V{});
        return mItems.back().second;
    }
    void Remove(const std::string& key) {
        auto it = mIndex.find(key);
        if (it == mIndex.end()) return;
        const size_t at = it->second;
        mIndex.erase(it);
        mItems.erase(mItems.begin() + static_cast<std::ptrdiff_t>(at));
        for (auto& [k, i] : mIndex)
            if (i > at) --i;
    }
    void Clear() {
        mItems.clear();
        mIndex.clear();
    }
    size_t size() const noexcept { return mItems.size(); }
    auto begin() const { return mItems.begin(); }
    auto end() const { return mItems.end(); }

private:
    std::vector<std::pair<std::string, V>> mItems;
    std::unordered_map<std::string, size_t> mIndex;
};

class LoadedBundleInfo {
public:
    class LoadedAssetInfo {
    public:
        // Asset name -> reference count (may be zero or negative).
        InsertionOrderedMap<int32_t> m_info;

        // Adds the name at 0 when absent, then adds one.
        void AddRef(const std::string& name);
        // Subtracts one when the name is present.
        void SubRef(const std::string& name);
        // The sum of all counts of the record.
        int32_t GetAllRefCnt() const;
    };

    // A bundle without a record first gets an empty one. Then: load with an asset counts it up;
    // unload with an asset counts it down when recorded; unload without an asset removes the
    // bundle's record; load without an asset does nothing more.
    void BundleRef(bool load, const std::string& bundle, const std::string& asset);
    void Clear();
    // Writes the summary to the console at plain level and returns its lines: one per bundle,
    // "<bundle> ref:<sum>", joined by line breaks (the empty text when there are no records).
    std::string Dump();

private:
    InsertionOrderedMap<LoadedAssetInfo> m_bundleInfo;
};

}  // namespace KQFramework
