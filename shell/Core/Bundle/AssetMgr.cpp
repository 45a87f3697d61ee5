#include "Core/Bundle/AssetMgr.h"

#include "engine/core/SceneManager.h"

#include <algorithm>
#include <cctype>

#include "Core/Config/AssetBundleConfig.h"
#include "Core/Util/AESUtils.h"

namespace {

constexpr const char* kManifestAsset = "AssetBundleManifest";

}  // namespace

const std::string& AssetMgr::BundlePathOf(std::string_view bundleName, std::string& out) {
    out.clear();
    for (char c : bundleName) out.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    out += AssetBundleConfig::SUFFIX();
    return out;
}

const std::string& AssetMgr::FilePath(const std::string& name) {
    mSb.clear();
    mSb += AssetBundleConfig::AssetBundle_PATH();
    mSb += name;
    return mSb;
}

std::shared_ptr<AssetBundleExt> AssetMgr::FindCached(const std::string& abPath) const {
    auto it = mAssetBundleDict.find(abPath);
    return it == mAssetBundleDict.end() ? nullptr : it->second;
}

std::shared_ptr<AssetBundleExt> AssetMgr::LoadAssetBundle(const std::string& abPath) {
    if (auto hit = FindCached(abPath)) return hit;
    return loadAb(abPath, std::string());
}

std::shared_ptr<AssetBundleExt> AssetMgr::LoadVideoBundle(const std::string& abPath) {
    if (auto hit = FindCached(abPath)) return hit;
    return loadVideoAb(abPath);
}

std::shared_ptr<AssetBundleExt> AssetMgr::getMemoryBundle(const std::string& abPath) {
    if (auto hit = FindCached(abPath)) return hit;
    engine::Ref<engine::AssetBundle> bundle = Util::AESUtils::AESDecryptAb(FilePath(abPath));
    auto entry = std::make_shared<AssetBundleExt>(std::move(bundle), abPath);
    mAssetBundleDict[abPath] = entry;
    return entry;
}

bool AssetMgr::LoadManifest() {
    if (mManifest) return true;
    mManifestBundle = engine::AssetBundle::LoadFromFile(FilePath(AssetBundleConfig::ASSET_FILENAME()));
    if (mManifestBundle) {
        mManifest = mManifestBundle->LoadAsset<engine::AssetBundleManifest>(kManifestAsset);
        if (!mManifest) {
            // A manifest bundle without its manifest is let go at once, so that the next try
            // reads the file afresh instead of leaving this copy loaded.
            mManifestBundle->Unload(true);
            mManifestBundle.reset();
        }
    }
    return static_cast<bool>(mManifest);
}

std::shared_ptr<AssetBundleExt> AssetMgr::loadAb(const std::string& abPath, const std::string& parentPath) {
    if (auto hit = FindCached(abPath)) {
        hit->Hold();
        return hit;
    }
    if (!LoadManifest()) return nullptr;
    // A bundle still being loaded further up this load closes a cycle: it is loaded (and
    // counted) by its own outer step, so it is not entered again.
    if (std::find(mLoading.begin(), mLoading.end(), abPath) != mLoading.end()) return nullptr;

    // A copy, which the entry keeps: the list must not change under the loop whatever a
    // dependency load does.
    std::vector<std::string> depends = mManifest->GetAllDependencies(abPath);
    mLoading.push_back(abPath);
    struct PopOnExit {
        std::vector<std::string>& loading;
        ~PopOnExit() { loading.pop_back(); }
    } pop{mLoading};
    for (const std::string& dep : depends) {
        if (!parentPath.empty() && dep == parentPath) continue;
        loadAb(dep, abPath);
    }

    engine::Ref<engine::AssetBundle> bundle = engine::AssetBundle::LoadFromFile(FilePath(abPath));
    if (!bundle) return nullptr;
    auto entry = std::make_shared<AssetBundleExt>(std::move(bundle), abPath, std::move(depends));
    mAssetBundleDict[abPath] = entry;
    return entry;
}

std::shared_ptr<AssetBundleExt> AssetMgr::loadVideoAb(const std::string& abPath) {
    engine::Ref<engine::AssetBundle> bundle = engine::AssetBundle::LoadFromFile(FilePath(abPath));
    if (!bundle) return nullptr;
    auto entry = std::make_shared<AssetBundleExt>(std::move(bundle), abPath);
    mAssetBundleDict[abPath] = entry;
    return entry;
}

void AssetMgr::RemoveBundle(const std::string& abPath) { Release(abPath, true); }

void AssetMgr::UnLoadBundle(const std::string& abPath) { Release(abPath, false); }

void AssetMgr::Release(const std::string& abPath, bool destroyObjects) {
    auto entry = FindCached(abPath);
    if (!entry) return;
    entry->unHold();
    mAssetBundleDict.erase(abPath);
    if (destroyObjects)
        entry->ReleaseBundle();
    else
        entry->UnLoadBundle();
    for (const std::string& dep : entry->mDepends) removeDependBundles(dep);
}

void AssetMgr::removeDependBundles(const std::string& bundleName) {
    auto entry = FindCached(bundleName);
    if (!entry) return;
    entry->unHold();
    if (entry->ReferCount() > 0) return;
    mAssetBundleDict.erase(bundleName);
    entry->UnLoadBundle();
    for (const std::string& dep : entry->mDepends) removeDependBundles(dep);
}

void AssetMgr::UnLoadBundle(const std::shared_ptr<AssetBundleExt>& bundle) {
    std::shared_ptr<AssetBundleExt> keep = bundle;  // the argument may be the map's own reference
    if (!keep || keep->abPath.empty()) return;
    mAssetBundleDict.erase(keep->abPath);
    keep->UnLoadBundle();
}

void AssetMgr::Clear() {
    auto entries = std::move(mAssetBundleDict);
    mAssetBundleDict.clear();
    for (auto& [path, entry] : entries) entry->ReleaseBundle();
    if (mManifestBundle) mManifestBundle->Unload(true);
    mManifestBundle.reset();
    mManifest.reset();
}

void AssetMgr::LoadBundleScene(const std::string& abPath) {
    auto entry = LoadAssetBundle(abPath);
    if (!entry) return;
    if (auto path = entry->FirstScenePath()) engine::SceneManager::LoadScene(*path, engine::LoadSceneMode::Single);
    UnLoadBundle(entry);
}

std::pair<std::shared_ptr<AssetBundleExt>, std::shared_ptr<engine::AsyncOperation>> AssetMgr::LoadBundleSceneAsync(
    const std::string& abPath) {
    auto entry = LoadAssetBundle(abPath);
    if (!entry) return {};
    std::shared_ptr<engine::AsyncOperation> load;
    if (auto path = entry->FirstScenePath()) load = engine::SceneManager::LoadSceneAsync(*path, engine::LoadSceneMode::Single);
    if (!load) {
        UnLoadBundle(entry);
        return {};
    }
    return {std::move(entry), std::move(load)};
}

engine::Routine AssetMgr::FinishSceneLoad(std::shared_ptr<engine::AsyncOperation> load,
                                          std::shared_ptr<AssetBundleExt> entry, std::function<void()> callBack,
                                          SceneSettle settle) {
    while (!load->isDone()) co_await engine::NextFrame{};
    if (settle == SceneSettle::TwoFrames) {
        co_await engine::NextFrame{};
        co_await engine::NextFrame{};
    } else {
        co_await engine::WaitForEndOfFrame{};
    }
    load->SetAllowSceneActivation(true);
    if (entry) GetInstance()->UnLoadBundle(entry);
    if (callBack) callBack();
}
