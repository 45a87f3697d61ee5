// One entry of the bundle cache (AssetMgr): a loaded engine bundle with its bundle path, the
// bundle paths of its dependencies as the manifest reported them, and a reference count that
// starts at 1. The cache makes, counts and releases entries; callers receive shared references
// and load assets through them. Main thread only.
//
// An entry that has left the cache has been released or unloaded: its bundle and path are
// cleared, and its asset loads give none. A removed entry is never reused.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Core/Singleton/ObjectBase.h"
#include "engine/bundles/AssetBundle.h"

class AssetBundleExt : public ObjectBase {
public:
    AssetBundleExt(engine::Ref<engine::AssetBundle> bundle, std::string abPath);
    AssetBundleExt(engine::Ref<engine::AssetBundle> bundle, std::string abPath, std::vector<std::string> depends);

    // The entry's bundle path; cleared when the entry is released or unloaded.
    std::string abPath;
    // None after release or unload, and for an encrypted bundle whose bytes did not load.
    engine::Ref<engine::AssetBundle> mBundle;
    // Bundle paths of all dependencies, in the manifest's order, as they were when the entry was made.
    std::vector<std::string> mDepends;

    int32_t ReferCount() const noexcept { return mReferCount; }
    void Hold() noexcept;
    // No lower bound and no other effect: the entry goes at its next release.
    void unHold() noexcept;

    // The asset of that name; none when the entry holds no live bundle.
    engine::Ref<engine::Object> LoadAsset(std::string_view objName);
    // The asset of that name and type (or a subtype); none otherwise.
    template <class T>
    engine::Ref<T> LoadAsset(std::string_view objName) {
        if (!mBundle) return nullptr;
        return mBundle->LoadAsset<T>(objName);
    }
    // The engine's asynchronous request; none when the entry holds no live bundle.
    std::shared_ptr<engine::AssetBundleRequest> LoadAssetAsync(std::string_view objName);
    // The first of the live bundle's scene paths; none without a live bundle or a scene.
    std::optional<std::string> FirstScenePath() const;

    // Unloads a live bundle destroying every object loaded from it; then clears the bundle and
    // the path, in every case.
    void ReleaseBundle();
    // Nothing when the path is already clear; otherwise clears it and unloads a live bundle
    // keeping the objects loaded from it.
    void UnLoadBundle();

private:
    int32_t mReferCount = 1;
};
