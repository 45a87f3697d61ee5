/*
 * Tests file streams, text readers and writers, UTF-8 repair and the binary format, using real
 * files in a temporary directory. Readers and writers take ownership of the FileStream they are
 * given, so closing or destroying them closes the file. That is why writers sit in their own
 * blocks or are closed before the content is read back.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "engine/io/BinaryIO.h"
#include "engine/io/Encoding.h"
#include "engine/core/Exceptions.h"
#include "engine/io/FileStream.h"
#include "engine/io/TextIO.h"
#include "support/TempDir.h"

using namespace engine;
using testsupport::ReadFile;
using testsupport::WriteFile;

namespace {

class FileIoTest : public ::testing::Test {
protected:
    std::string Path(const std::string& name) const { return (mDir / name).string(); }
    testsupport::TempDir mDir;
};

std::vector<uint8_t> Bytes(std::string_view s) { return std::vector<uint8_t>(s.begin(), s.end()); }

}  // namespace

TEST_F(FileIoTest, ModesCreateOpenTruncateAndAppend) {
    const std::string file = Path("a.bin");
    EXPECT_THROW(FileStream(file, FileMode::Open, FileAccess::Read), FileNotFoundException);
    EXPECT_THROW(FileStream(Path("no/such/dir/a.bin"), FileMode::Create), DirectoryNotFoundException);
    {
        FileStream s(file, FileMode::CreateNew);
        s.Write(Bytes("hello"), 0, 5);
        EXPECT_EQ(s.Length(), 5);
    }
    EXPECT_THROW(FileStream(file, FileMode::CreateNew), IOException);
    {
        FileStream s(file, FileMode::Append);
        // Append starts at the end of the existing 5 bytes. Seeking back into them is refused, so
        // old content can't be overwritten.
        EXPECT_EQ(s.Position(), 5);
        EXPECT_FALSE(s.CanRead());
        EXPECT_THROW(s.Seek(0, SeekOrigin::Begin), IOException);
        // Offset 1 and count 5 skip the leading space, which is why the file ends up as
        // "helloworld".
        s.Write(Bytes(" world"), 1, 5);
    }
    EXPECT_EQ(ReadFile(file), "helloworld");
    {
        FileStream s(file, FileMode::Open, FileAccess::Read);
        std::vector<uint8_t> buf(4, 0);
        EXPECT_EQ(s.Read(buf, 1, 3), 3);
        // Reading at offset 1 leaves buf[0] at zero. The explicit length 4 is needed because the
        // expected text starts with a NUL.
        EXPECT_EQ(buf, Bytes(std::string("\0hel", 4)));
        s.SetPosition(8);
        // From position 8 of 10 bytes only 2 are left. A short count is no error, and 0 means the
        // end.
        EXPECT_EQ(s.Read(buf, 0, 4), 2);  // short at the end
        EXPECT_EQ(s.Read(buf, 0, 4), 0);
        // Offset 2 plus count 3 is 5, past the 4-byte buffer. A negative offset gets a different
        // exception.
        EXPECT_THROW(s.Read(buf, 2, 3), ArgumentException);
        EXPECT_THROW(s.Read(buf, -1, 1), ArgumentOutOfRangeException);
        EXPECT_THROW(s.Write(buf, 0, 1), NotSupportedException);
        s.Close();
        EXPECT_THROW(s.Read(buf, 0, 1), ObjectDisposedException);
    }
    FileStream(file, FileMode::Truncate).Close();
    EXPECT_EQ(ReadFile(file), "");
    // Combinations that make no sense are refused: Create needs write access, and Append can't be
    // combined with reading.
    EXPECT_THROW(FileStream(file, FileMode::Create, FileAccess::Read), ArgumentException);
    EXPECT_THROW(FileStream(file, FileMode::Append, FileAccess::ReadWrite), ArgumentException);
    EXPECT_THROW(FileStream(mDir.str(), FileMode::Open, FileAccess::Read), UnauthorizedAccessException);
}

TEST_F(FileIoTest, SharingFlagsExcludeEachOther) {
    const std::string file = Path("shared.txt");
    WriteFile(file, "keep me");
    {
        FileStream reader1(file, FileMode::Open, FileAccess::Read, FileShare::Read);
        FileStream reader2(file, FileMode::Open, FileAccess::Read, FileShare::Read);
        // FileShare::None asks for the file alone, so it fails while the two readers are open.
        EXPECT_THROW(FileStream(file, FileMode::Append, FileAccess::Write, FileShare::None), IOException);
        // A refused truncating open leaves the content alone.
        EXPECT_THROW(FileStream(file, FileMode::Create, FileAccess::Write, FileShare::None), IOException);
        FileStream sharedWriter(file, FileMode::Open, FileAccess::Write, FileShare::ReadWrite);
    }
    EXPECT_EQ(ReadFile(file), "keep me");
    {
        FileStream writer(file, FileMode::Append, FileAccess::Write, FileShare::None);
        // The same exclusion the other way round: an exclusive holder keeps out later readers.
        EXPECT_THROW(FileStream(file, FileMode::Open, FileAccess::Read, FileShare::Read), IOException);
    }
    FileStream again(file, FileMode::Open, FileAccess::Read, FileShare::Read);  // released on close
}

TEST_F(FileIoTest, WriterWritesMarkOnlyAtStartOfStream) {
    struct Case {
        const char* name;
        const char* before;  // nullptr: no file
        FileMode mode;
        const Encoding* encoding;
        const char* text;
        std::string after;
    };
    // What counts is whether the stream starts at position 0, not the mode. Appending "b" to "a"
    // gives "ab" with no mark, while Create over "old" starts afresh and writes one. An empty file
    // gets its mark even when no text is written.
    const Case cases[] = {
        {"new file, UTF-8", nullptr, FileMode::Append, &Encoding::UTF8(), "x", "\xEF\xBB\xBFx"},
        {"empty file, no text", "", FileMode::Append, &Encoding::UTF8(), "", "\xEF\xBB\xBF"},
        {"append to text", "a", FileMode::Append, &Encoding::UTF8(), "b", "ab"},
        {"no-mark encoding", nullptr, FileMode::Create, &Encoding::UTF8NoBOM(), "x", "x"},
        {"truncated file", "old", FileMode::Create, &Encoding::UTF8(), "y", "\xEF\xBB\xBFy"},
    };
    for (const auto& c : cases) {
        const std::string file = Path(std::string(c.name) + ".txt");
        if (c.before) WriteFile(file, c.before);
        StreamWriter w(std::make_unique<FileStream>(file, c.mode, FileAccess::Write, FileShare::None), *c.encoding);
        w.Write(c.text);
        w.Close();
        EXPECT_EQ(ReadFile(file), c.after) << c.name;
    }
}

TEST_F(FileIoTest, ReaderSkipsMarkSplitsLinesAndReplacesBadBytes) {
    const std::string file = Path("lines.txt");
    // Mixes all three line endings, an empty line and two bad bytes: FF can never occur in UTF-8,
    // and C3 lacks its second byte, so each becomes one replacement character. The last line has
    // no line ending.
    WriteFile(file, "\xEF\xBB\xBFone\r\ntwo\rthree\n\nbad\xFF\xC3\n\xE4\xB8\xADlast");
    StreamReader r(std::make_unique<FileStream>(file, FileMode::Open, FileAccess::Read));
    EXPECT_EQ(r.ReadLine(), "one");
    EXPECT_EQ(r.ReadLine(), "two");
    EXPECT_EQ(r.ReadLine(), "three");
    EXPECT_EQ(r.ReadLine(), "");
    EXPECT_EQ(r.ReadLine(), "bad\xEF\xBF\xBD\xEF\xBF\xBD");
    EXPECT_FALSE(r.EndOfStream());
    // Continues right after the last ReadLine, so text already buffered is not lost.
    EXPECT_EQ(r.ReadToEnd(), "\xE4\xB8\xADlast");
    EXPECT_TRUE(r.EndOfStream());
    // No value means the end of the stream, which keeps it apart from the empty line read above.
    EXPECT_EQ(r.ReadLine(), std::nullopt);
}

TEST_F(FileIoTest, ReaderHandlesLinesAcrossBufferRefills) {
    const std::string file = Path("long.txt");
    std::string content;
    // Alternating "\n" and "\r\n" over 2000 numbers makes 9890 bytes, so lines and "\r\n" pairs
    // can fall across a buffer boundary.
    for (int i = 0; i < 2000; ++i) content += std::to_string(i) + (i % 2 ? "\r\n" : "\n");
    WriteFile(file, content);
    StreamReader r(std::make_unique<FileStream>(file, FileMode::Open, FileAccess::Read));
    for (int i = 0; i < 2000; ++i) ASSERT_EQ(r.ReadLine(), std::to_string(i)) << i;
    EXPECT_EQ(r.ReadLine(), std::nullopt);
}

TEST(EncodingTest, InvalidSequencesBecomeReplacementCharacters) {
    struct Case {
        std::string in, out;
    };
    const std::string fffd = "\xEF\xBF\xBD";
    // A sequence that starts well but is cut short becomes one replacement, while bytes that can't
    // form a valid sequence get one each. F4 90 80 80 would lie above U+10FFFF, so it gives four.
    const Case cases[] = {
        {"plain", "plain"},
        {"\xE4\xB8\xAD\xF0\x9F\x98\x80", "\xE4\xB8\xAD\xF0\x9F\x98\x80"},
        {"\xC0\xAF", fffd + fffd},             // overlong
        {"\xED\xA0\x80", fffd + fffd + fffd},  // surrogate
        {"\xE4\xB8", fffd},                    // cut short: one replacement
        {"\xF4\x90\x80\x80", fffd + fffd + fffd + fffd},
    };
    for (const auto& c : cases) EXPECT_EQ(utf8::Sanitize(c.in), c.out);
    EXPECT_EQ(Encoding::UTF8().GetPreamble().size(), 3u);
    EXPECT_TRUE(Encoding::UTF8NoBOM().GetPreamble().empty());
}

TEST_F(FileIoTest, BinaryRoundTripAndEndOfStream) {
    const std::string file = Path("data.bin");
    {
        BinaryWriter w(std::make_unique<FileStream>(file, FileMode::Create));
        w.Write(int32_t{-2});
        w.Write(uint16_t{0xBEEF});
        w.Write(3.5);
        w.Write("\xE4\xB8\xAD");
        w.Write7BitEncodedInt(128);
        w.Write(std::string(200, 'x'));
    }
    const std::string raw = ReadFile(file);
    // Numbers are little-endian, so -2 is FE FF FF FF. The int32, uint16 and double take 4 + 2 + 8
    // bytes, which puts the first string at offset 14.
    EXPECT_EQ(raw.substr(0, 4), std::string("\xFE\xFF\xFF\xFF", 4));
    // A string is its length in bytes, not characters, followed by its UTF-8: one character here,
    // but length 3.
    EXPECT_EQ(raw.substr(14, 4), std::string("\x03\xE4\xB8\xAD"));
    EXPECT_EQ(raw.substr(18, 2), std::string("\x80\x01"));
    // Lengths use 7 bits per byte, low bits first, with the high bit set while more follow: 200 is
    // 72 + 128, hence C8 01.
    EXPECT_EQ(raw.substr(20, 2), std::string("\xC8\x01"));

    BinaryReader r(std::make_unique<FileStream>(file, FileMode::Open, FileAccess::Read));
    EXPECT_EQ(r.ReadInt32(), -2);
    EXPECT_EQ(r.ReadUInt16(), 0xBEEF);
    EXPECT_EQ(r.ReadDouble(), 3.5);
    EXPECT_EQ(r.ReadString(), "\xE4\xB8\xAD");
    EXPECT_EQ(r.Read7BitEncodedInt(), 128);
    EXPECT_EQ(r.ReadString(), std::string(200, 'x'));
    // At the end ReadBytes just returns fewer bytes, here none, while fixed-size reads throw.
    EXPECT_TRUE(r.ReadBytes(4).empty());
    EXPECT_THROW(r.ReadInt32(), EndOfStreamException);
}

TEST_F(FileIoTest, BinaryReaderRejectsCutAndOverlongInput) {
    const std::string cut = Path("cut.bin"), longer = Path("long.bin");
    // The literal is split because "a" and "b" are hex digits and would otherwise be taken into
    // the \x05 escape.
    WriteFile(cut, std::string("\x05" "ab", 3));   // a text of 5 bytes with only 2 there
    // Five 7-bit groups are enough for 32 bits, so a fifth byte that still announces another is
    // malformed.
    WriteFile(longer, std::string("\xFF\xFF\xFF\xFF\xFF\x01", 6));
    BinaryReader a(std::make_unique<FileStream>(cut, FileMode::Open, FileAccess::Read));
    EXPECT_THROW(a.ReadString(), EndOfStreamException);
    BinaryReader b(std::make_unique<FileStream>(longer, FileMode::Open, FileAccess::Read));
    EXPECT_THROW(b.Read7BitEncodedInt(), FormatException);

    // A corrupt length of 2^31 - 1 ends at the real end of the data.
    const std::string huge = Path("huge.bin");
    WriteFile(huge, std::string("\xFF\xFF\xFF\xFF\x07" "ab", 7));
    BinaryReader c(std::make_unique<FileStream>(huge, FileMode::Open, FileAccess::Read));
    EXPECT_THROW(c.ReadString(), EndOfStreamException);
    BinaryReader d(std::make_unique<FileStream>(huge, FileMode::Open, FileAccess::Read));
    // ReadBytes treats the count as an upper limit and returns the whole file: 5 prefix bytes plus
    // "ab".
    EXPECT_EQ(d.ReadBytes(INT32_MAX).size(), 7u);
}
