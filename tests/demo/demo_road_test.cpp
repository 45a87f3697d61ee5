// The demo's launch road end to end, as processes and over HTTPS as in production: a test CA
// made here is the installed certificate list; tools/localcdn (the update-info and report
// service) and nginx (the CDN) serve with certificates it issued, on free loopback ports;
// demo/make-cdn writes the data with the build tools and the launcher runs headless on a fresh
// writable folder: the launch scene's LaunchApp and LoadView update it, load the code packages
// and call the sample game's GameEntry.StartGame, whose own lines follow, until the game quits
// with status 0; a second run finds everything up to date. A tampered download, an unreachable
// update-info service and a CDN whose certificate the installed list does not trust end on the
// connection-failure page (headless: exit status 1) and leave the installed lists true to disk;
// a newer app on the server ends on the new-version page (status 3).
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "Core/Config/DeploymentSettings.h"
#include "Core/HotUpdate/AppHeader.h"
#include "Core/HotUpdate/AssetMd5Mgr.h"
#include "engine/core/Console.h"
#include "support/NginxServer.h"
#include "support/SourceDir.h"
#include "support/TempDir.h"
#include "support/TestCertificates.h"
#include "tools/localcdn/LocalCdnProcess.h"

namespace fs = std::filesystem;

namespace {

using testsupport::ChildProcess;

fs::path SourceRoot() { return fs::path(SHELL_SOURCE_DIR); }

std::string ToolsDir() {
    const char* tools = std::getenv("SHELL_TEST_TOOLS_DIR");
    return tools ? tools : ".";
}

std::string Launcher() { return (fs::path(ToolsDir()).parent_path() / "demo" / "launcher").string(); }

size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// The lines in this order.
void ExpectInOrder(const std::string& output, const std::vector<std::string>& lines) {
    size_t at = 0;
    for (const auto& line : lines) {
        const size_t found = output.find(line, at);
        EXPECT_NE(found, std::string::npos) << line << "\n" << output;
        if (found != std::string::npos) at = found;
    }
}

// The code loader's lines and the sample game's, in order: the game logic of resources 101
// started on the launcher's framework, logged in through the SDK stand-in, released the loading
// screen and quit.
void ExpectGameRan(const std::string& output) {
    ExpectInOrder(output, {"资源加载步骤完成", "[GameRoot::LoadGameDll] Start", "dll ok!!!", "mscorlib.dll", "System.dll",
                           "System.Core.dll", "[GameRoot::RunDll] Begin",
                           "[game] GameEntry.StartGame: the game logic built for resources 101",
                           "[game] event bus: OpenLobbyUI(\"lobby\")",
                           "[game] timer: a 250 ms TimerEvent on ObjectMgr fired 3 times",
                           "[game] bundle ui/main through BundleMgr", "Resources 101, from the local CDN.",
                           "[game] login through the channel SDK (demo): success, account demo-player-1",
                           "[game] memory monitor: shown", "[game] hand-back: LoadView.Release", "[screen] released: the game has taken over",
                           "[game] quit: the sample game is done (exit status 0)", "[launcher] stopping after"});
    EXPECT_EQ(output.find("[App::LoadMetadata]"), std::string::npos);  // every metadata image supplemented
    EXPECT_EQ(Count(output, "[game] GameEntry.StartGame"), 1u);
    EXPECT_EQ(output.find("demo-token"), std::string::npos);  // the login token is never printed
}

// Whether the folder holds a screenshot whose name ends so.
bool HasScreenshot(const fs::path& folder, const std::string& ending) {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.size() >= ending.size() && name.compare(name.size() - ending.size(), ending.size(), ending) == 0) return true;
    }
    return false;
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
        if (!testsupport::NginxServer::Available()) GTEST_SKIP() << "nginx is not installed";
        fs::create_directories(out / "cdn");
        fs::create_directories(out / "tls");
        testsupport::WriteFile(out / "tls" / "ca.pem", ca.certificate().certPem);
        StartServers(ca);
        ChildProcess make({(SourceRoot() / "demo" / "make-cdn").string(), "data", ToolsDir(), out.str(), info->url(""),
                           nginx->url("")});
        const std::string made = make.AllOutput();
        ASSERT_EQ(make.Wait(), 0) << made;
        published = out / "cdn" / "android" / "101";
    }

    // The update-info service and the CDN, with certificates from `issuer`.
    void StartServers(const testsupport::TestCa& issuer) {
        const auto server = issuer.Issue("127.0.0.1");
        testsupport::WriteFile(out / "server.pem", server.certPem);
        testsupport::WriteFile(out / "server.key", server.keyPem);
        info = std::make_unique<testsupport::LocalCdn>(
            (out / "cdn").string(), (out / "update_info.json").string(),
            std::vector<std::string>{"--tls-cert", (out / "server.pem").string(), "--tls-key", (out / "server.key").string()});
        nginx = std::make_unique<testsupport::NginxServer>((out / "cdn").string(),
                                                           testsupport::NginxServer::Options{server.certPem, server.keyPem});
        nginx->Start();
    }

    // Runs the launcher (headless unless told otherwise) on the demo's folders; its exit status
    // and output.
    int RunLauncher(const std::string& writable, std::string& output, const std::string& display = "--headless") {
        const fs::path data = out / "data";
        ChildProcess launcher({Launcher(), display, "--data", data.string(), "--packaged", (data / "Packaged").string(),
                               "--writable", (out / writable).string(), "--seconds", "60", "--screenshot",
                               (out / ("shots-" + writable)).string()});
        output = launcher.AllOutput();
        return launcher.Wait();
    }

    // The update-info service's log lines since the last call.
    std::string ServiceLog() {
        std::string all = info->process().OutputSoFar();
        std::string fresh = all.substr(mLogSeen);
        mLogSeen = all.size();
        return fresh;
    }

    testsupport::TempDir out;
    testsupport::TestCa ca{"Demo road test CA"};
    std::unique_ptr<testsupport::LocalCdn> info;
    std::unique_ptr<testsupport::NginxServer> nginx;
    fs::path published;
    size_t mLogSeen = 0;
};

}  // namespace

