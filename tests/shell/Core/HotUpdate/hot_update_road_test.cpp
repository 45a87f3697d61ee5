// The step machine end to end against nginx: a first start copies the package out and brings it
// to the published set; a second start finds everything current.
#include "HotUpdateFixture.h"

namespace hotupdatetest {
namespace {

using U = UpdateTask;

TEST_F(HotUpdateTest, FirstStartRebuildsTheRootFromThePackageThenUpdatesFromTheCdn) {
    UseNginx();
    Begin();
    // The lists stay true to the files on disk after every frame of the run.
    bool trueToDisk = true;
    ASSERT_TRUE(RunUntil([&] {
        trueToDisk = trueToDisk && ListsTrueToDisk();
        return Count(GameEvent::HotUpdateOver) > 0;
    })) << ::testing::PrintToString(Ids());
    EXPECT_TRUE(trueToDisk);
    Settle();

    EXPECT_EQ(heads, (std::vector<U>{U::CheckLocalHeadRes, U::ClearLocalResource, U::ExtractBundleMd5Res,
                                     U::ExtractLocalBundle, U::ComplateLocalResources, U::HandleServerState,
                                     U::CheckRemoteHeadRes, U::CheckRemoteBundleConfig, U::DeleteBundle,
                                     U::UpdateBundle, U::CheckCdnBundleConfig, U::CheckBackLoadAssets,
                                     U::HotUpdateComplate, U::None}));
    EXPECT_TRUE(AppConfig::sIsNew());
    EXPECT_TRUE(console.Contains("New StreamHeader Version 全量更新本地资源"));
    EXPECT_TRUE(console.Contains("本地有改动"));

    // 12 with the integer 0, 13 with the packaged count, 14 per packaged file, 15; then the
    // update-info attempt, the download total and one 18 per downloaded file, and the end.
    const std::vector<GameEvent> ids = Ids();
    EXPECT_EQ(std::vector<GameEvent>(ids.begin(), ids.begin() + 7), (std::vector<GameEvent>{GameEvent::HotUpdateExtractLocal, GameEvent::HotUpdateLocalTotal,
                                             GameEvent::HotUpdateLocalProgress, GameEvent::HotUpdateLocalProgress,
                                             GameEvent::HotUpdateLocalProgress, GameEvent::HotUpdateLocalProgress,
                                             GameEvent::HotUpdateLocalOver}));
    EXPECT_EQ(engine::ArgAs<int32_t>(events[0].args, 0), 0);
    EXPECT_EQ(engine::ArgAs<double>(events[1].args, 0), 4.0);  // manifest + three bundles
    EXPECT_EQ(Count(GameEvent::HotUpdateRequestGameCenter), 1u);
    EXPECT_EQ(Count(GameEvent::HotUpdateRemoteTotal), 1u);
    EXPECT_EQ(Count(GameEvent::HotUpdateRemote), 3u);  // manifest, ui/main.ab, texts/news.ab
    EXPECT_EQ(Count(GameEvent::HotUpdateConnectError), 0u);
    double total = 0, last = 0;
    for (const Event& e : events) {
        if (e.id == GameEvent::HotUpdateRemoteTotal) total = engine::ArgAs<double>(e.args, 0);
        if (e.id == GameEvent::HotUpdateRemote) {
            EXPECT_GT(engine::ArgAs<double>(e.args, 0), last);
            last = engine::ArgAs<double>(e.args, 0);
            EXPECT_EQ(engine::ArgAs<double>(e.args, 1), total);
        }
    }
    EXPECT_EQ(last, total);

    // The installed main list is the published one, stored as fetched with a byte-order mark;
    // the files are the published ones; the dropped file is gone; the header is the published
    // one; the later stages are not part of the start-up update.
    EXPECT_EQ(testsupport::ReadFile(Root() / "Md5Config.txt"), "\xEF\xBB\xBF" + testsupport::ReadFile(published / "Md5Config.txt"));
    for (const auto& [name, md5] : ListEntries(published / "Md5Config.txt"))
        EXPECT_EQ(testsupport::ReadFile(Root() / name), testsupport::ReadFile(published / name)) << name;
    EXPECT_FALSE(fs::exists(Root() / "texts" / "story.ab"));
    EXPECT_EQ(StoredHeader()->mResVersion(), 101);
    EXPECT_EQ(AppConfig::sResVer(), "101");
    EXPECT_FALSE(LaunchApp::sCodeUpdated);
}

TEST_F(HotUpdateTest, ASecondStartFindsEverythingCurrent) {
    UseNginx();
    Begin();
    ASSERT_TRUE(RunUntilEvent(GameEvent::HotUpdateOver));
    // The background loader fetched stage 1 and recorded it.
    ASSERT_TRUE(RunUntil([] { return engine::SettingsStore::GetInt("BackLoadCdn") == 1; }));
    EXPECT_EQ(testsupport::ReadFile(Root() / "cdnextra" / "music.ab"), testsupport::ReadFile(published / "cdnextra" / "music.ab"));
    engine::SettingsStore::Save();
    const auto mainBefore = fs::last_write_time(Root() / "ui" / "main.ab");

    Restart();
    SetUpAfterRestart();
    Begin();
    ASSERT_TRUE(RunUntilEvent(GameEvent::HotUpdateOver));
    Settle();
    // Equal list versions: no main-list check, nothing to download, only the staged list
    // compared; stage 2 goes to the background loader.
    EXPECT_EQ(heads, (std::vector<U>{U::CheckLocalHeadRes, U::ComplateLocalResources, U::HandleServerState,
                                     U::CheckRemoteHeadRes, U::CheckCdnBundleConfig, U::CheckBackLoadAssets,
                                     U::HotUpdateComplate, U::None}));
    EXPECT_EQ(Ids(), (std::vector<GameEvent>{GameEvent::HotUpdateExtractLocal, GameEvent::HotUpdateLocalOver,
                                             GameEvent::HotUpdateRequestGameCenter, GameEvent::HotUpdateOver}));
    EXPECT_EQ(fs::last_write_time(Root() / "ui" / "main.ab"), mainBefore);
    EXPECT_FALSE(AppConfig::sIsNew());
    ASSERT_TRUE(RunUntil([] { return engine::SettingsStore::GetInt("BackLoadCdn") == 2; }));
    EXPECT_TRUE(fs::exists(Root() / "cdnextraone" / "voice.ab"));
}

}  // namespace
}  // namespace hotupdatetest
