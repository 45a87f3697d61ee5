// The demo's launch road end to end, as processes: demo/make-cdn writes the data with the build
// tools, tools/localcdn serves it on a free loopback port and the launcher (the real update step
// machine and background loader behind the demo's launch component) updates a fresh writable
// folder from it, then finds it up to date, each time handing over to the sample game logic
// through the code loader; a tampered download and an unreachable update-info service end the
// road with a failure and leave the installed lists true to disk.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "Core/Config/DeploymentSettings.h"
#include "Core/HotUpdate/AppHeader.h"
#include "Core/HotUpdate/AssetMd5Mgr.h"
#include "engine/core/Console.h"
#include "support/SourceDir.h"
#include "support/TempDir.h"
#include "tools/localcdn/LocalCdnProcess.h"

namespace fs = std::filesystem;

namespace {

using testsupport::ChildProcess;

// Not derived from __FILE__, which a compiler cache may make relative.
fs::path SourceRoot() { return fs::path(SHELL_SOURCE_DIR); }

std::string Launcher() {
    const char* tools = std::getenv("SHELL_TEST_TOOLS_DIR");
    return (tools ? (fs::path(tools).parent_path() / "demo" / "launcher").string() : std::string("launcher"));
}

std::string ToolsDir() {
    const char* tools = std::getenv("SHELL_TEST_TOOLS_DIR");
    return tools ? tools : ".";
}

size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// The code loader's lines and the sample game's, in order: the game logic of resources 101
// started on the launcher's framework and handed back.
void ExpectGameRan(const std::string& output) {
    size_t at = 0;
    for (const char* line :
         {"[GameRoot::LoadGameDll] Start", "dll ok!!!", "mscorlib.dll", "System.dll", "System.Core.dll",
          "[GameRoot::RunDll] Begin", "[game] GameEntry.StartGame: the game logic built for resources 101",
          "[game] event bus: OpenLobbyUI(\"lobby\")", "[game] timer: a 250 ms TimerEvent on ObjectMgr fired 3 times",
          "[game] bundle ui/main through BundleMgr", "Resources 101, from the local CDN.",
          "[game] hand-back", "[demo] the game logic has taken over"}) {
        const size_t found = output.find(line, at);
        EXPECT_NE(found, std::string::npos) << line << "\n" << output;
        if (found != std::string::npos) at = found;
    }
    EXPECT_EQ(output.find("[App::LoadMetadata]"), std::string::npos);  // every metadata image supplemented
}

// name -> MD5 of a list file.
std::map<std::string, std::string> ListEntries(const fs::path& file) {
    AssetMd5Mgr list;
    list.LoadFromFile(file.string());
    std::map<std::string, std::string> out;
    for (const auto& [name, cfg] : list.mAssetDict) out[name] = cfg->mMd5;
    return out;
}

class DemoRoadTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(out / "cdn");
        cdn = std::make_unique<testsupport::LocalCdn>((out / "cdn").string(), (out / "update_info.json").string());
        ChildProcess make({(SourceRoot() / "demo" / "make-cdn").string(), ToolsDir(), out.str(), std::to_string(cdn->port())});
        const int status = make.Wait();
        ASSERT_EQ(status, 0) << make.AllOutput();
        published = out / "cdn" / "android" / "101";
    }

    // Runs the launcher on the demo's folders against the local CDN; its exit status and output.
    int RunLauncher(const std::string& writable, std::string& output) {
        const fs::path data = out / "data";
        ChildProcess launcher({Launcher(), "--data", data.string(), "--packaged", (data / "Packaged").string(),
                               "--writable", (out / writable).string(), "--seconds", "60"});
        output = launcher.AllOutput();
        return launcher.Wait();
    }

    // The CDN's log lines since the last call.
    std::string CdnLog() {
        std::string all = cdn->process().OutputSoFar();
        std::string fresh = all.substr(mLogSeen);
        mLogSeen = all.size();
        return fresh;
    }

    testsupport::TempDir out;
    std::unique_ptr<testsupport::LocalCdn> cdn;
    fs::path published;
    size_t mLogSeen = 0;
};

}  // namespace