TEST_F(DemoRoadTest, UpdatesAFreshInstallOverHttpsThenFindsItCurrent) {
    std::string output;
    ASSERT_EQ(RunLauncher("writable", output), 0) << output;
    const fs::path root = out / "writable" / "AssetBundle";

    // The installed list is the demo's CA: it was loaded, and every exchange passed its checks.
    EXPECT_NE(output.find("加载成功"), std::string::npos) << output;
    // What the player saw: the six packaged files copied out, the update-info request, the
    // download with its sizes, the update over; the terminal view has a line for each.
    ExpectInOrder(output, {"[screen] 正在解析本地配置文件(不消耗流量) | 0% | page -",
                           "[screen] 正在加载本地资源(不消耗流量) | 17% | page -",
                           "[screen] 正在加载本地资源(不消耗流量) | 99% | page -", "[screen] 正在获取服务器信息 | 99% | page -",
                           "[screen] 正在更新资源:0KB/", "[screen] 正在加载配置 | 0% | page -"});
    EXPECT_EQ(Count(output, "[screen] 正在加载本地资源(不消耗流量) |"), 7u);
    const size_t totalAt = output.find("[screen] 正在更新资源:0KB/");
    ASSERT_NE(totalAt, std::string::npos);
    const size_t slash = output.find('/', totalAt);
    const std::string total = output.substr(slash + 1, output.find(' ', slash) - slash - 1);
    EXPECT_NE(output.find("[screen] 正在更新资源:" + total + "/" + total + " | 99% | page -"), std::string::npos) << output;
    EXPECT_EQ(output.find("page Connection"), std::string::npos);
    ExpectGameRan(output);
    // The second stage came from the background loader, before the game quit.
    EXPECT_NE(output.find("[game] background: stage 1 stored; the staged files installed: cdnextra/music.ab (stage 1)"),
              std::string::npos);
    // Screenshots: the first frame, then the bar's tenths.
    EXPECT_TRUE(fs::exists(out / "shots-writable" / "001-start.png"));
    EXPECT_GE(std::distance(fs::directory_iterator(out / "shots-writable"), fs::directory_iterator()), 3);
    // And the game's own screen once the loading screen is released (the memory monitor).
    EXPECT_TRUE(HasScreenshot(out / "shots-writable", "-released.png"));

    const auto publishedList = ListEntries(published / "Md5Config.txt");
    EXPECT_EQ(ListEntries(root / "Md5Config.txt"), publishedList);
    for (const auto& [name, md5] : publishedList)
        EXPECT_EQ(testsupport::ReadFile(root / name), testsupport::ReadFile(published / name)) << name;
    EXPECT_FALSE(fs::exists(root / "texts" / "story.ab"));  // dropped
    EXPECT_EQ(testsupport::ReadFile(root / "cdnextra" / "music.ab"), testsupport::ReadFile(published / "cdnextra" / "music.ab"));
    EXPECT_EQ(ListEntries(root / "CdnMd5Config.txt"), ListEntries(published / "CdnMd5Config.txt"));
    {
        DeploymentSettings::LoadFromText(testsupport::ReadFile(out / "data" / "Packaged" / "deployment.json"));
        engine::ScopedConsoleCapture quiet;
        AppHeader header;
        header.LoadFromFile((root / "Header.bin").string());
        EXPECT_EQ(header.mResVersion(), 101);
        DeploymentSettings::LoadFromText("{}");
    }
    std::string log = ServiceLog();
    EXPECT_EQ(Count(log, "POST /update_info"), 1u) << log;
    EXPECT_NE(log.find(R"("platform":"ANDROID_SMALLPKG")"), std::string::npos) << log;
    EXPECT_EQ(Count(log, "/api/data/report"), 0u) << log;

    // Second run on the same folder, in a window (SDL's offscreen driver, so that no display is
    // needed): straight to the game, nothing downloaded or copied.
    std::map<std::string, fs::file_time_type> before;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (entry.is_regular_file()) before[entry.path().string()] = entry.last_write_time();
    ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
    const int second = RunLauncher("writable", output, "--window");
    ::unsetenv("SDL_VIDEODRIVER");
    ASSERT_EQ(second, 0) << output;
    EXPECT_NE(output.find("[launcher] window (offscreen)"), std::string::npos) << output;
    EXPECT_EQ(output.find("[screen] 正在加载本地资源"), std::string::npos) << output;
    EXPECT_EQ(output.find("[screen] 正在更新资源"), std::string::npos) << output;
    ExpectGameRan(output);
    EXPECT_NE(output.find("[game] background: stage 2 stored"), std::string::npos);
    for (const auto& [file, time] : before) {
        // The two lists and the header are stored again at the end of every update.
        const std::string name = fs::path(file).filename().string();
        if (name == "Md5Config.txt" || name == "CdnMd5Config.txt" || name == "Header.bin") continue;
        EXPECT_EQ(fs::last_write_time(file), time) << file;
    }
    EXPECT_EQ(Count(ServiceLog(), "POST /update_info"), 1u);
}

