#include <gtest/gtest.h>

#include "Core/Bundle/BundleMgr.h"
#include "Core/Component/ObjectMgr.h"
#include "engine/bundles/Assets.h"
#include "engine/core/Console.h"
#include "engine/core/SceneObject.h"
#include "engine/bundles/MediaAssets.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "shell/Core/Bundle/BundleFixture.h"

namespace {

using bundletest::BundleFixture;

class Runner : public engine::GameComponent {};

class BundleMgrTest : public BundleFixture {
protected:
    static BundleMgr& Loader() { return *BundleMgr::GetInstance(); }
    static int64_t FrameNo() { return engine::Time::frameCount(); }

    // A main-loop component, as the launch scene has one.
    void StartMainLoop() { engine::SceneObject::Create("ObjectMgr")->AddComponent<ObjectMgr>(); }
};

}  // namespace

TEST_F(BundleMgrTest, BundleNamesBecomeLowerCasePathsWithTheSuffix) {
    Plain("ui/main.ab");
    Manifest({{"ui/main.ab", {}}});
    EXPECT_EQ(Loader().BundlePath("UI/Main"), "ui/main.ab");
    auto prefab = Loader().LoadPrefab("UI/Main", TextName("main.ab"));
    ASSERT_TRUE(prefab);
    EXPECT_TRUE(Cache().FindCached("ui/main.ab"));
    EXPECT_TRUE(Loader().PreLoadBundle("ui/MAIN"));
    EXPECT_EQ(Loader().LoadBundle("Ui/Main"), Cache().FindCached("ui/main.ab"));
    EXPECT_FALSE(Loader().PreLoadBundle("UI/Other"));
}

TEST_F(BundleMgrTest, LoadsAddNoReferenceSoOneReleaseEndsTheBundle) {
    for (bool remove : {true, false}) {
        Plain("icons.ab");
        Manifest({{"icons.ab", {}}});
        auto a = Loader().LoadSprite("Icons", SpriteName("icons.ab"));
        auto b = Loader().LoadSprite("Icons", SpriteName("icons.ab"));
        ASSERT_TRUE(a);
        EXPECT_TRUE(engine::SameObject(a, b));
        EXPECT_EQ(Cache().FindCached("icons.ab")->ReferCount(), 1);
        EXPECT_FALSE(Loader().LoadAudioClip("Icons", SpriteName("icons.ab")));  // other type
        if (remove)
            Loader().RemoveBundle("Icons");
        else
            Loader().UnloadBundle("ICONS");
        EXPECT_FALSE(Cache().FindCached("icons.ab"));
        EXPECT_EQ(static_cast<bool>(a), !remove);
        Cache().Clear();
    }
}

TEST_F(BundleMgrTest, CallbackFormsCallBackOnceBeforeReturningWithTheResultOrNone) {
    Plain("ui/main.ab");
    Manifest({{"ui/main.ab", {}}});
    int calls = 0;
    engine::Ref<engine::Object> got;
    Loader().LoadPrefab("UI/Main", TextName("main.ab"), [&](engine::Ref<engine::Object> o) {
        ++calls;
        got = o;
    });
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(got);
    Loader().LoadSprite("UI/Main", "Assets/none.png", [&](engine::Ref<engine::Sprite> s) {
        ++calls;
        EXPECT_FALSE(s);
    });
    Loader().LoadAsset<engine::TextAsset>("UI/Missing", "x", [&](engine::Ref<engine::TextAsset> t) {
        ++calls;
        EXPECT_FALSE(t);
    });
    EXPECT_EQ(calls, 3);
    Loader().LoadPrefab("UI/Main", TextName("main.ab"), nullptr);  // no callback: no error
}

TEST_F(BundleMgrTest, TextLoadsReadEncryptedBundles) {
    UseSessionKey();
    Encrypted("generated/configs.ab", [](engine::AssetBundleBuilder& b) {
        b.AddTextAsset("Assets/Generated/Configs/item.proto.txt", "\xEF\xBB\xBFitems");
    });
    EXPECT_EQ(Loader().LoadText("generated/configs", "Assets/Generated/Configs/item.proto.txt"),
              std::optional<std::string>("items"));
    EXPECT_EQ(Loader().LoadText("Generated/Configs", "Assets/none.txt"), std::nullopt);

    int calls = 0;
    Loader().LoadText("generated/configs", "Assets/none.txt", [&](std::optional<std::string> t) {
        ++calls;
        EXPECT_EQ(t, std::nullopt);
    });
    Loader().LoadTextAsset("generated/configs", "Assets/Generated/Configs/item.proto.txt",
                           [&](engine::Ref<engine::TextAsset> t) {
                               ++calls;
                               ASSERT_TRUE(t);
                               EXPECT_EQ(t->bytes().size(), 8u);
                           });
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(Cache().FindCached("generated/configs.ab")->ReferCount(), 1);
}

