// tools/localcdn as a process on a free loopback port: files served by GET and nothing outside
// its folder, the update-info POST, a taken port and the stop signals.
#include <gtest/gtest.h>
#include <httplib.h>

#include <filesystem>
#include <string>

#include "LocalCdnProcess.h"
#include "support/TempDir.h"

namespace {

using testsupport::ChildProcess;
using testsupport::LocalCdn;

constexpr const char* kValidRequest = R"({"ver":100,"channel":"common","platform":"ANDROID_SMALLPKG","pkg":"com.example"})";

class LocalCdnTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(dir / "root" / "sub");
        testsupport::WriteFile(dir / "root" / "sub" / "data.bin", std::string("\x00\x01\xff bundle", 10));
        testsupport::WriteFile(dir / "secret.txt", "secret outside the folder");
        std::filesystem::create_symlink("../secret.txt", dir / "root" / "link.txt");
        testsupport::WriteFile(dir / "reply.json", R"({"cdn":"http://127.0.0.1:7000/android/101","hotUpdate":1})");
    }

    httplib::Client Client(const LocalCdn& cdn) {
        httplib::Client client("127.0.0.1", cdn.port());
        client.set_url_encode(false);  // the paths go out exactly as written
        return client;
    }

    testsupport::TempDir dir;
};

}  // namespace

TEST_F(LocalCdnTest, ServesFilesOfItsFolderOnly) {
    LocalCdn cdn((dir / "root").string(), (dir / "reply.json").string());
    auto client = Client(cdn);

    auto ok = client.Get("/sub/data.bin");
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->status, 200);
    EXPECT_EQ(ok->body, std::string("\x00\x01\xff bundle", 10));
    EXPECT_EQ(client.Get("/sub/./data.bin")->status, 200);
    for (const char* missing : {"/sub/none.bin", "/sub", "/"}) EXPECT_EQ(client.Get(missing)->status, 404) << missing;

    // Every way out of the folder is refused before anything is read.
    for (const char* escape : {"/../secret.txt", "/sub/../../secret.txt", "/%2e%2e/secret.txt",
                               "/sub/%2E%2E/%2e%2e/secret.txt", "/..%2fsecret.txt", "/sub/..", "/link.txt",
                               "/sub%5c..%5c..%5csecret.txt", "/sub/data.bin%00.txt"}) {
        auto res = client.Get(escape);
        ASSERT_TRUE(res) << escape;
        EXPECT_EQ(res->status, 403) << escape;
        EXPECT_EQ(res->body.find("secret"), std::string::npos) << escape;
    }
    // The server writes a line per request.
    const std::string log = cdn.process().OutputSoFar();
    EXPECT_NE(log.find("localcdn: GET /sub/data.bin -> 200 (10 bytes)"), std::string::npos) << log;
    EXPECT_NE(log.find("localcdn: GET /../secret.txt -> 403"), std::string::npos) << log;
}

TEST_F(LocalCdnTest, AnswersTheUpdateInfoPostWithTheReplyFile) {
    LocalCdn cdn((dir / "root").string(), (dir / "reply.json").string());
    auto client = Client(cdn);

    auto res = client.Post("/update_info", kValidRequest, "application/json");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_EQ(res->body, testsupport::ReadFile(dir / "reply.json"));
    EXPECT_EQ(res->get_header_value("Content-Type"), "application/json");

    // Read afresh for every request.
    testsupport::WriteFile(dir / "reply.json", R"({"hotUpdate":0})");
    EXPECT_EQ(client.Post("/update_info", kValidRequest, "application/json")->body, R"({"hotUpdate":0})");

    for (const char* bad : {"", "not json", "[]", R"({"ver":"100","channel":"c","platform":"p","pkg":"k"})",
                            R"({"ver":100,"channel":"c","platform":"p"})", R"({"ver":1.5,"channel":"c","platform":"p","pkg":"k"})"}) {
        auto refused = client.Post("/update_info", bad, "application/json");
        ASSERT_TRUE(refused) << bad;
        EXPECT_EQ(refused->status, 400) << bad;
    }
    EXPECT_EQ(client.Post("/other", kValidRequest, "application/json")->status, 404);
    EXPECT_EQ(client.Get("/update_info")->status, 404);  // not a file of the folder

    std::filesystem::remove(dir / "reply.json");
    EXPECT_EQ(client.Post("/update_info", kValidRequest, "application/json")->status, 500);
}

TEST_F(LocalCdnTest, ReportsATakenPortAndStopsOnSignals) {
    const std::string root = (dir / "root").string(), reply = (dir / "reply.json").string();
    LocalCdn first(root, reply);

    ChildProcess second({testsupport::BuiltToolPath("localcdn"), "--root", root, "--update-info", reply, "--port",
                         std::to_string(first.port())});
    EXPECT_EQ(second.Wait(), 1);
    const std::string refused = second.AllOutput();
    EXPECT_NE(refused.find("cannot listen on 127.0.0.1:" + std::to_string(first.port()) + ": address already in use"),
              std::string::npos)
        << refused;
    EXPECT_TRUE(Client(first).Get("/sub/data.bin"));  // the first one still serves

    EXPECT_EQ(first.process().Stop(SIGTERM), 0);
    EXPECT_NE(first.process().AllOutput().find("localcdn: stopped"), std::string::npos);
    LocalCdn third(root, reply);
    EXPECT_EQ(third.process().Stop(SIGINT), 0);

    for (std::vector<std::string> usage : {std::vector<std::string>{"--root", root},
                                           {"--root", root, "--update-info", reply, "--port", "70000"},
                                           {"--root", (dir / "none").string(), "--update-info", reply},
                                           {"--root", root, "--update-info", reply, "--bind", "0.0.0.0"}}) {
        usage.insert(usage.begin(), testsupport::BuiltToolPath("localcdn"));
        ChildProcess bad(usage);
        EXPECT_EQ(bad.Wait(), 2) << usage.back();
    }
}
