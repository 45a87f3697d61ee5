// The background loader against a fault server: failed downloads retried, the time-out's
// reach, the stage rules of the game logic's entry, cancellation by a higher stage and quitting
// in the middle of a download.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "BackLoadFixture.h"
#include "engine/core/Console.h"
#include "support/FaultServer.h"

using BackLoadModule::BackLoadMgr;
using namespace backloadtest;
using namespace std::chrono_literals;

namespace {

using Fault = testsupport::FaultServer::Fault;

// The CDN serves the fixture's CDN folder.
class BackLoadFaultTest : public BackLoadTest {
protected:
    std::string Base() const { return server.url(""); }
    size_t Hits(const std::string& path) const { return server.CountRequests(path); }
    bool WaitForHits(const std::string& path, size_t n, double seconds = 20) {
        return testsupport::PumpFramesUntil([&] { return Hits(path) >= n; }, seconds);
    }
    testsupport::FaultServer server{cdn.str()};
};

// A failed download (an error status or bytes that do not match the entry's MD5) is asked for
// again at once, without limit, and nothing wrong is ever stored or reported.
TEST_F(BackLoadFaultTest, FailedDownloadsAreRetriedUntilTheRightBytesArrive) {
    const std::vector<File> files = {{"cdnextra/x.ab", std::string(4096, 'x'), 1, 4}};
    Publish(files);
    server.FailNext("/cdnextra/x.ab", {Fault::NotFound, Fault::WrongBytes, Fault::ServerError, Fault::WrongBytes,
                                       Fault::NotFound});

    BackLoadMgr::GetInstance()->BeginLoad(Base() + "/", ListOf(files), 1);
    ASSERT_TRUE(WaitUntilGone());
    Frames(2);

    EXPECT_EQ(Hits("/cdnextra/x.ab"), 6u);  // five failures, then the file
    EXPECT_EQ(Hits("//cdnextra/x.ab"), 0u);  // a trailing separator is not doubled
    EXPECT_EQ(Stored("cdnextra/x.ab"), files[0].bytes);
    EXPECT_EQ(StoredLinesNaming("cdnextra/x.ab"), 1u);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].id, GameEvent::BackDownLoadOver);
    EXPECT_EQ(engine::SettingsStore::GetInt("BackLoadCdn"), 1);
}

// The 3-second time-out bounds connecting and the first response byte: a server that says
// nothing is given up on and asked again, but a body that takes longer than 3 seconds to
// arrive is not cut off.
TEST_F(BackLoadFaultTest, TimeOutEndsASilentServerButNotASlowBody) {
    const std::vector<File> files = {{"cdnextra/big.ab", std::string(256 * 1024, 'b'), 1, 256}};
    Publish(files);
    server.SetSlowBody(5, 900ms);  // about 3.6 s from the headers to the last byte
    server.FailNext("/cdnextra/big.ab", {Fault::Stall, Fault::SlowBody});

    const auto start = std::chrono::steady_clock::now();
    BackLoadMgr::GetInstance()->BeginLoad(Base(), ListOf(files), 1);
    ASSERT_TRUE(WaitUntilGone(40));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    EXPECT_EQ(Hits("/cdnextra/big.ab"), 2u);  // the stalled one, then the slow one only
    EXPECT_GE(seconds, 3.0 + 3.0);
    EXPECT_EQ(Stored("cdnextra/big.ab"), files[0].bytes);
}

TEST_F(BackLoadFaultTest, GameLogicStageRequestFollowsTheStoredStageAndTheRunningLoad) {
    const std::vector<File> files = {
        {"cdnextraone/one.ab", "stage one", 1, 3},
        {"cdnextratwo/two.ab", "stage two", 2, 5},
        {"cdnextrathree/three.ab", "stage three", 3, 7},
    };
    Publish(files);
    AppConfig::sCdnUrl() = Base();

    // The stored stage already reaches the request: nothing is fetched.
    engine::SettingsStore::SetInt("BackLoadCdn", 2);
    EXPECT_FALSE(BackLoadMgr::GetInstance()->BeginLoad(1));
    EXPECT_FALSE(BackLoadMgr::GetInstance()->BeginLoad(2));
    engine::SettingsStore::SetInt("BackLoadCdn", 0);
    Frames(5);
    EXPECT_TRUE(server.requests().empty());

    // The list comes slowly: while it is being fetched the queue is not ready.
    server.SetSlowBody(3, 300ms);
    server.FailNext("/CdnMd5Config.txt", {Fault::SlowBody});
    server.FailNext("/cdnextraone/one.ab", {Fault::SlowBody});
    auto mgr = BackLoadMgr::GetInstance();
    EXPECT_TRUE(mgr->BeginLoad(2));
    EXPECT_TRUE(mgr->IsInLoading());
    EXPECT_FALSE(mgr->BeginLoad(2));
    EXPECT_FALSE(mgr->BeginLoad(1));

    // Once the queue is ready (the first file is being fetched), a request of that stage or a
    // lower one is answered true and changes nothing.
    ASSERT_TRUE(WaitForHits("/cdnextraone/one.ab", 1) || WaitForHits("/cdnextratwo/two.ab", 1));
    EXPECT_TRUE(mgr->BeginLoad(2));
    EXPECT_TRUE(mgr->BeginLoad(1));

    ASSERT_TRUE(WaitUntilGone());
    Frames(2);
    EXPECT_EQ(Hits("/CdnMd5Config.txt"), 1u);
    EXPECT_EQ(Hits("/cdnextrathree/three.ab"), 0u);
    EXPECT_EQ(Stored("cdnextraone/one.ab"), "stage one");
    EXPECT_EQ(Stored("cdnextratwo/two.ab"), "stage two");
    EXPECT_EQ(engine::SettingsStore::GetInt("BackLoadCdn"), 2);
    EXPECT_EQ(AppConfig::sResGameStage(), 2);
    // Two files: one progress event (with the list fetch's totals), then the end.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].total, 1u + 3 + 5);
    EXPECT_EQ(events[1].id, GameEvent::BackDownLoadOver);
}

