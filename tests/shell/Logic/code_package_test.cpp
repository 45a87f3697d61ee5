// The code loader's container reader: what it reads, what it reports as not made by our writer,
// and the class library's errors for what it refuses. The containers are written byte by byte
// here, independently of the build's writer.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Logic/CodePackage.h"
#include "engine/core/Exceptions.h"
#include "engine/io/MemoryStream.h"

namespace {

using Bytes = std::vector<uint8_t>;
using CodePackage::Oddity;

struct Container {
    Bytes bytes;
    Container& I32(int32_t v) {
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
        return *this;
    }
    Container& Raw(std::initializer_list<uint8_t> raw) {
        bytes.insert(bytes.end(), raw);
        return *this;
    }
    Container& Text(const std::string& s) {
        bytes.insert(bytes.end(), s.begin(), s.end());
        return *this;
    }
    // A name with a one-byte length, then a data length and that many bytes.
    Container& Entry(const std::string& name, const std::string& data) {
        bytes.push_back(static_cast<uint8_t>(name.size()));
        Text(name).I32(static_cast<int32_t>(data.size()));
        return Text(data);
    }
};

struct Read {
    std::vector<std::pair<std::string, std::string>> entries;
    std::vector<Oddity> oddities;
};

Read ReadAll(const Bytes& bytes) {
    std::vector<CodePackage::Finding> findings;
    auto entries = CodePackage::ReadContainer(std::make_unique<engine::MemoryStream>(bytes, false), &findings);
    Read out;
    for (auto& e : entries) out.entries.emplace_back(e.name, std::string(e.data.begin(), e.data.end()));
    for (auto& f : findings) {
        EXPECT_FALSE(f.text.empty());
        out.oddities.push_back(f.kind);
    }
    return out;
}

using Entries = std::vector<std::pair<std::string, std::string>>;

}  // namespace

TEST(CodePackageTest, ReadsEntriesInOrderAndReportsWhatOurWriterNeverMakes) {
    const std::string name128(128, 'n');
    struct Case {
        const char* what;
        Bytes bytes;
        Entries entries;
        std::vector<Oddity> oddities;
    };
    const std::vector<Case> cases = {
        {"two entries", Container().I32(2).Entry("base.dll", "ab").Entry("GameLogic.dll", "xyz").bytes,
         {{"base.dll", "ab"}, {"GameLogic.dll", "xyz"}}, {}},
        {"a 128-byte name takes two length bytes",
         Container().I32(1).Raw({0x80, 0x01}).Text(name128).I32(1).Text("d").bytes, {{name128, "d"}}, {}},
        {"count 0", Container().I32(0).bytes, {}, {Oddity::CountNotPositive}},
        {"negative count, rest ignored", Container().I32(-3).Entry("a", "b").bytes, {},
         {Oddity::CountNotPositive, Oddity::TrailingBytes}},
        {"data length past the end keeps what is there", Container().I32(1).Raw({1}).Text("a").I32(10).Text("abc").bytes,
         {{"a", "abc"}}, {Oddity::DataCutShort}},
        {"bytes after the last entry", Container().I32(1).Entry("a", "b").Text("junk").bytes, {{"a", "b"}},
         {Oddity::TrailingBytes}},
        {"NUL in a name", Container().I32(1).Entry(std::string("a\0b", 3), "x").bytes, {{std::string("a\0b", 3), "x"}},
         {Oddity::NulInName}},
        {"invalid UTF-8 in a name reads as U+FFFD", Container().I32(1).Entry("a\xff", "x").bytes, {{"a\xEF\xBF\xBD", "x"}},
         {Oddity::NameNotUtf8}},
        {"empty name", Container().I32(1).Entry("", "x").bytes, {{"", "x"}}, {Oddity::EmptyName}},
        {"overlong name length", Container().I32(1).Raw({0x81, 0x00}).Text("a").I32(0).bytes, {{"a", ""}},
         {Oddity::OverlongNameLength}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Read r = ReadAll(c.bytes);
        EXPECT_EQ(r.entries, c.entries);
        EXPECT_EQ(r.oddities, c.oddities);
    }
}

TEST(CodePackageTest, RefusesWithTheClassLibrarysErrors) {
    struct Case {
        const char* what;
        Bytes bytes;
        std::string kind, message;
    };
    const std::string eos = "EndOfStreamException", eosText = "Unable to read beyond the end of the stream.";
    const std::vector<Case> cases = {
        {"empty", {}, eos, eosText},
        {"inside the count", Container().Raw({1, 0, 0}).bytes, eos, eosText},
        {"inside a name length", Container().I32(1).Raw({0x80}).bytes, eos, eosText},
        {"inside a name", Container().I32(1).Raw({5}).Text("abc").bytes, eos, eosText},
        {"inside a data length", Container().I32(1).Raw({1}).Text("a").Raw({1, 0}).bytes, eos, eosText},
        {"fewer entries than counted", Container().I32(2).Entry("a", "b").bytes, eos, eosText},
        // 0x70000000 bytes announced: refused without reserving them.
        {"a huge name length", Container().I32(1).Raw({0x80, 0x80, 0x80, 0x80, 0x07}).Text("abc").bytes, eos, eosText},
        {"a fifth length byte above 0x0F", Container().I32(1).Raw({0x80, 0x80, 0x80, 0x80, 0x10}).bytes,
         "FormatException", "Too many bytes in what should have been a 7-bit encoded integer."},
        {"a name length that comes out negative", Container().I32(1).Raw({0x80, 0x80, 0x80, 0x80, 0x0F}).bytes,
         "IOException", "BinaryReader encountered an invalid string length of -268435456 characters."},
        {"a negative data length", Container().I32(1).Raw({1}).Text("a").I32(-1).Text("abcd").bytes,
         "ArgumentOutOfRangeException", "Non-negative number required."},
        {"a repeated name", Container().I32(2).Entry("a", "1").Entry("a", "2").bytes, "ArgumentException",
         "An item with the same key has already been added. Key: a"},
        {"two names that decode alike", Container().I32(2).Entry("\xfe", "1").Entry("\xff", "2").bytes,
         "ArgumentException", "An item with the same key has already been added. Key: \xEF\xBF\xBD"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            ReadAll(c.bytes);
            ADD_FAILURE() << "accepted";
        } catch (const engine::Exception& e) {
            EXPECT_EQ(e.KindName(), c.kind);
            EXPECT_EQ(e.Message(), c.message);
        }
    }
}
