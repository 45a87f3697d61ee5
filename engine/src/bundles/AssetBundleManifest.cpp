/*
 * Answers which bundles exist and what they depend on, from records set at construction. Both
 * dependency getters go through Find, and an unknown bundle gives an empty list rather than an
 * error.
 */
#include "engine/bundles/AssetBundleManifest.h"

namespace engine {

namespace {
// The getters return references, so the empty answer needs an object that outlives the call.
const std::vector<std::string>& Empty() {
    static const std::vector<std::string> empty;
    return empty;
}
}  // namespace

AssetBundleManifest::AssetBundleManifest(std::string name, std::vector<Record> records)
    : Object(std::move(name)), mRecords(std::move(records)) {
    for (size_t i = 0; i < mRecords.size(); ++i) mIndex.emplace(mRecords[i].bundle, i);
}

// The pointer leads into mRecords, so it must not be kept longer than the manifest.
const AssetBundleManifest::Record* AssetBundleManifest::Find(std::string_view bundle) const {
    ThrowIfDestroyed();
    auto it = mIndex.find(std::string(bundle));
    return it == mIndex.end() ? nullptr : &mRecords[it->second];
}

std::vector<std::string> AssetBundleManifest::GetAllAssetBundles() const {
    ThrowIfDestroyed();
    std::vector<std::string> out;
    out.reserve(mRecords.size());
    for (const auto& r : mRecords) out.push_back(r.bundle);
    return out;
}

const std::vector<std::string>& AssetBundleManifest::GetAllDependencies(std::string_view bundle) const {
    // Find also makes the check for a destroyed manifest.
    const Record* r = Find(bundle);
    return r ? r->allDependencies : Empty();
}

const std::vector<std::string>& AssetBundleManifest::GetDirectDependencies(std::string_view bundle) const {
    const Record* r = Find(bundle);
    return r ? r->directDependencies : Empty();
}

}  // namespace engine
