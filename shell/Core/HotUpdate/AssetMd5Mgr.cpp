#include "Core/HotUpdate/AssetMd5Mgr.h"


#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <stdexcept>

#include "Core/File/FileUtil.h"
#include "Core/HotUpdate/HotUpdateParse.h"
#include "Core/Util/StringUtils.h"
#include "engine/io/AtomicFile.h"
#include "engine/io/Encoding.h"
#include "engine/core/Exceptions.h"

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";

// Splits on two TABs, dropping empty parts, and keeps at most `max` parts.
size_t SplitOnDelimiter(std::string_view line, std::string_view* parts, size_t max) {
    size_t count = 0, start = 0;
    while (count < max) {
        size_t at = line.find(AssetMd5Mgr::Delimiter, start);
        std::string_view part = line.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start);
        if (!part.empty()) parts[count++] = part;
        if (at == std::string_view::npos) break;
        start = at + AssetMd5Mgr::Delimiter.size();
    }
    return count;
}

// --- file helpers -------------------------------------------------------------------------

[[noreturn]] void RaiseIo(const std::string& what, const std::string& path, int err) {
    throw engine::IOException(what + " '" + path + "': " + std::strerror(err));
}

void CreateParentFolder(const std::string& path) {
    fs::path parent = fs::path(path).parent_path();
    if (parent.empty()) return;
    std::error_code ec;
    fs::create_directories(parent, ec);
    if (ec) RaiseIo("cannot create folder of", path, ec.value());
}

// --- AssetDict index -----------------------------------------------------------------------

size_t HashName(std::string_view key) { return std::hash<std::string_view>{}(key); }
uint64_t Tag(size_t hash) { return static_cast<uint64_t>(hash) >> 32 << 32; }
constexpr uint64_t kIndexMask = 0xFFFFFFFFu;

}  // namespace

size_t AssetMd5Mgr::AssetDict::SlotOf(std::string_view key, size_t hash) const {
    size_t mask = mSlots.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        uint64_t slot = mSlots[i];
        if (slot == 0) return i;
        if ((slot & ~kIndexMask) == Tag(hash) && mEntries[(slot & kIndexMask) - 1].first == key) return i;
    }
}

void AssetMd5Mgr::AssetDict::Rehash(size_t slotCount) {
    mSlots.assign(slotCount, 0);
    size_t mask = slotCount - 1;
    for (size_t e = 0; e < mEntries.size(); ++e) {
        size_t i = mHashes[e] & mask;
        while (mSlots[i] != 0) i = (i + 1) & mask;
        mSlots[i] = Tag(mHashes[e]) | (e + 1);
    }
}

const AssetMd5Cfg* AssetMd5Mgr::AssetDict::Find(std::string_view key) const {
    if (mEntries.empty()) return nullptr;
    uint64_t slot = mSlots[SlotOf(key, HashName(key))];
    return slot == 0 ? nullptr : mEntries[(slot & kIndexMask) - 1].second.get();
}

bool AssetMd5Mgr::AssetDict::TryGetValue(std::string_view key, AssetMd5CfgPtr& value) const {
    if (mEntries.empty()) return false;
    uint64_t slot = mSlots[SlotOf(key, HashName(key))];
    if (slot == 0) return false;
    value = mEntries[(slot & kIndexMask) - 1].second;
    return true;
}

void AssetMd5Mgr::AssetDict::Set(const std::string& key, AssetMd5CfgPtr value) {
    // Keep the table at most half full.
    if ((mEntries.size() + 1) * 2 > mSlots.size()) Rehash(std::max<size_t>(16, mSlots.size() * 2));
    size_t hash = HashName(key);
    size_t i = SlotOf(key, hash);
    if (mSlots[i] != 0) {
        mEntries[(mSlots[i] & kIndexMask) - 1].second = std::move(value);
        return;
    }
    if (mEntries.size() >= kIndexMask) throw std::length_error("MD5 list too long");
    mEntries.emplace_back(key, std::move(value));
    mHashes.push_back(hash);
    mSlots[i] = Tag(hash) | mEntries.size();
}

void AssetMd5Mgr::AssetDict::Clear() {
    mEntries.clear();
    mHashes.clear();
    mSlots.clear();
}

void AssetMd5Mgr::AssetDict::Reserve(size_t count) {
    mEntries.reserve(count);
    mHashes.reserve(count);
    size_t slots = 16;
    while (slots < count * 2) slots *= 2;
    if (slots > mSlots.size()) Rehash(slots);
}

// --- AssetMd5Mgr --------------------------------------------------------------------------

bool AssetMd5Mgr::IsSafeAssetName(std::string_view name) {
    if (name.empty()) return false;
    if (name[0] == '/' || name[0] == '\\') return false;
    // A drive prefix ("C:") is rooted where the path rules are those of Windows.
    if (name.size() >= 2 && name[1] == ':' && ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z')))
        return false;
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find_first_of("/\\", start);
        if (end == std::string_view::npos) end = name.size();
        if (name.substr(start, end - start) == "..") return false;
        start = end + 1;
    }
    return true;
}

