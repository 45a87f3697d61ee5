/*
 * Maps each loader call to the AssetMgr singleton, which owns the cache of bundle entries, while
 * this class keeps only a list of names. An asset load turns the name into a path, fetches the
 * entry, records the name and then reads the asset, at once or through an engine request. Scene
 * loads go straight to the cache and record nothing, so UnloadAllBundles does not reach their
 * bundles. Both unload calls rebuild the path from the name and keep the list in step.
 */
#include "KQFramework/AssetsLoader/InternalAssetBundle/InternalAssetBundleImp.h"

#include <algorithm>
#include <optional>

#include "Core/Bundle/AssetMgr.h"
#include "Core/Component/ObjectMgr.h"
#include "engine/bundles/Assets.h"

namespace KQFramework {

// mSb is handed over as the working buffer, so use the returned reference before the next call and
// copy it to keep it.
const std::string& InternalAssetBundleImp::BundlePath(const std::string& bundle) { return AssetMgr::BundlePathOf(bundle, mSb); }

std::shared_ptr<AssetBundleExt> InternalAssetBundleImp::EntryByTextRule(const std::string& bundle,
                                                                        const engine::Type& type) {
    AssetMgr* cache = AssetMgr::GetInstance();
    return type.Is<engine::TextAsset>() ? cache->getMemoryBundle(BundlePath(bundle)) : cache->getBundle(BundlePath(bundle));
}

// Loading a, b and then a again leaves a, b. The comparison is exact, and a name is recorded even
// when the cache returned no entry.
void InternalAssetBundleImp::Record(const std::string& bundle) {
    if (std::find(m_loadedBundleList.begin(), m_loadedBundleList.end(), bundle) == m_loadedBundleList.end())
        m_loadedBundleList.push_back(bundle);
}

void InternalAssetBundleImp::Initialize(std::function<void()> /*finishFunc*/) {}

void InternalAssetBundleImp::LoadAssetSyncOf(const std::string& bundle, const std::string& location,
                                             const engine::Type& type, ObjectCallback finishFunc) {
    auto entry = EntryByTextRule(bundle, type);
    // Recording comes before the callback, so a callback that unloads this bundle finds its name
    // in the list.
    Record(bundle);
    if (entry && finishFunc) finishFunc(entry->LoadAsset(location));
}

void InternalAssetBundleImp::LoadAssetSync(const std::string& bundle, const std::string& location,
                                           const engine::Type& /*type*/, ObjectCallback finishFunc) {
    // The type is ignored here: even a TextAsset request goes to the plain bundle. LoadAssetSyncOf
    // is the synchronous load that picks by type.
    auto entry = AssetMgr::GetInstance()->getBundle(BundlePath(bundle));
    Record(bundle);
    if (entry && finishFunc) finishFunc(entry->LoadAsset(location));
}

void InternalAssetBundleImp::LoadSceneSync(const std::string& bundle, const std::string& /*location*/,
                                           engine::LoadSceneMode /*sceneMode*/, std::function<void()> /*finishFunc*/) {
    AssetMgr::GetInstance()->LoadBundleScene(BundlePath(bundle));
}

void InternalAssetBundleImp::StartAsync(const std::string& bundle, const std::string& location, const engine::Type& type,
                                        ObjectCallback finishFunc) {
    auto entry = EntryByTextRule(bundle, type);
    Record(bundle);
    // An entry can exist without a live bundle; the name stays recorded, but no request starts.
    if (!entry || !entry->mBundle) return;
    auto request = entry->LoadAssetAsync(location);
    // The completion callback holds only the wrapper, never this loader.
    request->OnCompleted([finishFunc](engine::AsyncOperation& op) {
        if (finishFunc) finishFunc(static_cast<engine::AssetBundleRequest&>(op).asset());
    });
}

void InternalAssetBundleImp::LoadAssetAsyncOf(const std::string& bundle, const std::string& location,
                                              const engine::Type& type, ObjectCallback finishFunc) {
    StartAsync(bundle, location, type, std::move(finishFunc));
}

void InternalAssetBundleImp::LoadAssetAsync(const std::string& bundle, const std::string& location,
                                            const engine::Type& type, ObjectCallback finishFunc) {
    StartAsync(bundle, location, type, std::move(finishFunc));
}

void InternalAssetBundleImp::LoadSceneAsync(const std::string& bundle, const std::string& /*location*/,
                                            engine::LoadSceneMode /*sceneMode*/, std::function<void()> finishFunc) {
    auto [entry, load] = AssetMgr::GetInstance()->LoadBundleSceneAsync(BundlePath(bundle));
    if (!load) return;
    // The coroutine belongs to the main-loop component, so waiting for the scene needs nothing
    // from this loader.
    engine::Ref<ObjectMgr> host = ObjectMgr::sInstance;
    host->StartCoroutine(
        AssetMgr::FinishSceneLoad(load, entry, std::move(finishFunc), AssetMgr::SceneSettle::EndOfFrame));
}

void InternalAssetBundleImp::UnloadBundle(const std::string& name) {
    // The cache is told even when the name was never recorded, as with a scene's bundle. One erase
    // is enough because Record admits no duplicates.
    AssetMgr::GetInstance()->RemoveBundle(BundlePath(name));
    auto it = std::find(m_loadedBundleList.begin(), m_loadedBundleList.end(), name);
    if (it != m_loadedBundleList.end()) m_loadedBundleList.erase(it);
}

void InternalAssetBundleImp::UnloadAllBundles() {
    AssetMgr* cache = AssetMgr::GetInstance();
    for (const std::string& name : m_loadedBundleList) cache->RemoveBundle(BundlePath(name));
    m_loadedBundleList.clear();
}

std::string InternalAssetBundleImp::Dump() { return std::string(); }

}  // namespace KQFramework
