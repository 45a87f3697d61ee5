#include <gtest/gtest.h>

#include "Core/File/FileUtil.h"
#include "engine/core/Console.h"
#include "shell/Core/Bundle/BundleFixture.h"

namespace {
class ProtoConfigTest : public bundletest::BundleFixture {};
}  // namespace

TEST_F(ProtoConfigTest, TablesComeFromTheEncryptedConfigurationBundleAndStayCached) {
    UseSessionKey();
    Encrypted("generated/configs.ab", [](engine::AssetBundleBuilder& b) {
        b.AddTextAsset("Assets/Generated/Configs/item.proto.txt", "item table");
    });
    EXPECT_EQ(FileUtil::loadProtoConfig("item"), std::optional<std::string>("item table"));
    EXPECT_EQ(FileUtil::loadProtoConfig("hero"), std::nullopt);
    EXPECT_TRUE(Cache().FindCached("generated/configs.ab"));
}

TEST_F(ProtoConfigTest, MissingBundleFileIsAnErrorAndNoBundleInsideIsNone) {
    UseSessionKey();
    EXPECT_THROW(FileUtil::loadProtoConfig("item"), engine::IOException);
    EncryptedBytes("generated/configs.ab", std::vector<uint8_t>(64, 9));
    engine::ScopedConsoleCapture capture;
    EXPECT_EQ(FileUtil::loadProtoConfig("item"), std::nullopt);
    EXPECT_EQ(capture.Count(engine::LogType::Error), 1u);
}
