#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "engine/core/Exceptions.h"
#include "engine/runtime/Convert.h"
#include "support/DecimalCommaLocale.h"

using engine::Convert;

TEST(ConvertTest, NumbersInTheInvariantFormat) {
    const std::pair<const char*, double> doubles[] = {
        {"6.99", 6.99}, {" -1.5e3 ", -1500}, {".5", 0.5}, {"5.", 5}, {"+2", 2}, {"1E+2", 100}, {"1e-400", 0}, {"007", 7},
    };
    for (const auto& [text, value] : doubles) EXPECT_EQ(Convert::ToDouble(text), value) << text;
    const std::pair<const char*, int32_t> ints[] = {
        {"42", 42}, {" -7\t", -7}, {"+0", 0}, {"2147483647", INT32_MAX}, {"-2147483648", INT32_MIN},
    };
    for (const auto& [text, value] : ints) EXPECT_EQ(Convert::ToInt32(text), value) << text;
    EXPECT_EQ(Convert::ToDouble(std::optional<std::string>()), 0.0);
    EXPECT_EQ(Convert::ToInt32(std::optional<std::string>()), 0);

    for (const char* text : {"", " ", "6,99", "1,000.5", "NaN", "Infinity", "inf", "0x1p3", "1e", "--1", "1.2.3", "."})
        EXPECT_THROW(Convert::ToDouble(text), engine::FormatException) << text;
    for (const char* text : {"1e400", "-1e400"}) EXPECT_THROW(Convert::ToDouble(text), engine::OverflowException) << text;
    for (const char* text : {"", "1.0", "1e3", "12a", "- 1"})
        EXPECT_THROW(Convert::ToInt32(text), engine::FormatException) << text;
    for (const char* text : {"2147483648", "-2147483649", "99999999999999999999"})
        EXPECT_THROW(Convert::ToInt32(text), engine::OverflowException) << text;
}

TEST(ConvertTest, ADecimalCommaLocaleChangesNothing) {
    testsupport::DecimalCommaLocale locale;
    if (!locale.active()) GTEST_SKIP() << locale.why();
    // The locale is in force: the C library now reads "6.99" as 6.
    EXPECT_EQ(std::strtod("6.99", nullptr), 6.0);
    EXPECT_EQ(Convert::ToDouble("6.99"), 6.99);
    EXPECT_EQ(Convert::ToDouble("0.5e1"), 5.0);
    EXPECT_THROW(Convert::ToDouble("6,99"), engine::FormatException);
}
