/*
 * Runs the bundletool program as a separate process on JSON descriptions written to a temporary
 * folder, then loads the bundles it wrote with the engine's own reader. Encrypted output is first
 * decrypted here with OpenSSL, so the tool's encryption is checked from outside it. Refusals are
 * told apart by exit code: 1 for a bad description or a missing key, 2 for an unknown command. The
 * tests are skipped where the program is not found.
 */
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/bundles/AssetBundle.h"
#include "engine/bundles/AssetBundleManifest.h"
#include "engine/bundles/Assets.h"
#include "engine/bundles/ObjectTemplate.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

std::string Tool() {
    // The folder comes from the environment; without it the path is empty, which SetUp takes as
    // not built.
    const char* dir = std::getenv("SHELL_TEST_TOOLS_DIR");
    return dir ? std::string(dir) + "/bundletool/bundletool" : std::string();
}

// std::system returns a wait status, not the exit code, so WEXITSTATUS takes the code out. A
// command the shell cannot find gives 127, which matches none of the codes expected here.
int RunTool(const std::string& command) { return WEXITSTATUS(std::system((command + " >/dev/null 2>&1").c_str())); }

std::vector<uint8_t> ReadBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<uint8_t> Decrypt(const std::vector<uint8_t>& c, const uint8_t* key, const uint8_t* iv) {
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    // CBC padding makes the plain text 1 to 16 bytes shorter than the cipher text, so this size is
    // enough and is cut down at the end. For 32 bytes of input, n1 is 16 and n2 is 0 to 15.
    std::vector<uint8_t> out(c.size());
    int n1 = 0, n2 = 0;
    EXPECT_EQ(EVP_DecryptInit_ex(ctx, EVP_aes_128_cbc(), nullptr, key, iv), 1);
    EXPECT_EQ(EVP_DecryptUpdate(ctx, out.data(), &n1, c.data(), static_cast<int>(c.size())), 1);
    // Writes behind the n1 bytes already there, and fails on malformed padding, which a wrong key
    // nearly always gives.
    EXPECT_EQ(EVP_DecryptFinal_ex(ctx, out.data() + n1, &n2), 1);
    EVP_CIPHER_CTX_free(ctx);
    out.resize(static_cast<size_t>(n1 + n2));
    return out;
}

class BundleToolTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (Tool().empty() || !fs::exists(Tool())) GTEST_SKIP() << "bundletool not built";
    }
    testsupport::TempDir dir;
};

}  // namespace

TEST_F(BundleToolTest, BuildsBundlesAndTheManifestFromADescription) {
    testsupport::WriteFile(dir / "hello.txt", "from a file");
    // hello.txt is named without a folder and has to be found beside the description. The scene
    // names no builder, yet the reader refuses a scene without one, so the tool has to fill in a
    // name.
    testsupport::WriteFile(dir / "d.json", R"({"bundles": [
      {"name": "ui/main.ab", "dependencies": ["common/base.ab"],
       "assets": [{"type": "text", "name": "Assets/hello.txt", "file": "hello.txt"},
                  {"type": "template", "name": "Assets/Hero.prefab",
                   "root": {"name": "Hero", "children": [{"name": "Arm", "active": false, "position": [1, 2, 3]}]}}]},
      {"name": "common/base.ab", "dependencies": ["common/deep.ab"],
       "scenes": [{"path": "Assets/Scenes/Main.scene"}]},
      {"name": "common/deep.ab"}]})");
    ASSERT_EQ(RunTool(Tool() + " build " + (dir / "d.json").string() + " " + (dir / "out").string()), 0);

    auto main = engine::AssetBundle::LoadFromFile((dir / "out/ui/main.ab").string());
    ASSERT_TRUE(main);
    EXPECT_EQ(main->LoadAsset<engine::TextAsset>("Assets/hello.txt")->text(), "from a file");
    auto hero = main->LoadAsset<engine::ObjectTemplate>("Assets/Hero.prefab");
    ASSERT_TRUE(hero);
    ASSERT_EQ(hero->nodes().size(), 2u);
    EXPECT_FALSE(hero->nodes()[1].active);
    EXPECT_EQ(hero->nodes()[1].localPosition, (engine::Vector3{1, 2, 3}));

    auto base = engine::AssetBundle::LoadFromFile((dir / "out/common/base.ab").string());
    ASSERT_TRUE(base);
    EXPECT_EQ(base->GetAllScenePaths(), (std::vector<std::string>{"Assets/Scenes/Main.scene"}));

    auto manifestBundle = engine::AssetBundle::LoadFromFile((dir / "out/AssetBundle").string());
    ASSERT_TRUE(manifestBundle);
    auto manifest = manifestBundle->LoadAsset<engine::AssetBundleManifest>("AssetBundleManifest");
    ASSERT_TRUE(manifest);
    // The full list follows common/base.ab to its own dependency; the direct list stops at what
    // the description states.
    EXPECT_EQ(manifest->GetAllDependencies("ui/main.ab"), (std::vector<std::string>{"common/base.ab", "common/deep.ab"}));
    EXPECT_EQ(manifest->GetDirectDependencies("ui/main.ab"), (std::vector<std::string>{"common/base.ab"}));
    for (auto* b : {&main, &base, &manifestBundle}) (*b)->Unload(true);
}

