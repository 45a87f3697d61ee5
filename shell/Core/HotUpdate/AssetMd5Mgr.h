// A whole MD5 list: the bundle files of one set of resources by name, in the order in which
// their names were first added. The hot update parses the installed and the published lists,
// diffs them to plan deletions and downloads, and rewrites and appends to the stored list so
// that it always names the files actually on disk; the background loader does the same with
// its own instances on worker threads.
//
// Line format: name, MD5, stage, length (kilobytes), separated by two TABs. The parser takes
// CRLF and LF line ends, empty lines and a leading byte-order mark, applies lines last to first
// (so the first line of a name wins) and skips bad lines silently, among them every name that
// is rooted or has a ".." segment: a list never leads out of the bundle root.
//
// No locks: one thread at a time per instance.
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Core/HotUpdate/AssetMd5Cfg.h"

class AssetMd5Mgr {
public:
    static constexpr std::string_view Delimiter = "\t\t";
    static constexpr std::string_view SepNewLineUnix = "\n";
    static constexpr std::string_view SepDelimiter = Delimiter;

    // Map from name to entry that keeps the order of first insertion; replacing the entry of a
    // name keeps its place.
    //
    // Parsed lines are kept compact (name, MD5, stage and length in one record of an arena) and
    // become AssetMd5Cfg objects only when one is asked for: by a lookup, an iteration or a
    // difference list. Records are shared, not copied, by copies of a map and by the list that
    // GetSameLstMgr makes, so such a list keeps the arenas of its target alive; an entry object,
    // once made, is the same for every map holding its record. Making an entry is safe from
    // several threads; everything else is one thread at a time, as for the list.
    class AssetDict {
    public:
        using value_type = std::pair<std::string, AssetMd5CfgPtr>;
        class const_iterator;
        using iterator = const_iterator;

        size_t Count() const noexcept { return mOrder.size(); }
        bool ContainsKey(std::string_view key) const { return FindRecord(key, HashName(key)) != nullptr; }
        bool TryGetValue(std::string_view key, AssetMd5CfgPtr& value) const;
        // The entry of `key` without taking a reference, or null; valid until the next change.
        const AssetMd5Cfg* Find(std::string_view key) const;
        // Adds the entry under `key`, or replaces the entry of that name in place.
        void Set(const std::string& key, AssetMd5CfgPtr value);
        void Clear();
        // References from iteration stay valid until the map is cleared, destroyed or parsed
        // into; a replacement by Set shows through them unless another map shares the record.
        const_iterator begin() const noexcept;
        const_iterator end() const noexcept;
        void Reserve(size_t count);

    private:
        friend class AssetMd5Mgr;
        struct Record;
        struct Made;
        class Store;
        // A name in map order: its record and the hash of the name.
        struct Item {
            Record* rec;
            uint64_t hash;
        };
        // Open addressing with linear probing, at most half full. A slot holds the high half of
        // the hash (settling most mismatches without leaving the table) and the item's place in
        // mOrder + 1 (0: empty).
        struct Slot {
            uint32_t tag = 0;
            uint32_t at = 0;
        };

        static uint64_t HashName(std::string_view key) noexcept;
        // The entry object of a record, and the pair with its name, each made on first use.
        static Made& MadeOf(const Record* rec);
        static const value_type& Entry(const Record* rec);
        // Gives a record without one the entry object `value`.
        static void Attach(Record* rec, AssetMd5CfgPtr value);
        static std::string_view Md5Of(const Record& rec);
        static int32_t StageOf(const Record& rec);

        // The place in mOrder of `key`, or SIZE_MAX.
        size_t FindAt(std::string_view key, uint64_t hash) const;
        Record* FindRecord(std::string_view key, uint64_t hash) const;
        // The slot holding the name of `hash` that `sameName` accepts, or the empty slot
        // ending the probe; `sameName` sees only records whose whole hash matches.
        template <class SameName>
        size_t SlotOf(uint64_t hash, SameName sameName) const;
        // Stages of a lookup started ahead of it: the slot, the item it names, the record.
        void PrefetchSlot(uint64_t hash) const noexcept;
        void PrefetchItem(uint64_t hash) const noexcept;
        void PrefetchRecord(uint64_t hash) const noexcept;
        // Makes room in the index for `count` names, the first `live` items of mOrder being
        // those in it.
        void GrowFor(size_t count, size_t live);
        void Rehash(size_t slotCount, size_t live);
        // Puts an item of a name the map lacks at the end (the caller knows it is new).
        void Append(Item item);
        // Puts the item under its name: in the place of the name's item, or as mOrder[at]
        // (at <= Count()), the caller then keeping mOrder's size. True when it was new.
        bool Put(Item item, size_t at);
        // Calls fn(item, record of the same name in `other` or null) for each item in map
        // order whose record `wanted` accepts, with the lookups' stages (and the slot in
        // `alsoPrefetch`, when given) fetched ahead.
        template <class Wanted, class Fn>
        void ForEachCounterpart(const AssetDict& other, Wanted wanted, Fn fn,
                                const AssetDict* alsoPrefetch = nullptr) const;
        // The store new records go to: the last one, unless another map shares it.
        Store& OwnStore();
        // True when no other map can see `rec`, so it may change in place.
        bool Writable(const Record* rec) const noexcept;

