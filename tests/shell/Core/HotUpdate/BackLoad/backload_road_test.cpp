// The start-up update's road into the background loader, against nginx as the CDN: the queue
// of one stage, one file at a time, the progress and end events, the stored stage and the
// component's self-destruction.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "BackLoadFixture.h"
#include "support/NginxServer.h"

using BackLoadModule::BackLoadMgr;
using namespace backloadtest;

namespace {

class BackLoadRoadTest : public BackLoadTest {
protected:
    void SetUp() override {
        BackLoadTest::SetUp();
        if (!testsupport::NginxServer::Available()) GTEST_SKIP() << "nginx is not installed";
        nginx = std::make_unique<testsupport::NginxServer>(cdn.str());
        nginx->Start();
    }
    std::unique_ptr<testsupport::NginxServer> nginx;
};

TEST_F(BackLoadRoadTest, ThreeFilesOfTheStageGiveTwoProgressEventsThenOverAndTheStageIsStored) {
    const std::vector<File> published = {
        {"cdnextra/a.ab", std::string(3000, 'a'), 1, 3},
        {"cdnextra/b.ab", std::string(5000, 'b'), 1, 5},
        {"cdnextra/c.ab", std::string(7000, 'c'), 1, 7},
        {"cdnextra/kept.ab", "same bytes", 1, 2},     // stored with the same MD5: not fetched
        {"cdnextratwo/later.ab", "later", 2, 11},     // another stage: not this load
        {"generated/start.ab", "start-up", 0, 13},  // the start-up update's stage
    };
    Publish(published);
    // The stored list already holds the unchanged entry, and its file.
    testsupport::WriteFile(StoredListPath(), ListText({published[3]}));
    testsupport::WriteFile(Root() / "cdnextra/kept.ab", "same bytes");

    const double start = engine::Time::realtimeSinceStartup();
    // No trailing separator: the loader adds it.
    BackLoadMgr::GetInstance()->BeginLoad(nginx->url(""), ListOf(published), 1);
    ASSERT_TRUE(WaitUntilGone());
    const double elapsed = engine::Time::realtimeSinceStartup() - start;
    Frames(3);  // the last queued events are dispatched

    // A parsed list holds distinct names in the reverse of the file's order, and the queue
    // follows the list: c, b, a.
    ASSERT_EQ(events.size(), 3u);
    const uint64_t total = 1 + 3 + 5 + 7;
    EXPECT_EQ(events[0].id, GameEvent::BackDownLoadProgress);
    EXPECT_EQ(events[0].done, 7u);
    EXPECT_EQ(events[0].total, total);
    EXPECT_EQ(events[1].id, GameEvent::BackDownLoadProgress);
    EXPECT_EQ(events[1].done, 12u);
    EXPECT_EQ(events[1].total, total);
    EXPECT_EQ(events[2].id, GameEvent::BackDownLoadOver);
    // The rate is the file's length over the seconds since the previous file, rounded down:
    // at most one frame (1/60 s) per file and at least the whole load's duration.
    for (int i = 0; i < 2; ++i) {
        const double length = i == 0 ? 7 : 5;
        EXPECT_EQ(events[i].rate, std::floor(events[i].rate));
        EXPECT_LE(events[i].rate, length * 60);
        EXPECT_GE(events[i].rate, std::floor(length / elapsed));
    }

    for (int i = 0; i < 3; ++i) EXPECT_EQ(Stored(published[i].name), published[i].bytes) << published[i].name;
    EXPECT_EQ(Stored("cdnextratwo/later.ab"), "<missing>");
    EXPECT_EQ(Stored("generated/start.ab"), "<missing>");

    AssetMd5Mgr stored = StoredList();
    EXPECT_EQ(stored.mAssetDict.Count(), 4u);
    for (int i = 0; i < 4; ++i) {
        const AssetMd5Cfg* e = stored.mAssetDict.Find(published[i].name);
        ASSERT_NE(e, nullptr) << published[i].name;
        EXPECT_EQ(e->mMd5, Md5(published[i].bytes));
        EXPECT_EQ(e->mState, 1);
        EXPECT_EQ(e->length, published[i].kilobytes);
    }
    // The lines were appended in the loader's form: LF, the line, LF.
    EXPECT_NE(testsupport::ReadFile(StoredListPath()).find("\n" + ListText({published[0]})), std::string::npos);

    EXPECT_EQ(engine::SettingsStore::GetInt("BackLoadCdn"), 1);
    EXPECT_EQ(AppConfig::sResGameStage(), 1);
    engine::SettingsStore::Reload();  // saved, not only set
    EXPECT_EQ(engine::SettingsStore::GetInt("BackLoadCdn"), 1);
}

TEST_F(BackLoadRoadTest, AllEntriesMatchingEndAtOnceAndTheComponentIsGoneNextFrame) {
    const std::vector<File> published = {{"cdnextra/a.ab", "a", 1, 4}, {"cdnextra/b.ab", "b", 1, 6}};
    Publish(published);
    testsupport::WriteFile(StoredListPath(), ListText(published));
    const std::string listBefore = testsupport::ReadFile(StoredListPath());

    auto mgr = BackLoadMgr::GetInstance();
    mgr->BeginLoad(nginx->url("/"), ListOf(published), 1);
    EXPECT_FALSE(LoaderGone());
    Frame();  // the next-item step finds the queue empty
    EXPECT_TRUE(LoaderGone());
    EXPECT_FALSE(mgr);
    EXPECT_EQ(engine::SettingsStore::GetInt("BackLoadCdn"), 1);
    EXPECT_EQ(AppConfig::sResGameStage(), 1);
    Frame();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].id, GameEvent::BackDownLoadOver);
    EXPECT_EQ(testsupport::ReadFile(StoredListPath()), listBefore);

    // A later GetInstance makes a fresh loader with the start values.
    auto fresh = BackLoadMgr::GetInstance();
    EXPECT_FALSE(engine::SameObject(fresh, mgr));
    EXPECT_EQ(fresh->mGameState, 0);
    EXPECT_FALSE(fresh->IsInLoading());
}

