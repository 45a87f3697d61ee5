/*
 * Collects named entries and writes them as one bundle in the binary layout that Parse reads. Each
 * typed method encodes its payload at once and passes it to Add, which keeps names unique within a
 * type. Build adds up the sizes first, so every offset is known before the bytes are laid down in
 * a single pass, and WriteTo saves the result. ComputeManifest stands apart: it expands direct
 * dependencies into the full lists that AddManifest can store.
 */
#include "engine/bundles/AssetBundleBuilder.h"

#include <filesystem>
#include <fstream>
#include <unordered_map>
#include <unordered_set>

#include "BundleFormat.h"
#include "engine/core/Exceptions.h"

namespace engine {

using namespace bundles;

namespace {

// The largest value a 32-bit size or offset can hold.
constexpr uint64_t kMaxFile = 0xFFFFFFFFull;

// Writes a node and then its children, depth first, so a parent always gets a lower number than
// its children; ParsePayload insists on that. A root with children A and B, where A has a child C,
// gives root 0, A 1 (parent 0), C 2 (parent 1) and B 3 (parent 0).
void FlattenTemplate(const AssetBundleBuilder::TemplateNode& node, uint32_t parent, std::vector<uint8_t>& out,
                     uint32_t& count) {
    // The bytes written so far are in the caller's local buffer, so throwing here leaves the
    // builder unchanged.
    if (node.name.empty()) throw ArgumentException("template nodes need a name", "root");
    // Taken before the recursion, which moves count on.
    const uint32_t self = count++;
    PutU32(out, parent);
    PutU8(out, node.active ? 1 : 0);
    // Three bytes that must be zero; the parser refuses the node otherwise.
    PutU8(out, 0);
    PutU8(out, 0);
    PutU8(out, 0);
    for (float f : {node.localPosition.x, node.localPosition.y, node.localPosition.z, node.localScale.x,
                    node.localScale.y, node.localScale.z})
        PutF32(out, f);
    PutString(out, node.name);
    for (const auto& child : node.children) FlattenTemplate(child, self, out, count);
}

// Puts the two numbers, 8 bytes together, before the raw bytes. No length is stored, because the
// parser takes whatever is left of the entry.
std::vector<uint8_t> Media(uint32_t a, uint32_t b, std::vector<uint8_t> bytes) {
    std::vector<uint8_t> out;
    out.reserve(8 + bytes.size());
    PutU32(out, a);
    PutU32(out, b);
    out.insert(out.end(), bytes.begin(), bytes.end());
    return out;
}

}  // namespace

AssetBundleBuilder::AssetBundleBuilder(std::string bundleName) : mBundleName(std::move(bundleName)) {
    if (mBundleName.empty()) throw ArgumentException("a bundle needs a name", "bundleName");
}

// Names must be unique per type only, so a text and a sprite may share one. The comparison
// respects letter case: "Icon" and "icon" can both be added, and Find then prefers the exact
// spelling.
AssetBundleBuilder& AssetBundleBuilder::Add(uint8_t type, std::string name, std::vector<uint8_t> data) {
    if (name.empty()) throw ArgumentException("an entry needs a name", "name");
    for (const auto& e : mEntries)
        if (e.type == type && e.name == name)
            throw ArgumentException("the bundle already has an entry '" + name + "' of this type", "name");
    mEntries.push_back({type, std::move(name), std::move(data)});
    return *this;
}

AssetBundleBuilder& AssetBundleBuilder::AddTextAsset(std::string name, std::vector<uint8_t> bytes) {
    return Add(kTextAsset, std::move(name), std::move(bytes));
}
AssetBundleBuilder& AssetBundleBuilder::AddTextAsset(std::string name, std::string_view text) {
    // The characters go in as they are, without a terminator or a length.
    return Add(kTextAsset, std::move(name), std::vector<uint8_t>(text.begin(), text.end()));
}
AssetBundleBuilder& AssetBundleBuilder::AddSprite(std::string name, uint32_t width, uint32_t height,
                                                  std::vector<uint8_t> pixels) {
    return Add(kSprite, std::move(name), Media(width, height, std::move(pixels)));
}
AssetBundleBuilder& AssetBundleBuilder::AddAudioClip(std::string name, uint32_t frequency, uint32_t channels,
                                                     std::vector<uint8_t> samples) {
    return Add(kAudioClip, std::move(name), Media(frequency, channels, std::move(samples)));
}
AssetBundleBuilder& AssetBundleBuilder::AddVideoClip(std::string name, uint32_t width, uint32_t height,
                                                     std::vector<uint8_t> data) {
    return Add(kVideoClip, std::move(name), Media(width, height, std::move(data)));
}

AssetBundleBuilder& AssetBundleBuilder::AddObjectTemplate(std::string name, const TemplateNode& root) {
    std::vector<uint8_t> nodes;
    uint32_t count = 0;
    // The count has to come before the nodes but is known only after flattening, hence the two
    // buffers.
    FlattenTemplate(root, ObjectTemplate::kNoParent, nodes, count);
    std::vector<uint8_t> out;
    PutU32(out, count);
    out.insert(out.end(), nodes.begin(), nodes.end());
    return Add(kObjectTemplate, std::move(name), std::move(out));
}

AssetBundleBuilder& AssetBundleBuilder::AddScene(std::string scenePath, std::string builderName) {
    if (builderName.empty()) throw ArgumentException("a scene reference needs a builder name", "builderName");
    // The payload is the bare builder name, and the entry's data length marks its end.
    return Add(kScene, std::move(scenePath), std::vector<uint8_t>(builderName.begin(), builderName.end()));
}

AssetBundleBuilder& AssetBundleBuilder::AddManifest(std::vector<AssetBundleManifest::Record> records,
                                                    std::string name) {
    // Layout: record count, then for each record its bundle name, the direct list and the full
    // list, each list led by its own count. An empty name with two empty lists takes 12 bytes, the
    // minimum that ParsePayload assumes.
    std::vector<uint8_t> out;
    PutU32(out, static_cast<uint32_t>(records.size()));
    for (const auto& r : records) {
        PutString(out, r.bundle);
        PutU32(out, static_cast<uint32_t>(r.directDependencies.size()));
        for (const auto& d : r.directDependencies) PutString(out, d);
        PutU32(out, static_cast<uint32_t>(r.allDependencies.size()));
        for (const auto& d : r.allDependencies) PutString(out, d);
    }
    return Add(kManifest, std::move(name), std::move(out));
}

// Changes nothing in the builder, so it can be called again after more entries are added.
std::vector<uint8_t> AssetBundleBuilder::Build() const {
    // Header, bundle name, entry table, then each entry's name and data.
    uint64_t total = kHeaderSize + mBundleName.size() + mEntries.size() * kEntrySize;
    for (const auto& e : mEntries) total += e.name.size() + e.data.size();
    // Has to come before the writing: sizes and offsets are cast to 32 bits below, and this limit
    // is what makes them fit.
    if (total > kMaxFile) throw ArgumentException("the bundle would exceed the format's 4 GiB limit", "entries");

    std::vector<uint8_t> out;
    out.reserve(static_cast<size_t>(total));
    // The fields from here to the final zero must add up to kHeaderSize, because the bundle name
    // is placed right after them at that offset.
    for (uint8_t m : kMagic) PutU8(out, m);
    PutU16(out, kVersion);
    PutU16(out, 0);
    PutU32(out, static_cast<uint32_t>(total));
    const uint32_t nameOffset = kHeaderSize;
    const uint32_t tableOffset = nameOffset + static_cast<uint32_t>(mBundleName.size());
    PutU32(out, nameOffset);
    PutU32(out, static_cast<uint32_t>(mBundleName.size()));
    PutU32(out, tableOffset);
    PutU32(out, static_cast<uint32_t>(mEntries.size()));
    // Parse expects zero here, as it does in the 16 bits after the version.
    PutU32(out, 0);
    out.insert(out.end(), mBundleName.begin(), mBundleName.end());

    // Position of the next entry's name, starting just past the table. An entry at 100 with a
    // 4-byte name and 10 data bytes has its name at 100 and its data at 104, and the next entry
    // starts at 114.
    uint64_t cursor = tableOffset + mEntries.size() * kEntrySize;
    for (const auto& e : mEntries) {
        PutU8(out, e.type);
        PutU8(out, 0);
        PutU8(out, 0);
        PutU8(out, 0);
        PutU32(out, static_cast<uint32_t>(cursor));
        PutU32(out, static_cast<uint32_t>(e.name.size()));
        PutU32(out, static_cast<uint32_t>(cursor + e.name.size()));
        PutU32(out, static_cast<uint32_t>(e.data.size()));
        cursor += e.name.size() + e.data.size();
    }
    // Must follow the same order as the table loop, name before data, or the offsets stored there
    // would point at the wrong bytes.
    for (const auto& e : mEntries) {
        out.insert(out.end(), e.name.begin(), e.name.end());
        out.insert(out.end(), e.data.begin(), e.data.end());
    }
    return out;
}

void AssetBundleBuilder::WriteTo(const std::string& path) const {
    // Built before the file is opened, so a bundle over the size limit throws without truncating
    // an existing file.
    const std::vector<uint8_t> bytes = Build();
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path target(path);
    // The error code is not looked at: if the folder is still missing, opening the file fails and
    // throws below.
    if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    if (!out) throw IOException("cannot write the bundle file '" + path + "'");
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Pushes buffered bytes out now, so that a failed write shows in the stream state tested next.
    out.flush();
    if (!out) throw IOException("cannot write the bundle file '" + path + "'");
}

// Returns one record per input pair, in input order. A dependency that has no pair of its own is
// listed but not expanded.
std::vector<AssetBundleManifest::Record> AssetBundleBuilder::ComputeManifest(
    const std::vector<std::pair<std::string, std::vector<std::string>>>& directDependencies) {
    std::unordered_map<std::string, const std::vector<std::string>*> direct;
    // Stores pointers into the argument, which outlives the map. If a bundle is given twice, the
    // first list is the one used when others depend on it.
    for (const auto& [bundle, deps] : directDependencies) direct.emplace(bundle, &deps);

    std::vector<AssetBundleManifest::Record> records;
    records.reserve(directDependencies.size());
    for (const auto& [bundle, deps] : directDependencies) {
        AssetBundleManifest::Record r;
        r.bundle = bundle;
        r.directDependencies = deps;
        // Starting with the bundle itself keeps it out of its own list and, with the check below,
        // ends cycles. For a: b, c; b: d; c: d the full list of a is b, d, c.
        std::unordered_set<std::string> seen{bundle};
        // Depth first, each bundle listed before its own dependencies; an explicit stack keeps
        // long chains off the call stack.
        struct Frame {
            const std::vector<std::string>* deps;
            size_t next;
        };
        std::vector<Frame> stack{{&deps, 0}};
        while (!stack.empty()) {
            // The push at the end of the loop can move the frames, so top must not be used after
            // it. dep stays valid there because it refers to the argument, not to the stack.
            Frame& top = stack.back();
            if (top.next == top.deps->size()) {
                stack.pop_back();
                continue;
            }
            const std::string& dep = (*top.deps)[top.next++];
            if (!seen.insert(dep).second) continue;
            r.allDependencies.push_back(dep);
            auto it = direct.find(dep);
            if (it != direct.end()) stack.push_back({it->second, 0});
        }
        records.push_back(std::move(r));
    }
    return records;
}

}  // namespace engine
