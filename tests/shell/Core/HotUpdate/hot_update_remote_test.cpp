// Steps 9 to 17: the published header and its watchdog, the list checks with their deletions and
// downloads, the stored background stage, and the CDN's failures.
#include <algorithm>
#include <cctype>

#include "HotUpdateFixture.h"
#include "support/FakeHeapStatistics.h"

namespace hotupdatetest {
namespace {

using U = UpdateTask;
using Fault = testsupport::FaultServer::Fault;

class RemoteTest : public HotUpdateTest {
protected:
    // Frames of `dt` game time each, `count` of them, with a little real time for the network.
    void GameSeconds(int count, float dt = 1.0f) {
        for (int i = 0; i < count; ++i) {
            Step(dt);
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
    }
    // Frames without game time (the watchdog's clock stands still) until the fault server has
    // seen `n` requests of `path`.
    bool WaitForRequests(const std::string& path, size_t n) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (faults->CountRequests(path) < n) {
            if (std::chrono::steady_clock::now() >= end) return false;
            Step(0);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
};

struct StageCase {
    const char* name;
    int stored;  // -1: no stored "BackLoadCdn"
    std::vector<U> tail;
    bool musicByStartUp, voiceByStartUp;  // downloaded by steps 14 and 16
    friend void PrintTo(const StageCase& c, std::ostream* os) { *os << c.name; }
};

class BackLoadStageTest : public RemoteTest, public ::testing::WithParamInterface<StageCase> {};

// The stored background stage decides how far the start-up update compares the staged list and
// whether the next stage goes to the background loader.
TEST_P(BackLoadStageTest, BoundsTheStagedListAndTheHandOver) {
    const StageCase& c = GetParam();
    if (c.stored >= 0) engine::SettingsStore::SetInt("BackLoadCdn", c.stored);
    UseFaultServer();
    Begin();
    ASSERT_TRUE(RunUntilEvent(GameEvent::HotUpdateOver));
    Settle();
    ASSERT_GE(heads.size(), c.tail.size());
    EXPECT_EQ(std::vector<U>(heads.end() - static_cast<long>(c.tail.size()), heads.end()), c.tail);
    // What the start-up update itself stored (the background loader may add its stage later).
    const auto staged = ListEntries(Root() / "CdnMd5Config.txt");
    if (c.musicByStartUp) {
        EXPECT_EQ(staged.count("cdnextra/music.ab"), 1u);
    }
    if (c.voiceByStartUp) {
        EXPECT_EQ(staged.count("cdnextraone/voice.ab"), 1u);
    }
    EXPECT_TRUE(ListsTrueToDisk());
}

INSTANTIATE_TEST_SUITE_P(
    Stages, BackLoadStageTest,
    ::testing::Values(StageCase{"None", -1,
                                {U::CheckRemoteHeadRes, U::CheckRemoteBundleConfig, U::DeleteBundle, U::UpdateBundle,
                                 U::CheckCdnBundleConfig, U::CheckBackLoadAssets, U::HotUpdateComplate, U::None},
                                false, false},
                      StageCase{"One", 1,
                                {U::CheckCdnBundleConfig, U::UpdateCdnBundle, U::CheckBackLoadAssets, U::HotUpdateComplate,
                                 U::None},
                                true, false},
                      StageCase{"Two", 2,
                                {U::UpdateBundle, U::CheckCdnBundleConfig, U::UpdateCdnBundle, U::HotUpdateComplate, U::None},
                                true, true}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(RemoteTest, OlderPublishedResourcesKeepTheInstalledListAndCheckOnlyTheStagedOne) {
    PublishedSet older = PublishedSet101();
    older.resVersion = 99;
    PublishCdn(older);
    UseFaultServer();
    Begin();
    ASSERT_TRUE(RunUntilEvent(GameEvent::HotUpdateOver));
    Settle();
    EXPECT_EQ(std::vector<U>(heads.end() - 4, heads.end()),
              (std::vector<U>{U::CheckRemoteHeadRes, U::CheckCdnBundleConfig, U::HotUpdateComplate, U::None}));
    EXPECT_EQ(faults->requests(), (std::vector<std::string>{CdnPath("Header.bin"), CdnPath("CdnMd5Config.txt")}));
    EXPECT_EQ(ListEntries(Root() / "Md5Config.txt"), ListEntries(Packaged() / "Md5Config.txt"));
    EXPECT_EQ(StoredHeader()->mResVersion(), 100);
}

// Memory holds one downloaded file at a time: a full collection is asked for before the
// update-info attempt and before every fetch from the CDN.
TEST_F(RemoteTest, AFullCollectionIsRequestedBeforeEveryFetch) {
    auto heap = std::make_shared<testsupport::FakeHeapStatistics>();
    engine::ScopedHeapStatistics scoped(heap);
    UseFaultServer();
    Begin();
    ASSERT_TRUE(RunUntilEvent(GameEvent::HotUpdateOver));
    const size_t fetches = faults->requests().size();
    ASSERT_GE(fetches, 4u);  // the header, both lists and at least one file
    EXPECT_GE(static_cast<size_t>(heap->trims), fetches + 1);
}

TEST_F(RemoteTest, StaleFilesAreDeletedOnePerFrame) {
    UseFaultServer();
    Begin();
    ASSERT_TRUE(RunUntilHead(U::DeleteBundle));
    auto present = [this] {
        int n = 0;
        for (const char* name : {"AssetBundle", "ui/main.ab", "texts/story.ab"}) n += fs::exists(Root() / name);
        return n;
    };
    ASSERT_EQ(present(), 3);
    std::vector<int> perFrame;
    while (Mgr().currentTask() == U::DeleteBundle) {
        Step();
        perFrame.push_back(present());
    }
    EXPECT_EQ(perFrame, (std::vector<int>{2, 1, 0}));
    // The kept entries are the stored list once the round is over.
    EXPECT_EQ(ListEntries(Root() / "Md5Config.txt").size(), 1u);
    EXPECT_EQ(ListEntries(Root() / "Md5Config.txt").count("common/shared.ab"), 1u);
}

struct CodeFlagCase {
    const char* name;
    const char* bundle;
    bool flag;
    friend void PrintTo(const CodeFlagCase& c, std::ostream* os) { *os << c.name; }
};

class CodeFlagTest : public RemoteTest, public ::testing::WithParamInterface<CodeFlagCase> {};

TEST_P(CodeFlagTest, IsRaisedByANameHoldingACodePackageName) {
    PublishedSet set = PublishedSet101();
    set.bundles.push_back({GetParam().bundle, "code or not"});
    PublishCdn(set);
    UseFaultServer();
    Begin();
    ASSERT_TRUE(RunUntilEvent(GameEvent::HotUpdateOver));
    EXPECT_EQ(LaunchApp::sCodeUpdated, GetParam().flag);
    EXPECT_EQ(console.Contains("设置c更新了"), GetParam().flag);
}

INSTANTIATE_TEST_SUITE_P(Names, CodeFlagTest,
                         ::testing::Values(CodeFlagCase{"GameLogic", "generated/hotfix.ab", true},
                                           CodeFlagCase{"Metadata", "generated/base.ab", true},
                                           CodeFlagCase{"SubstringOfAnotherName", "x/database.ab", true},
                                           CodeFlagCase{"OtherName", "x/basement.ab", false}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(RemoteTest, A404LeavesTheDownloadWaitingAndResumeFetchesTheSameFile) {
    UseFaultServer();
    faults->SetFault(CdnPath("texts/news.ab"), Fault::NotFound, 1);
    Begin();
    ASSERT_TRUE(RunUntilEvent(GameEvent::HotUpdateConnectError));
    GameSeconds(20);
    EXPECT_EQ(Mgr().currentTask(), U::UpdateBundle);
    EXPECT_EQ(Count(GameEvent::HotUpdateConnectError), 1u);
    EXPECT_TRUE(console.Contains("UpdateManager:RequestLocalData ProtocolError, curTask=UpdateBundle, error=HTTP/1.1 404 Not Found, srcPath=" +
                                 faults->url(CdnPath("texts/news.ab")) + ", destPath=" + (Root() / "texts/news.ab").string()));
    EXPECT_FALSE(fs::exists(Root() / "texts" / "news.ab"));

    Mgr().Resume();
    ASSERT_TRUE(RunUntilEvent(GameEvent::HotUpdateOver));
    EXPECT_EQ(faults->CountRequests(CdnPath("texts/news.ab")), 2u);
    EXPECT_EQ(testsupport::ReadFile(Root() / "texts" / "news.ab"), testsupport::ReadFile(published / "texts" / "news.ab"));
}

TEST_F(RemoteTest, ADownloadWhoseMd5DiffersIsNeverStored) {
    UseFaultServer();
    faults->SetFault(CdnPath("texts/news.ab"), Fault::WrongBytes, 1);
    Begin();
    ASSERT_TRUE(RunUntilEvent(GameEvent::HotUpdateConnectError));
    GameSeconds(10);
    EXPECT_EQ(Mgr().currentTask(), U::UpdateBundle);
    EXPECT_TRUE(console.Contains("DataProcessingError, curTask=UpdateBundle, error=the MD5 of the download is "));
    EXPECT_FALSE(fs::exists(Root() / "texts" / "news.ab"));
    EXPECT_EQ(ListEntries(Root() / "Md5Config.txt").count("texts/news.ab"), 0u);
    EXPECT_TRUE(ListsTrueToDisk());

    Mgr().Resume();
    ASSERT_TRUE(RunUntilEvent(GameEvent::HotUpdateOver));
    EXPECT_EQ(testsupport::ReadFile(Root() / "texts" / "news.ab"), testsupport::ReadFile(published / "texts" / "news.ab"));
}

TEST_F(RemoteTest, AnMd5InCapitalsMatchesTheDigestOfTheSameBytes) {
    std::string list = testsupport::ReadFile(published / "Md5Config.txt");
    const std::string md5 = Md5(testsupport::ReadFile(published / "texts" / "news.ab"));
    std::string upper = md5;
    std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char ch) { return std::toupper(ch); });
    ASSERT_NE(list.find(md5), std::string::npos);
    list.replace(list.find(md5), md5.size(), upper);
    testsupport::WriteFile(published / "Md5Config.txt", list);
    UseFaultServer();
    Begin();
    ASSERT_TRUE(RunUntilEvent(GameEvent::HotUpdateOver));
    EXPECT_EQ(Count(GameEvent::HotUpdateConnectError), 0u);
    EXPECT_EQ(Md5(testsupport::ReadFile(Root() / "texts" / "news.ab")), md5);
}

TEST_F(RemoteTest, AConnectionErrorPausesTheMachineAndTheWatchdogStandsStill) {
    UseFaultServer();
    faults->SetFault(CdnPath("Header.bin"), Fault::ResetMidBody, 1);
    Begin();
    ASSERT_TRUE(RunUntilEvent(GameEvent::HotUpdateConnectError));
    GameSeconds(200);  // well beyond the watchdog's 80 seconds
    EXPECT_EQ(Count(GameEvent::HotUpdateConnectError), 1u);
    EXPECT_EQ(faults->CountRequests(CdnPath("Header.bin")), 1u);
    EXPECT_EQ(Mgr().currentTask(), U::CheckRemoteHeadRes);

    Mgr().Resume();
    ASSERT_TRUE(RunUntilEvent(GameEvent::HotUpdateOver));
    EXPECT_EQ(faults->CountRequests(CdnPath("Header.bin")), 2u);
}

TEST_F(RemoteTest, TheWatchdogRestartsAStalledHeaderFetchAfter80SecondsOfGameTime) {
    UseFaultServer();
    faults->SetFault(CdnPath("Header.bin"), Fault::Stall);
    Begin();
    ASSERT_TRUE(WaitForRequests(CdnPath("Header.bin"), 1));
    ASSERT_EQ(Mgr().currentTask(), U::CheckRemoteHeadRes);
    // Each attempt is given 80 seconds, then abandoned and started again, four times.
    for (size_t attempt = 2; attempt <= 5; ++attempt) {
        GameSeconds(78);
        EXPECT_EQ(faults->CountRequests(CdnPath("Header.bin")), attempt - 1);
        GameSeconds(3);
        ASSERT_TRUE(WaitForRequests(CdnPath("Header.bin"), attempt)) << attempt;
    }
    EXPECT_EQ(Count(GameEvent::HotUpdateConnectError), 0u);
    // The fifth attempt's 80 seconds end with one line and one message, and no sixth attempt.
    GameSeconds(200);
    Settle();
    EXPECT_EQ(Count(GameEvent::HotUpdateConnectError), 1u);
    EXPECT_TRUE(console.Contains("重连几次都失败了。。。。。CheckRemoteHeadRes"));
    EXPECT_EQ(faults->CountRequests(CdnPath("Header.bin")), 5u);

    // Resume gives one more attempt, which is the last one too.
    faults->ClearFaults();
    faults->SetFault(CdnPath("Header.bin"), Fault::Stall);
    Mgr().Resume();
    ASSERT_TRUE(WaitForRequests(CdnPath("Header.bin"), 6));
    GameSeconds(100);
    Settle();
    EXPECT_EQ(Count(GameEvent::HotUpdateConnectError), 2u);
    EXPECT_EQ(faults->CountRequests(CdnPath("Header.bin")), 6u);
}

TEST_F(RemoteTest, AHeaderThatArrivesAfterRestartsResetsTheRestartCount) {
    UseFaultServer();
    const std::string header = CdnPath("Header.bin");
    faults->SetFault(header, Fault::Stall, 2);
    Begin();
    for (size_t attempt = 1; attempt <= 3; ++attempt) {
        ASSERT_TRUE(WaitForRequests(header, attempt)) << attempt;
        if (attempt < 3) GameSeconds(81);
    }
    ASSERT_TRUE(RunUntilEvent(GameEvent::HotUpdateOver));

    // The update started again: its header fetch gets its five attempts again, not three.
    faults->SetFault(header, Fault::Stall);
    Begin();
    for (size_t attempt = 4; attempt <= 8; ++attempt) {
        ASSERT_TRUE(WaitForRequests(header, attempt)) << attempt;
        EXPECT_EQ(Count(GameEvent::HotUpdateConnectError), 0u) << attempt;
        GameSeconds(81);
    }
    Settle();
    EXPECT_EQ(Count(GameEvent::HotUpdateConnectError), 1u);
    EXPECT_EQ(faults->CountRequests(header), 8u);
}

struct BadHeader {
    const char* name;
    std::string bytes;
    friend void PrintTo(const BadHeader& c, std::ostream* os) { *os << c.name; }
};

class BadPublishedHeaderTest : public RemoteTest, public ::testing::WithParamInterface<BadHeader> {};

// A published header that does not load is a data error of step 9: it waits (no main list is
// skipped, no end is reported) and the watchdog starts it again.
TEST_P(BadPublishedHeaderTest, LeavesStep9WaitingForTheWatchdog) {
    std::string bytes = GetParam().bytes;
    if (bytes == "<fresh>") {
        AppHeader fresh;  // empty URLs: a known key without a value
        fresh.WriteToFile((published / "Header.bin").string());
    } else {
        testsupport::WriteFile(published / "Header.bin", bytes);
    }
    UseFaultServer();
    Begin();
    ASSERT_TRUE(RunUntilEvent(GameEvent::HotUpdateConnectError));
    EXPECT_TRUE(console.Contains("UpdateManager:RequestLocalData DataProcessingError, curTask=CheckRemoteHeadRes"));
    GameSeconds(70);
    EXPECT_EQ(Mgr().currentTask(), U::CheckRemoteHeadRes);
    EXPECT_EQ(Count(GameEvent::HotUpdateOver), 0u);
    EXPECT_EQ(faults->CountRequests(CdnPath("Md5Config.txt")) + faults->CountRequests(CdnPath("CdnMd5Config.txt")), 0u);
    GameSeconds(12);
    EXPECT_TRUE(WaitForRequests(CdnPath("Header.bin"), 2));
}

INSTANTIATE_TEST_SUITE_P(Bytes, BadPublishedHeaderTest,
                         ::testing::Values(BadHeader{"Empty", ""}, BadHeader{"NotBase64", "%%% not base64 %%%"},
                                           BadHeader{"WrongCiphertext", "AAAAAAAAAAAAAAAAAAAAAA=="},
                                           BadHeader{"TextWithAnEmptyValue", "<fresh>"}),
                         [](const auto& p) { return std::string(p.param.name); });

struct BadList {
    const char* name;
    const char* file;
    const char* bytes;
    UpdateTask step;
    friend void PrintTo(const BadList& c, std::ostream* os) { *os << c.name; }
};

class BadPublishedListTest : public RemoteTest, public ::testing::WithParamInterface<BadList> {};

// A published list that names no file is a data error of its step: the step is not done, and
// nothing installed is deleted.
TEST_P(BadPublishedListTest, LeavesItsStepWaitingAndDeletesNothing) {
    const BadList& b = GetParam();
    testsupport::WriteFile(published / b.file, b.bytes);
    UseFaultServer();
    Begin();
    ASSERT_TRUE(RunUntilEvent(GameEvent::HotUpdateConnectError));
    const auto before = InstalledFiles();
    GameSeconds(20);
    EXPECT_EQ(Mgr().currentTask(), b.step);
    EXPECT_TRUE(console.Contains(std::string("DataProcessingError, curTask=") + HotUpdateMgr::ToString(b.step) +
                                 ", error=the published " + b.file + " names no file"));
    EXPECT_EQ(InstalledFiles(), before);
    EXPECT_EQ(Count(GameEvent::HotUpdateOver), 0u);
    EXPECT_FALSE(console.Contains(engine::LogType::Error, ""));
}

INSTANTIATE_TEST_SUITE_P(
    Lists, BadPublishedListTest,
    ::testing::Values(BadList{"EmptyMainList", "Md5Config.txt", "", U::CheckRemoteBundleConfig},
                      BadList{"GarbageMainList", "Md5Config.txt", "<html>not a list</html>\n", U::CheckRemoteBundleConfig},
                      BadList{"GarbageStagedList", "CdnMd5Config.txt", "<html>not a list</html>\n",
                              U::CheckCdnBundleConfig}),
    [](const auto& p) { return std::string(p.param.name); });

// updatetool publishes an empty staged list for a set without later stages: that is a staged
// list with no files, and the update goes on to its end.
TEST_F(RemoteTest, AnEmptyStagedListIsASetWithoutLaterStages) {
    testsupport::WriteFile(published / "CdnMd5Config.txt", "");
    UseFaultServer();
    Begin();
    ASSERT_TRUE(RunUntilEvent(GameEvent::HotUpdateOver));
    EXPECT_EQ(Count(GameEvent::HotUpdateConnectError), 0u);
    AssetMd5Mgr stored;
    stored.LoadFromFile(ResConfig::externalResDir() + "CdnMd5Config.txt");
    EXPECT_EQ(stored.mAssetDict.Count(), 0u);
}

TEST_F(RemoteTest, ADownloadThatCannotBeWrittenWaitsForResume) {
    UseFaultServer();
    Begin();
    // Once the root is rebuilt, the temporary of the download's file becomes a folder: the file
    // cannot be replaced.
    ASSERT_TRUE(RunUntilHead(U::CheckRemoteHeadRes));
    fs::create_directories(Root() / "texts" / "news.ab.tmp" / "blocked");
    ASSERT_TRUE(RunUntilEvent(GameEvent::HotUpdateConnectError));
    GameSeconds(5);
    EXPECT_EQ(Mgr().currentTask(), U::UpdateBundle);
    EXPECT_TRUE(console.Contains("DataProcessingError, curTask=UpdateBundle"));
    EXPECT_EQ(ListEntries(Root() / "Md5Config.txt").count("texts/news.ab"), 0u);
    EXPECT_FALSE(console.Contains(engine::LogType::Error, ""));

    fs::remove_all(Root() / "texts" / "news.ab.tmp");
    Mgr().Resume();
    ASSERT_TRUE(RunUntilEvent(GameEvent::HotUpdateOver));
    EXPECT_EQ(testsupport::ReadFile(Root() / "texts" / "news.ab"), testsupport::ReadFile(published / "texts" / "news.ab"));
}

TEST_F(RemoteTest, PauseAbortsTheExchangeInFlight) {
    UseFaultServer();
    faults->SetFault(CdnPath("texts/news.ab"), Fault::Stall);
    Begin();
    ASSERT_TRUE(WaitForRequests(CdnPath("texts/news.ab"), 1));
    ASSERT_TRUE(RunUntil([this] { return faults->activeConnections() >= 1; }));
    Mgr().Pause();
    // Nothing keeps the stalled download open once its routine is stopped.
    EXPECT_TRUE(RunUntil([this] { return faults->activeConnections() == 0; }, 10));
    faults->ClearFaults();
    GameSeconds(10);
    EXPECT_EQ(faults->CountRequests(CdnPath("texts/news.ab")), 1u);
    Mgr().Resume();
    ASSERT_TRUE(RunUntilEvent(GameEvent::HotUpdateOver));
    EXPECT_EQ(faults->CountRequests(CdnPath("texts/news.ab")), 2u);
}

TEST_F(RemoteTest, BeginHotUpdateAbandonsTheRunItRestarts) {
    UseFaultServer();
    faults->SetFault(CdnPath("texts/news.ab"), Fault::Stall);
    Begin();
    ASSERT_TRUE(WaitForRequests(CdnPath("texts/news.ab"), 1));
    faults->ClearFaults();
    heads.clear();
    Begin();
    ASSERT_TRUE(RunUntilEvent(GameEvent::HotUpdateOver));
    Settle();
    EXPECT_EQ(Count(GameEvent::HotUpdateOver), 1u);
    EXPECT_EQ(heads.front(), U::CheckLocalHeadRes);
    EXPECT_TRUE(ListsTrueToDisk());
    EXPECT_EQ(ListEntries(Root() / "Md5Config.txt"), ListEntries(published / "Md5Config.txt"));
}

}  // namespace
}  // namespace hotupdatetest
