/*
 * Keeps a two-level count, bundle to asset to references, which BundleRef changes and Dump sums up
 * per bundle. Dropping a count to zero does not drop its record; an unload without an asset name
 * or Clear does that.
 */
#include "KQFramework/AssetsLoader/InternalAssetBundle/LoadedBundleInfo.h"

#include "engine/core/Console.h"

namespace KQFramework {

namespace {
// 32-bit arithmetic that wraps, as the counts' integer type does.
int32_t Wrap(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v))); }
}  // namespace

void LoadedBundleInfo::LoadedAssetInfo::AddRef(const std::string& name) {
    int32_t& count = m_info.GetOrAdd(name);
    count = Wrap(static_cast<int64_t>(count) + 1);
}

void LoadedBundleInfo::LoadedAssetInfo::SubRef(const std::string& name) {
    if (int32_t* count = m_info.Find(name)) *count = Wrap(static_cast<int64_t>(*count) - 1);
}

int32_t LoadedBundleInfo::LoadedAssetInfo::GetAllRefCnt() const {
    int64_t sum = 0;
    // Wrapping at each step keeps the 64-bit sum from overflowing: 2147483647 plus 1 continues as
    // -2147483648.
    for (const auto& [name, count] : m_info) sum = Wrap(sum + count);
    return Wrap(sum);
}

void LoadedBundleInfo::BundleRef(bool load, const std::string& bundle, const std::string& asset) {
    // The record is created before the case is chosen, so unloading an unknown asset of a new
    // bundle leaves an empty record that Dump lists as "ref:0".
    LoadedAssetInfo& record = m_bundleInfo.GetOrAdd(bundle);
    if (load) {
        if (!asset.empty()) record.AddRef(asset);
        return;
    }
    if (asset.empty())
        m_bundleInfo.Remove(bundle);
    else
        record.SubRef(asset);
}

void LoadedBundleInfo::Clear() { m_bundleInfo.Clear(); }

std::string LoadedBundleInfo::Dump() {
    std::string lines;
    size_t records = 0;
    for (const auto& [bundle, info] : m_bundleInfo) {
        if (records > 0) lines += '\n';
        lines += bundle;
        lines += " ref:";
        lines += std::to_string(info.GetAllRefCnt());
        ++records;
    }
    engine::Debug::Log("<color=red>Dump Bundle Info: </color><color=#ffffffff>Total " + std::to_string(records) +
                       "</color>\n\n<color=#00ffff>" + lines + "</color>");
    return lines;
}

}  // namespace KQFramework
