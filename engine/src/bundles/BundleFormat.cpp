/*
 * Checks and decodes a whole bundle, and supplies the little-endian writers that the builder uses.
 * Parse validates the header, then each table row, and passes the row's data to ParsePayload,
 * which reads structured payloads through the bounds-checked Cursor. The first mismatch rejects
 * the entire bundle with a message in error, so later code can use the stored offsets without
 * checking them again. Text and media bytes stay in the buffer and are kept as ranges, while
 * names, scenes, templates and manifests are decoded into objects of their own.
 */
#include "BundleFormat.h"

#include <cstring>

namespace engine::bundles {

namespace {

// Builds the value from single bytes, lowest first, so neither host byte order nor alignment
// matters: 1, 2, 0, 0 gives 513. Four bytes must be readable at p.
uint32_t GetU32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}
uint16_t GetU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// Subtracts instead of adding, so huge values cannot wrap around. Offset 90 with length 20 fails
// for size 100, as only 10 bytes are left; an empty range right at the end passes.
bool InRange(uint64_t offset, uint64_t length, uint64_t size) { return offset <= size && length <= size - offset; }

// Reads a region of the bundle front to back; every read checks what is left.
class Cursor {
public:
    // The region must already be known to lie inside data. The offset is widened before the
    // addition.
    Cursor(const std::vector<uint8_t>& data, uint32_t offset, uint32_t length)
        : mData(data.data()), mPos(offset), mEnd(static_cast<size_t>(offset) + length) {}

    size_t remaining() const { return mEnd - mPos; }
    // Counted from the start of the bundle, not of the region, so it can be stored directly as a
    // bytesOffset.
    size_t position() const { return mPos; }

