#include "CodeContainer.h"

#include <limits>
#include <stdexcept>
#include <string_view>
#include <unordered_set>

#include "Compression/ZipUtinity.h"
#include "engine/io/Encoding.h"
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

void CheckName(const std::string& name) {
    if (name.empty()) throw std::invalid_argument("an entry needs a name");
    if (name.find('\0') != std::string::npos)
        throw std::invalid_argument("entry name \"" + CodePackage::PrintableName(name) + "\" holds a NUL byte");
    if (!engine::utf8::IsWellFormed(name))
        throw std::invalid_argument("entry name \"" + CodePackage::PrintableName(name) + "\" is not UTF-8");
}

}  // namespace

std::vector<uint8_t> WriteContainer(const std::vector<Entry>& entries) {
    constexpr size_t kMax = static_cast<size_t>(std::numeric_limits<int32_t>::max());
    if (entries.size() > kMax) throw std::invalid_argument("too many entries");
    std::unordered_set<std::string_view> seen;
    std::vector<uint8_t> out;
    PutInt32(out, static_cast<int32_t>(entries.size()));
    for (const auto& [name, data] : entries) {
        CheckName(name);
        if (!seen.insert(name).second)
            throw std::invalid_argument("repeated entry name: " + CodePackage::PrintableName(name));
        if (name.size() > kMax || data.size() > kMax)
            throw std::invalid_argument("entry too long: " + CodePackage::PrintableName(name));
        Put7Bit(out, static_cast<uint32_t>(name.size()));
        out.insert(out.end(), name.begin(), name.end());
        PutInt32(out, static_cast<int32_t>(data.size()));
        out.insert(out.end(), data.begin(), data.end());
    }
    return out;
}

std::vector<uint8_t> Pack(const std::vector<Entry>& entries) {
    auto container = WriteContainer(entries);
    engine::MemoryStream in(std::move(container), false), out;
    GameMain::Utils::ZipUtinity::Compress(&in, &out);
    return out.ToArray();
}

Unpacked Unpack(std::vector<uint8_t> packed) {
    engine::MemoryStream in(std::move(packed), false);
    // The loader's start: an output with room for the compressed length.
    auto out = std::make_unique<engine::MemoryStream>(in.Length());
    if (!GameMain::Utils::ZipUtinity::Decompress(&in, out.get())) throw std::runtime_error("empty package");
    Unpacked result;
    result.entries = CodePackage::ReadContainer(std::move(out), &result.findings);
    return result;
}

}  // namespace codepackage
