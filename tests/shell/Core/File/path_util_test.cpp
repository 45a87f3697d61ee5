/*
 * Checks the path text helpers and the helpers that create, delete and copy folders. The text
 * helpers turn backslashes into '/', add a trailing separator and cut off the last name, without
 * touching the disk. The folder helpers work on real trees in a temporary folder, and they differ
 * in how they fail: some throw, while others log or swallow the error and return. Several checks
 * therefore look at the disk afterwards, because the call itself reports nothing.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "Core/File/PathUtil.h"
#include "engine/core/Console.h"
#include "engine/core/Exceptions.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;
using testsupport::ReadFile;
using testsupport::WriteFile;

TEST(PathUtilTest, UnifyAndTrailingSeparator) {
    struct Case {
        const char* in;
        // True asks for a trailing '/'; a separator that is already there is not doubled.
        bool sep;
        const char* out;
    };
    const Case cases[] = {
        {"a\\b\\c", false, "a/b/c"}, {"a\\b", true, "a/b/"}, {"a/b/", true, "a/b/"},
        {"c:\\x\\", true, "c:/x/"},  {"/", true, "/"},         {"x", false, "x"},
    };
    for (const auto& c : cases) EXPECT_EQ(PathUtil::UnifyPath(c.in, c.sep), c.out) << c.in;
    try {
        PathUtil::UnifyPath("", true);
        FAIL();
    } catch (const engine::ArgumentNullException& e) {
        // The exception's parameter name holds this whole phrase, so the comparison is with the
        // full text.
        EXPECT_EQ(e.ParamName(), "path CAN'T be null");
    }

    engine::StringBuilder empty;
    // Empty text becomes the current folder; a lone '/' would have meant the root of the file
    // system.
    EXPECT_EQ(PathUtil::EnsureEndsWithPathSep(empty).str(), "./");
    engine::StringBuilder back("dir\\");
    // A backslash already counts as a separator here, so nothing is added, and it is not turned
    // into '/' as UnifyPath would do.
    EXPECT_EQ(PathUtil::EnsureEndsWithPathSep(back).str(), "dir\\");
    engine::StringBuilder plain("https://cdn.example.test/v1");
    // The same builder comes back, edited in place, so callers can chain the call without a copy.
    EXPECT_EQ(&PathUtil::EnsureEndsWithPathSep(plain), &plain);
    EXPECT_EQ(plain.str(), "https://cdn.example.test/v1/");
    engine::StringBuilder inPlace("a\\b");
    EXPECT_EQ(PathUtil::UnifyPath(inPlace, true).str(), "a/b/");

    EXPECT_FALSE(PathUtil::EndsWithPathSeparator(""));
    EXPECT_TRUE(PathUtil::EndsWithPathSeparator("x\\"));
    EXPECT_TRUE(PathUtil::EndsWithPathSeparator(engine::StringBuilder("x/")));
    EXPECT_FALSE(PathUtil::EndsWithPathSeparator("x"));
}

TEST(PathUtilTest, DirectoryNames) {
    EXPECT_EQ(PathUtil::GetDirectoryName("a/b/c.txt"), "a/b");
    EXPECT_EQ(PathUtil::GetDirectoryName("/c.txt"), "/");
    EXPECT_EQ(PathUtil::GetDirectoryName("c.txt"), "");
    // The root alone has no folder part, unlike "/c.txt" just above, whose folder is the root
    // itself.
    EXPECT_EQ(PathUtil::GetDirectoryName("/"), "");
    EXPECT_EQ(PathUtil::GetDirectoryName("a/b/"), "a/b");
}

TEST(PathUtilTest, FolderHelpers) {
    testsupport::TempDir dir;
    const std::string file = (dir / "x/y/z.txt").string();
    PathUtil::EnsureExistFileDirectory(file);
    EXPECT_TRUE(fs::is_directory(dir / "x/y"));
    {
        engine::ScopedConsoleCapture capture;
        // A bare name has no folder part, so both calls log a line and return without creating or
        // deleting a folder.
        PathUtil::EnsureExistFileDirectory("bare.txt");
        EXPECT_TRUE(capture.Contains(engine::LogType::Log, "[PathUtility]EnsureExistFileDirectory:bare.txt dirname is null"));
        PathUtil::EnsureNotExistFileDirectory("bare.txt");
        EXPECT_TRUE(capture.Contains(engine::LogType::Log, "[PathUtility]EnsureNotExistFileDirectory:bare.txt dirname is null"));
    }
    // A file in the way: EnsureExistDirectory reports it, the file-folder form swallows it.
    WriteFile(dir / "blocker", "f");
    EXPECT_THROW(PathUtil::EnsureExistDirectory((dir / "blocker/sub").string()), engine::IOException);
    // Returning without an exception is the check here: the same obstacle made the call above
    // throw.
    PathUtil::EnsureExistFileDirectory((dir / "blocker/sub/f.txt").string());

    WriteFile(dir / "x/y/z.txt", "z");
    // This removes the whole folder that holds the file, not just the file; the parent x stays.
    PathUtil::EnsureNotExistFileDirectory(file);
    EXPECT_FALSE(fs::exists(dir / "x/y"));
    EXPECT_TRUE(fs::exists(dir / "x"));
    PathUtil::EnsureNotExistDirectory((dir / "x").string());
    EXPECT_FALSE(fs::exists(dir / "x"));
    PathUtil::EnsureNotExistDirectory((dir / "never").string());  // nothing to do

    PathUtil::EnsureNotExistFile((dir / "blocker").string());
    EXPECT_FALSE(fs::exists(dir / "blocker"));
    fs::create_directories(dir / "folder");
    PathUtil::EnsureNotExistFile((dir / "folder").string());  // a folder is not a file
    EXPECT_TRUE(fs::exists(dir / "folder"));
}

TEST(PathUtilTest, EnsureNotExistFileTakesRelativeNamesFromCurrentFolder) {
    testsupport::TempDir dir;
    WriteFile(dir / "rel.txt", "r");
    const fs::path before = fs::current_path();
    fs::current_path(dir.path());
    PathUtil::EnsureNotExistFile("rel.txt");
    // The old folder is restored before the check, so the temporary folder is not the current one
    // when it is removed.
    fs::current_path(before);
    EXPECT_FALSE(fs::exists(dir / "rel.txt"));
}

TEST(PathUtilTest, CopyFolderOverwritesAndKeepsOtherFiles) {
    testsupport::TempDir dir;
    WriteFile(dir / "src/a.txt", "new a");
    WriteFile(dir / "src/sub/b.txt", "new b");
    WriteFile(dir / "src/sub/deeper/c.txt", "c");
    WriteFile(dir / "dst/a.txt", "old a");
    WriteFile(dir / "dst/keep.txt", "keep");
    WriteFile(dir / "dst/sub/b.txt", "old b");

    // Joining names to these paths without adding a separator would turn "dst" and "a.txt" into
    // "dsta.txt", which the last check of this block looks for.
    PathUtil::CopyFolder((dir / "src").string(), (dir / "dst").string());  // no trailing '/'
    EXPECT_EQ(ReadFile(dir / "dst/a.txt"), "new a");
    EXPECT_EQ(ReadFile(dir / "dst/keep.txt"), "keep");
    EXPECT_EQ(ReadFile(dir / "dst/sub/b.txt"), "new b");
    EXPECT_EQ(ReadFile(dir / "dst/sub/deeper/c.txt"), "c");
    EXPECT_FALSE(fs::exists(dir / "dsta.txt"));  // nothing lands beside the destination

    PathUtil::CopyFolder((dir / "src").string(), (dir / "fresh/").string());
    EXPECT_EQ(ReadFile(dir / "fresh/sub/b.txt"), "new b");
}

TEST(PathUtilTest, CopyFolderErrorStopsOnlyThatLevel) {
    testsupport::TempDir dir;
    WriteFile(dir / "src/bad/1.txt", "1");
    WriteFile(dir / "src/bad/2.txt", "2");
    WriteFile(dir / "src/good/g.txt", "g");
    WriteFile(dir / "src/top.txt", "t");
    // In the destination, a folder where bad/1.txt would go breaks the "bad" level.
    fs::create_directories(dir / "dst/bad/1.txt");
    // Both files are blocked because folder listing order is not fixed; whichever comes first, the
    // "bad" level fails.
    fs::create_directories(dir / "dst/bad/2.txt");

    PathUtil::CopyFolder((dir / "src").string(), (dir / "dst").string());
    EXPECT_TRUE(fs::is_directory(dir / "dst/bad/1.txt"));
    // The error below "bad" must not end its parent level, so the file beside it and the sibling
    // folder still arrive.
    EXPECT_EQ(ReadFile(dir / "dst/top.txt"), "t");
    EXPECT_EQ(ReadFile(dir / "dst/good/g.txt"), "g");

    PathUtil::CopyFolder((dir / "missing").string(), (dir / "out").string());  // swallowed
    // The destination folder exists afterwards even though the source does not.
    EXPECT_TRUE(fs::is_directory(dir / "out"));
}

TEST(PathUtilTest, CopyFolderIntoItselfEnds) {
    testsupport::TempDir dir;
    WriteFile(dir / "src/a.txt", "a");
    // Two ways to recurse forever: the link leads back to src, and the destination lies inside the
    // source. The checks below require that neither nests a second time.
    fs::create_directory_symlink(dir / "src", dir / "src/loop");
    PathUtil::CopyFolder((dir / "src").string(), (dir / "src/copy").string());
    EXPECT_EQ(ReadFile(dir / "src/copy/a.txt"), "a");
    EXPECT_FALSE(fs::exists(dir / "src/copy/copy"));
    EXPECT_FALSE(fs::exists(dir / "src/copy/loop/loop"));
}

TEST(PathUtilTest, PathsWithNulNameNothing) {
    testsupport::TempDir dir;
    WriteFile(dir / "root/keep.txt", "k");
    // The length 5 counts the NUL and "/sub". A system call reads a path up to the NUL, so this
    // one would name "root" itself and the deletion would take keep.txt with it.
    const std::string cut = (dir / "root").string() + std::string("\0/sub", 5);
    EXPECT_THROW(PathUtil::EnsureNotExistDirectory(cut), engine::ArgumentException);
    EXPECT_THROW(PathUtil::EnsureNotExistFile((dir / "root/keep.txt").string() + std::string("\0x", 2)),
                 engine::ArgumentException);
    EXPECT_THROW(engine::FileStream((dir / "root/keep.txt").string() + std::string("\0x", 2), engine::FileMode::Open),
                 engine::ArgumentException);
    EXPECT_EQ(ReadFile(dir / "root/keep.txt"), "k");
}