TEST_F(DemoRoadTest, ADownloadWhoseMd5DiffersEndsOnTheFailurePageAndIsReported) {
    testsupport::WriteFile(published / "texts" / "news.ab", "tampered on the way");
    std::string output;
    EXPECT_EQ(RunLauncher("tampered", output), 1) << output;
    EXPECT_NE(output.find("DataProcessingError, curTask=UpdateBundle, error=the MD5 of the download is"), std::string::npos)
        << output;
    EXPECT_NE(output.find("srcPath=" + nginx->url("/android/101/texts/news.ab")), std::string::npos);
    EXPECT_NE(output.find("| page ConnectionFailurePage"), std::string::npos);
    EXPECT_NE(output.find("[launcher] headless: the page ConnectionFailurePage waits for a player"), std::string::npos);
    EXPECT_EQ(output.find("资源加载步骤完成"), std::string::npos);
    EXPECT_TRUE(HasScreenshot(out / "shots-tampered", "-page-ConnectionFailurePage.png"));
    // The failure report reached the report service.
    const std::string log = ServiceLog();
    const size_t report = log.find("POST /api/data/report {\"func\":\"abort_load\"");
    ASSERT_NE(report, std::string::npos) << log;
    EXPECT_NE(log.substr(report, log.find('\n', report) - report).find("-> 200"), std::string::npos) << log;
    EXPECT_EQ(Count(log, "POST /api/data/report"), 1u) << log;

    const fs::path root = out / "tampered" / "AssetBundle";
    EXPECT_FALSE(fs::exists(root / "texts" / "news.ab"));
    // The stored list names exactly the files on disk: the kept ones and those downloaded before.
    const auto stored = ListEntries(root / "Md5Config.txt");
    EXPECT_EQ(stored.count("texts/news.ab"), 0u);
    EXPECT_EQ(stored.count("ui/main.ab"), 1u);
    for (const auto& [name, md5] : stored) EXPECT_TRUE(fs::exists(root / name)) << name;
}