TEST_F(BundleMgrTest, TextLoadErrorsReachTheCallerAndNoBundleGivesNoneFromThenOn) {
    UseSessionKey();
    int calls = 0;
    auto count = [&](std::optional<std::string>) { ++calls; };
    EXPECT_THROW(Loader().LoadText("generated/hotfix", "x", count), engine::IOException);  // no such file or folder
    EXPECT_EQ(calls, 0);

    EncryptedBytes("generated/base.ab", std::vector<uint8_t>(40, 1));
    {
        engine::ScopedConsoleCapture capture;
        EXPECT_EQ(Loader().LoadText("generated/base", "x"), std::nullopt);
    }
    Encrypted("generated/base.ab");  // fixed on disk, but the cached entry without a bundle stays
    EXPECT_FALSE(Loader().LoadTextAsset("generated/base", TextName("base.ab")));
    Loader().RemoveBundle("generated/base");
    EXPECT_TRUE(Loader().LoadTextAsset("generated/base", TextName("base.ab")));
}

TEST_F(BundleMgrTest, VideoClipsLoadTheirBundleAlone) {
    Plain("video/intro.ab", [](engine::AssetBundleBuilder& b) { b.AddVideoClip("Assets/intro.mp4", 4, 2, {1}); });
    Plain("video/common.ab");
    Manifest({{"video/intro.ab", {"video/common.ab"}}});
    auto clip = Loader().LoadVideoClip("Video/Intro", "Assets/intro.mp4");
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->width(), 4u);
    EXPECT_FALSE(Cache().FindCached("video/common.ab"));
    EXPECT_TRUE(Cache().FindCached("video/intro.ab")->mDepends.empty());
}

namespace {
struct AsyncLog {
    int calls = 0;
    int64_t calledAt = -1;
    bool gotAsset = false;
};
}  // namespace

TEST_F(BundleMgrTest, AsyncLoadRunsWhenStartedAndCallsBackAfterTheRequestCompletes) {
    Plain("ui/main.ab");
    Manifest({{"ui/main.ab", {}}});
    auto host = engine::SceneObject::Create("runner")->AddComponent<Runner>();
    struct Case {
        const char* bundle;
        bool typed;  // sprite (right type) or audio clip (another type)
        int expectCalls;
        bool expectAsset;
        int64_t endsAfterFrames;
    };
    // A missing bundle ends after one frame without calling back; a found one calls back in the
    // frame its request completes and ends one frame later.
    const std::vector<Case> cases = {{"UI/Main", true, 1, true, 2}, {"UI/Main", false, 1, false, 2},
                                     {"UI/Missing", true, 0, false, 1}};
    for (const auto& c : cases) {
        auto log = std::make_shared<AsyncLog>();
        engine::Routine routine;
        if (c.typed)
            routine = Loader().LoadAssetAsync<engine::Sprite>(c.bundle, SpriteName("main.ab"),
                                                              [log](engine::Ref<engine::Sprite> s) {
                                                                  ++log->calls;
                                                                  log->calledAt = engine::Time::frameCount();
                                                                  log->gotAsset = static_cast<bool>(s);
                                                              });
        else
            routine = Loader().LoadAssetAsync<engine::AudioClip>(c.bundle, SpriteName("main.ab"),
                                                                 [log](engine::Ref<engine::AudioClip> a) {
                                                                     ++log->calls;
                                                                     log->calledAt = engine::Time::frameCount();
                                                                     log->gotAsset = static_cast<bool>(a);
                                                                 });
        const bool cachedBefore = static_cast<bool>(Cache().FindCached("ui/main.ab"));
        if (!cachedBefore) {
            EXPECT_EQ(Cache().CachedCount(), 0u) << "the routine does nothing until started";
        }
        engine::ScopedConsoleCapture capture;  // the missing bundle's engine line
        const int64_t start = FrameNo();
        auto running = host->StartCoroutine(std::move(routine));
        int64_t endedAt = -1;
        for (int i = 0; i < 5 && endedAt < 0; ++i) {
            Frame();
            if (!running.IsRunning()) endedAt = FrameNo();
        }
        EXPECT_EQ(log->calls, c.expectCalls) << c.bundle << c.typed;
        EXPECT_EQ(log->gotAsset, c.expectAsset) << c.bundle << c.typed;
        if (c.expectCalls) {
            EXPECT_EQ(log->calledAt, start + 1);
        }
        EXPECT_EQ(endedAt - start, c.endsAfterFrames) << c.bundle << c.typed;
    }
}

