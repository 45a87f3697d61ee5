// The local steps: installed against packaged header, the root rebuilt from the package, pause
// and resume during the copy, and packaged files that cannot be read or do not load.
#include "HotUpdateFixture.h"

namespace hotupdatetest {
namespace {

using U = UpdateTask;

// A stored header with these versions (and the update-info URL of the test's service).
void WriteStoredHeader(const fs::path& path, const std::string& appVersion, int resVersion, const std::string& url) {
    // Every URL needs a value here: a header written with empty URLs does not read back, and a
    // stored header that does not load counts as none, so the version comparison would never be
    // reached.
    AppHeader header;
    header.appVersion() = appVersion;
    header.resVsersion() = std::to_string(resVersion);
    header.clientVersion() = "100";
    header.appUrl() = "https://store.example.test/app";
    header.getServerListUrl() = "http://127.0.0.1:1/server_v2";
    header.serverDataUrl() = url;
    header.channel() = "common";
    header.assetBundleVersion() = "stored-list";
    header.cdnassetBundleVersion() = "stored-staged-list";
    header.WriteToFile(path.string());
}

// One pair of versions on each side and the expected winner. The package wins when its app version
// or its resource version is the newer one; on a tie the stored header stays.
struct VersionCase {
    const char* name;
    const char* storedApp;
    int storedRes;
    const char* packagedApp;
    int packagedRes;
    bool packageWins;
    // GoogleTest finds this friend by argument-dependent lookup and prints the case name instead
    // of the raw bytes of the struct.
    friend void PrintTo(const VersionCase& c, std::ostream* os) { *os << c.name; }
};

class LocalVersionTest : public HotUpdateTest, public ::testing::WithParamInterface<VersionCase> {};

TEST_P(LocalVersionTest, EitherVersionComparisonLetsThePackageWin) {
    const VersionCase& c = GetParam();
    PublishedSet packaged = PackagedSet();
    packaged.appVersion = c.packagedApp;
    packaged.resVersion = c.packagedRes;
    PublishPackaged(packaged);
    WriteStoredHeader(Root() / "Header.bin", c.storedApp, c.storedRes, service.url());
    service.Status(500, "Internal Server Error");

    Begin();
    // Stops at the first step after the header check, so the values read below are those which
    // that check left behind.
    ASSERT_TRUE(RunUntil([this] { return Mgr().currentTask() != U::CheckLocalHeadRes; }));
    // In PackagedResourcesNewer the stored pair is 1.0.1 and 100, the packaged pair 1.0.0 and 101.
    // Resources alone decide it: the next step is ClearLocalResource, and both versions come from
    // the package, so the app version drops to 1.0.0.
    EXPECT_EQ(Mgr().currentTask(), c.packageWins ? U::ClearLocalResource : U::ComplateLocalResources);
    EXPECT_EQ(AppConfig::sAppVer(), c.packageWins ? c.packagedApp : c.storedApp);
    EXPECT_EQ(AppConfig::sResVer(), std::to_string(c.packageWins ? c.packagedRes : c.storedRes));
    // Expected whichever header wins, so the stored header has to carry the service's URL too.
    EXPECT_EQ(AppConfig::sServerCenterUrl().value(), service.url());
}

// The first two cases set one version newer and the other older, so each comparison has to win on
// its own against an opposing one. The last two cover a tie and an installed set that is newer in
// both.
INSTANTIATE_TEST_SUITE_P(Headers, LocalVersionTest,
                         ::testing::Values(VersionCase{"PackagedResourcesNewer", "1.0.1", 100, "1.0.0", 101, true},
                                           VersionCase{"PackagedAppNewer", "1.0.0", 101, "1.0.1", 100, true},
                                           VersionCase{"Equal", "1.0.0", 100, "1.0.0", 100, false},
                                           VersionCase{"InstalledNewer", "1.0.1", 101, "1.0.0", 100, false}),
                         [](const auto& p) { return std::string(p.param.name); });

// A byte-for-byte copy of the packaged header gives equal versions, so the run goes straight from
// the header check to ComplateLocalResources. The failing service keeps remote steps out of the
// recorded heads, which end at HandleServerState.
TEST_F(HotUpdateTest, EqualHeadersCopyNothingAndWriteNothing) {
    fs::create_directories(Root());
    fs::copy_file(Packaged() / "Header.bin", Root() / "Header.bin");
    fs::copy_file(Packaged() / "Md5Config.txt", Root() / "Md5Config.txt");
    // Taken before the run starts: a rewrite with the same content would leave the bytes equal and
    // show only in the write time.
    const auto headerTime = fs::last_write_time(Root() / "Header.bin");
    service.Status(500, "Internal Server Error");

    Begin();
    ASSERT_TRUE(RunUntilEvent(GameEvent::HotUpdateRequestGameCenter));
    Settle();
    EXPECT_EQ(heads, (std::vector<U>{U::CheckLocalHeadRes, U::ComplateLocalResources, U::HandleServerState}));
    const auto ids = Ids();
    // Only the first two messages are compared. Their being adjacent shows that no total or
    // progress message was sent between them.
    EXPECT_EQ(std::vector<GameEvent>(ids.begin(), ids.begin() + 2),
              (std::vector<GameEvent>{GameEvent::HotUpdateExtractLocal, GameEvent::HotUpdateLocalOver}));
    // The packaged bundles are absent although the list names them, because the list is not acted
    // on when the headers are equal.
    EXPECT_EQ(InstalledFiles(), (std::vector<std::string>{"Header.bin", "Md5Config.txt"}));
    EXPECT_EQ(fs::last_write_time(Root() / "Header.bin"), headerTime);
    EXPECT_FALSE(AppConfig::sIsNew());
}

// A list that names no file is valid, unlike a missing one. The copy step is still entered, but it
// sends neither a total nor any progress, and the header and the list itself are installed all the
// same.
TEST_F(HotUpdateTest, AnEmptyPackagedListCopiesNoFile) {
    testsupport::WriteFile(Packaged() / "Md5Config.txt", "");
    service.Status(500, "Internal Server Error");
    Begin();
    ASSERT_TRUE(RunUntilEvent(GameEvent::HotUpdateLocalOver));
    EXPECT_EQ(heads, (std::vector<U>{U::CheckLocalHeadRes, U::ClearLocalResource, U::ExtractBundleMd5Res,
                                     U::ExtractLocalBundle, U::ComplateLocalResources, U::HandleServerState}));
    EXPECT_EQ(Count(GameEvent::HotUpdateLocalTotal), 0u);
    EXPECT_EQ(Count(GameEvent::HotUpdateLocalProgress), 0u);
    EXPECT_EQ(InstalledFiles(), (std::vector<std::string>{"Header.bin", "Md5Config.txt"}));
}

TEST_F(HotUpdateTest, PauseAndResumeDuringTheCopyDropTheInterruptedReadAndGoOn) {
    service.Status(500, "Internal Server Error");
    Begin();
    ASSERT_TRUE(RunUntilHead(U::ExtractLocalBundle));
    Step();  // the first file's read is under way
    Mgr().Pause();
    // Thirty frames of one game second each give the interrupted read ample chance to report, were
    // it still running.
    for (int i = 0; i < 30; ++i) Step(1.0f);
    EXPECT_EQ(Mgr().currentTask(), U::ExtractLocalBundle);
    EXPECT_EQ(Count(GameEvent::HotUpdateLocalProgress), 0u);

    Mgr().Resume();
    ASSERT_TRUE(RunUntilEvent(GameEvent::HotUpdateLocalOver));
    Settle();
    EXPECT_EQ(Count(GameEvent::HotUpdateLocalProgress), 4u);  // each file once: the dropped read never completed
    // Compares the copied bytes with the digests in the packaged list, so a file cut short by the
    // pause would show up here.
    for (const auto& [name, md5] : ListEntries(Packaged() / "Md5Config.txt"))
        EXPECT_EQ(Md5(testsupport::ReadFile(Root() / name)), md5) << name;
}

// One way to break a packaged file, with the step that must stay current afterwards and the result
// word expected in the console line.
struct PackagedFault {
    const char* name;
    const char* file;           // below the packaged root
    const char* content;        // nullptr: the file is removed
    UpdateTask waitingStep;
    const char* outcome;
    friend void PrintTo(const PackagedFault& c, std::ostream* os) { *os << c.name; }
};

class PackagedFaultTest : public HotUpdateTest, public ::testing::WithParamInterface<PackagedFault> {};

// A packaged file that cannot be read, and a packaged header that does not load, are reported
// with a line naming the file and HotUpdateConnectError; the step waits, and Resume reads again.
TEST_P(PackagedFaultTest, IsReportedAndResumeTriesAgain) {
    const PackagedFault& f = GetParam();
    const fs::path file = Packaged() / f.file;
    // Read before the damage, so that the same bytes can be put back ahead of Resume.
    const std::string good = testsupport::ReadFile(file);
    // The pointer is tested, not the text: only nullptr removes the file, and any other content is
    // written, whatever its length.
    if (f.content)
        testsupport::WriteFile(file, f.content);
    else
        fs::remove(file);
    service.Status(500, "Internal Server Error");

    Begin();
    ASSERT_TRUE(RunUntilEvent(GameEvent::HotUpdateConnectError));
    // Twenty game seconds without a second message show that the step does not retry by itself.
    for (int i = 0; i < 20; ++i) Step(1.0f);
    EXPECT_EQ(Mgr().currentTask(), f.waitingStep);
    EXPECT_EQ(Count(GameEvent::HotUpdateConnectError), 1u);
    EXPECT_EQ(Count(GameEvent::HotUpdateLocalOver), 0u);
    // For MissingBundle the expected text is "UpdateManager:RequestLocalData ConnectionError,
    // curTask=ExtractLocalBundle".
    EXPECT_TRUE(console.Contains(std::string("UpdateManager:RequestLocalData ") + f.outcome +
                                 ", curTask=" + HotUpdateMgr::ToString(f.waitingStep)))
        << ::testing::PrintToString(console.Lines().size());
    EXPECT_TRUE(console.Contains("srcPath=" + file.string()));
    EXPECT_FALSE(console.Contains(engine::LogType::Error, ""));  // nothing escaped into the frame

    // The file must be whole again before Resume, since the step then reads it anew; another
    // failed read would raise the count checked at the end to 2.
    testsupport::WriteFile(file, good);
    Mgr().Resume();
    ASSERT_TRUE(RunUntilEvent(GameEvent::HotUpdateLocalOver));
    EXPECT_EQ(Count(GameEvent::HotUpdateConnectError), 1u);
}

// A file that is missing gives ConnectionError; a header that can be read but does not load gives
// DataProcessingError. The waiting step is the one that reads the file.
INSTANTIATE_TEST_SUITE_P(
    Files, PackagedFaultTest,
    ::testing::Values(PackagedFault{"MissingHeader", "Header.bin", nullptr, U::CheckLocalHeadRes, "ConnectionError"},
                      PackagedFault{"EmptyHeader", "Header.bin", "", U::CheckLocalHeadRes, "DataProcessingError"},
                      PackagedFault{"HeaderNotBase64", "Header.bin", "not base64 at all!", U::CheckLocalHeadRes,
                                    "DataProcessingError"},
                      PackagedFault{"HeaderUnderAnotherKey", "Header.bin", "AAAAAAAAAAAAAAAAAAAAAA==",
                                    U::CheckLocalHeadRes, "DataProcessingError"},
                      PackagedFault{"MissingBundle", "texts/story.ab", nullptr, U::ExtractLocalBundle,
                                    "ConnectionError"},
                      PackagedFault{"MissingList", "Md5Config.txt", nullptr, U::ExtractBundleMd5Res,
                                    "ConnectionError"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(HotUpdateTest, APackagedHeaderWithAnEmptyValueDoesNotLoad) {
    // Readable ciphertext whose text has a known key without a value: the load fails.
    AppHeader header;  // a fresh header writes empty URLs, which do not read back
    header.WriteToFile((Packaged() / "Header.bin").string());
    service.Status(500, "Internal Server Error");
    Begin();
    ASSERT_TRUE(RunUntilEvent(GameEvent::HotUpdateConnectError));
    // One string ties together the result, the step and the reason, so an error from another step
    // cannot satisfy it.
    EXPECT_TRUE(console.Contains("DataProcessingError, curTask=CheckLocalHeadRes, error=the packaged header does not load"));
    EXPECT_EQ(Mgr().currentTask(), U::CheckLocalHeadRes);
}

TEST_F(HotUpdateTest, AStoredHeaderThatDoesNotLoadCountsAsNone) {
    fs::create_directories(Root());
    testsupport::WriteFile(Root() / "Header.bin", "garbage");
    // This file is not part of the package, so copying would never overwrite it; only clearing the
    // root can make it disappear.
    testsupport::WriteFile(Root() / "stale.ab", "left from before");
    service.Status(500, "Internal Server Error");
    Begin();
    ASSERT_TRUE(RunUntilEvent(GameEvent::HotUpdateLocalOver));
    // Index 0 is CheckLocalHeadRes; the step right after it shows that the package won.
    EXPECT_EQ(heads[1], U::ClearLocalResource);
    EXPECT_FALSE(fs::exists(Root() / "stale.ab"));  // the root was rebuilt from the package
    EXPECT_FALSE(AppConfig::sIsNew());              // it existed
    // The header on disk loads again and carries the packaged resource version, so the unreadable
    // one was replaced.
    EXPECT_EQ(StoredHeader()->mResVersion(), 100);
}

}  // namespace
}  // namespace hotupdatetest
