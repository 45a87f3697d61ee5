#include "Core/HotUpdate/AssetMd5Mgr.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cerrno>
#include <cstring>
#include <filesystem>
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

// Where the first "\t\t" at or after `from` starts, or npos. Lines are scanned eight bytes at a
// time: the lowest marked byte of (x - 0x01..) & ~x & 0x80.. is the first zero byte of x exactly.
size_t FindDelimiter(std::string_view s, size_t from) {
    const char* d = s.data();
    const size_t n = s.size();
    size_t k = from;
    if constexpr (std::endian::native == std::endian::little) {
        constexpr uint64_t kOnes = 0x0101010101010101u, kHighs = 0x8080808080808080u, kTabs = 0x0909090909090909u;
        while (k + 8 <= n) {
            uint64_t word;
            std::memcpy(&word, d + k, 8);
            uint64_t x = word ^ kTabs;
            uint64_t tabs = (x - kOnes) & ~x & kHighs;
            if (tabs == 0) {
                k += 8;
                continue;
            }
            size_t tab = k + (static_cast<size_t>(std::countr_zero(tabs)) >> 3);
            if (tab + 1 < n && d[tab + 1] == '\t') return tab;
            k = tab + 1;
        }
    }
    for (; k + 1 < n; ++k)
        if (d[k] == '\t' && d[k + 1] == '\t') return k;
    return std::string_view::npos;
}

