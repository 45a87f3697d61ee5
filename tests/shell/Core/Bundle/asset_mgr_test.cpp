#include <gtest/gtest.h>

#include "Core/Bundle/AssetMgr.h"
#include "engine/bundles/Assets.h"
#include "engine/core/Console.h"
#include "engine/bundles/MediaAssets.h"
#include "shell/Core/Bundle/BundleFixture.h"

namespace {

using bundletest::BundleFixture;
using bundletest::Deps;

class AssetMgrTest : public BundleFixture {
protected:
    // X -> {Y, Z}, Y -> {Z}: the cache's own example.
    void WriteXyz() {
        for (const char* p : {"x.ab", "y.ab", "z.ab"}) Plain(p);
        Manifest({{"x.ab", {"y.ab", "z.ab"}}, {"y.ab", {"z.ab"}}, {"z.ab", {}}});
    }
    int Count(const std::string& abPath) {
        auto e = Cache().FindCached(abPath);
        return e ? e->ReferCount() : -1;
    }
    static uint64_t Files() { return engine::AssetBundle::FileLoadCount(); }
};

}  // namespace

TEST_F(AssetMgrTest, DependenciesAreCountedOncePerPathAndOneReleaseTakesThemAllBack) {
    for (bool remove : {true, false}) {
        WriteXyz();
        const uint64_t before = Files();
        auto x = Cache().LoadAssetBundle("x.ab");
        ASSERT_TRUE(x);
        EXPECT_EQ(Files() - before, 4u);  // the manifest and each bundle once
        EXPECT_EQ(Count("x.ab"), 1);
        EXPECT_EQ(Count("y.ab"), 1);
        EXPECT_EQ(Count("z.ab"), 2);
        EXPECT_EQ(x->mDepends, (std::vector<std::string>{"y.ab", "z.ab"}));

        auto fromX = x->LoadAsset<engine::TextAsset>(TextName("x.ab"));
        auto fromY = Cache().FindCached("y.ab")->LoadAsset<engine::TextAsset>(TextName("y.ab"));
        auto fromZ = Cache().FindCached("z.ab")->LoadAsset<engine::Sprite>(SpriteName("z.ab"));
        ASSERT_TRUE(fromX && fromY && fromZ);

        if (remove)
            Cache().RemoveBundle("x.ab");
        else
            Cache().UnLoadBundle("x.ab");
        EXPECT_EQ(Cache().CachedCount(), 0u) << remove;
        EXPECT_EQ(static_cast<bool>(fromX), !remove);  // only RemoveBundle destroys, and only X's objects
        EXPECT_TRUE(fromY);
        EXPECT_TRUE(fromZ);
        EXPECT_FALSE(x->mBundle);
        EXPECT_TRUE(x->abPath.empty());
        EXPECT_FALSE(x->LoadAsset(TextName("x.ab")));  // a held entry that left the cache gives none
        Cache().Clear();
    }
}

TEST_F(AssetMgrTest, HitsReturnTheSameEntryWithoutCountingOrTouchingFiles) {
    WriteXyz();
    auto first = Cache().LoadAssetBundle("y.ab");
    const uint64_t before = Files();
    EXPECT_EQ(Cache().LoadAssetBundle("y.ab"), first);
    EXPECT_EQ(Cache().getBundle("y.ab"), first);
    EXPECT_EQ(Cache().LoadVideoBundle("y.ab"), first);
    EXPECT_EQ(Cache().getMemoryBundle("y.ab"), first);  // the first road decides the entry
    EXPECT_EQ(first->ReferCount(), 1);
    EXPECT_EQ(Files(), before);
}

