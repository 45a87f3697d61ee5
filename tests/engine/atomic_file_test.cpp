/*
 * Checks that a target file is replaced either whole or not at all, both through AtomicFileWriter
 * and through the one-call WriteFileAtomically. New bytes reach the target on Commit; dropping the
 * writer, or failing to replace the target, leaves no temporary at TemporaryPathOf(target). The
 * tests look at the target's content and at what is left in its folder, each in a TempDir of its
 * own.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Exceptions.h"
#include "engine/io/AtomicFile.h"
#include "support/TempDir.h"

using namespace engine;
using testsupport::ReadFile;
using testsupport::WriteFile;

namespace {

// Counts folders and leftover temporaries too, so 1 means the target is the sole entry.
size_t FilesIn(const std::filesystem::path& dir) {
    size_t n = 0;
    for (auto it = std::filesystem::directory_iterator(dir); it != std::filesystem::directory_iterator(); ++it) ++n;
    return n;
}

TEST(AtomicFileTest, CommitReplacesAndAbandonKeepsTheOldFile) {
    testsupport::TempDir dir;
    const std::string target = (dir / "sub/list.txt").string();
    WriteFileAtomically(target, std::string_view("old"));
    EXPECT_EQ(ReadFile(target), "old");
    {
        AtomicFileWriter writer(target);
        writer.Write(std::string_view("half of a new"));
        // Not committed: the destructor drops it.
    }
    EXPECT_EQ(ReadFile(target), "old");
    EXPECT_FALSE(std::filesystem::exists(AtomicFileWriter::TemporaryPathOf(target)));
    AtomicFileWriter writer(target);
    writer.Write(std::string_view("new"));
    EXPECT_EQ(writer.BytesWritten(), 3u);
    writer.Commit();
    EXPECT_EQ(ReadFile(target), "new");
    EXPECT_EQ(FilesIn(dir / "sub"), 1u);
    EXPECT_THROW(writer.Write(std::string_view("x")), InvalidOperationException);
}

TEST(AtomicFileTest, AStaleTemporaryFromACrashIsReusedNotAddedTo) {
    testsupport::TempDir dir;
    const std::string target = (dir / "Header.bin").string();
    // The leftover is far longer than the new content, 4096 bytes against 5, so a temporary reused
    // without truncation would show up as a tail of x.
    WriteFile(AtomicFileWriter::TemporaryPathOf(target), std::string(4096, 'x'));
    WriteFileAtomically(target, std::string_view("short"));
    EXPECT_EQ(ReadFile(target), "short");
    EXPECT_EQ(FilesIn(dir.path()), 1u);
}

TEST(AtomicFileTest, ConcurrentWritersOfOneTargetEachLandWhole) {
    testsupport::TempDir dir;
    const std::string target = (dir / "shared.bin").string();
    std::vector<std::thread> writers;
    for (int t = 0; t < 8; ++t) {
        writers.emplace_back([&, t] {
            // Each body is one repeated letter, 'a' to 'h', so bytes from two writers in one
            // result show up as a second letter.
            const std::string body(64 * 1024, static_cast<char>('a' + t));
            for (int i = 0; i < 20; ++i) WriteFileAtomically(target, body);
        });
    }
    for (auto& w : writers) w.join();
    const std::string result = ReadFile(target);
    // An assertion, since result[0] below needs a non-empty string.
    ASSERT_EQ(result.size(), 64u * 1024);
    EXPECT_EQ(result.find_first_not_of(result[0]), std::string::npos);
    EXPECT_EQ(FilesIn(dir.path()), 1u);
}

TEST(AtomicFileTest, ATargetThatCannotBeReplacedRaisesAndLeavesNoTemporary) {
    testsupport::TempDir dir;
    std::filesystem::create_directories(dir / "folder");
    WriteFile(dir / "folder/inside", "x");
    // A non-empty folder cannot be renamed over.
    EXPECT_THROW(WriteFileAtomically((dir / "folder").string(), std::string_view("bytes")), IOException);
    EXPECT_FALSE(std::filesystem::exists(AtomicFileWriter::TemporaryPathOf((dir / "folder").string())));
    // The length of 3 keeps the zero byte in the string; without it the string would be just "a".
    EXPECT_THROW(AtomicFileWriter(std::string("a\0b", 3)), ArgumentException);
}

}  // namespace
