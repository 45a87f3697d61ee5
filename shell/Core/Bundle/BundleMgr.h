// The game-facing bundle loader: the bundle API that the game logic and the shell call with
// bundle names ("UI/Main", "generated/hotfix") instead of bundle paths. A name becomes its path by
// the bundle key rule: the lower-cased name followed by AssetBundleConfig::SUFFIX (".ab"), so
// "UI/Main" is "ui/main.ab". Every load goes through the bundle cache (AssetMgr) without adding a
// reference, so one RemoveBundle or UnloadBundle releases a bundle however often it was read.
//
// Main thread only. The callback forms call back once, before they return, with the result or
// none; a missing callback is no error. Text loads (LoadText, LoadTextAsset) read encrypted
// bundles; errors of reading or decrypting them reach the caller (and the callback forms then do
// not call back). Nothing is logged.
//
// Scenes: LoadScene and LoadSceneAsync load the first scene the bundle lists, in single mode
// (their sceneName is not consulted), and then unload the bundle's entry keeping its objects;
// its dependencies stay cached. When there is no entry nothing happens; when the entry holds no
// live bundle, lists no scene, or the scene cannot be loaded, the entry is unloaded all the same
// and no scene load starts (LoadSceneAsync then never calls back). LoadSceneAsync runs on the
// main-loop component ObjectMgr::sInstance and calls back two frames after the frame in which it
// first sees the scene load done.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Core/Bundle/AssetBundleExt.h"
#include "Core/Bundle/AssetMgr.h"
#include "engine/bundles/Assets.h"
#include "engine/core/Coroutine.h"
#include "engine/core/Exceptions.h"
#include "engine/bundles/MediaAssets.h"

// GetInstance, TryGetInstance and DoDestroyInstance are the plain singletons' (SingletonBase.h).
class BundleMgr : public singleton_detail::PlainSingleton<singleton_detail::NoBase, BundleMgr> {
    friend class singleton_detail::PlainSingleton<singleton_detail::NoBase, BundleMgr>;

public:
    virtual ~BundleMgr() = default;
    BundleMgr(const BundleMgr&) = delete;
    BundleMgr& operator=(const BundleMgr&) = delete;

    void initData() {}

    bool PreLoadBundle(const std::string& bundleName);
    std::shared_ptr<AssetBundleExt> LoadBundle(const std::string& bundleName);

    engine::Ref<engine::Object> LoadPrefab(const std::string& bundleName, const std::string& assetName);
    engine::Ref<engine::Sprite> LoadSprite(const std::string& bundleName, const std::string& spriteName);
    engine::Ref<engine::AudioClip> LoadAudioClip(const std::string& bundleName, const std::string& audioName);
    // Loads the bundle alone, without its dependencies.
    engine::Ref<engine::VideoClip> LoadVideoClip(const std::string& bundleName, const std::string& videoName);
    template <class T>
    engine::Ref<T> LoadAsset(const std::string& bundleName, const std::string& assetName) {
        auto entry = AssetMgr::GetInstance()->getBundle(BundlePath(bundleName));
        return entry ? entry->LoadAsset<T>(assetName) : nullptr;
    }
    engine::Ref<engine::TextAsset> LoadTextAsset(const std::string& bundleName, const std::string& textName);
    // The text of the text asset, or none when there is no such text asset.
    std::optional<std::string> LoadText(const std::string& bundleName, const std::string& textName);

    void LoadPrefab(const std::string& bundleName, const std::string& assetName,
                    const std::function<void(engine::Ref<engine::Object>)>& finishFunc);
    void LoadSprite(const std::string& bundleName, const std::string& assetName,
                    const std::function<void(engine::Ref<engine::Sprite>)>& finishFunc);
    void LoadAudioClip(const std::string& bundleName, const std::string& assetName,
                       const std::function<void(engine::Ref<engine::AudioClip>)>& finishFunc);
    void LoadVideoClip(const std::string& bundleName, const std::string& assetName,
                       const std::function<void(engine::Ref<engine::VideoClip>)>& finishFunc);
    template <class T>
    void LoadAsset(const std::string& bundleName, const std::string& assetName,
                   const std::function<void(engine::Ref<T>)>& finishFunc) {
        auto asset = LoadAsset<T>(bundleName, assetName);
        if (finishFunc) finishFunc(asset);
    }
    void LoadTextAsset(const std::string& bundleName, const std::string& textName,
                       const std::function<void(engine::Ref<engine::TextAsset>)>& finishFunc);
    void LoadText(const std::string& bundleName, const std::string& textName,
                  const std::function<void(std::optional<std::string>)>& finishFunc);

    // A routine, not yet started: run it on a component of your own. At its first step it gets
    // the bundle (the path is built then); with a live bundle it starts the engine's
    // asynchronous load, waits for it, calls callBack with the asset as T (none when missing or
    // of another type) and ends one frame later. Without a live bundle it waits one frame and
    // ends without calling back. callBack must be given: the routine fails at the callback step
    // without one.
    template <class T>
    engine::Routine LoadAssetAsync(std::string bundleName, std::string assetName,
                                   std::function<void(engine::Ref<T>)> callBack) {
        return LoadAssetAsyncRoutine<T>(this, std::move(bundleName), std::move(assetName), std::move(callBack));
    }

    void LoadScene(const std::string& bundleName, const std::string& sceneName);
    void LoadSceneAsync(const std::string& bundleName, const std::string& sceneName, std::function<void()> callBack);

    // Releases the bundle destroying the objects loaded from it; UnloadBundle keeps them. One
    // reference of each dependency is released either way.
    void RemoveBundle(const std::string& bundleName);
    void UnloadBundle(const std::string& bundleName);

    // The bundle key rule, in the loader's reused builder: valid until the next call.
    const std::string& BundlePath(const std::string& bundleName);

protected:
    BundleMgr() = default;

private:
    template <class T>
    static engine::Routine LoadAssetAsyncRoutine(BundleMgr* self, std::string bundleName, std::string assetName,
                                                 std::function<void(engine::Ref<T>)> callBack) {
        auto entry = AssetMgr::GetInstance()->getBundle(self->BundlePath(bundleName));
        if (!entry || !entry->mBundle) {
            co_await engine::NextFrame{};
            co_return;
        }
        std::shared_ptr<engine::AssetBundleRequest> request = entry->LoadAssetAsync(assetName);
        co_await engine::WaitForAsync(request);
        if (!callBack) throw engine::NullReferenceException("Object reference not set to an instance of an object.");
        callBack(engine::DynamicRefCast<T>(request->asset()));
        co_await engine::NextFrame{};
    }

    std::string mSb;  // reused to build bundle paths
};
