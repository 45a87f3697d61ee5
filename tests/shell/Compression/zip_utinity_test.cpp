/*
 * Checks the LZMA container code by round trips, by exact header bytes and by damaged input, with
 * liblzma itself as the second opinion on the format. Pack() and Unpack() carry the success checks
 * that most tests share, and the data generators use fixed seeds, so a failure repeats with the
 * same bytes. Many tests pack a valid stream first and then change its 13-byte header or its body
 * to reach one particular path of the decoder.
 */
#include <gtest/gtest.h>
#include <lzma.h>

#include <cstring>
#include <random>
#include <vector>

#include "Compression/ZipUtinity.h"
#include "engine/core/Exceptions.h"
#include "engine/io/MemoryStream.h"

using GameMain::Utils::LzmaException;
using GameMain::Utils::ZipUtinity;

namespace {

// Random bytes hardly compress, so the packed form stays about as large as the input.
std::vector<uint8_t> RandomBytes(size_t n, uint32_t seed) {
    std::mt19937 rng(seed);
    std::vector<uint8_t> v(n);
    for (auto& b : v) b = static_cast<uint8_t>(rng());
    return v;
}

// Text-like data: words from a small vocabulary, so that the coder finds matches.
std::vector<uint8_t> WordBytes(size_t n, uint32_t seed) {
    static const char* words[] = {"assembly ", "GameEntry ", "StartGame ", "metadata ", "\x01\x02\x03", "bundle "};
    std::mt19937 rng(seed);
    std::vector<uint8_t> v;
    while (v.size() < n) {
        const char* w = words[rng() % 6];
        v.insert(v.end(), w, w + std::strlen(w));
    }
    // The last word may run past n, so the excess is cut off.
    v.resize(n);
    return v;
}

std::vector<uint8_t> Pack(const std::vector<uint8_t>& data) {
    engine::MemoryStream in(data), out;
    // EXPECT rather than ASSERT, because the fatal form cannot be used in a function that returns
    // a value.
    EXPECT_TRUE(ZipUtinity::Compress(&in, &out));
    return out.ToArray();
}

std::vector<uint8_t> Unpack(const std::vector<uint8_t>& packed) {
    engine::MemoryStream in(packed, false), out;
    EXPECT_TRUE(ZipUtinity::Decompress(&in, &out));
    EXPECT_EQ(out.Position(), 0);
    return out.ToArray();
}

void SetSizeField(std::vector<uint8_t>& packed, int64_t size) {
    // The size follows one properties byte and four dictionary bytes, lowest byte first: 1000 is
    // 0x3E8 and is stored as E8 03 and six zeros. Shifting the unsigned value also makes -1 come
    // out as eight FF bytes.
    for (int i = 0; i < 8; ++i) packed[5 + i] = static_cast<uint8_t>(static_cast<uint64_t>(size) >> (8 * i));
}

}  // namespace

TEST(ZipUtinityTest, RoundTripsPayloadsOfEverySize) {
    // One byte, the sample size, random data past the first output chunk, and a payload that
    // expands far beyond its compressed size.
    std::vector<std::vector<uint8_t>> payloads = {{0x42}, WordBytes(1000, 1), RandomBytes(200000, 2),
                                                  WordBytes(3 << 20, 3), std::vector<uint8_t>(1 << 20, 0)};
    for (const auto& data : payloads) {
        engine::MemoryStream in(data), out;
        ASSERT_TRUE(ZipUtinity::Compress(&in, &out)) << data.size();
        EXPECT_EQ(out.Position(), 0);
        EXPECT_EQ(Unpack(out.ToArray()), data) << data.size();
    }
}

TEST(ZipUtinityTest, HeaderOfThousandBytesHasDefaultPropertiesAndRealSize) {
    auto packed = Pack(WordBytes(1000, 7));
    std::vector<uint8_t> head(packed.begin(), packed.begin() + 13);
    // 0x5D is 93, or (2 * 5 + 0) * 9 + 3, meaning pb 2, lp 0 and lc 3. The next four bytes give a
    // dictionary of 4 MiB, and the last eight the size 1000.
    EXPECT_EQ(head, (std::vector<uint8_t>{0x5D, 0x00, 0x00, 0x40, 0x00, 0xE8, 0x03, 0, 0, 0, 0, 0, 0}));
    // No end marker: cutting the stream right after the last symbol's flush still decodes,
    // and a classic decoder given the same bytes needs nothing after them.
    lzma_stream strm = LZMA_STREAM_INIT;
    ASSERT_EQ(lzma_alone_decoder(&strm, UINT64_MAX), LZMA_OK);
    std::vector<uint8_t> out(2000);
    strm.next_in = packed.data();
    strm.avail_in = packed.size();
    strm.next_out = out.data();
    strm.avail_out = out.size();
    // The buffer has room for 2000 bytes, so the decoder ends here because of the size field and
    // not because the output is full.
    EXPECT_EQ(lzma_code(&strm, LZMA_FINISH), LZMA_STREAM_END);
    EXPECT_EQ(strm.total_out, 1000u);
    EXPECT_EQ(strm.avail_in, 0u);
    lzma_end(&strm);
}

TEST(ZipUtinityTest, NullOrEmptyInputIsFalseAndLeavesOutputAlone) {
    const std::vector<uint8_t> before = {1, 2, 3};
    for (bool compress : {true, false}) {
        engine::MemoryStream empty;
        engine::MemoryStream out;
        out.Write(before);
        // Both functions have the same signature, so one body tests the two directions.
        auto op = compress ? &ZipUtinity::Compress : &ZipUtinity::Decompress;
        EXPECT_FALSE(op(nullptr, &out));
        EXPECT_FALSE(op(&empty, &out));
        EXPECT_EQ(out.ToArray(), before);
        // A successful call rewinds the output; a refused one must leave the position where the
        // caller had it.
        EXPECT_EQ(out.Position(), 3);
    }
}