void AssetMd5Mgr::LoadFromString(std::optional<std::string_view> str) {
    if (!str) throw engine::ArgumentNullException("str");
    mData = std::string(*str);
    std::string unmarked = StringUtils::RemoveUTF8BOM(*mData);
    std::string_view text = unmarked;
    // The byte-order mark as a character, as a plain UTF-8 decoding of a list with a BOM
    // leaves it; it never belongs to the first name.
    if (text.substr(0, kBom.size()) == kBom) text.remove_prefix(kBom.size());

    // Lines end in LF; a CR before it belongs to the line end (the CRLF form).
    std::vector<std::string_view> lines;
    lines.reserve(text.size() / 48 + 1);
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r' && end < text.size()) line.remove_suffix(1);
        if (!line.empty()) lines.push_back(line);
        start = end + 1;
    }

    mAssetDict.Reserve(mAssetDict.Count() + lines.size());
    for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
        std::string_view parts[4];
        size_t count = SplitOnDelimiter(*it, parts, 4);
        if (count < 3) continue;
        int32_t stage = 0;
        int64_t length = 0;
        if (!HotUpdateParse::TryParseInt32(parts[2], stage)) continue;
        if (count == 4 && !HotUpdateParse::TryParseInt64(parts[3], length)) continue;
        if (!IsSafeAssetName(parts[0])) continue;
        auto cfg = std::make_shared<AssetMd5Cfg>();
        cfg->mAssetName = std::string(parts[0]);
        cfg->mMd5 = std::string(parts[1]);
        cfg->mState = stage;
        cfg->length = length;
        mAssetDict.Set(cfg->mAssetName, cfg);
    }
    mLoaded = true;
}

void AssetMd5Mgr::LoadFromFile(std::optional<std::string_view> path) {
    if (mLoaded) return;
    if (!path) throw engine::ArgumentNullException("path");
    if (path->empty()) throw engine::ArgumentException("path length <= 0");
    std::string file(*path);
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) return;
    std::string text;
    {
        auto reader = FileUtil::OpenTextReader(file, engine::FileMode::Open, engine::FileAccess::Read,
                                               engine::FileShare::Read, engine::Encoding::UTF8());
        text = reader->ReadToEnd();
        reader->Close();
    }
    LoadFromString(text);
}

void AssetMd5Mgr::LoadFromBytes(std::optional<std::span<const uint8_t>> bytes) {
    if (mLoaded) return;
    if (!bytes) throw engine::ArgumentNullException("bytes");
    if (bytes->empty()) throw engine::ArgumentException("bytes.Length=0");
    std::string_view view(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    if (view.substr(0, kBom.size()) == kBom) view.remove_prefix(kBom.size());
    LoadFromString(engine::utf8::Sanitize(view));
}

void AssetMd5Mgr::Clear() {
    mAssetDict.Clear();
    mLoaded = false;
}

bool AssetMd5Mgr::TryGetValue(std::string_view key, AssetMd5CfgPtr& value) const {
    return mAssetDict.TryGetValue(key, value);
}

std::vector<AssetMd5CfgPtr> AssetMd5Mgr::GetDifferentList(const AssetMd5Mgr& target, int32_t curstate,
                                                          bool onlycurState) const {
    std::vector<AssetMd5CfgPtr> result;
    for (const auto& [name, cfg] : mAssetDict) {
        if (cfg->mState > curstate) continue;
        if (onlycurState && cfg->mState < curstate) continue;
        const AssetMd5Cfg* other = target.mAssetDict.Find(name);
        if (other != nullptr && other->mMd5 == cfg->mMd5) continue;
        result.push_back(cfg);
    }
    return result;
}

AssetMd5Mgr AssetMd5Mgr::GetSameLstMgr(const AssetMd5Mgr& target) const {
    AssetMd5Mgr same;
    for (const auto& [name, cfg] : mAssetDict) {
        AssetMd5CfgPtr other;
        if (target.TryGetValue(name, other) && other->mMd5 == cfg->mMd5) same.mAssetDict.Set(name, other);
    }
    return same;
}

void AssetMd5Mgr::SaveFile(const std::string& destPath) {
    mIndex = 0;
    std::string text;
    for (const auto& [name, cfg] : mAssetDict) {
        if (mIndex > 0) text.append("\r\n");
        text.append(cfg->FormatLine());
        ++mIndex;
    }
    // Replaced whole, so a crash leaves the old list or the new one, never a part.
    engine::WriteFileAtomically(destPath, text);
}

void AssetMd5Mgr::SaveItem(AssetMd5CfgPtr cfgItem, const std::string& destPath) {
    if (!cfgItem) throw engine::ArgumentNullException("cfgItem");
    std::string text = "\r\n" + cfgItem->FormatLine();
    mAssetDict.Set(cfgItem->mAssetName, cfgItem);
    ++mIndex;
    CreateParentFolder(destPath);
    auto stream = FileUtil::OpenFileStream(destPath, engine::FileMode::OpenOrCreate, engine::FileAccess::ReadWrite,
                                           engine::FileShare::ReadWrite);
    stream->Seek(0, engine::SeekOrigin::End);
    std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    stream->Write(bytes, 0, static_cast<int>(bytes.size()));
    stream->Close();
}