TEST_F(DemoRoadTest, UpdatesAFreshInstallThenFindsItCurrent) {
    std::string output;
    ASSERT_EQ(RunLauncher("writable", output), 0) << output;
    const fs::path root = out / "writable" / "AssetBundle";

    // The packaged resources 100 were copied out (six files), then brought to the published 101:
    // the stale files deleted, the new and changed ones downloaded, the unchanged ones kept.
    EXPECT_NE(output.find("[event] HotUpdateLocalTotal 6"), std::string::npos) << output;
    EXPECT_EQ(Count(output, "[event] HotUpdateLocalProgress"), 6u);
    // The total depends on the size of the built game logic; the last progress reaches it.
    const std::string totalLine = "[event] HotUpdateRemoteTotal ";
    const size_t totalAt = output.find(totalLine);
    ASSERT_NE(totalAt, std::string::npos) << output;
    const std::string total = output.substr(totalAt + totalLine.size(), output.find(' ', totalAt + totalLine.size()) -
                                                                           totalAt - totalLine.size());
    EXPECT_NE(output.find(totalLine + total + " KB to download"), std::string::npos) << output;
    EXPECT_NE(output.find("[event] HotUpdateRemote " + total + " KB of " + total + " KB"), std::string::npos);
    EXPECT_EQ(Count(output, "[event] HotUpdateRemote "), 4u);
    EXPECT_EQ(Count(output, "[event] HotUpdateOver"), 1u);
    EXPECT_NE(output.find("(the code packages were updated in this run)"), std::string::npos);
    // The code loader hands over to the published game logic, which uses the framework.
    ExpectGameRan(output);
    // The second stage comes from the background loader, after the hand-over.
    EXPECT_LT(output.find("[demo] the update is over: hand-over"), output.find("[event] BackDownLoadOver"));
    EXPECT_NE(output.find("[demo] background stage 1 stored; the staged files installed: cdnextra/music.ab (stage 1)"),
              std::string::npos);

    const auto publishedList = ListEntries(published / "Md5Config.txt");
    EXPECT_EQ(ListEntries(root / "Md5Config.txt"), publishedList);
    for (const auto& [name, md5] : publishedList)
        EXPECT_EQ(testsupport::ReadFile(root / name), testsupport::ReadFile(published / name)) << name;
    EXPECT_FALSE(fs::exists(root / "texts" / "story.ab"));  // dropped
    EXPECT_EQ(testsupport::ReadFile(root / "cdnextra" / "music.ab"), testsupport::ReadFile(published / "cdnextra" / "music.ab"));
    EXPECT_EQ(ListEntries(root / "CdnMd5Config.txt"), ListEntries(published / "CdnMd5Config.txt"));
    // The stored list is the published text with a byte-order mark; the header is the published one.
    EXPECT_EQ(testsupport::ReadFile(root / "Md5Config.txt"), "\xEF\xBB\xBF" + testsupport::ReadFile(published / "Md5Config.txt"));
    {
        DeploymentSettings::LoadFromText(testsupport::ReadFile(out / "data" / "Packaged" / "deployment.json"));
        engine::ScopedConsoleCapture quiet;
        AppHeader header;
        header.LoadFromFile((root / "Header.bin").string());
        EXPECT_EQ(header.mResVersion(), 101);
        DeploymentSettings::LoadFromText("{}");
    }
    std::string log = CdnLog();
    EXPECT_EQ(Count(log, "POST /update_info"), 1u) << log;
    EXPECT_NE(log.find(R"("platform":"ANDROID_SMALLPKG")"), std::string::npos) << log;
    EXPECT_EQ(Count(log, "GET /android/101/"), 8u) << log;  // header, two lists, four files, the stage file

    // Second run on the same folder: the header and the staged list only, nothing downloaded;
    // the background loader stores stage 2, which has no files.
    const auto before = fs::last_write_time(root / "ui" / "main.ab");
    ASSERT_EQ(RunLauncher("writable", output), 0) << output;
    EXPECT_EQ(output.find("[event] HotUpdateLocalTotal"), std::string::npos) << output;
    EXPECT_EQ(output.find("[event] HotUpdateRemote"), std::string::npos);
    ExpectGameRan(output);
    EXPECT_NE(output.find("[demo] background stage 2 stored"), std::string::npos);
    EXPECT_EQ(fs::last_write_time(root / "ui" / "main.ab"), before);
    log = CdnLog();
    EXPECT_EQ(Count(log, "GET "), 2u) << log;
    EXPECT_NE(log.find("GET /android/101/Header.bin -> 200"), std::string::npos);
    EXPECT_NE(log.find("GET /android/101/CdnMd5Config.txt -> 200"), std::string::npos);
}

TEST_F(DemoRoadTest, ADownloadWhoseMd5DiffersIsNotStored) {
    testsupport::WriteFile(published / "texts" / "news.ab", "tampered on the way");
    std::string output;
    EXPECT_EQ(RunLauncher("tampered", output), 1) << output;
    EXPECT_NE(output.find("DataProcessingError, curTask=UpdateBundle, error=the MD5 of the download is"), std::string::npos)
        << output;
    EXPECT_NE(output.find("srcPath=" + cdn->url("/android/101/texts/news.ab")), std::string::npos);
    EXPECT_NE(output.find("[event] HotUpdateConnectError"), std::string::npos) << output;
    EXPECT_EQ(output.find("[event] HotUpdateOver"), std::string::npos);

    const fs::path root = out / "tampered" / "AssetBundle";
    EXPECT_FALSE(fs::exists(root / "texts" / "news.ab"));
    // The stored list names exactly the files on disk: the kept ones and those downloaded before.
    const auto stored = ListEntries(root / "Md5Config.txt");
    EXPECT_EQ(stored.count("texts/news.ab"), 0u);
    EXPECT_EQ(stored.count("ui/main.ab"), 1u);
    for (const auto& [name, md5] : stored) EXPECT_TRUE(fs::exists(root / name)) << name;
}

TEST_F(DemoRoadTest, AnUnreachableUpdateInfoServiceFailsAfterFiveAttempts) {
    cdn.reset();  // the installed header's update-info URL now leads nowhere
    std::string output;
    EXPECT_EQ(RunLauncher("unreachable", output), 1) << output;
    EXPECT_EQ(Count(output, "[event] HotUpdateRequestGameCenter"), 5u) << output;
    EXPECT_EQ(Count(output, "[event] HotUpdateConnectError"), 1u);
    EXPECT_NE(output.find("[demo] failed: the update reported HotUpdateConnectError"), std::string::npos);
    EXPECT_EQ(output.find("[event] HotUpdateOver"), std::string::npos);
}