    bool U8(uint8_t& v) {
        if (remaining() < 1) return false;
        v = mData[mPos++];
        return true;
    }
    bool U32(uint32_t& v) {
        if (remaining() < 4) return false;
        v = GetU32(mData + mPos);
        mPos += 4;
        return true;
    }
    bool F32(float& v) {
        uint32_t bits;
        if (!U32(bits)) return false;
        // Copies the bit pattern unchanged, the reverse of PutF32.
        std::memcpy(&v, &bits, sizeof v);
        return true;
    }
    bool Skip(size_t n) {
        if (remaining() < n) return false;
        mPos += n;
        return true;
    }
    // Reads a 4-byte length and then that many bytes. Length 0 is valid and gives an empty text.
    // After a failure the cursor may already be past the length, which does no harm as the bundle
    // is then rejected.
    bool Str(std::string& s) {
        uint32_t len;
        if (!U32(len) || remaining() < len) return false;
        s.assign(reinterpret_cast<const char*>(mData + mPos), len);
        mPos += len;
        return true;
    }
    bool StrList(std::vector<std::string>& out) {
        uint32_t count;
        // Tested before the resize, so a wrong count cannot ask for a huge allocation: with 20
        // bytes left, at most 5 texts are possible.
        if (!U32(count) || count > remaining() / 4) return false;  // each text takes at least 4 bytes
        out.resize(count);
        for (auto& s : out)
            if (!Str(s)) return false;
        return true;
    }

private:
    const uint8_t* mData;
    size_t mPos, mEnd;
};

std::string EntryError(size_t index, const char* what) { return "entry " + std::to_string(index) + ": " + what; }

// Parse must have checked the data range of e beforehand. The payload is assigned only once
// everything in it has been accepted.
bool ParsePayload(const std::vector<uint8_t>& data, size_t index, ParsedEntry& e, std::string& error) {
    Cursor c(data, e.dataOffset, e.dataLength);
    switch (e.type) {
        // Any bytes will do, even none; LoadEntry cuts them out by the entry's own range.
        case kTextAsset: return true;
        case kSprite:
        case kAudioClip:
        case kVideoClip: {
            MediaPayload m;
            if (!c.U32(m.a) || !c.U32(m.b)) {
                error = EntryError(index, "media payload shorter than its 8-byte header");
                return false;
            }
            // Past the two numbers, everything up to the end of the entry is media bytes, possibly
            // none.
            m.bytesOffset = static_cast<uint32_t>(c.position());
            m.bytesLength = static_cast<uint32_t>(c.remaining());
            e.payload = m;
            return true;
        }
        case kScene: {
            if (e.dataLength == 0) {
                error = EntryError(index, "scene reference without a builder name");
                return false;
            }
            e.payload = std::string(reinterpret_cast<const char*>(data.data() + e.dataOffset), e.dataLength);
            return true;
        }
        case kObjectTemplate: {
            uint32_t count;
            // A template needs at least its root, and the upper bound keeps the allocation below
            // in proportion to the data present.
            if (!c.U32(count) || count == 0 || count > c.remaining() / kTemplateNodeFixedSize) {
                error = EntryError(index, "bad template node count");
                return false;
            }
            std::vector<ObjectTemplate::Node> nodes(count);
            for (uint32_t i = 0; i < count; ++i) {
                auto& n = nodes[i];
                uint8_t active, r0, r1, r2;
                if (!c.U32(n.parent) || !c.U8(active) || !c.U8(r0) || !c.U8(r1) || !c.U8(r2) ||
                    !c.F32(n.localPosition.x) || !c.F32(n.localPosition.y) || !c.F32(n.localPosition.z) ||
                    !c.F32(n.localScale.x) || !c.F32(n.localScale.y) || !c.F32(n.localScale.z) || !c.Str(n.name)) {
                    error = EntryError(index, "template node runs past its entry");
                    return false;
                }
                if (active > 1 || r0 || r1 || r2) {
                    error = EntryError(index, "bad template node flags");
                    return false;
                }
                n.active = active == 1;
                // Node 0 is the one root, and every other node points backwards: node 2 may name 0
                // or 1, but not itself. That rules out cycles and lets a reader handle the nodes
                // in order with each parent already seen.
                const bool parentOk = i == 0 ? n.parent == ObjectTemplate::kNoParent : n.parent < i;
                if (!parentOk) {
                    error = EntryError(index, "template node parent must be an earlier node");
                    return false;
                }
            }
            // The nodes must use up the entry exactly; leftovers mean that the count and the data
            // disagree.
            if (c.remaining() != 0) {
                error = EntryError(index, "trailing bytes after the template");
                return false;
            }
            e.payload = std::move(nodes);
            return true;
        }
        case kManifest: {
            uint32_t count;
            // The 12 bytes are the name's length and the counts of the two lists, 4 bytes each.
            if (!c.U32(count) || count > c.remaining() / 12) {  // a record takes at least 12 bytes
                error = EntryError(index, "bad manifest record count");
                return false;
            }
            std::vector<AssetBundleManifest::Record> records(count);
            for (auto& r : records) {
                if (!c.Str(r.bundle) || !c.StrList(r.directDependencies) || !c.StrList(r.allDependencies)) {
                    error = EntryError(index, "manifest record runs past its entry");
                    return false;
                }
            }
            if (c.remaining() != 0) {
                error = EntryError(index, "trailing bytes after the manifest");
                return false;
            }
            e.payload = std::move(records);
            return true;
        }
    }
    // Reached only for a type without a case above; Parse has already refused values outside
    // kTextAsset to kScene.
    error = EntryError(index, "unknown type");
    return false;
}

}  // namespace