// Splits on two TABs, dropping empty parts, and keeps at most `max` parts.
size_t SplitOnDelimiter(std::string_view line, std::string_view* parts, size_t max) {
    size_t count = 0, start = 0;
    while (count < max) {
        size_t at = FindDelimiter(line, start);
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

// --- AssetDict storage --------------------------------------------------------------------

uint64_t Tag(uint64_t hash) { return hash >> 32; }

// How far ahead of a lookup its slot and record are fetched: a few memory latencies' worth of
// lookups, so that lists much larger than the caches walk at the speed of small ones.
constexpr size_t kSlotAhead = 16;
constexpr size_t kItemAhead = 10;
constexpr size_t kRecordAhead = 5;
// Right guesses in a row after which the lookups are no longer fetched ahead.
constexpr size_t kTrustedHints = 8;
constexpr size_t kNone = SIZE_MAX;

inline void Prefetch(const void* at) noexcept { __builtin_prefetch(at, 0, 3); }

}  // namespace

// One line as parsed, followed in its arena by the name's bytes and then the MD5's. Immutable
// once another map shares it; `entry`, once set, holds the truth (callers may change the
// object), and the parsed fields are no longer read.
struct AssetMd5Mgr::AssetDict::Record {
    int64_t length;
    mutable std::atomic<Made*> entry;
    Store* owner;
    uint32_t nameLen;
    uint32_t md5Len;
    int32_t stage;

    const char* Text() const noexcept { return reinterpret_cast<const char*>(this + 1); }
    std::string_view Name() const noexcept { return {Text(), nameLen}; }
    std::string_view ParsedMd5() const noexcept { return {Text() + nameLen, md5Len}; }
};

// The entry object of a record once asked for, and the pair iteration hands out once that is
// asked for; owned by the record's store.
struct AssetMd5Mgr::AssetDict::Made {
    AssetMd5CfgPtr cfg;
    mutable std::atomic<value_type*> kv{nullptr};
    Made* next = nullptr;

    explicit Made(AssetMd5CfgPtr entry) : cfg(std::move(entry)) {}
    Made(const Made&) = delete;
    Made& operator=(const Made&) = delete;
    ~Made() { delete kv.load(std::memory_order_relaxed); }
    void Replace(AssetMd5CfgPtr entry) {
        if (value_type* pair = kv.load(std::memory_order_relaxed)) pair->second = entry;
        cfg = std::move(entry);
    }
};

// Bump arena of records. Lives as long as the last map holding one of its records.
class AssetMd5Mgr::AssetDict::Store {
public:
    Store() = default;
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;
    ~Store() {
        for (Made* m = mMade.load(std::memory_order_acquire); m != nullptr;) {
            Made* next = m->next;
            delete m;
            m = next;
        }
    }

    Record* Add(std::string_view name, std::string_view md5, int32_t stage, int64_t length) {
        if (name.size() > UINT32_MAX || md5.size() > UINT32_MAX) throw std::length_error("MD5 list line too long");
        size_t size = (sizeof(Record) + name.size() + md5.size() + alignof(Record) - 1) & ~(alignof(Record) - 1);
        if (mChunks.empty() || mChunks.back().size - mChunks.back().used < size) {
            mNextChunk = std::min(mNextChunk * 2, kMaxChunk);
            size_t chunk = std::max(size, mNextChunk);
            mChunks.push_back({std::make_unique_for_overwrite<std::byte[]>(chunk), 0, chunk});
        }
        Chunk& c = mChunks.back();
        auto* rec = new (c.bytes.get() + c.used) Record{length, {nullptr}, this, static_cast<uint32_t>(name.size()),
                                                        static_cast<uint32_t>(md5.size()), stage};
        c.used += size;
        char* text = reinterpret_cast<char*>(rec + 1);
        std::copy(name.begin(), name.end(), text);
        std::copy(md5.begin(), md5.end(), text + name.size());
        return rec;
    }

    // Takes ownership of an entry made for one of this store's records; any thread.
    void Adopt(Made* made) noexcept {
        made->next = mMade.load(std::memory_order_relaxed);
        while (!mMade.compare_exchange_weak(made->next, made, std::memory_order_release, std::memory_order_relaxed)) {
        }
    }

private:
    static constexpr size_t kMaxChunk = size_t{1} << 20;
    struct Chunk {
        std::unique_ptr<std::byte[]> bytes;
        size_t used;
        size_t size;
    };
    std::vector<Chunk> mChunks;
    size_t mNextChunk = size_t{8} << 10;
    std::atomic<Made*> mMade{nullptr};
};

// Eight bytes per multiply, then a full avalanche so that both the slot (low bits) and the tag
// (high bits) depend on every byte. Never stored, so the byte order does not matter.
uint64_t AssetMd5Mgr::AssetDict::HashName(std::string_view key) noexcept {
    constexpr uint64_t kMul = 0x9E3779B97F4A7C15u;
    uint64_t h = key.size() * kMul;
    const char* p = key.data();
    size_t n = key.size();
    for (; n >= 8; p += 8, n -= 8) {
        uint64_t word;
        std::memcpy(&word, p, 8);
        h = (h ^ word) * kMul;
        h ^= h >> 29;
    }
    if (n > 0) {
        // The last bytes, read in whole words (overlapping the ones before them) rather than
        // byte by byte, which would stall the load that follows.
        uint64_t word;
        if (key.size() >= 8) {
            std::memcpy(&word, p + n - 8, 8);
        } else if (n >= 4) {
            uint32_t low, high;
            std::memcpy(&low, p, 4);
            std::memcpy(&high, p + n - 4, 4);
            word = uint64_t{high} << 32 | low;
        } else {
            word = uint64_t{static_cast<uint8_t>(p[0])} | uint64_t{static_cast<uint8_t>(p[n / 2])} << 8 |
                   uint64_t{static_cast<uint8_t>(p[n - 1])} << 16;
        }
        h = (h ^ word) * kMul;
        h ^= h >> 29;
    }
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDu;
    h ^= h >> 33;
    h *= 0xC4CEB9FE1A85EC53u;
    h ^= h >> 33;
    return h;
}

AssetMd5Mgr::AssetDict::Made& AssetMd5Mgr::AssetDict::MadeOf(const Record* rec) {
    Made* made = rec->entry.load(std::memory_order_acquire);
    if (made != nullptr) return *made;
    auto cfg = std::make_shared<AssetMd5Cfg>();
    cfg->mAssetName = std::string(rec->Name());
    cfg->mMd5 = std::string(rec->ParsedMd5());
    cfg->mState = rec->stage;
    cfg->length = rec->length;
    auto fresh = std::make_unique<Made>(std::move(cfg));
    // Another thread may have made it meanwhile; the first one made is the entry.
    if (!rec->entry.compare_exchange_strong(made, fresh.get(), std::memory_order_acq_rel, std::memory_order_acquire))
        return *made;
    rec->owner->Adopt(fresh.get());
    return *fresh.release();
}

const AssetMd5Mgr::AssetDict::value_type& AssetMd5Mgr::AssetDict::Entry(const Record* rec) {
    Made& made = MadeOf(rec);
    value_type* pair = made.kv.load(std::memory_order_acquire);
    if (pair != nullptr) return *pair;
    auto fresh = std::make_unique<value_type>(std::string(rec->Name()), made.cfg);
    if (!made.kv.compare_exchange_strong(pair, fresh.get(), std::memory_order_acq_rel, std::memory_order_acquire))
        return *pair;
    return *fresh.release();
}

void AssetMd5Mgr::AssetDict::Attach(Record* rec, AssetMd5CfgPtr value) {
    auto fresh = std::make_unique<Made>(std::move(value));
    rec->entry.store(fresh.get(), std::memory_order_release);
    rec->owner->Adopt(fresh.release());
}

std::string_view AssetMd5Mgr::AssetDict::Md5Of(const Record& rec) {
    const Made* made = rec.entry.load(std::memory_order_acquire);
    return made != nullptr ? std::string_view(made->cfg->mMd5) : rec.ParsedMd5();
}

int32_t AssetMd5Mgr::AssetDict::StageOf(const Record& rec) {
    const Made* made = rec.entry.load(std::memory_order_acquire);
    return made != nullptr ? made->cfg->mState : rec.stage;
}

template <class SameName>
size_t AssetMd5Mgr::AssetDict::SlotOf(uint64_t hash, SameName sameName) const {
    size_t mask = mSlots.size() - 1;
    uint32_t tag = static_cast<uint32_t>(Tag(hash));
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        const Slot& slot = mSlots[i];
        if (slot.at == 0) return i;
        if (slot.tag == tag) {
            const Item& item = mOrder[slot.at - 1];
            if (item.hash == hash && sameName(*item.rec)) return i;
        }
    }
}

