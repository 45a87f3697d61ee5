#include "Core/Bundle/BundleMgr.h"

#include "Core/Component/ObjectMgr.h"
#include "engine/core/SceneManager.h"

const std::string& BundleMgr::BundlePath(const std::string& bundleName) { return AssetMgr::BundlePathOf(bundleName, mSb); }

bool BundleMgr::PreLoadBundle(const std::string& bundleName) {
    return AssetMgr::GetInstance()->LoadAssetBundle(BundlePath(bundleName)) != nullptr;
}

std::shared_ptr<AssetBundleExt> BundleMgr::LoadBundle(const std::string& bundleName) {
    return AssetMgr::GetInstance()->LoadAssetBundle(BundlePath(bundleName));
}

engine::Ref<engine::Object> BundleMgr::LoadPrefab(const std::string& bundleName, const std::string& assetName) {
    auto entry = AssetMgr::GetInstance()->getBundle(BundlePath(bundleName));
    return entry ? entry->LoadAsset(assetName) : nullptr;
}

engine::Ref<engine::Sprite> BundleMgr::LoadSprite(const std::string& bundleName, const std::string& spriteName) {
    return LoadAsset<engine::Sprite>(bundleName, spriteName);
}

engine::Ref<engine::AudioClip> BundleMgr::LoadAudioClip(const std::string& bundleName, const std::string& audioName) {
    return LoadAsset<engine::AudioClip>(bundleName, audioName);
}

engine::Ref<engine::VideoClip> BundleMgr::LoadVideoClip(const std::string& bundleName, const std::string& videoName) {
    auto entry = AssetMgr::GetInstance()->LoadVideoBundle(BundlePath(bundleName));
    return entry ? entry->LoadAsset<engine::VideoClip>(videoName) : nullptr;
}

engine::Ref<engine::TextAsset> BundleMgr::LoadTextAsset(const std::string& bundleName, const std::string& textName) {
    auto entry = AssetMgr::GetInstance()->getMemoryBundle(BundlePath(bundleName));
    return entry ? entry->LoadAsset<engine::TextAsset>(textName) : nullptr;
}

std::optional<std::string> BundleMgr::LoadText(const std::string& bundleName, const std::string& textName) {
    auto text = LoadTextAsset(bundleName, textName);
    if (!text) return std::nullopt;
    return text->text();
}

void BundleMgr::LoadPrefab(const std::string& bundleName, const std::string& assetName,
                           const std::function<void(engine::Ref<engine::Object>)>& finishFunc) {
    auto asset = LoadPrefab(bundleName, assetName);
    if (finishFunc) finishFunc(asset);
}

void BundleMgr::LoadSprite(const std::string& bundleName, const std::string& assetName,
                           const std::function<void(engine::Ref<engine::Sprite>)>& finishFunc) {
    auto asset = LoadSprite(bundleName, assetName);
    if (finishFunc) finishFunc(asset);
}

void BundleMgr::LoadAudioClip(const std::string& bundleName, const std::string& assetName,
                              const std::function<void(engine::Ref<engine::AudioClip>)>& finishFunc) {
    auto asset = LoadAudioClip(bundleName, assetName);
    if (finishFunc) finishFunc(asset);
}

void BundleMgr::LoadVideoClip(const std::string& bundleName, const std::string& assetName,
                              const std::function<void(engine::Ref<engine::VideoClip>)>& finishFunc) {
    auto asset = LoadVideoClip(bundleName, assetName);
    if (finishFunc) finishFunc(asset);
}

void BundleMgr::LoadTextAsset(const std::string& bundleName, const std::string& textName,
                              const std::function<void(engine::Ref<engine::TextAsset>)>& finishFunc) {
    auto asset = LoadTextAsset(bundleName, textName);
    if (finishFunc) finishFunc(asset);
}

void BundleMgr::LoadText(const std::string& bundleName, const std::string& textName,
                         const std::function<void(std::optional<std::string>)>& finishFunc) {
    auto text = LoadText(bundleName, textName);
    if (finishFunc) finishFunc(std::move(text));
}

void BundleMgr::LoadScene(const std::string& bundleName, const std::string& /*sceneName*/) {
    AssetMgr::GetInstance()->LoadBundleScene(BundlePath(bundleName));
}

void BundleMgr::LoadSceneAsync(const std::string& bundleName, const std::string& /*sceneName*/,
                               std::function<void()> callBack) {
    auto [entry, load] = AssetMgr::GetInstance()->LoadBundleSceneAsync(BundlePath(bundleName));
    if (!load) return;
    engine::Ref<ObjectMgr> host = ObjectMgr::sInstance;
    host->StartCoroutine(AssetMgr::FinishSceneLoad(load, entry, std::move(callBack), AssetMgr::SceneSettle::TwoFrames));
}

void BundleMgr::RemoveBundle(const std::string& bundleName) { AssetMgr::GetInstance()->RemoveBundle(BundlePath(bundleName)); }

void BundleMgr::UnloadBundle(const std::string& bundleName) { AssetMgr::GetInstance()->UnLoadBundle(BundlePath(bundleName)); }