TEST_F(AssetMgrTest, RemovingACountedDependencyRemovesItAndItsDependentSkipsItLater) {
    WriteXyz();
    auto x = Cache().LoadAssetBundle("x.ab");
    auto z = Cache().FindCached("z.ab");
    auto zSprite = z->LoadAsset<engine::Sprite>(SpriteName("z.ab"));
    ASSERT_EQ(z->ReferCount(), 2);
    Cache().RemoveBundle("z.ab");
    EXPECT_FALSE(Cache().FindCached("z.ab"));
    EXPECT_FALSE(zSprite);
    EXPECT_EQ(x->mDepends, (std::vector<std::string>{"y.ab", "z.ab"}));
    Cache().RemoveBundle("x.ab");
    EXPECT_EQ(Cache().CachedCount(), 0u);
    Cache().RemoveBundle("x.ab");  // not cached: nothing
}

TEST_F(AssetMgrTest, CyclesLoadEachBundleOnceAndReleaseCompletely) {
    struct Case {
        const char* what;
        Deps manifest;
        std::vector<std::pair<std::string, int>> counts;  // after loading the first bundle
    };
    const std::vector<Case> cases = {
        {"two bundles", {{"a.ab", {"b.ab"}}, {"b.ab", {"a.ab"}}}, {{"a.ab", 1}, {"b.ab", 1}}},
        {"three bundles", {{"a.ab", {"b.ab"}}, {"b.ab", {"c.ab"}}, {"c.ab", {"a.ab"}}},
         {{"a.ab", 1}, {"b.ab", 1}, {"c.ab", 2}}},
        {"four bundles", {{"a.ab", {"b.ab"}}, {"b.ab", {"c.ab"}}, {"c.ab", {"d.ab"}}, {"d.ab", {"a.ab"}}},
         {{"a.ab", 1}, {"b.ab", 1}, {"c.ab", 2}, {"d.ab", 3}}},
        {"self", {{"a.ab", {"a.ab"}}}, {{"a.ab", 1}}},
    };
    for (const auto& c : cases) {
        for (const auto& [path, deps] : c.manifest) Plain(path);
        Manifest(c.manifest);
        const uint64_t before = engine::AssetBundle::FileLoadCount();
        ASSERT_TRUE(Cache().LoadAssetBundle("a.ab")) << c.what;
        EXPECT_EQ(engine::AssetBundle::FileLoadCount() - before, c.manifest.size() + 1) << c.what;
        EXPECT_EQ(Cache().CachedCount(), c.manifest.size()) << c.what;
        for (const auto& [path, count] : c.counts) EXPECT_EQ(Count(path), count) << c.what << " " << path;
        Cache().RemoveBundle("a.ab");
        EXPECT_EQ(Cache().CachedCount(), 0u) << c.what;
        Cache().Clear();
    }
}

TEST_F(AssetMgrTest, TwoBundleCycleEntriesListEachOther) {
    Plain("a.ab");
    Plain("b.ab");
    Manifest({{"a.ab", {"b.ab"}}, {"b.ab", {"a.ab"}}});
    auto a = Cache().LoadAssetBundle("a.ab");
    auto b = Cache().FindCached("b.ab");
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->mDepends, (std::vector<std::string>{"b.ab"}));
    EXPECT_EQ(b->mDepends, (std::vector<std::string>{"a.ab"}));
}

TEST_F(AssetMgrTest, WithoutTheManifestLoadsGiveNoneUntilItAppears) {
    Plain("v.ab");
    Plain("x.ab");
    {
        engine::ScopedConsoleCapture capture;
        EXPECT_FALSE(Cache().LoadAssetBundle("v.ab"));
        EXPECT_FALSE(Cache().getBundle("v.ab"));
        EXPECT_EQ(capture.Count(engine::LogType::Error), 2u);  // the engine's missing-file line, per try
    }
    EXPECT_EQ(Cache().CachedCount(), 0u);
    EXPECT_TRUE(Cache().LoadVideoBundle("v.ab"));  // the roads without the manifest still work

    Manifest({{"x.ab", {}}});
    EXPECT_TRUE(Cache().LoadAssetBundle("x.ab"));
}