TEST_F(DemoRoadTest, AnUnreachableUpdateInfoServiceEndsOnTheFailurePage) {
    info.reset();  // the installed header's update-info URL now leads nowhere; reports too
    std::string output;
    EXPECT_EQ(RunLauncher("unreachable", output), 1) << output;
    EXPECT_NE(output.find("[screen] 正在获取服务器信息"), std::string::npos) << output;
    EXPECT_NE(output.find("| page ConnectionFailurePage"), std::string::npos);
    EXPECT_EQ(Count(output, "WebRequest  error="), 1u) << output;  // the report could not be delivered
    EXPECT_EQ(output.find("资源加载步骤完成"), std::string::npos);
}

TEST_F(DemoRoadTest, ACdnWhoseCertificateTheInstalledListDoesNotTrustIsRefused) {
    // The CDN now serves with a certificate of another CA; the update-info service stays trusted.
    testsupport::TestCa stranger("Not the demo CA");
    const auto foreign = stranger.Issue("127.0.0.1");
    auto trusted = std::move(info);
    nginx = std::make_unique<testsupport::NginxServer>((out / "cdn").string(),
                                                       testsupport::NginxServer::Options{foreign.certPem, foreign.keyPem});
    nginx->Start();
    // The reply's CDN URL follows the new port.
    const std::string reply = testsupport::ReadFile(out / "update_info.json");
    const size_t cdnAt = reply.find("\"cdn\": \"") + 8;
    testsupport::WriteFile(out / "update_info.json",
                           reply.substr(0, cdnAt) + nginx->url("/android/101") + reply.substr(reply.find('"', cdnAt)));
    info = std::move(trusted);

    std::string output;
    EXPECT_EQ(RunLauncher("untrusted", output), 1) << output;
    // The trusted update-info reply was taken; the CDN's first fetch (the header) was refused.
    ExpectInOrder(output, {"判断消息收到了", "| page ConnectionFailurePage"});
    EXPECT_EQ(Count(ServiceLog(), "POST /update_info"), 1u);
    EXPECT_EQ(output.find("[screen] 正在更新资源"), std::string::npos);
    EXPECT_EQ(output.find("资源加载步骤完成"), std::string::npos);
    // The packaged resources are installed; nothing came from the CDN.
    const auto stored = ListEntries(out / "untrusted" / "AssetBundle" / "Md5Config.txt");
    EXPECT_EQ(stored.count("texts/news.ab"), 0u);
    EXPECT_EQ(stored.count("texts/story.ab"), 1u);
}

TEST_F(DemoRoadTest, ANewerAppShowsTheNewVersionPage) {
    const std::string reply = testsupport::ReadFile(out / "update_info.json");
    const std::string from = "\"app_ver\": \"1.0.0\"";
    ASSERT_NE(reply.find(from), std::string::npos) << reply;
    testsupport::WriteFile(out / "update_info.json",
                           reply.substr(0, reply.find(from)) + "\"app_ver\": \"1.0.1\"" + reply.substr(reply.find(from) + from.size()));
    std::string output;
    EXPECT_EQ(RunLauncher("newer", output), 3) << output;
    ExpectInOrder(output, {"资源加载步骤失败 直接进入AppLoad", "| page NewVersionPage",
                           "[launcher] headless: the page NewVersionPage waits for a player; stopping with exit status 3"});
    EXPECT_EQ(output.find("[GameRoot::LoadGameDll]"), std::string::npos);
}

TEST(LauncherTest, BadUsageIsExitStatus2AndHelpPrintsTheUsage) {
    testsupport::TempDir dir;
    const std::vector<std::vector<std::string>> cases = {
        {"--bogus"},
        {"--seconds", "soon"},
        {"--seconds", "-1"},
        {"--data"},
        {"--data", dir.str(), "--scene", (dir / "none.json").string()},
        {"--data", dir.str(), "--scene", (SourceRoot() / "demo" / "data" / "Scenes" / "Launch.json").string(), "--deployment",
         (dir / "none.json").string()},
    };
    for (const auto& args : cases) {
        std::vector<std::string> argv{Launcher(), "--headless"};
        argv.insert(argv.end(), args.begin(), args.end());
        ChildProcess launcher(argv);
        const std::string output = launcher.AllOutput();
        EXPECT_EQ(launcher.Wait(), 2) << args[0] << "\n" << output;
        EXPECT_NE(output.find("usage: launcher"), std::string::npos) << output;
    }
    ChildProcess help({Launcher(), "--help"});
    EXPECT_NE(help.AllOutput().find("usage: launcher"), std::string::npos);
    EXPECT_EQ(help.Wait(), 0);
}
