// The manifest of a set of asset bundles: for each bundle, its direct dependencies and the full
// list of bundles it depends on directly or through others, in the order the build wrote them.
// It is stored as the asset "AssetBundleManifest" of the manifest bundle ("AssetBundle"), and
// loaded from it like any asset. Main thread, like the bundle it came from.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/Object.h"

namespace engine {

class AssetBundleManifest final : public Object {
public:
    struct Record {
        std::string bundle;
        std::vector<std::string> directDependencies;
        std::vector<std::string> allDependencies;
    };

    AssetBundleManifest(std::string name, std::vector<Record> records);

    // Every bundle the manifest knows, in its order.
    std::vector<std::string> GetAllAssetBundles() const;
    // Direct and indirect dependencies in the manifest's order; empty for an unknown bundle.
    // Names are compared as exact text.
    const std::vector<std::string>& GetAllDependencies(std::string_view bundle) const;
    const std::vector<std::string>& GetDirectDependencies(std::string_view bundle) const;

    const std::vector<Record>& records() const noexcept { return mRecords; }

private:
    const Record* Find(std::string_view bundle) const;
    std::vector<Record> mRecords;
    std::unordered_map<std::string, size_t> mIndex;  // first record of each name
};

}  // namespace engine
