#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Compression/ZipUtinity.h"
#include "engine/io/MemoryStream.h"
#include "support/TempDir.h"

namespace {

using Bytes = std::vector<uint8_t>;

std::string Tool() {
    const char* dir = std::getenv("SHELL_TEST_TOOLS_DIR");
    return dir ? std::string(dir) + "/codepackage/codepackage" : std::string("codepackage");
}

// Runs the tool; returns its exit status and its standard output.
int RunTool(const std::string& args, std::string* output = nullptr) {
    FILE* pipe = popen((Tool() + " " + args + " 2>/dev/null").c_str(), "r");
    if (!pipe) return -1;
    std::string text;
    char buf[256];
    while (size_t n = fread(buf, 1, sizeof buf, pipe)) text.append(buf, n);
    int status = pclose(pipe);
    if (output) *output = text;
    return WEXITSTATUS(status);
}

Bytes ReadBytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

uint32_t Le32(const Bytes& b, size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

}  // namespace

TEST(CodePackageToolTest, PacksEntriesInOrderAsLzmaContainer) {
    testsupport::TempDir dir;
    std::string image(1000, '\0');
    for (size_t i = 0; i < image.size(); ++i) image[i] = static_cast<char>(i * 31);
    const std::string longName(128, 'n');
    testsupport::WriteFile(dir / "other.bin", "xyz");
    testsupport::WriteFile(dir / "game.so", image);
    const auto out = dir / "hotfix.bytes";
    ASSERT_EQ(RunTool("pack " + out.string() + " " + longName + "=" + (dir / "other.bin").string() +
                  " GameLogic.dll=" + (dir / "game.so").string()),
              0);

    Bytes packed = ReadBytes(out);
    ASSERT_GT(packed.size(), 13u);
    EXPECT_EQ(Bytes(packed.begin(), packed.begin() + 5), (Bytes{0x5D, 0x00, 0x00, 0x40, 0x00}));

    engine::MemoryStream in(packed), unpacked;
    ASSERT_TRUE(GameMain::Utils::ZipUtinity::Decompress(&in, &unpacked));
    Bytes c = unpacked.ToArray();
    size_t expectedSize = 4 + (2 + 128 + 4 + 3) + (1 + 13 + 4 + 1000);
    ASSERT_EQ(c.size(), expectedSize);
    uint64_t declared = 0;
    for (int i = 0; i < 8; ++i) declared |= static_cast<uint64_t>(packed[5 + i]) << (8 * i);
    EXPECT_EQ(declared, expectedSize);

    EXPECT_EQ(Le32(c, 0), 2u);
    // A 128-byte name takes two length bytes.
    EXPECT_EQ(c[4], 0x80);
    EXPECT_EQ(c[5], 0x01);
    EXPECT_EQ(std::string(c.begin() + 6, c.begin() + 134), longName);
    EXPECT_EQ(Le32(c, 134), 3u);
    EXPECT_EQ(std::string(c.begin() + 138, c.begin() + 141), "xyz");
    EXPECT_EQ(c[141], 13);
    EXPECT_EQ(std::string(c.begin() + 142, c.begin() + 155), "GameLogic.dll");
    EXPECT_EQ(Le32(c, 155), 1000u);
    EXPECT_EQ(std::string(c.begin() + 159, c.end()), image);

    std::string listing;
    ASSERT_EQ(RunTool("list " + out.string(), &listing), 0);
    EXPECT_EQ(listing, longName + "\t3\nGameLogic.dll\t1000\n");
}

TEST(CodePackageToolTest, RefusesRepeatedNamesAndBadArguments) {
    testsupport::TempDir dir;
    testsupport::WriteFile(dir / "a.bin", "a");
    const std::string a = (dir / "a.bin").string(), out = (dir / "p.bytes").string();
    EXPECT_EQ(RunTool("pack " + out + " x=" + a + " x=" + a), 1);
    EXPECT_FALSE(std::filesystem::exists(out));
    EXPECT_EQ(RunTool("pack " + out + " x=" + (dir / "missing").string()), 1);
    EXPECT_EQ(RunTool("pack " + out + " =" + a), 2);
    EXPECT_EQ(RunTool("list " + a), 1);  // not a packed payload
}
