// The asset-loader interface over the bundle cache (AssetMgr). Bundle names become bundle paths
// by the bundle key rule (lower-cased name + ".ab"). Text assets (a requested type of
// engine::TextAsset in the typed and asynchronous loads) come from encrypted bundles through the
// cache's decrypting road; everything else from plain bundles with their dependencies. The asset
// loads remember each bundle name as the caller gave it (once, in first-load order) so that
// UnloadAllBundles can release them together; note that "UI/Main" and "ui/main" are two names of
// one bundle path. Created by the game logic; main thread only.
//
// Callbacks: the synchronous loads call back before they return when the cache has an entry;
// the asynchronous loads when the engine completes the request (a later frame, main thread),
// never without a live bundle; LoadSceneAsync at the end of the frame in which it first sees
// the scene load done. Initialize and LoadSceneSync never call their callback. The scene loads
// take the first scene the bundle lists, in single mode (location and sceneMode are not
// consulted), then unload the scene bundle's entry keeping its objects; without a live bundle
// or a scene they load nothing and make no callback, and the entry (if any) is unloaded all the
// same. LoadSceneAsync runs on the main-loop component ObjectMgr::sInstance.
#pragma once

#include <string>
#include <vector>

#include "KQFramework/AssetsLoader/IAssets.h"

class AssetBundleExt;

namespace KQFramework {

class InternalAssetBundleImp : public IAssets {
public:
    using IAssets::LoadAssetAsync;
    using IAssets::LoadAssetSync;

    void Initialize(std::function<void()> finishFunc) override;
    void LoadAssetSync(const std::string& bundle, const std::string& location, const engine::Type& type,
                       ObjectCallback finishFunc) override;
    void LoadSceneSync(const std::string& bundle, const std::string& location, engine::LoadSceneMode sceneMode,
                       std::function<void()> finishFunc) override;
    void LoadAssetAsync(const std::string& bundle, const std::string& location, const engine::Type& type,
                        ObjectCallback finishFunc) override;
    void LoadSceneAsync(const std::string& bundle, const std::string& location, engine::LoadSceneMode sceneMode,
                        std::function<void()> finishFunc) override;
    void UnloadBundle(const std::string& name) override;
    void UnloadAllBundles() override;
    // The empty text.
    std::string Dump() override;

    // The bundle names recorded by the asset loads, in first-load order (for diagnostics).
    const std::vector<std::string>& LoadedBundleNames() const noexcept { return m_loadedBundleList; }

protected:
    void LoadAssetSyncOf(const std::string& bundle, const std::string& location, const engine::Type& type,
                         ObjectCallback finishFunc) override;
    void LoadAssetAsyncOf(const std::string& bundle, const std::string& location, const engine::Type& type,
                          ObjectCallback finishFunc) override;

private:
    const std::string& BundlePath(const std::string& bundle);
    std::shared_ptr<AssetBundleExt> EntryByTextRule(const std::string& bundle, const engine::Type& type);
    void Record(const std::string& bundle);
    // The body of both asynchronous loads.
    void StartAsync(const std::string& bundle, const std::string& location, const engine::Type& type,
                    ObjectCallback finishFunc);

    std::vector<std::string> m_loadedBundleList;
    std::string mSb;  // reused to build bundle paths
};

}  // namespace KQFramework
