/*
 * Opens files by name through FileUtil and PathUtil and checks what the returned streams, readers
 * and writers do. A relative name goes through the FilePathMgr singleton first; if nothing
 * matches, PathUtil returns null while FileUtil tries the name against the current folder. The
 * remaining tests cover the encoding mark, share modes, appending and file creation. Singleton and
 * current folder are process-wide state, so the fixture resets the one and the test that changes
 * the other puts it back.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "Core/File/FilePathMgr.h"
#include "Core/File/FileUtil.h"
#include "Core/File/PathUtil.h"
#include "engine/core/Exceptions.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;
using engine::FileAccess;
using engine::FileMode;
using engine::FileShare;
using testsupport::ReadFile;
using testsupport::WriteFile;

namespace {

class FileUtilTest : public ::testing::Test {
protected:
    void SetUp() override { FilePathMgr::DoDestroyInstance(); }
    void TearDown() override { FilePathMgr::DoDestroyInstance(); }
    std::string Path(const std::string& name) const { return (dir / name).string(); }
    testsupport::TempDir dir;
};

}  // namespace

TEST_F(FileUtilTest, ArgumentErrorsNameTheFile) {
    try {
        FileUtil::OpenFileStream("", FileMode::Open, FileAccess::Read, FileShare::Read);
        FAIL();
    } catch (const engine::ArgumentException& e) {
        EXPECT_STREQ(e.what(), "file name is empty");
        EXPECT_EQ(e.ParamName(), "file");
    }
    EXPECT_THROW(FileUtil::EnsureFileExists(""), engine::ArgumentException);
    EXPECT_THROW(PathUtil::OpenFileStream("", FileMode::Open, FileAccess::Read, FileShare::Read), engine::ArgumentException);
}

TEST_F(FileUtilTest, RelativeNamesResolveOrFallBackToTheNameAsGiven) {
    const std::string root = Path("root") + "/";
    WriteFile(root + "Configs/cfg.txt", "from configs");
    FilePathMgr::GetInstance()->PushRootPath(root);
    FilePathMgr::GetInstance()->PushSearchPathes("Configs");

    EXPECT_EQ(FileUtil::loadMapConfig("cfg.txt"), "from configs");
    auto viaPathUtil = PathUtil::OpenFileStream("cfg.txt", FileMode::Open, FileAccess::Read, FileShare::Read);
    ASSERT_TRUE(viaPathUtil);
    // The stream's name shows which candidate was opened: root, then the search folder, then the
    // name.
    EXPECT_EQ(viaPathUtil->Name(), root + "Configs/cfg.txt");

    // No match: PathUtil gives null, FileUtil opens the name as given and reports the miss.
    EXPECT_EQ(PathUtil::OpenFileStream("nowhere.txt", FileMode::Open, FileAccess::Read, FileShare::Read), nullptr);
    EXPECT_THROW(FileUtil::loadMapConfig("nowhere.txt"), engine::FileNotFoundException);
    EXPECT_THROW(FileUtil::OpenTextReader(Path("absent.txt")), engine::FileNotFoundException);

    const fs::path before = fs::current_path();
    fs::current_path(dir.path());
    WriteFile(dir / "here.txt", "cwd");
    const std::string text = FileUtil::loadMapConfig("here.txt");
    // The text is held in a variable so that the old current folder is back before the check and
    // before the temporary folder is removed.
    fs::current_path(before);
    EXPECT_EQ(text, "cwd");
}

TEST_F(FileUtilTest, TextWritersMarkOnlyEmptyFilesAndReadersSkipIt) {
    const std::string file = Path("log/out.txt");
    fs::create_directories(dir / "log");
    {
        // The block matters: the writer shares with nobody, so it must be destroyed before the
        // same file can be opened again below.
        auto w = FileUtil::OpenTextWriter(file);  // append, no sharing, UTF-8
        w->Write("one");
    }
    {
        auto w = FileUtil::OpenTextWriter(file);
        w->WriteLine("+two");
    }
    // The mark appears once. The first writer met an empty file and wrote its three bytes; the
    // second appended to a file that already had content.
    EXPECT_EQ(ReadFile(file), "\xEF\xBB\xBFone+two\n");
    EXPECT_EQ(FileUtil::loadMapConfig(file), "one+two\n");
    {
        // Create empties the file, so neither the old mark nor the old text is left in front of
        // "plain".
        auto w = FileUtil::OpenTextWriter(file, FileMode::Create, FileAccess::Write, FileShare::None,
                                          engine::Encoding::UTF8NoBOM());
        w->Write("plain");
    }
    EXPECT_EQ(ReadFile(file), "plain");
    auto reader = FileUtil::OpenTextReader(file);
    EXPECT_EQ(reader->ReadLine(), "plain");
}

TEST_F(FileUtilTest, DefaultReaderAndWriterExcludeEachOther) {
    const std::string file = Path("busy.txt");
    WriteFile(file, "data");
    {
        auto reader = FileUtil::OpenTextReader(file);
        EXPECT_THROW(FileUtil::OpenTextWriter(file), engine::IOException);
        auto second = FileUtil::OpenBinaryReader(file);  // readers share
        EXPECT_TRUE(second);
    }
    // Both readers ended with the block above, so this open succeeds. The writer then stays alive
    // through the next line, which is what makes the reader fail.
    auto writer = FileUtil::OpenBinaryWriter(file);
    EXPECT_THROW(FileUtil::OpenBinaryReader(file), engine::IOException);
}

TEST_F(FileUtilTest, BinaryReaderGivesLengthAndWriterAppends) {
    const std::string file = Path("b.bin");
    {
        auto w = FileUtil::OpenBinaryWriter(file);
        w->Write(int32_t{7});
    }
    {
        auto w = FileUtil::OpenBinaryWriter(file);
        w->Write("hi");
    }
    // Starting at -1 makes a length that was never filled in differ from that of an empty file.
    int64_t length = -1;
    auto r = FileUtil::OpenBinaryReader(file, length);
    // Four bytes for the int32 and three for "hi": its two characters and one byte of framing. The
    // total also proves that the second writer appended.
    EXPECT_EQ(length, 7);
    EXPECT_EQ(r->ReadInt32(), 7);
    EXPECT_EQ(r->ReadString(), "hi");
}

TEST_F(FileUtilTest, EnsureFileExistsCreatesFolderAndEmptyFile) {
    const std::string file = Path("a/b/c.txt");
    FileUtil::EnsureFileExists(file);
    EXPECT_TRUE(fs::is_regular_file(file));
    EXPECT_EQ(fs::file_size(file), 0u);
    // Content is put in before the second call to show that an existing file is left alone rather
    // than emptied.
    WriteFile(file, "kept");
    FileUtil::EnsureFileExists(file);
    EXPECT_EQ(ReadFile(file), "kept");
}
