#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/Util/Base64.h"
#include "Core/Util/Utf8Lossy.h"
#include "engine/core/Exceptions.h"

namespace {

using Util::Base64;
using Util::Utf8Lossy;

std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

TEST(Base64Test, Rfc4648VectorsBothWays) {
    const std::pair<const char*, const char*> cases[] = {
        {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
    };
    for (auto [plain, encoded] : cases) {
        EXPECT_EQ(Base64::Encode(Bytes(plain)), encoded);
        EXPECT_EQ(Base64::Decode(encoded), Bytes(plain)) << encoded;
    }
}

TEST(Base64Test, EveryByteValueRoundTripsWithTheStandardAlphabet) {
    std::vector<uint8_t> all(256);
    for (int i = 0; i < 256; ++i) all[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
    std::string text = Base64::Encode(all);
    EXPECT_EQ(text.size(), 344u);
    EXPECT_NE(text.find('+'), std::string::npos);
    EXPECT_NE(text.find('/'), std::string::npos);
    EXPECT_EQ(Base64::Decode(text), all);
}

TEST(Base64Test, WhiteSpaceAnywhereIsIgnored) {
    EXPECT_EQ(Base64::Decode("Zm9v\r\nYmFy"), Bytes("foobar"));
    EXPECT_EQ(Base64::Decode(" Zm 9v\tYm E= \n"), Bytes("fooba"));
    EXPECT_EQ(Base64::Decode("Zg= ="), Bytes("f"));
    EXPECT_EQ(Base64::Decode(" \r\n"), Bytes(""));
}

TEST(Base64Test, MalformedTextIsAFormatError) {
    const char* cases[] = {
        "Zg",            // not a whole group
        "Zg=",           // padding short of a group
        "Z===",          // three padding characters
        "Z=g=",          // data after padding
        "=Zm9",          // padding first
        "Zm9vYmFy====",  // a group of padding only
        "Zg==Zm9v",      // data after a padded group
        "Zm9*",          // outside the alphabet
        "Zm9-",          // base64url is not accepted here
        "\vZm9v",        // vertical tab is not white space to the decoder
        "Zm9v\xC3\xA9",  // non-ASCII
    };
    for (const char* text : cases) {
        try {
            Base64::Decode(text);
            ADD_FAILURE() << "accepted " << text;
        } catch (const engine::FormatException& e) {
            EXPECT_STREQ(e.what(), Base64::kInvalidText);
        }
    }
}

TEST(Utf8LossyTest, IllFormedBytesBecomeOneReplacementPerMaximalSubpart) {
    const std::string R = "\xEF\xBF\xBD";
    const std::pair<std::string, std::string> cases[] = {
        {"plain ascii", "plain ascii"},
        {"\xE4\xB8\xAD\xE6\x96\x87 \xF0\x9F\x98\x80", "\xE4\xB8\xAD\xE6\x96\x87 \xF0\x9F\x98\x80"},
        {"\xEF\xBB\xBF" "bom", "\xEF\xBB\xBF" "bom"},  // the byte-order mark stays as U+FEFF
        {"a\x80" "b", "a" + R + "b"},
        {"a\xE2\x82" "b", "a" + R + "b"},          // truncated three-byte sequence: one U+FFFD
        {"\xE2\x82", R},                           // truncated at the end
        {"\xC0\xAF", R + R},                       // overlong lead byte
        {"\xED\xA0\x80", R + R + R},               // surrogate
        {"\xF0\x80\x80", R + R + R},               // overlong four-byte start
        {"\xF4\x90\x80\x80", R + R + R + R},       // above U+10FFFF
        {"\xF0\x9F\x98", R},                       // truncated four-byte sequence
        {"\xFF\xFE", R + R},
    };
    for (const auto& [in, expected] : cases) {
        std::vector<uint8_t> bytes(in.begin(), in.end());
        EXPECT_EQ(Utf8Lossy::Decode(bytes), expected) << in;
        EXPECT_EQ(Utf8Lossy::Decode(std::string(in)), expected) << in;
        EXPECT_EQ(Utf8Lossy::IsWellFormed(bytes), in == expected) << in;
    }
}

TEST(Utf8LossyTest, IllFormedByteAfterLongAsciiRunIsFound) {
    std::string text(37, 'x');
    text[33] = '\x80';
    std::string expected = std::string(33, 'x') + "\xEF\xBF\xBD" + std::string(3, 'x');
    EXPECT_EQ(Utf8Lossy::Decode(std::string(text)), expected);
}

}  // namespace