// The build tools publish an empty staged list for a set without later stages: the game
// logic's request then ends at once with the stage stored, as the start-up update's does,
// instead of fetching the list again and again.
TEST_F(BackLoadFaultTest, GameLogicStageRequestOnAnEmptyPublishedListEndsWithTheStage) {
    testsupport::WriteFile(cdn / "CdnMd5Config.txt", "");
    AppConfig::sCdnUrl() = Base();

    ASSERT_TRUE(BackLoadMgr::GetInstance()->BeginLoad(2));
    ASSERT_TRUE(WaitUntilGone(10));
    testsupport::PumpFramesFor(0.3);

    EXPECT_EQ(Hits("/CdnMd5Config.txt"), 1u);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].id, GameEvent::BackDownLoadOver);
    EXPECT_EQ(engine::SettingsStore::GetInt("BackLoadCdn"), 2);
}

// A higher stage cancels the running load: the file in flight is abandoned (its late answer
// writes nothing) and the new list is fetched and loaded to the end.
TEST_F(BackLoadFaultTest, HigherStageCancelsTheRunningLoad) {
    const std::vector<File> files = {
        {"cdnextraone/slow.ab", std::string(3000, 's'), 1, 3},
        {"cdnextratwo/two.ab", std::string(3000, 't'), 2, 5},
    };
    Publish(files);
    AppConfig::sCdnUrl() = Base();
    server.SetSlowBody(4, 400ms);
    server.FailNext("/cdnextraone/slow.ab", {Fault::SlowBody});
    // The new load's first file is slow too, so the abandoned answer comes while it runs.
    server.FailNext("/cdnextratwo/two.ab", {Fault::SlowBody});

    auto mgr = BackLoadMgr::GetInstance();
    ASSERT_TRUE(mgr->BeginLoad(1));
    ASSERT_TRUE(WaitForHits("/cdnextraone/slow.ab", 1));
    ASSERT_TRUE(mgr->BeginLoad(2));
    EXPECT_EQ(mgr->mGameState, 2);
    ASSERT_TRUE(WaitUntilGone());
    // The abandoned slow answer ends too; it must not add a second line or file.
    ASSERT_TRUE(testsupport::PumpFramesUntil([&] { return server.activeConnections() == 0; }, 20));
    testsupport::PumpFramesFor(0.3);

    EXPECT_EQ(Hits("/CdnMd5Config.txt"), 2u);
    EXPECT_EQ(Hits("/cdnextraone/slow.ab"), 2u);
    EXPECT_EQ(Stored("cdnextraone/slow.ab"), files[0].bytes);
    EXPECT_EQ(Stored("cdnextratwo/two.ab"), files[1].bytes);
    EXPECT_EQ(StoredLinesNaming("cdnextraone/slow.ab"), 1u);
    EXPECT_EQ(StoredLinesNaming("cdnextratwo/two.ab"), 1u);
    EXPECT_EQ(engine::SettingsStore::GetInt("BackLoadCdn"), 2);
}

TEST_F(BackLoadFaultTest, QuittingDuringADownloadWritesNothingMore) {
    const std::vector<File> files = {{"cdnextra/q.ab", std::string(8000, 'q'), 1, 8}};
    Publish(files);
    server.SetSlowBody(4, 250ms);
    server.FailNext("/cdnextra/q.ab", {Fault::SlowBody});
    engine::ScopedConsoleCapture console;

    auto mgr = BackLoadMgr::GetInstance();
    mgr->BeginLoad(Base(), ListOf(files), 1);
    ASSERT_TRUE(WaitForHits("/cdnextra/q.ab", 1));
    mgr->OnApplicationQuit();
    EXPECT_TRUE(console.Contains("BackLoadMgr OnApplicationQuit"));
    EXPECT_FALSE(mgr);
    // The whole answer arrives and its completion runs; it must find nobody to write for.
    ASSERT_TRUE(testsupport::PumpFramesUntil([&] { return server.activeConnections() == 0; }, 20));
    testsupport::PumpFramesFor(0.5);

    EXPECT_TRUE(console.Contains("BackLoadMgr  onDestroy"));
    EXPECT_EQ(Hits("/cdnextra/q.ab"), 1u);
    EXPECT_EQ(Stored("cdnextra/q.ab"), "<missing>");
    EXPECT_FALSE(std::filesystem::exists(Root() / "cdnextra/q.ab.tmp"));
    EXPECT_FALSE(std::filesystem::exists(StoredListPath()));
    EXPECT_FALSE(engine::SettingsStore::HasKey("BackLoadCdn"));
    EXPECT_TRUE(events.empty());
}

}  // namespace
