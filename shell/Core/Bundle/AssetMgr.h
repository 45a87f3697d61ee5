// The bundle cache: the one place where asset bundles are loaded from the writable bundle root
// (AssetBundleConfig::AssetBundle_PATH) and released again. One entry per bundle path; before a
// bundle it loads every bundle the manifest bundle ("AssetBundle") lists as its dependency, and
// it counts references so that a dependency goes when the last bundle that brought it in is
// released. Bundles stored encrypted are decrypted whole and loaded from memory
// (getMemoryBundle). Used by BundleMgr, InternalAssetBundleImp and the game logic.
//
// Main thread only: every operation drives the engine's bundle loading. The instance lock
// guards only the creation and destruction of the instance. Writes no log lines: a missing
// bundle is a none result (the engine's own load error aside).
//
// Counting: a hit through the public getters never changes a count; a reference is added only
// when a cached bundle is reached again as a dependency of a bundle being loaded. For X -> {Y, Z}
// and Y -> {Z}, loading X leaves X 1, Y 1, Z 2, and RemoveBundle(X) empties the cache again.
//
// Cycles: a dependency equal to the bundle that is loading it is skipped (the parent rule), and
// so is any dependency that is itself still being loaded further up the same load (a longer
// cycle), so every bundle of a cycle is loaded once and the recursion ends.
#pragma once

#include <functional>
#include <memory>
#include <utility>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Core/Bundle/AssetBundleExt.h"
#include "Core/Singleton/SingletonBase.h"
#include "engine/bundles/AssetBundle.h"
#include "engine/core/AsyncOperation.h"
#include "engine/core/Coroutine.h"
#include "engine/bundles/AssetBundleManifest.h"

// GetInstance, TryGetInstance and DoDestroyInstance are the plain singletons' (SingletonBase.h).
class AssetMgr : public singleton_detail::PlainSingleton<singleton_detail::NoBase, AssetMgr> {
    friend class singleton_detail::PlainSingleton<singleton_detail::NoBase, AssetMgr>;

public:
    virtual ~AssetMgr() = default;
    AssetMgr(const AssetMgr&) = delete;
    AssetMgr& operator=(const AssetMgr&) = delete;

    // The bundle key rule of the loaders: the bundle path of a bundle name (the path without its
    // extension, in any letter case) is the lower-cased name followed by AssetBundleConfig::SUFFIX,
    // so "UI/Main" is "ui/main.ab". Built in `out`, which is cleared first, and returned.
    // Lower-casing is the invariant culture's, which for bundle names (ASCII paths) is ASCII's.
    static const std::string& BundlePathOf(std::string_view bundleName, std::string& out);

    // Does nothing; start-up calls it right after GetInstance.
    void initData() {}

    // A cached entry unchanged (count included); otherwise a load with dependencies. None when
    // the manifest or the bundle cannot be loaded.
    std::shared_ptr<AssetBundleExt> LoadAssetBundle(const std::string& abPath);
    std::shared_ptr<AssetBundleExt> getBundle(const std::string& abPath) { return LoadAssetBundle(abPath); }
    // Loads the bundle, asks for a single-mode load of its first scene (when it has one) and
    // unloads the entry again, keeping what was loaded from it.
    void LoadBundleScene(const std::string& abPath);
    // Loads the bundle and starts a single-mode asynchronous load of its first scene, giving the
    // entry and the load. Without a bundle nothing happens; when it has no scene that can load,
    // the entry is unloaded again. Either way the result is then empty.
    std::pair<std::shared_ptr<AssetBundleExt>, std::shared_ptr<engine::AsyncOperation>> LoadBundleSceneAsync(
        const std::string& abPath);
    // The end of an asynchronous scene load from a bundle (LoadBundleSceneAsync), as a routine
    // for the main-loop component: waits until the load is done, then `settle`, allows the
    // scene's activation, unloads the scene bundle's entry keeping its objects and calls callBack
    // when set.
    enum class SceneSettle { TwoFrames, EndOfFrame };
    static engine::Routine FinishSceneLoad(std::shared_ptr<engine::AsyncOperation> load,
                                           std::shared_ptr<AssetBundleExt> entry, std::function<void()> callBack,
                                           SceneSettle settle);
    // A cached entry unchanged; otherwise a load without dependencies.
    std::shared_ptr<AssetBundleExt> LoadVideoBundle(const std::string& abPath);
    // A cached entry unchanged; otherwise the whole-file decrypt and a load from memory, without
    // dependencies. The entry is cached even when the decrypted bytes are no bundle; errors of
    // reading or decrypting the file reach the caller and cache nothing.
    std::shared_ptr<AssetBundleExt> getMemoryBundle(const std::string& abPath);

    // Removes the entry whatever its count, destroying the objects loaded from it, then releases
    // one reference of each of its dependencies. Nothing when the path is not cached.
    void RemoveBundle(const std::string& abPath);
    // The same, keeping the objects already loaded from the entry.
    void UnLoadBundle(const std::string& abPath);
    // Unloads that entry alone (objects kept), without looking at counts; its dependencies stay
    // cached. Nothing for an entry already released.
    void UnLoadBundle(const std::shared_ptr<AssetBundleExt>& bundle);
    // Releases every entry (objects destroyed) and forgets the manifest, so that the next load
    // with dependencies reads the manifest bundle again.
    void Clear();

    // Diagnostics for tests and tools: the cached entry of a path (none when not cached) and the
    // number of entries. They never load anything.
    std::shared_ptr<AssetBundleExt> FindCached(const std::string& abPath) const;
    size_t CachedCount() const noexcept { return mAssetBundleDict.size(); }

protected:
    AssetMgr() = default;

private:
    std::shared_ptr<AssetBundleExt> loadAb(const std::string& abPath, const std::string& parentPath);
    std::shared_ptr<AssetBundleExt> loadVideoAb(const std::string& abPath);
    void removeDependBundles(const std::string& bundleName);
    // RemoveBundle (objects destroyed) and UnLoadBundle (objects kept) by path.
    void Release(const std::string& abPath, bool destroyObjects);
    bool LoadManifest();
    const std::string& FilePath(const std::string& name);

    std::string mSb;  // reused to build file paths
    engine::Ref<engine::AssetBundle> mManifestBundle;
    engine::Ref<engine::AssetBundleManifest> mManifest;
    std::unordered_map<std::string, std::shared_ptr<AssetBundleExt>> mAssetBundleDict;
    std::vector<std::string> mLoading;  // bundle paths of the load with dependencies in progress, outermost first
};