size_t AssetMd5Mgr::AssetDict::FindAt(std::string_view key, uint64_t hash) const {
    if (mSlots.empty()) return kNone;
    size_t at = mSlots[SlotOf(hash, [key](const Record& rec) { return rec.Name() == key; })].at;
    return at == 0 ? kNone : at - 1;
}

AssetMd5Mgr::AssetDict::Record* AssetMd5Mgr::AssetDict::FindRecord(std::string_view key, uint64_t hash) const {
    size_t at = FindAt(key, hash);
    return at == kNone ? nullptr : mOrder[at].rec;
}

void AssetMd5Mgr::AssetDict::PrefetchSlot(uint64_t hash) const noexcept {
    if (!mSlots.empty()) Prefetch(&mSlots[hash & (mSlots.size() - 1)]);
}

void AssetMd5Mgr::AssetDict::PrefetchItem(uint64_t hash) const noexcept {
    if (mSlots.empty()) return;
    const Slot& slot = mSlots[hash & (mSlots.size() - 1)];
    if (slot.at != 0 && slot.tag == static_cast<uint32_t>(Tag(hash))) Prefetch(&mOrder[slot.at - 1]);
}

void AssetMd5Mgr::AssetDict::PrefetchRecord(uint64_t hash) const noexcept {
    if (mSlots.empty()) return;
    const Slot& slot = mSlots[hash & (mSlots.size() - 1)];
    if (slot.at == 0 || slot.tag != static_cast<uint32_t>(Tag(hash))) return;
    // The header and the name and MD5 after it.
    const char* at = reinterpret_cast<const char*>(mOrder[slot.at - 1].rec);
    Prefetch(at);
    Prefetch(at + 64);
}

void AssetMd5Mgr::AssetDict::Rehash(size_t slotCount, size_t live) {
    mSlots.assign(slotCount, Slot{});
    size_t mask = slotCount - 1;
    for (size_t pos = 0; pos < live; ++pos) {
        uint64_t hash = mOrder[pos].hash;
        size_t i = hash & mask;
        while (mSlots[i].at != 0) i = (i + 1) & mask;
        mSlots[i] = Slot{static_cast<uint32_t>(Tag(hash)), static_cast<uint32_t>(pos + 1)};
    }
}