TEST_F(AssetMgrTest, ManifestBundleWithoutTheManifestIsLetGoAndReadAgainNextTime) {
    Plain("x.ab");
    Plain(AssetBundleConfig::ASSET_FILENAME());  // a bundle, but no manifest in it
    EXPECT_FALSE(Cache().LoadAssetBundle("x.ab"));
    for (const auto& b : engine::AssetBundle::GetAllLoadedAssetBundles())
        EXPECT_NE(b->GetName(), AssetBundleConfig::ASSET_FILENAME());
    Manifest({{"x.ab", {}}});
    EXPECT_TRUE(Cache().LoadAssetBundle("x.ab"));
}

TEST_F(AssetMgrTest, ManifestNamingAMissingBundleGivesNoneForItWithOneConsoleError) {
    Plain("x.ab");
    Manifest({{"x.ab", {"gone.ab"}}});
    engine::ScopedConsoleCapture capture;
    auto x = Cache().LoadAssetBundle("x.ab");
    EXPECT_EQ(capture.Count(engine::LogType::Error), 1u);
    EXPECT_TRUE(capture.Contains(engine::LogType::Error, "gone.ab"));
    ASSERT_TRUE(x);  // the bundle itself still loads; its missing dependency is not cached
    EXPECT_FALSE(Cache().FindCached("gone.ab"));
    EXPECT_EQ(x->mDepends, (std::vector<std::string>{"gone.ab"}));
    Cache().RemoveBundle("x.ab");
    EXPECT_EQ(Cache().CachedCount(), 0u);

    capture.Clear();
    EXPECT_FALSE(Cache().LoadAssetBundle("gone.ab"));
    EXPECT_EQ(capture.Count(engine::LogType::Error), 1u);
}

TEST_F(AssetMgrTest, FailedBundleKeepsItsLoadedDependenciesCounted) {
    Plain("y.ab");
    Manifest({{"x.ab", {"y.ab"}}, {"y.ab", {}}});  // x.ab has no file
    engine::ScopedConsoleCapture capture;
    EXPECT_FALSE(Cache().LoadAssetBundle("x.ab"));
    EXPECT_EQ(Count("y.ab"), 1);
    EXPECT_FALSE(Cache().LoadAssetBundle("x.ab"));
    EXPECT_EQ(Count("y.ab"), 2);
}

TEST_F(AssetMgrTest, VideoBundlesLoadAlone) {
    WriteXyz();
    auto x = Cache().LoadVideoBundle("x.ab");
    ASSERT_TRUE(x);
    EXPECT_TRUE(x->mDepends.empty());
    EXPECT_EQ(Cache().CachedCount(), 1u);
}

TEST_F(AssetMgrTest, EncryptedRoadDecryptsTheWholeFileAndCachesWhatItGets) {
    UseSessionKey();
    Encrypted("generated/configs.ab");
    auto entry = Cache().getMemoryBundle("generated/configs.ab");
    ASSERT_TRUE(entry && entry->mBundle);
    EXPECT_EQ(entry->LoadAsset<engine::TextAsset>(TextName("configs.ab"))->text(), "generated/configs.ab");
    EXPECT_TRUE(entry->mDepends.empty());

    // Plaintext that is no bundle: an entry without a bundle, kept until removed.
    EncryptedBytes("junk.ab", std::vector<uint8_t>(100, 7));
    engine::ScopedConsoleCapture capture;
    auto junk = Cache().getMemoryBundle("junk.ab");
    EXPECT_EQ(capture.Count(engine::LogType::Error), 1u);
    ASSERT_TRUE(junk);
    EXPECT_FALSE(junk->mBundle);
    EXPECT_FALSE(junk->LoadAsset("anything"));
    EXPECT_FALSE(junk->LoadAssetAsync("anything"));
    EXPECT_EQ(Cache().getMemoryBundle("junk.ab"), junk);
    Cache().RemoveBundle("junk.ab");
    EXPECT_FALSE(Cache().FindCached("junk.ab"));
}

