// Asset bundles: files in the engine's own bundle format (docs/BUNDLE_FORMAT.md) holding named
// assets (text assets, sprites, audio and video clips, object templates, a bundle manifest) and
// scene references. Main thread only, except the load counter.
//
// Loading: LoadFromFile and LoadFromMemory read and check the whole bundle at once; a missing
// file or bad data gives a null handle and writes exactly one console error. A loaded bundle
// stays loaded (and listed by GetAllLoadedAssetBundles) until Unload, even when no handle to it
// is kept, as the engine's bundles always have.
//
// Assets: LoadAsset gives the asset of that name (exact text first, then ignoring ASCII case);
// each asset is created once per loaded bundle, so two loads give the same object. The loaded
// object's name is the asset name's last path part without its extension. LoadAssetAsync gives a
// request that completes on the main thread at the start of a later frame (the main-thread
// queue); its completion callbacks run there.
//
// Unload(true) destroys every object loaded from the bundle (their handles test false);
// Unload(false) leaves them alive. Either way the bundle itself is destroyed: its handles test
// false and its operations raise MissingReferenceException.
//
// Scenes: a bundle may reference scenes. Each reference has a scene path (what
// GetAllScenePaths lists) and the name of a scene builder registered with
// SceneManager::RegisterScene. While the bundle is loaded, SceneManager::LoadScene and
// LoadSceneAsync accept the path; the builder is looked up when the load is asked for, so
// unloading the bundle afterwards does not cancel a load already asked for. The loaded scene is
// named after the path's file name without extension and has the path as its path.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/AsyncOperation.h"
#include "engine/core/Object.h"
#include "engine/core/Type.h"

namespace engine {

namespace bundles {
struct ParsedBundle;
}

// The request of an asynchronous asset load. asset() is null until the request is done, and
// stays null when the bundle has no such asset or was unloaded before the request completed.
class AssetBundleRequest final : public AsyncOperation {
public:
    const Ref<Object>& asset() const noexcept { return mAsset; }
    void SetAsset(Ref<Object> asset) { mAsset = std::move(asset); }

private:
    Ref<Object> mAsset;
};

class AssetBundle final : public Object {
    struct Passkey {};

public:
    static Ref<AssetBundle> LoadFromFile(const std::string& path);
    static Ref<AssetBundle> LoadFromMemory(std::span<const uint8_t> bytes);
    // The same, taking over the caller's buffer instead of copying it.
    static Ref<AssetBundle> LoadFromMemory(std::vector<uint8_t>&& bytes);
    static std::vector<Ref<AssetBundle>> GetAllLoadedAssetBundles();
    // How many bundle files LoadFromFile has opened since the process started (diagnostics for
    // tests and benchmarks; any thread).
    static uint64_t FileLoadCount() noexcept;

    // The asset of that name (any type); null when there is none. Scene references are not
    // assets.
    Ref<Object> LoadAsset(std::string_view name);
    // The asset of that name whose type is the given type or derives from it; null otherwise.
    Ref<Object> LoadAsset(std::string_view name, const Type& type);
    template <class T>
    Ref<T> LoadAsset(std::string_view name) {
        return DynamicRefCast<T>(LoadAsset(name, Type::Of<T>()));
    }

    std::shared_ptr<AssetBundleRequest> LoadAssetAsync(std::string_view name);
    std::shared_ptr<AssetBundleRequest> LoadAssetAsync(std::string_view name, const Type& type);
    template <class T>
    std::shared_ptr<AssetBundleRequest> LoadAssetAsync(std::string_view name) {
        return LoadAssetAsync(name, Type::Of<T>());
    }

    bool Contains(std::string_view name) const;
    std::vector<std::string> GetAllAssetNames() const;
    std::vector<std::string> GetAllScenePaths() const;
    // True for a bundle that references scenes.
    bool isStreamedSceneAssetBundle() const;

    void Unload(bool unloadAllLoadedObjects);

    AssetBundle(Passkey, std::unique_ptr<bundles::ParsedBundle> parsed);
    ~AssetBundle() override;

private:
    friend struct BundleAccess;
    static Ref<AssetBundle> Adopt(std::unique_ptr<bundles::ParsedBundle> parsed);
    Ref<Object> LoadEntry(size_t index);
    Ref<Object> Find(std::string_view name, const Type* type);

    std::unique_ptr<bundles::ParsedBundle> mParsed;
    std::vector<Ref<Object>> mLoaded;  // per entry, created on first load
    // Place in the list of loaded bundles, so that Unload takes it out in constant time.
    std::list<std::shared_ptr<AssetBundle>>::iterator mLoadedPosition;
};

}  // namespace engine
