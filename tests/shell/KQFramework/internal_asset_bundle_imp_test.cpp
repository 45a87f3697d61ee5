#include <gtest/gtest.h>

#include "Core/Component/ObjectMgr.h"
#include "KQFramework/AssetsLoader/InternalAssetBundle/InternalAssetBundleImp.h"
#include "engine/bundles/Assets.h"
#include "engine/core/Console.h"
#include "engine/core/SceneObject.h"
#include "engine/bundles/MediaAssets.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "shell/Core/Bundle/BundleFixture.h"

namespace {

using KQFramework::InternalAssetBundleImp;

class InternalAssetBundleImpTest : public bundletest::BundleFixture {
protected:
    InternalAssetBundleImp assets;
};

}  // namespace

TEST_F(InternalAssetBundleImpTest, TextAssetTypeTakesTheEncryptedRoadOtherTypesThePlainOne) {
    UseSessionKey();
    Encrypted("generated/configs.ab");
    Encrypted("generated/hotfix.ab");
    Plain("ui/main.ab");
    Manifest({{"ui/main.ab", {}}});

    engine::Ref<engine::TextAsset> text;
    assets.LoadAssetSync<engine::TextAsset>("Generated/Configs", TextName("configs.ab"),
                                            [&](engine::Ref<engine::TextAsset> t) { text = t; });
    ASSERT_TRUE(text);
    EXPECT_EQ(text->text(), "generated/configs.ab");

    engine::Ref<engine::Sprite> sprite;
    assets.LoadAssetSync<engine::Sprite>("UI/Main", SpriteName("main.ab"), [&](engine::Ref<engine::Sprite> s) { sprite = s; });
    EXPECT_TRUE(sprite);

    // The text type on the by-type value load does not change its road: plain, so the encrypted
    // file is read as a plain bundle and fails.
    int calls = 0;
    engine::ScopedConsoleCapture capture;
    assets.LoadAssetSync("Generated/Hotfix", TextName("hotfix.ab"), engine::Type::Of<engine::TextAsset>(),
                         [&](engine::Ref<engine::Object>) { ++calls; });
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(capture.Contains(engine::LogType::Error, "wrong magic"));
    EXPECT_EQ(assets.LoadedBundleNames(),
              (std::vector<std::string>{"Generated/Configs", "UI/Main", "Generated/Hotfix"}));
}

TEST_F(InternalAssetBundleImpTest, AssetLoadsFromAnUnloadableBundleNeverCallBackButRecordTheName) {
    Manifest({});
    int calls = 0;
    auto count = [&](engine::Ref<engine::Object>) { ++calls; };
    engine::ScopedConsoleCapture capture;
    assets.LoadAssetSync<engine::Sprite>("Gone", "a", [&](engine::Ref<engine::Sprite>) { ++calls; });
    assets.LoadAssetSync("Gone", "a", engine::Type::Of<engine::Sprite>(), count);
    assets.LoadAssetAsync<engine::Sprite>("Gone", "a", [&](engine::Ref<engine::Sprite>) { ++calls; });
    assets.LoadAssetAsync("Gone", "a", engine::Type::Of<engine::Sprite>(), count);
    Frames(3);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(assets.LoadedBundleNames(), (std::vector<std::string>{"Gone"}));
}

TEST_F(InternalAssetBundleImpTest, SyncTypedLoadRaisesOnAnotherTypeWhileAsyncPassesNone) {
    Plain("ui/main.ab");
    Manifest({{"ui/main.ab", {}}});
    bool called = false;
    EXPECT_THROW(assets.LoadAssetSync<engine::AudioClip>("UI/Main", SpriteName("main.ab"),
                                                         [&](engine::Ref<engine::AudioClip>) { called = true; }),
                 engine::InvalidCastException);
    EXPECT_FALSE(called);
    assets.LoadAssetSync<engine::AudioClip>("UI/Main", "Assets/none.wav", [&](engine::Ref<engine::AudioClip> a) {
        called = true;
        EXPECT_FALSE(a);  // missing: none, no failure
    });
    EXPECT_TRUE(called);

    int calls = 0;
    engine::Ref<engine::AudioClip> clip;
    assets.LoadAssetAsync<engine::AudioClip>("UI/Main", SpriteName("main.ab"), [&](engine::Ref<engine::AudioClip> a) {
        ++calls;
        clip = a;
    });
    engine::Ref<engine::Object> untyped;
    assets.LoadAssetAsync("UI/Main", SpriteName("main.ab"), engine::Type::Of<engine::AudioClip>(),
                          [&](engine::Ref<engine::Object> o) { untyped = o; });
    EXPECT_EQ(calls, 0);  // only when the engine completes the request
    Frame();
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(clip);
    EXPECT_TRUE(engine::DynamicRefCast<engine::Sprite>(untyped));  // by type value: passed untyped
}

TEST_F(InternalAssetBundleImpTest, AsyncLoadWithoutCallbackStillLoads) {
    Plain("ui/main.ab");
    Manifest({{"ui/main.ab", {}}});
    assets.LoadAssetAsync<engine::Sprite>("UI/Main", SpriteName("main.ab"), nullptr);
    EXPECT_TRUE(Cache().FindCached("ui/main.ab"));
    Frame();  // completes with nothing to call
}

