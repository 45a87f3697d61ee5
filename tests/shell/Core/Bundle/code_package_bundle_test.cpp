// The build side's code-package road end to end: the codepackage tool packs a container, the
// bundletool wraps it as a text asset of a whole-file encrypted bundle, and the game's loaders
// read it back through the session key and ZipUtinity.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "BundleFixture.h"
#include "Compression/ZipUtinity.h"
#include "engine/io/BinaryIO.h"
#include "engine/io/MemoryStream.h"

namespace {

std::string ToolPath(const std::string& name) {
    const char* dir = std::getenv("SHELL_TEST_TOOLS_DIR");
    return (dir ? std::string(dir) + "/" + name + "/" : std::string()) + name;
}

int RunCommand(const std::string& command) { return WEXITSTATUS(std::system((command + " >/dev/null 2>&1").c_str())); }

class CodePackageBundleTest : public bundletest::BundleFixture {};

}  // namespace

TEST_F(CodePackageBundleTest, ToolsWriteWhatTheLoadersReadBack) {
    cryptotest::LoadTestSettings();
    const auto sessionKey = cryptotest::RandomBytes(16);
    Util::AESUtils::SetKey(
        cryptotest::B64(cryptotest::OpenSslRsaEncrypt(cryptotest::TestKeys::Get().sessionPair, sessionKey)));

    testsupport::TempDir work;
    std::string image(5000, '\0');
    for (size_t i = 0; i < image.size(); ++i) image[i] = static_cast<char>(i * 7 + 3);
    testsupport::WriteFile(work / "HotFix.so", image);
    testsupport::WriteFile(work / "Meta.bin", "metadata");
    ASSERT_EQ(RunCommand(ToolPath("codepackage") + " pack " + (work / "hotfix.bytes").string() + " HotFix.dll=" +
                  (work / "HotFix.so").string() + " Meta.dll=" + (work / "Meta.bin").string()),
              0);
    testsupport::WriteFile(work / "key", cryptotest::B64(sessionKey));
    testsupport::WriteFile(work / "iv", *DeploymentSettings::Get("aes_iv"));
    testsupport::WriteFile(work / "d.json", R"({"manifest": false, "bundles": [
        {"name": "generated/hotfix.ab", "encrypted": true,
         "assets": [{"type": "text", "name": "Assets/HotUpdateDlls/HotFix.dll.bytes", "file": "hotfix.bytes"}]}]})");
    ASSERT_EQ(RunCommand(ToolPath("bundletool") + " build " + (work / "d.json").string() + " " + root + " --aes-key-file " +
                  (work / "key").string() + " --aes-iv-file " + (work / "iv").string()),
              0);

    auto asset = BundleMgr::GetInstance()->LoadTextAsset("generated/hotfix", "Assets/HotUpdateDlls/HotFix.dll.bytes");
    ASSERT_TRUE(asset);
    engine::MemoryStream input(asset->bytes(), false);
    engine::MemoryStream output;
    ASSERT_TRUE(GameMain::Utils::ZipUtinity::Decompress(&input, &output));

    engine::BinaryReader reader(std::make_unique<engine::MemoryStream>(output.ToArray(), false));
    ASSERT_EQ(reader.ReadInt32(), 2);
    EXPECT_EQ(reader.ReadString(), "HotFix.dll");
    const int length = reader.ReadInt32();
    ASSERT_EQ(length, 5000);
    const auto data = reader.ReadBytes(length);
    EXPECT_EQ(std::string(data.begin(), data.end()), image);
    EXPECT_EQ(reader.ReadString(), "Meta.dll");
    ASSERT_EQ(reader.ReadInt32(), 8);
    const auto meta = reader.ReadBytes(8);
    EXPECT_EQ(std::string(meta.begin(), meta.end()), "metadata");
}