// Takes over the bytes and moves them into the result on success. On failure it returns null and
// they are released.
std::unique_ptr<ParsedBundle> Parse(std::vector<uint8_t> data, std::string& error) {
    const uint64_t size = data.size();
    if (size < kHeaderSize) {
        error = "truncated header (" + std::to_string(size) + " bytes)";
        return nullptr;
    }
    const uint8_t* h = data.data();
    if (std::memcmp(h, kMagic, 4) != 0) {
        error = "wrong magic";
        return nullptr;
    }
    const uint16_t version = GetU16(h + 4);
    if (version != kVersion) {
        error = "unsupported version " + std::to_string(version);
        return nullptr;
    }
    // The fields that the builder writes as zero; any other value is refused rather than ignored.
    if (GetU16(h + 6) != 0 || GetU32(h + 28) != 0) {
        error = "unknown flags";
        return nullptr;
    }
    const uint32_t declared = GetU32(h + 8);
    // The length must match exactly; a short buffer merely gets its own message. With 1000
    // declared, 900 bytes are reported as truncated and 1100 as a mismatch.
    if (size < declared) {
        error = "truncated (" + std::to_string(size) + " of " + std::to_string(declared) + " bytes)";
        return nullptr;
    }
    if (size != declared) {
        error = "length mismatch (" + std::to_string(size) + " bytes, header says " + std::to_string(declared) + ")";
        return nullptr;
    }
    const uint32_t nameOffset = GetU32(h + 12), nameLength = GetU32(h + 16);
    const uint32_t tableOffset = GetU32(h + 20), count = GetU32(h + 24);
    if (!InRange(nameOffset, nameLength, size)) {
        error = "bundle name outside the file";
        return nullptr;
    }
    // The count is widened before the multiplication, so the product cannot wrap. This also bounds
    // the count before entries is resized to it.
    if (tableOffset < kHeaderSize || !InRange(tableOffset, static_cast<uint64_t>(count) * kEntrySize, size)) {
        error = "entry table outside the file";
        return nullptr;
    }

    auto parsed = std::make_unique<ParsedBundle>();
    parsed->name.assign(reinterpret_cast<const char*>(h + nameOffset), nameLength);
    parsed->entries.resize(count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* t = h + tableOffset + static_cast<size_t>(i) * kEntrySize;
        ParsedEntry& e = parsed->entries[i];
        const uint8_t type = t[0];
        // Tested as a plain number, before the cast to EntryType.
        if (type < kTextAsset || type > kScene) {
            error = EntryError(i, "unknown type");
            return nullptr;
        }
        if (t[1] || t[2] || t[3]) {
            error = EntryError(i, "unknown flags");
            return nullptr;
        }
        e.type = static_cast<EntryType>(type);
        // A row is the type, three zero bytes, then name offset, name length, data offset and data
        // length, 4 bytes each and in the order Build writes them.
        const uint32_t eNameOffset = GetU32(t + 4), eNameLength = GetU32(t + 8);
        e.dataOffset = GetU32(t + 12);
        e.dataLength = GetU32(t + 16);
        if (eNameLength == 0) {
            error = EntryError(i, "empty name");
            return nullptr;
        }
        if (!InRange(eNameOffset, eNameLength, size)) {
            error = EntryError(i, "name outside the file");
            return nullptr;
        }
        // Must come before ParsePayload, whose cursor and scene branch take the range as given.
        if (!InRange(e.dataOffset, e.dataLength, size)) {
            error = EntryError(i, "data outside the file");
            return nullptr;
        }
        e.name.assign(reinterpret_cast<const char*>(h + eNameOffset), eNameLength);
        if (!ParsePayload(data, i, e, error)) return nullptr;
    }
    // Moved last, because the rows, names and payloads above are all read from data.
    parsed->data = std::move(data);
    return parsed;
}

void PutU8(std::vector<uint8_t>& out, uint8_t v) { out.push_back(v); }
void PutU16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
void PutU32(std::vector<uint8_t>& out, uint32_t v) {
    // Lowest byte first, to match GetU32: 513 becomes 1, 2, 0, 0.
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void PutF32(std::vector<uint8_t>& out, float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    PutU32(out, bits);
}
// Writes the length and then the bytes, without a terminator, so zero bytes inside the text
// survive. Cursor::Str reads it back.
void PutString(std::vector<uint8_t>& out, const std::string& s) {
    PutU32(out, static_cast<uint32_t>(s.size()));
    out.insert(out.end(), s.begin(), s.end());
}
// Overwrites four bytes that are already in the buffer and does not grow it, so at + 4 must not
// exceed its size.
void SetU32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace engine::bundles
