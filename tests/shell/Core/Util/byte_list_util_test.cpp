#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <string>
#include <vector>

#include "Core/Util/ByteUtil.h"
#include "Core/Util/ListUtil.h"
#include "engine/core/Exceptions.h"

TEST(ByteUtilTest, ReadersAndWriter) {
    const std::vector<uint8_t> two{1, 2};
    EXPECT_EQ(ByteUtil::ByteToUInt16(two), 258);  // first byte high
    EXPECT_EQ(ByteUtil::ByteToInt16(two), 513);   // processor order, little-endian here
    const std::vector<uint8_t> eight{0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x88};
    EXPECT_EQ(ByteUtil::ByteToUInt(eight), 0x04030201u);
    EXPECT_EQ(ByteUtil::ByteToUInt64(eight), 0x8807060504030201ull);
    EXPECT_EQ(ByteUtil::ByteToInt16(std::vector<uint8_t>{0xFF, 0xFF}), -1);

    std::vector<uint8_t> buffer{0, 0, 7};
    ByteUtil::CopyUInt16(buffer, 0xABCD);
    EXPECT_EQ(buffer, (std::vector<uint8_t>{0xAB, 0xCD, 7}));

    const std::vector<uint8_t> one{1};
    EXPECT_THROW(ByteUtil::ByteToUInt16(one), engine::ArgumentException);
    EXPECT_THROW(ByteUtil::ByteToInt16(one), engine::ArgumentException);
    EXPECT_THROW(ByteUtil::ByteToUInt(two), engine::ArgumentException);
    EXPECT_THROW(ByteUtil::ByteToUInt64(std::vector<uint8_t>(7)), engine::ArgumentException);
    std::vector<uint8_t> small(1);
    EXPECT_THROW(ByteUtil::CopyUInt16(small, 1), engine::ArgumentException);
}

TEST(ByteUtilTest, HexDump) {
    EXPECT_EQ(ByteUtil::BytesToHex(std::vector<uint8_t>{0x0A, 0xFF}, "-"), "0A-FF");
    EXPECT_EQ(ByteUtil::BytesToHex(std::vector<uint8_t>{0x00, 0x1b, 0xc0}, ""), "001BC0");
    EXPECT_EQ(ByteUtil::BytesToHex(std::vector<uint8_t>{0x7}, ", "), "07");
    EXPECT_EQ(ByteUtil::BytesToHex({}, "-"), "Empty Array");
}

TEST(ListUtilTest, CheckRange) {
    struct Case {
        int total, off, count;
        bool ok;
    };
    const Case cases[] = {
        {0, 0, 0, true},  {0, 1, 0, false}, {3, 3, 0, false}, {3, 0, 3, true},   {3, 2, 1, true},
        {3, 2, 2, false}, {3, -1, 1, false}, {3, 0, -1, false}, {-1, 0, 0, false}, {3, 1, INT32_MAX, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ListUtil::CheckRange(c.total, c.off, c.count), c.ok) << c.total << "," << c.off << "," << c.count;
}

TEST(ListUtilTest, LastIndexOfScansBackwardsInRange) {
    const std::vector<std::string> list{"a", "b", "a"};
    EXPECT_EQ(ListUtil::LastIndexOf(list, "a"), 2);
    EXPECT_EQ(ListUtil::LastIndexOf(list, "a", 0, 2), 0);
    EXPECT_EQ(ListUtil::LastIndexOf(list, "b", 2), -1);
    EXPECT_EQ(ListUtil::LastIndexOf(list, "z"), -1);
    EXPECT_EQ(ListUtil::LastIndexOf(std::vector<int>{}, 1), -1);
    EXPECT_THROW(ListUtil::LastIndexOf(list, "a", 1, 3), engine::ArgumentOutOfRangeException);
    EXPECT_THROW(ListUtil::LastIndexOf(list, "a", 4), engine::ArgumentOutOfRangeException);
    EXPECT_THROW(ListUtil::LastIndexOf(list, "a", 3), engine::ArgumentOutOfRangeException);
    // The count (list count - index) must not overflow for a very negative index.
    EXPECT_THROW(ListUtil::LastIndexOf(list, "a", INT32_MIN), engine::ArgumentOutOfRangeException);
    // Empty values are equal to each other.
    const std::vector<std::optional<int>> opts{std::nullopt, 1, std::nullopt, 2};
    EXPECT_EQ(ListUtil::LastIndexOf(opts, std::nullopt), 2);
}

TEST(ListUtilTest, RemoveNumFromTheEnd) {
    std::vector<int> list{1, 2, 3, 4};
    EXPECT_EQ(ListUtil::RemoveNum(list, 0), 4);
    EXPECT_EQ(ListUtil::RemoveNum(list, -2), 4);
    EXPECT_EQ(ListUtil::RemoveNum(list, 3), 1);
    EXPECT_EQ(list, std::vector<int>{1});
    EXPECT_EQ(ListUtil::RemoveNum(list, 10), 0);
}
