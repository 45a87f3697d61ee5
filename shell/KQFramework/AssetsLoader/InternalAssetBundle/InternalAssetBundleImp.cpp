#include "KQFramework/AssetsLoader/InternalAssetBundle/InternalAssetBundleImp.h"

#include <algorithm>
#include <cctype>
#include <optional>

#include "Core/Bundle/AssetMgr.h"
#include "Core/Component/ObjectMgr.h"
#include "Core/Config/AssetBundleConfig.h"
#include "engine/bundles/Assets.h"
#include "engine/core/Coroutine.h"

namespace KQFramework {

namespace {

engine::Routine FinishSceneAtEndOfFrame(std::shared_ptr<engine::AsyncOperation> load,
                                        std::shared_ptr<AssetBundleExt> entry, std::function<void()> finishFunc) {
    while (!load->isDone()) co_await engine::NextFrame{};
    co_await engine::WaitForEndOfFrame{};
    load->SetAllowSceneActivation(true);
    if (entry) AssetMgr::GetInstance()->UnLoadBundle(entry);
    if (finishFunc) finishFunc();
}

}  // namespace

const std::string& InternalAssetBundleImp::BundlePath(const std::string& bundle) {
    mSb.clear();
    for (char c : bundle) mSb.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    mSb += AssetBundleConfig::SUFFIX();
    return mSb;
}

std::shared_ptr<AssetBundleExt> InternalAssetBundleImp::EntryByTextRule(const std::string& bundle,
                                                                        const engine::Type& type) {
    AssetMgr* cache = AssetMgr::GetInstance();
    return type.Is<engine::TextAsset>() ? cache->getMemoryBundle(BundlePath(bundle)) : cache->getBundle(BundlePath(bundle));
}

void InternalAssetBundleImp::Record(const std::string& bundle) {
    if (std::find(m_loadedBundleList.begin(), m_loadedBundleList.end(), bundle) == m_loadedBundleList.end())
        m_loadedBundleList.push_back(bundle);
}

void InternalAssetBundleImp::Initialize(std::function<void()> /*finishFunc*/) {}

void InternalAssetBundleImp::LoadAssetSyncOf(const std::string& bundle, const std::string& location,
                                             const engine::Type& type, ObjectCallback finishFunc) {
    auto entry = EntryByTextRule(bundle, type);
    Record(bundle);
    if (entry && finishFunc) finishFunc(entry->LoadAsset(location));
}

void InternalAssetBundleImp::LoadAssetSync(const std::string& bundle, const std::string& location,
                                           const engine::Type& /*type*/, ObjectCallback finishFunc) {
    auto entry = AssetMgr::GetInstance()->getBundle(BundlePath(bundle));
    Record(bundle);
    if (entry && finishFunc) finishFunc(entry->LoadAsset(location));
}

void InternalAssetBundleImp::LoadSceneSync(const std::string& bundle, const std::string& /*location*/,
                                           engine::LoadSceneMode /*sceneMode*/, std::function<void()> /*finishFunc*/) {
    AssetMgr::GetInstance()->LoadBundleScene(BundlePath(bundle));
}

void InternalAssetBundleImp::StartAsync(const std::shared_ptr<AssetBundleExt>& entry, const std::string& location,
                                        ObjectCallback finishFunc) {
    if (!entry || !entry->mBundle) return;
    auto request = entry->LoadAssetAsync(location);
    // The completion callback holds only the wrapper, never this loader.
    request->OnCompleted([finishFunc](engine::AsyncOperation& op) {
        if (finishFunc) finishFunc(static_cast<engine::AssetBundleRequest&>(op).asset());
    });
}

void InternalAssetBundleImp::LoadAssetAsyncOf(const std::string& bundle, const std::string& location,
                                              const engine::Type& type, ObjectCallback finishFunc) {
    auto entry = EntryByTextRule(bundle, type);
    Record(bundle);
    StartAsync(entry, location, std::move(finishFunc));
}

void InternalAssetBundleImp::LoadAssetAsync(const std::string& bundle, const std::string& location,
                                            const engine::Type& type, ObjectCallback finishFunc) {
    auto entry = EntryByTextRule(bundle, type);
    Record(bundle);
    StartAsync(entry, location, std::move(finishFunc));
}

void InternalAssetBundleImp::LoadSceneAsync(const std::string& bundle, const std::string& /*location*/,
                                            engine::LoadSceneMode /*sceneMode*/, std::function<void()> finishFunc) {
    auto [entry, load] = AssetMgr::GetInstance()->LoadBundleSceneAsync(BundlePath(bundle));
    if (!load) return;
    engine::Ref<ObjectMgr> host = ObjectMgr::sInstance;
    host->StartCoroutine(FinishSceneAtEndOfFrame(load, entry, std::move(finishFunc)));
}

void InternalAssetBundleImp::UnloadBundle(const std::string& name) {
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