void AssetMd5Mgr::AssetDict::GrowFor(size_t count, size_t live) {
    if (count >= UINT32_MAX) throw std::length_error("MD5 list too long");
    // Keep the table at most half full.
    if (count * 2 <= mSlots.size()) return;
    size_t slots = std::max<size_t>(16, mSlots.size());
    while (slots < count * 2) slots *= 2;
    Rehash(slots, live);
}

void AssetMd5Mgr::AssetDict::Append(Item item) {
    GrowFor(mOrder.size() + 1, mOrder.size());
    size_t mask = mSlots.size() - 1;
    size_t i = item.hash & mask;
    while (mSlots[i].at != 0) i = (i + 1) & mask;
    mOrder.push_back(item);
    mSlots[i] = Slot{static_cast<uint32_t>(Tag(item.hash)), static_cast<uint32_t>(mOrder.size())};
}

bool AssetMd5Mgr::AssetDict::Put(Item item, size_t at) {
    Slot& slot = mSlots[SlotOf(item.hash, [&](const Record& rec) { return rec.Name() == item.rec->Name(); })];
    if (slot.at == 0) {
        // The item first: a failed push_back must not leave a slot naming nothing.
        if (at == mOrder.size())
            mOrder.push_back(item);
        else
            mOrder[at] = item;
        slot = Slot{static_cast<uint32_t>(Tag(item.hash)), static_cast<uint32_t>(at + 1)};
        return true;
    }
    Record* old = mOrder[slot.at - 1].rec;
    mOrder[slot.at - 1].rec = item.rec;
    // An entry object nobody else can reach through a map lets go of its entry now.
    if (Writable(old))
        if (Made* made = old->entry.load(std::memory_order_relaxed)) made->Replace(nullptr);
    return false;
}

AssetMd5Mgr::AssetDict::Store& AssetMd5Mgr::AssetDict::OwnStore() {
    if (mStores.empty() || mStores.back().use_count() != 1) mStores.push_back(std::make_shared<Store>());
    return *mStores.back();
}

bool AssetMd5Mgr::AssetDict::Writable(const Record* rec) const noexcept {
    for (const auto& store : mStores)
        if (store.get() == rec->owner) return store.use_count() == 1;
    return false;
}

const AssetMd5Cfg* AssetMd5Mgr::AssetDict::Find(std::string_view key) const {
    const Record* rec = FindRecord(key, HashName(key));
    return rec == nullptr ? nullptr : MadeOf(rec).cfg.get();
}

bool AssetMd5Mgr::AssetDict::TryGetValue(std::string_view key, AssetMd5CfgPtr& value) const {
    const Record* rec = FindRecord(key, HashName(key));
    if (rec == nullptr) return false;
    value = MadeOf(rec).cfg;
    return true;
}

void AssetMd5Mgr::AssetDict::Set(const std::string& key, AssetMd5CfgPtr value) {
    uint64_t hash = HashName(key);
    if (Record* rec = FindRecord(key, hash); rec != nullptr && Writable(rec)) {
        if (Made* made = rec->entry.load(std::memory_order_relaxed))
            made->Replace(std::move(value));
        else
            Attach(rec, std::move(value));
        return;
    }
    // A new name, or the record of another map as well: a record of our own takes its place.
    Record* rec = OwnStore().Add(key, {}, 0, 0);
    Attach(rec, std::move(value));
    GrowFor(mOrder.size() + 1, mOrder.size());
    Put(Item{rec, hash}, mOrder.size());
}

void AssetMd5Mgr::AssetDict::Clear() {
    mStores.clear();
    mOrder.clear();
    mSlots.clear();
}

void AssetMd5Mgr::AssetDict::Reserve(size_t count) {
    mOrder.reserve(count);
    GrowFor(count, mOrder.size());
}

