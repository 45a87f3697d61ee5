/*
 * Runs the text helpers of StringUtils, and the app version number that Utils computes, over
 * tables of inputs and expected results. The version tests build on one another: first a single
 * part, then a whole version split into an array, then the parts weighed into one integer. Attempt
 * turns the exception of a failing call into an Outcome, so valid and failing inputs can share a
 * table.
 */
#include <gtest/gtest.h>

#include <climits>
#include <functional>

#include "Core/Util/StringUtils.h"
#include "Core/Util/Utils.h"
#include "engine/core/Exceptions.h"

using engine::Args;

namespace {

enum class Outcome { Value, Format, Overflow, Argument };

// Writes *value only when f returns, so after a failure the caller's initial value is still there.
// Exception types other than these three pass through and fail the test.
template <class F>
Outcome Attempt(F f, int32_t* value) {
    try {
        *value = f();
        return Outcome::Value;
    } catch (const engine::FormatException&) {
        return Outcome::Format;
    } catch (const engine::OverflowException&) {
        return Outcome::Overflow;
    } catch (const engine::ArgumentException&) {
        return Outcome::Argument;
    }
}

}  // namespace

TEST(StringUtilsTest, VersionPartParsing) {
    struct Case {
        const char* part;
        Outcome outcome;
        int32_t value;
    };
    // Leading zeros go before the number is read, which is why "0-3" gives -3, while "000" still
    // gives 0. Blank text is a format error, but empty text is an argument error.
    const Case cases[] = {
        {"007", Outcome::Value, 7},       {"000", Outcome::Value, 0},         {"12", Outcome::Value, 12},
        {" 5 ", Outcome::Value, 5},       {"-3", Outcome::Value, -3},         {"0-3", Outcome::Value, -3},
        {"+4", Outcome::Value, 4},        {"x", Outcome::Format, 0},          {"1x", Outcome::Format, 0},
        {"-", Outcome::Format, 0},        {" ", Outcome::Format, 0},          {"1 2", Outcome::Format, 0},
        {"2147483647", Outcome::Value, INT32_MAX}, {"-2147483648", Outcome::Value, INT32_MIN},
        {"2147483648", Outcome::Overflow, 0},      {"99999999999999999999", Outcome::Overflow, 0},
        {"", Outcome::Argument, 0},
    };
    for (const auto& c : cases) {
        int32_t value = 0;
        EXPECT_EQ(Attempt([&] { return StringUtils::ToVersionCode(c.part); }, &value), c.outcome) << '"' << c.part << '"';
        // The 0 in the failing rows is filler and is not compared.
        if (c.outcome == Outcome::Value) {
            EXPECT_EQ(value, c.value) << c.part;
        }
    }
    // Attempt keeps only the kind of exception, so the message is checked separately.
    try {
        StringUtils::ToVersionCode("");
        FAIL();
    } catch (const engine::ArgumentException& e) {
        EXPECT_STREQ(e.what(), "verField is empty");
    }
}