// A changed file replaces the stored one whole (a shorter one leaves no tail of the old bytes)
// and replaces its stored line: an appended second line would be hidden by the first, which
// the list parser keeps, and the list would go on naming the old MD5.
TEST_F(BackLoadRoadTest, ChangedFileReplacesTheOldFileWholeAndItsStoredLine) {
    const File old = {"cdnextra/changed.ab", std::string(20000, 'o'), 1, 20};
    const File kept = {"cdnextra/kept.ab", "kept", 1, 1};
    const File other = {"cdnextratwo/other.ab", "other", 2, 1};
    const File changed = {"cdnextra/changed.ab", "new and shorter", 1, 1};
    // The stored list as the start-up update writes it: a byte-order mark and CRLF lines, the
    // changed entry's line in the middle.
    std::string storedText = "\xEF\xBB\xBF" + ListText({kept}) + ListText({old}) + ListText({other});
    for (size_t at = 0; (at = storedText.find('\n', at)) != std::string::npos; at += 2) storedText.insert(at, "\r");
    testsupport::WriteFile(StoredListPath(), storedText);
    testsupport::WriteFile(Root() / old.name, old.bytes);
    testsupport::WriteFile(Root() / kept.name, kept.bytes);
    Publish({kept, changed, other});

    BackLoadMgr::GetInstance()->BeginLoad(nginx->url("/"), ListOf({kept, changed, other}), 1);
    ASSERT_TRUE(WaitUntilGone());

    EXPECT_EQ(Stored(changed.name), changed.bytes);
    EXPECT_FALSE(std::filesystem::exists(Root() / (changed.name + ".tmp")));
    EXPECT_EQ(StoredLinesNaming(changed.name), 1u);
    AssetMd5Mgr stored = StoredList();
    ASSERT_NE(stored.mAssetDict.Find(changed.name), nullptr);
    EXPECT_EQ(stored.mAssetDict.Find(changed.name)->mMd5, Md5(changed.bytes));
    // The other lines keep their bytes.
    const std::string text = testsupport::ReadFile(StoredListPath());
    EXPECT_EQ(text.rfind("\xEF\xBB\xBF", 0), 0u);
    std::string keptLine = ListText({kept}), otherLine = ListText({other});
    keptLine.insert(keptLine.size() - 1, "\r");
    otherLine.insert(otherLine.size() - 1, "\r");
    EXPECT_NE(text.find(keptLine), std::string::npos);
    EXPECT_NE(text.find(otherLine), std::string::npos);
    EXPECT_EQ(stored.mAssetDict.Count(), 3u);
}

}  // namespace