template <class Wanted, class Fn>
void AssetMd5Mgr::AssetDict::ForEachCounterpart(const AssetDict& other, Wanted wanted, Fn fn,
                                                const AssetDict* alsoPrefetch) const {
    // Two lists of one resource builder name their files in much the same order, so the item
    // after the last one matched in `other` is tried first, also for the items not wanted,
    // which only move it on. The index is asked when that guess fails, and fetched ahead
    // while guesses have been failing.
    size_t hint = 0, streak = 0;
    const size_t n = mOrder.size();
    const size_t others = other.mOrder.size();
    auto wantedAt = [&](size_t at) { return at < n && wanted(*mOrder[at].rec); };
    for (size_t i = 0; i < n; ++i) {
        const bool fetch = streak < kTrustedHints;
        if ((fetch || alsoPrefetch != nullptr) && wantedAt(i + kSlotAhead)) {
            uint64_t hash = mOrder[i + kSlotAhead].hash;
            if (fetch) other.PrefetchSlot(hash);
            if (alsoPrefetch != nullptr) alsoPrefetch->PrefetchSlot(hash);
        }
        if (fetch && wantedAt(i + kItemAhead)) other.PrefetchItem(mOrder[i + kItemAhead].hash);
        if (fetch && wantedAt(i + kRecordAhead)) other.PrefetchRecord(mOrder[i + kRecordAhead].hash);
        const Item& item = mOrder[i];
        const bool guessed = hint < others && other.mOrder[hint].hash == item.hash;
        if (!wanted(*item.rec)) {
            if (guessed) ++hint;
            continue;
        }
        Record* found = nullptr;
        if (guessed && other.mOrder[hint].rec->Name() == item.rec->Name()) {
            found = other.mOrder[hint++].rec;
            ++streak;
        } else if (size_t at = other.FindAt(item.rec->Name(), item.hash); at != kNone) {
            found = other.mOrder[at].rec;
            hint = at + 1;
            streak = 0;
        }
        // A name `other` lacks leaves the guess as it was.
        fn(item, found);
    }
}

// --- AssetMd5Mgr --------------------------------------------------------------------------

