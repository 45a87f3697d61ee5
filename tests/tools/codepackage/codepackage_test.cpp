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

// Runs the tool; returns its exit status and its standard output (with `withErrors`, its
// standard error too).
int RunTool(const std::string& args, std::string* output = nullptr, bool withErrors = false) {
    FILE* pipe = popen((Tool() + " " + args + (withErrors ? " 2>&1" : " 2>/dev/null")).c_str(), "r");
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

// Container bytes as given, packed the way the tool packs (so that only the container differs).
void WritePacked(const std::filesystem::path& p, const Bytes& container) {
    engine::MemoryStream in(container), out;
    ASSERT_TRUE(GameMain::Utils::ZipUtinity::Compress(&in, &out));
    testsupport::WriteFile(p, std::string(reinterpret_cast<const char*>(out.Data().data()), out.Data().size()));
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

TEST(CodePackageToolTest, ListTellsWhatOnlyTheLoaderTakesFromWhatItRefuses) {
    testsupport::TempDir dir;
    const auto file = dir / "p.bytes";
    // One entry "a" whose data length (5) runs past the end, then nothing more.
    WritePacked(file, {1, 0, 0, 0, 1, 'a', 5, 0, 0, 0, 'x', 'y'});
    std::string out;
    EXPECT_EQ(RunTool("list " + file.string(), &out), 3);
    EXPECT_EQ(out, "a\t2\n");
    EXPECT_EQ(RunTool("list " + file.string(), &out, true), 3);
    EXPECT_NE(out.find("not made by codepackage: entry 1 (\"a\"): its data length is 5 but only 2 bytes follow"),
              std::string::npos)
        << out;

    struct Case {
        Bytes container;
        std::string line;
    };
    for (const auto& c : std::vector<Case>{
             {{1, 0, 0, 0, 1, 'a', 0, 0, 0, 0, 'j', 'u', 'n', 'k'}, "4 bytes follow the last entry"},
             {{0xFF, 0xFF, 0xFF, 0xFF, 'x'}, "the entry count is -1: no entries"},
             {{1, 0, 0, 0, 3, 'a', 0, 'b', 0, 0, 0, 0}, "entry 1 (\"a\\x00b\"): its name holds a NUL byte"}}) {
        WritePacked(file, c.container);
        EXPECT_EQ(RunTool("list " + file.string(), &out, true), 3) << c.line;
        EXPECT_NE(out.find(c.line), std::string::npos) << out;
    }

    // What the loader refuses, the tool refuses with the loader's error.
    for (const auto& c : std::vector<Case>{
             {{1, 0, 0, 0, 0x80, 0x80, 0x80, 0x80, 0x10},
              "the code loader refuses it: FormatException: Too many bytes in what should have been a 7-bit encoded integer."},
             {{1, 0, 0, 0, 1, 'a', 0xFF, 0xFF, 0xFF, 0xFF},
              "the code loader refuses it: ArgumentOutOfRangeException: Non-negative number required."},
             {{2, 0, 0, 0, 1, 'a', 0, 0, 0, 0, 1, 'a', 0, 0, 0, 0},
              "the code loader refuses it: ArgumentException: An item with the same key has already been added. Key: a"},
             {{1, 0, 0, 0, 1}, "the code loader refuses it: EndOfStreamException"}}) {
        WritePacked(file, c.container);
        EXPECT_EQ(RunTool("list " + file.string(), &out, true), 1) << c.line;
        EXPECT_NE(out.find(c.line), std::string::npos) << out;
    }
}

TEST(CodePackageToolTest, PackReplacesTheOutputWholeUnderAReaderThatHasItOpen) {
    testsupport::TempDir dir;
    testsupport::WriteFile(dir / "a.bin", "old");
    const auto out = dir / "p.bytes";
    const std::string pack = "pack " + out.string() + " GameLogic.dll=" + (dir / "a.bin").string();
    ASSERT_EQ(RunTool(pack), 0);
    const Bytes before = ReadBytes(out);
    std::ifstream served(out, std::ios::binary);
    testsupport::WriteFile(dir / "a.bin", std::string(5000, 'n'));
    ASSERT_EQ(RunTool(pack), 0);
    EXPECT_EQ(Bytes(std::istreambuf_iterator<char>(served), {}), before);
    std::string listing;
    EXPECT_EQ(RunTool("list " + out.string(), &listing), 0);
    EXPECT_EQ(listing, "GameLogic.dll\t5000\n");
}

TEST(CodePackageToolTest, PackRefusesANameTheLoaderWouldReadDifferently) {
    testsupport::TempDir dir;
    testsupport::WriteFile(dir / "a.bin", "a");
    const std::string out = (dir / "p.bytes").string();
    EXPECT_EQ(RunTool("pack " + out + " \"$(printf '\\377').dll\"=" + (dir / "a.bin").string()), 1);
    EXPECT_FALSE(std::filesystem::exists(out));
}