TEST(StringUtilsTest, VersionArraySkipsEmptyPartsAndFillsGivenArray) {
    // The split gives "1", "", "2" and "". The empty parts must be skipped before parsing, since
    // an empty part is an argument error.
    EXPECT_EQ(StringUtils::ToVersionCodeArray("1..2.", nullptr), (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(StringUtils::ToVersionCodeArray("", nullptr), std::vector<int32_t>{});
    // A given array is filled in place and also returned. It keeps its length: two parts leave the
    // third 9 untouched.
    std::vector<int32_t> fields{9, 9, 9};
    EXPECT_EQ(StringUtils::ToVersionCodeArray("4.5", &fields), (std::vector<int32_t>{4, 5, 9}));
    EXPECT_EQ(fields, (std::vector<int32_t>{4, 5, 9}));
    std::vector<int32_t> shorter{0};
    StringUtils::ToVersionCodeArray("7.8.x", &shorter);  // parts past the array are not parsed
    EXPECT_EQ(shorter, std::vector<int32_t>{7});
    // An empty array is not the same as nullptr: it has room for nothing, so not even "not" is
    // parsed and no error arises.
    std::vector<int32_t> none;
    EXPECT_TRUE(StringUtils::ToVersionCodeArray("not.a.version", &none).empty());
}

TEST(StringUtilsTest, AppVersionCodes) {
    struct Case {
        const char* version;
        Outcome outcome;
        int32_t code;
    };
    // Weights count from the last part in steps of 100: 1.2.3 is 1*10000 + 2*100 + 3 = 10203, but
    // 1.2 is 1*100 + 2 = 102. Codes therefore compare sensibly only between versions with equally
    // many parts, and a part of 100 carries over: 1.100.0 equals 2.0.0.
    const Case cases[] = {
        {"1.2.3", Outcome::Value, 10203},  {"10.0.1", Outcome::Value, 100001}, {"1.2", Outcome::Value, 102},
        {"1.100.0", Outcome::Value, 20000}, {"2.0.0", Outcome::Value, 20000},   {"1.2.x", Outcome::Format, 0},
        {"01.02.03", Outcome::Value, 10203},
        // Beyond 32 bits the sum wraps instead of failing: 21474836.48 = 2147483648.
        {"21474836.48", Outcome::Value, INT32_MIN},
    };
    for (const auto& c : cases) {
        int32_t code = 0;
        EXPECT_EQ(Attempt([&] { return Utils::CalacAppVersion(c.version); }, &code), c.outcome) << c.version;
        if (c.outcome == Outcome::Value) {
            EXPECT_EQ(code, c.code) << c.version;
        }
    }
}

TEST(StringUtilsTest, OrderedPlaceholderFormat) {
    struct Case {
        const char* fmt;
        Args args;
        const char* result;  // nullptr: format error
    };
    // Placeholders are looked for in argument order, each one after the text inserted before it,
    // and every argument needs its own. So "{1}{0}" fails, because no {1} follows {0}, and
    // "{0}{0}" with one argument keeps its second {0}. A format with no arguments at all is an
    // error too.
    const Case cases[] = {
        {"{0} and {1}", {std::string("a"), std::string("b")}, "a and b"},
        {"{0} and {1}", {std::string("a"), std::string("b"), std::string("c")}, nullptr},
        {"{1}{0}", {std::string("a"), std::string("b")}, nullptr},
        {"{0}{0}", {std::string("x")}, "x{0}"},
        {"no placeholders", {std::string("x")}, nullptr},
        {"no placeholders", {}, nullptr},
        {"{0}", {}, nullptr},
        {"{0}{1}", {std::string("{1}"), 5}, "{1}5"},  // inserted text is not searched again
        {"{0}x{1}", {1920, 1080}, "1920x1080"},
        {"a{0}b", {std::any()}, "ab"},
        {"{0} {1} {2}", {1e6, 0.0001, 1e7f}, "1000000 0.0001 1E+07"},  // the class library's number text
    };
    for (const auto& c : cases) {
        if (c.result) {
            EXPECT_EQ(StringUtils::Format(c.fmt, c.args), c.result) << c.fmt;
        } else {
            EXPECT_THROW(StringUtils::Format(c.fmt, c.args), engine::FormatException) << c.fmt << " / " << c.args.size();
        }
    }
}

TEST(StringUtilsTest, RemovesOnlyTheMarkReadAsLatin1) {
    struct Case {
        std::string in, out;
    };
    // The literals are split before "abc" because a hex escape takes in every hex digit that
    // follows, and a, b and c are hex digits.
    const Case cases[] = {
        {"\xC3\xAF\xC2\xBB\xC2\xBF" "abc", "abc"},                            // U+00EF U+00BB U+00BF
        {"\xEF\xBB\xBF" "abc", "\xEF\xBB\xBF" "abc"},                      // U+FEFF stays
        {"\xC3\xAF\xC2\xBB", "\xC3\xAF\xC2\xBB"},                          // only two characters
        {"\xC7\xAF\xC2\xBB\xC2\xBF" "x", "x"},                                // U+01EF: the low 8 bits count
        {"\xC3\xAF\xC2\xBB" "z", "\xC3\xAF\xC2\xBB" "z"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StringUtils::RemoveUTF8BOM(c.in), c.out);
        engine::StringBuilder sb(c.in);
        // The builder overload edits in place and returns the same object, hence the comparison of
        // addresses.
        EXPECT_EQ(&StringUtils::RemoveUTF8BOM(sb), &sb);
        EXPECT_EQ(sb.str(), c.out);
    }
}