        std::vector<std::shared_ptr<Store>> mStores;
        std::vector<Item> mOrder;
        std::vector<Slot> mSlots;
    };

    AssetDict mAssetDict;
    // Set by a parse; while set, LoadFromFile and LoadFromBytes do nothing. Cleared by Clear.
    bool mLoaded = false;
    // The text last given to LoadFromString, as given. Not cleared by Clear.
    std::optional<std::string> mData;
    // Lines written by the last SaveFile plus those appended by SaveItem since.
    int32_t mIndex = 0;

    // Loads the file's text (UTF-8, a leading byte-order mark dropped) unless the list is
    // loaded; a missing file changes nothing. Null path: engine::ArgumentNullException "path";
    // empty: ArgumentException "path length <= 0"; the open errors of FileUtil pass on.
    void LoadFromFile(std::optional<std::string_view> path);
    // Loads UTF-8 bytes (a leading byte-order mark dropped) unless the list is loaded.
    // Null: ArgumentNullException "bytes"; empty: ArgumentException "bytes.Length=0".
    void LoadFromBytes(std::optional<std::span<const uint8_t>> bytes);
    // Parses the text into the map, merging over what it holds, and sets mLoaded.
    // Null: ArgumentNullException "str".
    void LoadFromString(std::optional<std::string_view> str);
    // Empties the map and clears mLoaded.
    void Clear();
    bool TryGetValue(std::string_view key, AssetMd5CfgPtr& value) const;

    // The entries of this list, in map order, with a stage not above `curstate` (and, with
    // `onlycurState`, equal to it) that `target` lacks or holds with another MD5 text.
    std::vector<AssetMd5CfgPtr> GetDifferentList(const AssetMd5Mgr& target, int32_t curstate,
                                                 bool onlycurState) const;
    // A new list holding, for each entry of this list in map order that `target` holds with an
    // equal MD5 text, the target's entry. Not loaded, no mData.
    AssetMd5Mgr GetSameLstMgr(const AssetMd5Mgr& target) const;

    // Replaces the file with every entry in map order, lines joined by CRLF, no BOM, no final
    // line break; the folder is created when missing. The file is swapped in whole, so a
    // failed save leaves the previous list. File errors: engine::IOException.
    void SaveFile(const std::string& destPath);
    // Puts the entry into the map and appends CRLF and its line to the file (created, with its
    // folder, when missing; opened for reading and writing, others may read and write). File
    // errors pass on.
    void SaveItem(AssetMd5CfgPtr cfgItem, const std::string& destPath);

    // True for a name that stays inside the bundle root: not rooted, no ".." segment.
    static bool IsSafeAssetName(std::string_view name);

private:
    // Keeps `text` as mData and parses it.
    void LoadText(std::string text);
    void ParseLines(std::string_view text);
};

// Walks the map in order; dereferencing makes the entry object of a parsed line on first use.
class AssetMd5Mgr::AssetDict::const_iterator {
public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = AssetDict::value_type;
    using difference_type = std::ptrdiff_t;
    using pointer = const value_type*;
    using reference = const value_type&;

    const_iterator() = default;
    reference operator*() const { return Entry(mAt->rec); }
    pointer operator->() const { return &Entry(mAt->rec); }
    reference operator[](difference_type n) const { return Entry(mAt[n].rec); }
    const_iterator& operator++() { ++mAt; return *this; }
    const_iterator operator++(int) { auto was = *this; ++mAt; return was; }
    const_iterator& operator--() { --mAt; return *this; }
    const_iterator operator--(int) { auto was = *this; --mAt; return was; }
    const_iterator& operator+=(difference_type n) { mAt += n; return *this; }
    const_iterator& operator-=(difference_type n) { mAt -= n; return *this; }
    friend const_iterator operator+(const_iterator it, difference_type n) { return it += n; }
    friend const_iterator operator+(difference_type n, const_iterator it) { return it += n; }
    friend const_iterator operator-(const_iterator it, difference_type n) { return it -= n; }
    friend difference_type operator-(const_iterator a, const_iterator b) { return a.mAt - b.mAt; }
    friend bool operator==(const_iterator a, const_iterator b) { return a.mAt == b.mAt; }
    friend auto operator<=>(const_iterator a, const_iterator b) { return a.mAt <=> b.mAt; }

private:
    friend class AssetDict;
    explicit const_iterator(const Item* at) : mAt(at) {}
    const Item* mAt = nullptr;
};

inline AssetMd5Mgr::AssetDict::const_iterator AssetMd5Mgr::AssetDict::begin() const noexcept {
    return const_iterator(mOrder.data());
}
inline AssetMd5Mgr::AssetDict::const_iterator AssetMd5Mgr::AssetDict::end() const noexcept {
    return const_iterator(mOrder.data() + mOrder.size());
}
