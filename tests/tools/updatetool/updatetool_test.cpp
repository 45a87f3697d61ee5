#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Core/Config/DeploymentSettings.h"
#include "Core/HotUpdate/AppHeader.h"
#include "Core/HotUpdate/AssetMd5Mgr.h"
#include "engine/core/Console.h"
#include "support/TempDir.h"

namespace {

constexpr const char* kIv = "AAECAwQFBgcICQoLDA0ODw==";
constexpr const char* kHeaderKey = "ZmFrZS1oZWFkZXIta2V5IQ==";

std::string Tool() {
    const char* dir = std::getenv("SHELL_TEST_TOOLS_DIR");
    return dir ? std::string(dir) + "/updatetool/updatetool" : std::string("updatetool");
}

int RunTool(const std::string& args) {
    int status = std::system((Tool() + " " + args + " >/dev/null 2>&1").c_str());
    return WEXITSTATUS(status);
}

// Independent of the shell's helper: OpenSSL's digest in lower-case hex.
std::string Md5Hex(const std::string& data) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    EVP_Digest(data.data(), data.size(), digest, &size, EVP_md5(), nullptr);
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (unsigned int i = 0; i < size; ++i) out += {hex[digest[i] >> 4], hex[digest[i] & 15]};
    return out;
}

class UpdateToolTest : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::WriteFile(dir / "deployment.json",
                               std::string("{\"aes_iv\": \"") + kIv + "\", \"header_key\": \"" + kHeaderKey + "\"}");
        DeploymentSettings::Set("aes_iv", kIv);
        DeploymentSettings::Set("header_key", kHeaderKey);
    }
    void TearDown() override {
        DeploymentSettings::Set("aes_iv", std::nullopt);
        DeploymentSettings::Set("header_key", std::nullopt);
    }

    std::string Args(const std::string& extra = "") const {
        return "--bundles " + (dir / "cdn").string() + " --out " + (dir / "cdn").string() + " --deployment " +
               (dir / "deployment.json").string() +
               " --app-version 1.2.3 --res-version 152 --client-version 150"
               " --res-url http://127.0.0.1:7000/update_info --server-list-url http://127.0.0.1:7000/server_v2"
               " --channel common --app-url https://store.example/app " +
               extra;
    }

    testsupport::TempDir dir;
};

std::vector<std::string> Lines(const AssetMd5Mgr& mgr) {
    std::vector<std::string> out;
    for (const auto& [name, cfg] : mgr.mAssetDict)
        out.push_back(name + " " + cfg->mMd5 + " " + std::to_string(cfg->mState) + " " + std::to_string(cfg->length));
    return out;
}

}  // namespace

TEST_F(UpdateToolTest, WritesListsByStageAndAHeaderTheShellReads) {
    const std::string a = "a", b(2048, 'b'), c(3000, 'c'), hotfix(1025, 'h');
    testsupport::WriteFile(dir / "cdn" / "a.ab", a);
    testsupport::WriteFile(dir / "cdn" / "sub" / "b.ab", b);
    testsupport::WriteFile(dir / "cdn" / "sub" / "c.ab", c);
    testsupport::WriteFile(dir / "cdn" / "generated" / "hotfix.ab", hotfix);
    testsupport::WriteFile(dir / "stages.txt", "# later stages\nsub/ 1\nsub/c.ab\t2  # exact beats folder\n* 0\n");
    ASSERT_EQ(RunTool(Args("--stages " + (dir / "stages.txt").string())), 0);
    // Running it again over its own output leaves the lists out of the bundles.
    ASSERT_EQ(RunTool(Args("--stages " + (dir / "stages.txt").string())), 0);

    const std::string mainText = testsupport::ReadFile(dir / "cdn" / "Md5Config.txt");
    const std::string stagedText = testsupport::ReadFile(dir / "cdn" / "CdnMd5Config.txt");
    EXPECT_EQ(mainText, "a.ab\t\t" + Md5Hex(a) + "\t\t0\t\t1\r\ngenerated/hotfix.ab\t\t" + Md5Hex(hotfix) + "\t\t0\t\t2");

    AssetMd5Mgr staged;
    staged.LoadFromString(stagedText);
    EXPECT_EQ(Lines(staged), (std::vector<std::string>{"sub/c.ab " + Md5Hex(c) + " 2 3", "sub/b.ab " + Md5Hex(b) + " 1 2"}));

    engine::ScopedConsoleCapture quiet;
    AppHeader header;
    header.LoadFromFile((dir / "cdn" / "Header.bin").string());
    ASSERT_TRUE(header.mInited);
    EXPECT_EQ(header.mAppVersion(), 10203);
    EXPECT_EQ(header.mResVersion(), 152);
    EXPECT_EQ(header.mClientVersion(), 150);
    EXPECT_EQ(header.serverDataUrl(), "http://127.0.0.1:7000/update_info");
    EXPECT_EQ(header.getServerListUrl(), "http://127.0.0.1:7000/server_v2");
    EXPECT_EQ(header.channel(), "common");
    EXPECT_EQ(header.appUrl(), "https://store.example/app");
    EXPECT_EQ(header.assetBundleVersion(), Md5Hex(mainText));
    EXPECT_EQ(header.cdnassetBundleVersion(), Md5Hex(stagedText));
}

TEST_F(UpdateToolTest, RefusesWhatWouldMakeUnreadableData) {
    testsupport::WriteFile(dir / "cdn" / "a.ab", "a");
    testsupport::WriteFile(dir / "bad-stages.txt", "sub/ one\n");
    EXPECT_EQ(RunTool(Args("--stages " + (dir / "bad-stages.txt").string())), 1);
    EXPECT_EQ(RunTool(Args("--channel ''")), 2);  // an empty header value does not read back
    EXPECT_EQ(RunTool(Args("--res-version x")), 2);
    // App versions that the shell would read as another version, or not at all.
    for (const char* version : {"1.2.x", "1..2", ".1.2", "1.2.", "1.100.0", "1.02.3", "01.2", "+1.2", "1.-2", "'1.2 '",
                                "1.0.0.0.0.0", "21474836.48", "99999999999"})
        EXPECT_EQ(RunTool(Args(std::string("--app-version ") + version)), 2) << version;
    for (const char* version : {"0", "2", "1.0.10", "21474836.47"})
        EXPECT_EQ(RunTool(Args(std::string("--app-version ") + version)), 0) << version;
    std::filesystem::remove(dir / "cdn" / "Header.bin");
    EXPECT_EQ(RunTool("--bundles " + (dir / "cdn").string()), 2);
    testsupport::WriteFile(dir / "cdn" / "tab\tname.ab", "t");
    EXPECT_EQ(RunTool(Args()), 1);
    EXPECT_FALSE(std::filesystem::exists(dir / "cdn" / "Header.bin"));
}
