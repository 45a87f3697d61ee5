#include "CodeContainer.h"

#include <limits>
#include <set>
#include <stdexcept>

#include "Compression/ZipUtinity.h"
#include "engine/io/MemoryStream.h"

namespace codepackage {

namespace {

void PutInt32(std::vector<uint8_t>& out, int32_t value) {
    auto u = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(u >> (8 * i)));
}

void Put7Bit(std::vector<uint8_t>& out, uint32_t value) {
    while (value >= 0x80) {
        out.push_back(static_cast<uint8_t>(value | 0x80));
        value >>= 7;
    }
    out.push_back(static_cast<uint8_t>(value));
}

class Reader {
public:
    explicit Reader(std::span<const uint8_t> bytes) : mBytes(bytes) {}

    uint8_t Byte(const char* what) {
        if (mPos >= mBytes.size()) throw std::runtime_error(std::string("container ends inside ") + what);
        return mBytes[mPos++];
    }
    int32_t Int32(const char* what) {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(Byte(what)) << (8 * i);
        return static_cast<int32_t>(v);
    }
    uint32_t Length7Bit() {
        uint32_t v = 0;
        for (int shift = 0; shift < 35; shift += 7) {
            uint8_t b = Byte("a name length");
            v |= static_cast<uint32_t>(b & 0x7F) << shift;
            if ((b & 0x80) == 0) return v;
        }
        throw std::runtime_error("bad 7-bit name length");
    }
    std::span<const uint8_t> Take(size_t count, bool exact, const char* what) {
        size_t left = mBytes.size() - mPos;
        if (count > left) {
            if (exact) throw std::runtime_error(std::string("container ends inside ") + what);
            count = left;
        }
        auto part = mBytes.subspan(mPos, count);
        mPos += count;
        return part;
    }

private:
    std::span<const uint8_t> mBytes;
    size_t mPos = 0;
};

}  // namespace

std::vector<uint8_t> WriteContainer(const std::vector<Entry>& entries) {
    if (entries.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max()))
        throw std::invalid_argument("too many entries");
    std::set<std::string> seen;
    std::vector<uint8_t> out;
    PutInt32(out, static_cast<int32_t>(entries.size()));
    for (const auto& [name, data] : entries) {
        if (!seen.insert(name).second) throw std::invalid_argument("repeated entry name: " + name);
        if (name.size() > std::numeric_limits<int32_t>::max() || data.size() > std::numeric_limits<int32_t>::max())
            throw std::invalid_argument("entry too long: " + name);
        Put7Bit(out, static_cast<uint32_t>(name.size()));
        out.insert(out.end(), name.begin(), name.end());
        PutInt32(out, static_cast<int32_t>(data.size()));
        out.insert(out.end(), data.begin(), data.end());
    }
    return out;
}

std::vector<Entry> ReadContainer(std::span<const uint8_t> bytes) {
    Reader reader(bytes);
    int32_t count = reader.Int32("the count");
    std::vector<Entry> entries;
    std::set<std::string> seen;
    for (int32_t i = 0; i < count; ++i) {
        auto nameBytes = reader.Take(reader.Length7Bit(), true, "a name");
        std::string name(nameBytes.begin(), nameBytes.end());
        int32_t length = reader.Int32("a data length");
        if (length < 0) throw std::runtime_error("negative data length of " + name);
        auto data = reader.Take(static_cast<size_t>(length), false, "data");
        if (!seen.insert(name).second) throw std::runtime_error("repeated entry name: " + name);
        entries.emplace_back(std::move(name), std::vector<uint8_t>(data.begin(), data.end()));
    }
    return entries;
}

std::vector<uint8_t> Pack(const std::vector<Entry>& entries) {
    auto container = WriteContainer(entries);
    engine::MemoryStream in(container, false), out;
    GameMain::Utils::ZipUtinity::Compress(&in, &out);
    return out.ToArray();
}

std::vector<Entry> Unpack(std::span<const uint8_t> packed) {
    engine::MemoryStream in(packed, false), out(static_cast<int64_t>(packed.size()));
    if (!GameMain::Utils::ZipUtinity::Decompress(&in, &out)) throw std::runtime_error("empty package");
    return ReadContainer(out.Data());
}

}  // namespace codepackage
