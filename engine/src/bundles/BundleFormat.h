// The engine's bundle file format: constants, the checked reader and the little-endian writer
// helpers shared by AssetBundle (reading) and AssetBundleBuilder (writing). The layout is
// documented in docs/BUNDLE_FORMAT.md; keep the two in step.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "engine/bundles/AssetBundleManifest.h"
#include "engine/bundles/ObjectTemplate.h"

namespace engine::bundles {

inline constexpr uint8_t kMagic[4] = {'E', 'A', 'B', 'F'};
inline constexpr uint16_t kVersion = 1;
inline constexpr size_t kHeaderSize = 32;
inline constexpr size_t kEntrySize = 20;
inline constexpr size_t kTemplateNodeFixedSize = 36;  // parent, flags, position, scale, name length

enum EntryType : uint8_t {
    kTextAsset = 1,
    kSprite = 2,
    kAudioClip = 3,
    kVideoClip = 4,
    kObjectTemplate = 5,
    kManifest = 6,
    kScene = 7,
};

// Payload of the three media types: two figures, then the raw bytes.
struct MediaPayload {
    uint32_t a = 0, b = 0;
    uint32_t bytesOffset = 0, bytesLength = 0;  // within the bundle data
};

struct ParsedEntry {
    EntryType type;
    std::string name;
    uint32_t dataOffset = 0, dataLength = 0;
    // Decoded payload for the structured types.
    std::variant<std::monostate, MediaPayload, std::vector<ObjectTemplate::Node>, std::vector<AssetBundleManifest::Record>,
                 std::string>
        payload;
};

struct ParsedBundle {
    std::vector<uint8_t> data;  // the whole bundle
    std::string name;
    std::vector<ParsedEntry> entries;
    // Asset entries (scenes excluded) as (ASCII-lower-cased name, entry index), sorted by name
    // and then by index, so that equal names keep table order.
    std::vector<std::pair<std::string, uint32_t>> byLowerName;
};

// Checks and decodes a bundle. On failure returns null and sets error to a short reason
// ("truncated header", "wrong magic", ...). Never reads outside the given bytes.
std::unique_ptr<ParsedBundle> Parse(std::vector<uint8_t> data, std::string& error);

// Little-endian appends.
void PutU8(std::vector<uint8_t>& out, uint8_t v);
void PutU16(std::vector<uint8_t>& out, uint16_t v);
void PutU32(std::vector<uint8_t>& out, uint32_t v);
void PutF32(std::vector<uint8_t>& out, float v);
void PutString(std::vector<uint8_t>& out, const std::string& s);  // u32 length + bytes
void SetU32(std::vector<uint8_t>& out, size_t at, uint32_t v);

}  // namespace engine::bundles