TEST_F(AssetMgrTest, EncryptedReadOrDecryptFailuresReachTheCallerAndCacheNothing) {
    UseSessionKey();
    EXPECT_THROW(Cache().getMemoryBundle("missing.ab"), engine::FileNotFoundException);
    WriteBytes("torn.ab", std::vector<uint8_t>(17, 1));  // not whole blocks
    EXPECT_THROW(Cache().getMemoryBundle("torn.ab"), engine::CryptographicException);
    EXPECT_EQ(Cache().CachedCount(), 0u);
}

TEST_F(AssetMgrTest, UnHoldToZeroUnloadsNothingAndTheEntryGoesAtItsNextRelease) {
    WriteXyz();
    auto y = Cache().LoadAssetBundle("y.ab");
    y->unHold();
    y->unHold();
    EXPECT_EQ(y->ReferCount(), -1);
    EXPECT_TRUE(y->mBundle);
    EXPECT_EQ(Cache().FindCached("y.ab"), y);
    Cache().UnLoadBundle("y.ab");
    EXPECT_FALSE(Cache().FindCached("y.ab"));
    EXPECT_FALSE(Cache().FindCached("z.ab"));  // its dependency went with it (count 1 -> 0)
}

TEST_F(AssetMgrTest, EntryFormUnloadsThatEntryAloneAndIgnoresReleasedEntries) {
    WriteXyz();
    auto x = Cache().LoadAssetBundle("x.ab");
    auto text = x->LoadAsset<engine::TextAsset>(TextName("x.ab"));
    Cache().UnLoadBundle(x);
    EXPECT_FALSE(Cache().FindCached("x.ab"));
    EXPECT_TRUE(text);  // objects kept
    EXPECT_EQ(Count("y.ab"), 1);  // dependencies stay with their counts
    EXPECT_EQ(Count("z.ab"), 2);

    auto again = Cache().LoadAssetBundle("x.ab");  // a new entry for the same path
    ASSERT_TRUE(again);
    EXPECT_NE(again, x);
    Cache().UnLoadBundle(x);  // the stale entry has no path: nothing happens
    EXPECT_EQ(Cache().FindCached("x.ab"), again);
}

TEST_F(AssetMgrTest, ClearReleasesEverythingAndTheNextLoadReadsTheManifestAgain) {
    WriteXyz();
    auto x = Cache().LoadAssetBundle("x.ab");
    auto text = x->LoadAsset<engine::TextAsset>(TextName("x.ab"));
    Cache().Clear();
    EXPECT_EQ(Cache().CachedCount(), 0u);
    EXPECT_FALSE(text);
    EXPECT_TRUE(engine::AssetBundle::GetAllLoadedAssetBundles().empty());

    Manifest({{"x.ab", {}}});  // x.ab no longer depends on anything
    auto fresh = Cache().LoadAssetBundle("x.ab");
    ASSERT_TRUE(fresh);
    EXPECT_TRUE(fresh->mDepends.empty());
    EXPECT_EQ(Cache().CachedCount(), 1u);
}

TEST_F(AssetMgrTest, InstanceIsMadeOnceAndDestroyingItReleasesNothing) {
    EXPECT_EQ(AssetMgr::TryGetInstance(), nullptr);
    AssetMgr* first = AssetMgr::GetInstance();
    EXPECT_EQ(AssetMgr::GetInstance(), first);
    WriteXyz();
    auto x = first->LoadAssetBundle("x.ab");
    AssetMgr::DoDestroyInstance();
    EXPECT_EQ(AssetMgr::TryGetInstance(), nullptr);
    EXPECT_TRUE(x->mBundle);  // the entry's bundle stays loaded
    EXPECT_EQ(AssetMgr::GetInstance()->CachedCount(), 0u);  // a fresh, empty cache
    x->ReleaseBundle();
}
