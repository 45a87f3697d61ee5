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

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Core/HotUpdate/AssetMd5Cfg.h"

class AssetMd5Mgr {
public:
    static constexpr std::string_view Delimiter = "\t\t";
    static constexpr std::string_view SepNewLineUnix = "\n";
    static constexpr std::string_view SepDelimiter = Delimiter;

    // Map from name to entry that keeps the order of first insertion; replacing the entry of a
    // name keeps its place.
    class AssetDict {
    public:
        using value_type = std::pair<std::string, AssetMd5CfgPtr>;

        size_t Count() const noexcept { return mEntries.size(); }
        bool ContainsKey(std::string_view key) const { return Find(key) != nullptr; }
        bool TryGetValue(std::string_view key, AssetMd5CfgPtr& value) const;
        // The entry of `key` without taking a reference, or null; valid until the next change.
        const AssetMd5Cfg* Find(std::string_view key) const;
        // Adds the entry under `key`, or replaces the entry of that name in place.
        void Set(const std::string& key, AssetMd5CfgPtr value);
        void Clear();
        auto begin() const noexcept { return mEntries.begin(); }
        auto end() const noexcept { return mEntries.end(); }
        void Reserve(size_t count);

    private:
        // Open addressing with linear probing over the entry indices: no node per entry, so
        // lists of 100,000 names parse and free quickly. Names are never removed one by one.
        // A slot holds the entry index + 1 (0 = empty) in its low half and the hash's high
        // half above it, which settles most mismatches without touching the entry.
        size_t SlotOf(std::string_view key, size_t hash) const;
        void Rehash(size_t slotCount);

        std::vector<value_type> mEntries;
        std::vector<size_t> mHashes;
        std::vector<uint64_t> mSlots;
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
};