TEST_F(BundleToolTest, EncryptedBundlesAreWholeFileAesOfTheBundleBytes) {
    const uint8_t key[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    const uint8_t iv[16] = {16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1};
    // These texts must stand for the same bytes as the arrays above, which Decrypt uses, so change
    // them together. One file ends in a newline and the other does not; the tool has to accept
    // both.
    testsupport::WriteFile(dir / "key", "AQIDBAUGBwgJCgsMDQ4PEA==\n");
    testsupport::WriteFile(dir / "iv", "EA8ODQwLCgkIBwYFBAMCAQ==");
    testsupport::WriteFile(dir / "d.json", R"({"manifest": false, "bundles": [
      {"name": "generated/configs.ab", "encrypted": true,
       "assets": [{"type": "text", "name": "Assets/Generated/Configs/item.proto.txt", "text": "items"}]}]})");
    const std::string build = Tool() + " build " + (dir / "d.json").string() + " " + (dir / "out").string();
    EXPECT_EQ(RunTool(build), 1);  // no key given
    ASSERT_EQ(RunTool(build + " --aes-key-file " + (dir / "key").string() + " --aes-iv-file " + (dir / "iv").string()), 0);
    // The description turns the manifest off, so no such bundle is written.
    EXPECT_FALSE(fs::exists(dir / "out/AssetBundle"));

    const auto cipher = ReadBytes(dir / "out/generated/configs.ab");
    ASSERT_EQ(cipher.size() % 16, 0u);
    auto bundle = engine::AssetBundle::LoadFromMemory(Decrypt(cipher, key, iv));
    ASSERT_TRUE(bundle);
    EXPECT_EQ(bundle->LoadAsset<engine::TextAsset>("Assets/Generated/Configs/item.proto.txt")->text(), "items");
    bundle->Unload(true);
}

TEST_F(BundleToolTest, RefusesBundleNamesOutsideTheOutputFolderAndBadDescriptions) {
    const std::vector<std::string> bad = {
        R"({"bundles": [{"name": "../escape.ab"}]})",
        R"({"bundles": [{"name": "/abs.ab"}]})",
        R"({"bundles": [{"name": "a.ab"}, {"name": "a.ab"}]})",
        R"({"bundles": [{"name": "a.ab", "assets": [{"type": "mesh", "name": "m"}]}]})",
        R"({"bundles": [{"name": "a.ab", "assets": [{"type": "text", "name": "t", "base64": "@@@@"}]}]})",
        R"({"bundles": )",
    };
    for (const auto& text : bad) {
        testsupport::WriteFile(dir / "d.json", text);
        EXPECT_EQ(RunTool(Tool() + " build " + (dir / "d.json").string() + " " + (dir / "out").string()), 1) << text;
    }
    // This is where out/../escape.ab would land, beside the output folder.
    EXPECT_FALSE(fs::exists(dir / "escape.ab"));
    EXPECT_EQ(RunTool(Tool() + " frobnicate"), 2);
}