TEST_F(InternalAssetBundleImpTest, EncryptedBytesThatAreNoBundleCallBackWithNoneSyncAndNeverAsync) {
    UseSessionKey();
    EncryptedBytes("generated/configs.ab", std::vector<uint8_t>(48, 3));
    engine::ScopedConsoleCapture capture;
    int syncCalls = 0, asyncCalls = 0;
    assets.LoadAssetSync<engine::TextAsset>("generated/configs", "x", [&](engine::Ref<engine::TextAsset> t) {
        ++syncCalls;
        EXPECT_FALSE(t);
    });
    assets.LoadAssetAsync<engine::TextAsset>("generated/configs", "x", [&](engine::Ref<engine::TextAsset>) { ++asyncCalls; });
    Frames(2);
    EXPECT_EQ(syncCalls, 1);
    EXPECT_EQ(asyncCalls, 0);
}

TEST_F(InternalAssetBundleImpTest, NamesOfOnePathInTwoCasesAreBothRecordedAndReleasedOnce) {
    Plain("ui/main.ab");
    Plain("ui/other.ab");
    Plain("shared.ab");
    Manifest({{"ui/main.ab", {"shared.ab"}}, {"ui/other.ab", {"shared.ab"}}, {"shared.ab", {}}});
    auto keepOther = Cache().LoadAssetBundle("ui/other.ab");
    auto noop = [](engine::Ref<engine::Object>) {};
    assets.LoadAssetSync("UI/Main", TextName("main.ab"), engine::Type::Of<engine::TextAsset>(), noop);
    assets.LoadAssetSync("ui/main", TextName("main.ab"), engine::Type::Of<engine::TextAsset>(), noop);
    EXPECT_EQ(assets.LoadedBundleNames(), (std::vector<std::string>{"UI/Main", "ui/main"}));
    ASSERT_EQ(Cache().FindCached("shared.ab")->ReferCount(), 2);  // brought in by both bundles

    assets.UnloadAllBundles();
    EXPECT_FALSE(Cache().FindCached("ui/main.ab"));
    ASSERT_TRUE(Cache().FindCached("shared.ab"));  // two releases would have taken it
    EXPECT_EQ(Cache().FindCached("shared.ab")->ReferCount(), 1);
    EXPECT_TRUE(assets.LoadedBundleNames().empty());
}

TEST_F(InternalAssetBundleImpTest, UnloadBundleReleasesThePathOfTheNameAndDestroysItsObjects) {
    Plain("ui/main.ab");
    Manifest({{"ui/main.ab", {}}});
    engine::Ref<engine::Sprite> sprite;
    assets.LoadAssetSync<engine::Sprite>("UI/Main", SpriteName("main.ab"), [&](engine::Ref<engine::Sprite> s) { sprite = s; });
    ASSERT_TRUE(sprite);
    assets.UnloadBundle("UI/Main");
    EXPECT_FALSE(Cache().FindCached("ui/main.ab"));
    EXPECT_FALSE(sprite);
    EXPECT_TRUE(assets.LoadedBundleNames().empty());
    assets.UnloadBundle("UI/Never");  // nothing cached, nothing recorded: no change
    EXPECT_EQ(assets.Dump(), "");
}

TEST_F(InternalAssetBundleImpTest, SceneLoadsUseTheFirstSceneAndCallBackAtTheEndOfTheFrameSeenDone) {
    engine::SceneObject::Create("ObjectMgr")->AddComponent<ObjectMgr>();
    int64_t builtAt = -1;
    engine::SceneManager::RegisterScene("Battle", [&] { builtAt = engine::Time::frameCount(); });
    Plain("scenes/battle.ab", [](engine::AssetBundleBuilder& b) { b.AddScene("Assets/Scenes/Battle.scene", "Battle"); });
    Manifest({{"scenes/battle.ab", {}}});
    Frame();

    bool syncCalled = false;
    assets.LoadSceneSync("Scenes/Battle", "ignored", engine::LoadSceneMode::Additive, [&] { syncCalled = true; });
    EXPECT_FALSE(Cache().FindCached("scenes/battle.ab"));
    Frame();
    EXPECT_EQ(builtAt, engine::Time::frameCount());
    EXPECT_FALSE(syncCalled);
    EXPECT_TRUE(assets.LoadedBundleNames().empty());  // scene loads record nothing

    // The end of the frame: after every component's LateUpdate of that frame.
    const int64_t start = engine::Time::frameCount();
    int64_t calledAt = -1;
    assets.LoadSceneAsync("Scenes/Battle", "", engine::LoadSceneMode::Single, [&] {
        calledAt = engine::Time::frameCount();
        EXPECT_FALSE(Cache().FindCached("scenes/battle.ab"));
    });
    Frames(3);
    EXPECT_EQ(builtAt, start + 1);
    EXPECT_EQ(calledAt, start + 1);
}