TEST(ZipUtinityTest, WritesFromOutputPositionAndRewindsIt) {
    auto data = WordBytes(5000, 9);
    engine::MemoryStream in(data), packed;
    packed.Write(std::vector<uint8_t>{'X', 'Y'});
    ASSERT_TRUE(ZipUtinity::Compress(&in, &packed));
    auto bytes = packed.ToArray();
    EXPECT_EQ(bytes[0], 'X');
    // The two bytes written first are kept, so the header starts at index 2.
    EXPECT_EQ(bytes[2], 0x5D);

    engine::MemoryStream src(std::vector<uint8_t>(bytes.begin() + 2, bytes.end())), out;
    out.Write(std::vector<uint8_t>{'Z'});
    ASSERT_TRUE(ZipUtinity::Decompress(&src, &out));
    EXPECT_EQ(out.Position(), 0);
    // One byte already there plus 5000 decoded.
    EXPECT_EQ(out.Length(), 5001);
    // Reading 'Z' shows that the rewind goes to the start of the stream, not to where the decoded
    // data begins.
    EXPECT_EQ(out.ReadByte(), 'Z');
    EXPECT_EQ(out.ToArray().back(), data.back());
}

TEST(ZipUtinityTest, DecodesExactlyTheDeclaredSize) {
    auto data = WordBytes(4000, 11);
    auto packed = Pack(data);

    auto trailing = packed;
    // Bytes after the declared size are ignored and do not count as damage.
    trailing.insert(trailing.end(), {0xDE, 0xAD, 0xBE, 0xEF});
    EXPECT_EQ(Unpack(trailing), data);

    // A smaller size field yields that prefix, as the classic decoder stops there too.
    auto shorter = packed;
    SetSizeField(shorter, 100);
    EXPECT_EQ(Unpack(shorter), std::vector<uint8_t>(data.begin(), data.begin() + 100));

    // A header cut short reads as zeros: size 0, nothing decoded.
    EXPECT_TRUE(Unpack({0x5D, 0x00, 0x00}).empty());
}

TEST(ZipUtinityTest, NegativeSizeMeansEndMarker) {
    // The classic encoder writes size -1 and ends its stream with an end marker.
    auto data = WordBytes(3000, 13);
    lzma_options_lzma opt;
    ASSERT_FALSE(lzma_lzma_preset(&opt, 6));
    lzma_stream strm = LZMA_STREAM_INIT;
    ASSERT_EQ(lzma_alone_encoder(&strm, &opt), LZMA_OK);
    // Ample room for 3000 bytes of input, so a single lzma_code call can finish the stream.
    std::vector<uint8_t> packed(8000);
    strm.next_in = data.data();
    strm.avail_in = data.size();
    strm.next_out = packed.data();
    strm.avail_out = packed.size();
    ASSERT_EQ(lzma_code(&strm, LZMA_FINISH), LZMA_STREAM_END);
    packed.resize(strm.total_out);
    lzma_end(&strm);

    EXPECT_EQ(Unpack(packed), data);
    auto cut = packed;
    // With no size to stop at, the decoder needs the end marker, and cutting the tail takes it
    // away.
    cut.resize(cut.size() - 6);
    engine::MemoryStream in(cut), out;
    EXPECT_THROW(ZipUtinity::Decompress(&in, &out), LzmaException);
}

TEST(ZipUtinityTest, DamagedStreamsRaiseInsteadOfReturningFalse) {
    auto packed = Pack(WordBytes(20000, 17));
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> cases;
    cases.push_back({"last byte missing", {packed.begin(), packed.end() - 1}});
    // The header promises 20000 bytes and no data follows.
    cases.push_back({"header only", {packed.begin(), packed.begin() + 13}});
    auto props = packed;
    // The largest valid value is (4 * 5 + 4) * 9 + 8 = 224, and 0xE1 is 225.
    props[0] = 0xE1;  // beyond pb 4, lp 4, lc 8
    cases.push_back({"bad properties", props});
    auto lcLp = packed;
    // This gives 44, which is a valid properties byte, but liblzma accepts lc + lp only up to 4
    // and here the sum is 12.
    lcLp[0] = 4 * 9 + 8;  // lc 8 with lp 4: more context bits than the codec allows
    cases.push_back({"lc + lp too large", lcLp});
    auto corrupt = packed;
    // Starts well past the 13-byte header, so the fields stay valid and only the coded data is
    // wrong. XOR with a nonzero value changes every byte it touches.
    for (size_t i = 40; i < 60; ++i) corrupt[i] ^= 0xA5;
    cases.push_back({"corrupt middle", corrupt});
    for (const auto& c : cases) {
        engine::MemoryStream in(c.bytes), out;
        EXPECT_THROW(ZipUtinity::Decompress(&in, &out), LzmaException) << c.name;
    }
}

TEST(ZipUtinityTest, HugeDeclaredSizeFailsWithoutReservingIt) {
    auto packed = Pack(WordBytes(2000, 19));
    // Declares 1 TiB although the stream holds only 2000 bytes of content.
    SetSizeField(packed, int64_t{1} << 40);
    packed[1] = packed[2] = packed[3] = packed[4] = 0xFF;  // a 4 GiB dictionary as well
    engine::MemoryStream in(packed), out;
    EXPECT_THROW(ZipUtinity::Decompress(&in, &out), LzmaException);
    // The output must stay below 1 MiB, which shows that the declared size was not reserved up
    // front.
    EXPECT_LT(out.Capacity(), 1 << 20);
}