TEST_F(BundleMgrTest, AsyncLoadWithoutACallbackFailsAtTheCallbackStep) {
    Plain("ui/main.ab");
    Manifest({{"ui/main.ab", {}}});
    auto host = engine::SceneObject::Create("runner")->AddComponent<Runner>();
    engine::ScopedConsoleCapture capture;
    auto running = host->StartCoroutine(Loader().LoadAssetAsync<engine::Sprite>("ui/main", SpriteName("main.ab"), nullptr));
    Frame();
    EXPECT_FALSE(running.IsRunning());
    EXPECT_EQ(capture.Count(engine::LogType::Error), 1u);
}

TEST_F(BundleMgrTest, SceneLoadsTakeTheFirstSceneAndLetTheBundleGoKeepingDependencies) {
    StartMainLoop();
    int builds = 0;
    engine::SceneManager::RegisterScene("Battle", [&] {
        ++builds;
        engine::SceneObject::Create("BattleRoot");
    });
    Plain("scenes/battle.ab", [](engine::AssetBundleBuilder& b) {
        b.AddScene("Assets/Scenes/Battle.scene", "Battle").AddScene("Assets/Scenes/Other.scene", "Other");
    });
    Plain("scenes/shared.ab");
    Manifest({{"scenes/battle.ab", {"scenes/shared.ab"}}, {"scenes/shared.ab", {}}});

    auto old = engine::SceneObject::Create("Old");
    Loader().LoadScene("Scenes/Battle", "ignored");
    EXPECT_FALSE(Cache().FindCached("scenes/battle.ab"));  // at once
    EXPECT_TRUE(Cache().FindCached("scenes/shared.ab"));
    Frame();
    EXPECT_EQ(builds, 1);
    EXPECT_FALSE(old);
    EXPECT_EQ(engine::SceneManager::GetActiveScene().path, "Assets/Scenes/Battle.scene");
    EXPECT_TRUE(ObjectMgr::sInstance);  // the main loop survives the load
}

TEST_F(BundleMgrTest, AsyncSceneLoadCallsBackTwoFramesAfterTheLoadIsFirstSeenDone) {
    StartMainLoop();
    int64_t builtAt = -1;
    engine::SceneManager::RegisterScene("Battle", [&] { builtAt = engine::Time::frameCount(); });
    Plain("scenes/battle.ab", [](engine::AssetBundleBuilder& b) { b.AddScene("Assets/Scenes/Battle.scene", "Battle"); });
    Manifest({{"scenes/battle.ab", {}}});
    Frame();

    int64_t calledAt = -1;
    bool cachedAtCallback = true;
    const int64_t start = FrameNo();
    Loader().LoadSceneAsync("scenes/battle", "", [&] {
        calledAt = engine::Time::frameCount();
        cachedAtCallback = static_cast<bool>(Cache().FindCached("scenes/battle.ab"));
    });
    EXPECT_TRUE(Cache().FindCached("scenes/battle.ab"));
    Frames(5);
    EXPECT_EQ(builtAt, start + 1);   // the load completes, and is seen done, in the next frame
    EXPECT_EQ(calledAt, start + 3);  // two frames later
    EXPECT_FALSE(cachedAtCallback);
}

TEST_F(BundleMgrTest, SceneLoadsOfBundlesWithoutAScenePassQuietly) {
    StartMainLoop();
    Plain("scenes/empty.ab");
    Manifest({{"scenes/empty.ab", {}}});
    int calls = 0;
    Loader().LoadSceneAsync("scenes/empty", "", [&] { ++calls; });
    {
        engine::ScopedConsoleCapture capture;  // the engine's missing-file line
        Loader().LoadSceneAsync("scenes/missing", "", [&] { ++calls; });
        EXPECT_EQ(capture.Count(engine::LogType::Error), 1u);
    }
    Loader().LoadScene("scenes/empty", "");
    Frames(4);
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(Cache().FindCached("scenes/empty.ab"));
}