bool AssetMd5Mgr::IsSafeAssetName(std::string_view name) {
    if (name.empty()) return false;
    if (name[0] == '/' || name[0] == '\\') return false;
    // A drive prefix ("C:") is rooted where the path rules are those of Windows.
    if (name.size() >= 2 && name[1] == ':' && ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z')))
        return false;
    if (name.find("..") == std::string_view::npos) return true;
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
    LoadText(std::string(*str));
}

// Appends an item for each good line of `text`, last line first, to the end of mOrder (not
// yet in the index).
void AssetMd5Mgr::ParseLines(std::string_view text) {
    AssetDict& dict = mAssetDict;
    AssetDict::Store* store = nullptr;
    const char* data = text.data();
    size_t end = text.size();
    for (;;) {
        // Lines end in LF; a CR before it belongs to the line end (the CRLF form).
        const void* lf = end == 0 ? nullptr : memrchr(data, '\n', end);
        size_t begin = lf == nullptr ? 0 : static_cast<size_t>(static_cast<const char*>(lf) - data) + 1;
        std::string_view line(data + begin, end - begin);
        if (!line.empty() && line.back() == '\r' && end < text.size()) line.remove_suffix(1);
        std::string_view parts[4];
        size_t found = line.empty() ? 0 : SplitOnDelimiter(line, parts, 4);
        int32_t stage = 0;
        int64_t length = 0;
        if (found >= 3 && HotUpdateParse::TryParseInt32(parts[2], stage) &&
            (found < 4 || HotUpdateParse::TryParseInt64(parts[3], length)) && IsSafeAssetName(parts[0])) {
            if (store == nullptr) store = &dict.OwnStore();
            dict.mOrder.push_back({store->Add(parts[0], parts[1], stage, length), AssetDict::HashName(parts[0])});
        }
        if (lf == nullptr) break;
        end = begin - 1;
    }
}

void AssetMd5Mgr::LoadText(std::string text) {
    mData = std::move(text);
    std::string_view view = *mData;
    // The mark RemoveUTF8BOM takes is three code points of at most four bytes each, so a
    // 12-byte head tells its length without copying the text.
    std::string_view head = view.substr(0, 12);
    view.remove_prefix(head.size() - StringUtils::RemoveUTF8BOM(head).size());
    // The byte-order mark as a character, as a plain UTF-8 decoding of a list with a BOM
    // leaves it; it never belongs to the first name.
    if (view.substr(0, kBom.size()) == kBom) view.remove_prefix(kBom.size());

    // First the good lines, last to first, into records whose items wait at the end of
    // mOrder; then, each slot fetched a few lines ahead, the items go into the index, the new
    // names moving down into place and the others taking the place of their name's item.
    AssetDict& dict = mAssetDict;
    const size_t count = dict.Count();
    // A failure leaves the map as it was.
    try {
        ParseLines(view);
        dict.GrowFor(dict.mOrder.size(), count);
    } catch (...) {
        dict.mOrder.resize(count);
        throw;
    }
    const size_t parsed = dict.mOrder.size();
    size_t kept = count;
    for (size_t i = count; i < parsed; ++i) {
        if (i + kSlotAhead < parsed) dict.PrefetchSlot(dict.mOrder[i + kSlotAhead].hash);
        if (dict.Put(dict.mOrder[i], kept)) ++kept;
    }
    dict.mOrder.resize(kept);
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
    LoadText(std::move(text));
}

void AssetMd5Mgr::LoadFromBytes(std::optional<std::span<const uint8_t>> bytes) {
    if (mLoaded) return;
    if (!bytes) throw engine::ArgumentNullException("bytes");
    if (bytes->empty()) throw engine::ArgumentException("bytes.Length=0");
    std::string_view view(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    if (view.substr(0, kBom.size()) == kBom) view.remove_prefix(kBom.size());
    LoadText(engine::utf8::Sanitize(view));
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
    using Record = AssetDict::Record;
    std::vector<AssetMd5CfgPtr> result;
    auto wanted = [&](const Record& rec) {
        int32_t stage = AssetDict::StageOf(rec);
        return stage <= curstate && (!onlycurState || stage >= curstate);
    };
    mAssetDict.ForEachCounterpart(target.mAssetDict, wanted, [&](const AssetDict::Item& item, const Record* other) {
        if (other == nullptr || AssetDict::Md5Of(*other) != AssetDict::Md5Of(*item.rec))
            result.push_back(AssetDict::MadeOf(item.rec).cfg);
    });
    return result;
}

AssetMd5Mgr AssetMd5Mgr::GetSameLstMgr(const AssetMd5Mgr& target) const {
    using Record = AssetDict::Record;
    AssetMd5Mgr same;
    AssetDict& kept = same.mAssetDict;
    // The kept entries are the target's records themselves, so the new list holds its stores.
    kept.mStores = target.mAssetDict.mStores;
    kept.Reserve(std::min(mAssetDict.Count(), target.mAssetDict.Count()));
    mAssetDict.ForEachCounterpart(
        target.mAssetDict, [](const Record&) { return true; },
        [&](const AssetDict::Item& item, Record* other) {
            // Names are distinct in this list, so each one kept is new to the kept list.
            if (other != nullptr && AssetDict::Md5Of(*other) == AssetDict::Md5Of(*item.rec))
                kept.Append({other, item.hash});
        },
        &kept);
    if (kept.Count() == 0) kept.Clear();
    return same;
}

void AssetMd5Mgr::SaveFile(const std::string& destPath) {
    mIndex = 0;
    std::string text;
    for (const auto& [rec, hash] : mAssetDict.mOrder) {
        if (mIndex > 0) text.append("\r\n");
        if (const AssetDict::Made* made = rec->entry.load(std::memory_order_acquire)) {
            const AssetMd5Cfg& cfg = *made->cfg;
            AssetMd5Cfg::AppendLine(text, cfg.mAssetName, cfg.mMd5, cfg.mState, cfg.length);
        } else {
            AssetMd5Cfg::AppendLine(text, rec->Name(), rec->ParsedMd5(), rec->stage, rec->length);
        }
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
