#include <gtest/gtest.h>

#include <filesystem>

#include "Core/Asset/AssetBundleStream.h"
#include "Core/Config/DeploymentSettings.h"
#include "engine/core/Exceptions.h"
#include "support/TempDir.h"

namespace {

using engine::FileAccess;
using engine::FileMode;
using engine::FileShare;

class AssetBundleStreamTest : public ::testing::Test {
protected:
    void SetUp() override { UseKey("168"); }
    void TearDown() override { DeploymentSettings::Reset(); }
    static void UseKey(const char* key) {
        DeploymentSettings::LoadFromText("{}");
        DeploymentSettings::Set("bundle_stream_key", std::string(key));
    }
    std::string File() const { return (dir / "b.ab").string(); }
    std::vector<uint8_t> RawFile() const {
        const std::string s = testsupport::ReadFile(dir / "b.ab");
        return std::vector<uint8_t>(s.begin(), s.end());
    }
    testsupport::TempDir dir;
};

// Satisfied only when the scramble key can be read from outside the stream.
template <class S>
concept KeyIsPublic = requires { S::KEY(); };

}  // namespace

TEST_F(AssetBundleStreamTest, BytesComeBackThroughAnotherStreamAndTheFileHoldsThemScrambled) {
    for (const char* key : {"0", "1", "168", "255"}) {
        UseKey(key);
        const uint8_t k = static_cast<uint8_t>(std::stoi(key));
        std::vector<uint8_t> plain(300);
        for (size_t i = 0; i < plain.size(); ++i) plain[i] = static_cast<uint8_t>(i * 7);
        {
            AssetBundleStream out(File(), FileMode::Create);
            out.Write(plain, 0, 100);
            out.Write(plain, 100, 200);
            out.WriteByte(0x5A);
        }
        const auto raw = RawFile();
        ASSERT_EQ(raw.size(), plain.size() + 1) << key;
        for (size_t i = 0; i < plain.size(); ++i) ASSERT_EQ(raw[i], plain[i] ^ k) << key << " at " << i;
        EXPECT_EQ(raw.back(), 0x5A ^ k);

        AssetBundleStream in(File(), FileMode::Open, FileAccess::Read, FileShare::Read);
        std::vector<uint8_t> back(plain.size());
        EXPECT_EQ(in.Read(back, 0, static_cast<int>(back.size())), static_cast<int>(back.size()));
        EXPECT_EQ(back, plain) << key;
        EXPECT_EQ(in.ReadByte(), 0x5A);
        EXPECT_EQ(in.ReadByte(), -1);
    }
}

TEST_F(AssetBundleStreamTest, PieceReadsTouchOnlyTheBytesTheyDeliver) {
    const std::vector<uint8_t> plain = {10, 20, 30, 40, 50};
    {
        AssetBundleStream out(File(), FileMode::Create, FileAccess::Write, FileShare::None, 4096, false);
        out.Write(plain, 0, 5);
    }
    AssetBundleStream in(File(), FileMode::Open, FileAccess::Read, FileShare::Read);
    std::vector<uint8_t> buf(8, 0xEE);
    EXPECT_EQ(in.Read(buf, 0, 2), 2);
    EXPECT_EQ(in.Read(buf, 2, 6), 3);  // near the end: fewer than asked
    EXPECT_EQ(in.Read(buf, 5, 3), 0);  // at the end: nothing
    EXPECT_EQ(buf, (std::vector<uint8_t>{10, 20, 30, 40, 50, 0xEE, 0xEE, 0xEE}));
}

TEST_F(AssetBundleStreamTest, WritingOneArrayTwiceWritesTheSameScrambledBytesAndKeepsTheArray) {
    const std::vector<uint8_t> plain = {1, 2, 3};
    {
        AssetBundleStream out(File(), FileMode::Create);
        out.Write(plain, 0, 3);
        out.Write(plain, 0, 3);
    }
    EXPECT_EQ(plain, (std::vector<uint8_t>{1, 2, 3}));
    const uint8_t k = 168;
    EXPECT_EQ(RawFile(), (std::vector<uint8_t>{uint8_t(1 ^ k), uint8_t(2 ^ k), uint8_t(3 ^ k), uint8_t(1 ^ k),
                                               uint8_t(2 ^ k), uint8_t(3 ^ k)}));
}

TEST_F(AssetBundleStreamTest, StreamErrorsAreTheFileStreamsAndWriteNothing) {
    EXPECT_THROW(AssetBundleStream((dir / "missing.ab").string(), FileMode::Open), engine::FileNotFoundException);
    AssetBundleStream out(File(), FileMode::Create);
    const std::vector<uint8_t> plain = {1, 2, 3};
    EXPECT_THROW(out.Write(plain, -1, 1), engine::ArgumentOutOfRangeException);
    EXPECT_THROW(out.Write(plain, 2, 5), engine::ArgumentException);
    std::vector<uint8_t> buf(2);
    EXPECT_THROW(out.Read(buf, 1, 2), engine::ArgumentException);
    out.Close();
    EXPECT_THROW(out.Write(plain, 0, 3), engine::ObjectDisposedException);
    EXPECT_TRUE(RawFile().empty());
}

TEST_F(AssetBundleStreamTest, KeySettingMustBeOneDecimalByteAndABadOneOpensNoFile) {
    for (const char* bad : {"256", "-1", "0x10", "1000", " 7"}) {
        UseKey(bad);
        EXPECT_THROW(AssetBundleStream(File(), FileMode::Create), engine::FormatException) << bad;
    }
    UseKey("");  // empty counts as unset
    EXPECT_THROW(AssetBundleStream(File(), FileMode::Create), engine::InvalidOperationException);
    EXPECT_FALSE(std::filesystem::exists(File()));
}

TEST(AssetBundleStreamKeyTest, KeyIsPrivateToTheStream) { EXPECT_FALSE(KeyIsPublic<AssetBundleStream>); }
