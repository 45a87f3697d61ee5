/*
 * Pins the exact text produced for float and double values by FormatGeneral, FormatFixed, ToText
 * and Vector3::ToString. The general form prints the shortest digits that identify the value and
 * switches to an exponent of at least two digits outside a certain range. The fixed form rounds
 * those same shortest digits, not the exact binary value. Most cases are rows of value and
 * expected text, and a failing row prints its text.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/core/Args.h"
#include "engine/core/Math.h"
#include "engine/core/NumberText.h"

using namespace engine;

namespace {

// The value keeps its own type so that the matching FormatGeneral overload is chosen. Widened to
// double, 0.1f would need many more digits than "0.1".
template <class F>
struct Case {
    F value;
    const char* text;
};

}  // namespace

TEST(NumberTextTest, DoubleGeneralSwitchesNotationAtTheClassLibraryBoundaries) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    // A value of 1E+15 or more takes the exponent form unless its shortest digits reach down to
    // the units. 1234567890123456 has 16 digits for 16 places and stays fixed, while
    // 123456789012345678 has 17 digits for 18 places and does not. On the small side, 0.0001 is
    // still fixed and 0.00001 becomes 1E-05.
    const Case<double> cases[] = {
        {0.0, "0"},
        {-0.0, "-0"},
        {1e6, "1000000"},
        {-1e6, "-1000000"},
        {1e14, "100000000000000"},
        {123456789012345.0, "123456789012345"},
        {1e15, "1E+15"},
        {-1e15, "-1E+15"},
        {1.5e15, "1.5E+15"},
        // More digits than the default precision stay fixed up to the digit count.
        {1234567890123456.0, "1234567890123456"},
        {12345678901234567.0, "12345678901234568"},
        {123456789012345678.0, "1.2345678901234568E+17"},
        {1e20, "1E+20"},
        {1e100, "1E+100"},
        {0.0001, "0.0001"},
        {0.00012345, "0.00012345"},
        {1e-5, "1E-05"},
        {-1e-5, "-1E-05"},
        {1.5e-5, "1.5E-05"},
        {1e-6, "1E-06"},
        {0.1, "0.1"},
        {0.1 + 0.2, "0.30000000000000004"},
        {1.0 / 3, "0.3333333333333333"},
        {123.456, "123.456"},
        {std::numeric_limits<double>::max(), "1.7976931348623157E+308"},
        {std::numeric_limits<double>::denorm_min(), "5E-324"},
        {std::nan(""), "NaN"},
        {inf, "∞"},
        {-inf, "-∞"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatGeneral(c.value), c.text) << c.text;
}

TEST(NumberTextTest, FloatGeneralUsesSingleDigitsAndPrecisionSeven) {
    // The same rule with a limit of seven digits: 1e7 has one digit for eight places and gets an
    // exponent, while 12345678 fills all eight places and stays fixed.
    const Case<float> cases[] = {
        {1234567.0f, "1234567"},
        {1e6f, "1000000"},
        {1e7f, "1E+07"},
        {1.5e7f, "1.5E+07"},
        {12345678.0f, "12345678"},
        {16777216.0f, "16777216"},
        {123456789.0f, "1.2345679E+08"},
        {-1234567.0f, "-1234567"},
        {0.1f, "0.1"},
        {0.3f, "0.3"},
        {0.0001f, "0.0001"},
        {1e-5f, "1E-05"},
        {-0.0f, "-0"},
        {std::numeric_limits<float>::max(), "3.4028235E+38"},
        {std::numeric_limits<float>::infinity(), "∞"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatGeneral(c.value), c.text) << c.text;
}

TEST(NumberTextTest, FixedRoundsTheShortestDigitsHalfAwayFromZero) {
    // Ties go away from zero on the shortest decimal digits, so 2.675 gives 2.68 although its
    // binary value lies just below the half. The sign survives rounding to zero, as in -0.00.
    const struct {
        double value;
        int decimals;
        const char* text;
    } cases[] = {
        {0.125, 2, "0.13"},    // an exact binary half
        {2.675, 2, "2.68"},    // binary 2.67499999999999982236431605997495353221893310546875
        {-0.125, 2, "-0.13"},
        {0.124, 2, "0.12"},
        {0.995, 2, "1.00"},
        {9.995, 2, "10.00"},
        {123.456, 2, "123.46"},
        {0.005, 2, "0.01"},
        {0.0049, 2, "0.00"},
        {-0.001, 2, "-0.00"},
        {0.0, 2, "0.00"},
        {1.0, 2, "1.00"},
        {1e20, 2, "100000000000000000000.00"},
        {0.5, 0, "1"},
        {2.5, 0, "3"},
        {-0.5, 0, "-1"},
        {0.4, 0, "0"},
        {std::nan(""), 2, "NaN"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatFixed(c.value, c.decimals), c.text) << c.text;
    // Floats are rounded from their own shortest digits. Widened to double first, 2.675f would
    // read 2.67499995 and give 2.67.
    EXPECT_EQ(FormatFixed(2.675f, 2), "2.68");  // float 2.67499995...
    EXPECT_EQ(FormatFixed(1.005f, 2), "1.01");  // float 1.00499999...
    EXPECT_EQ(FormatFixed(0.1f, 2), "0.10");
    EXPECT_THROW(FormatFixed(1.0, -1), ArgumentOutOfRangeException);
}

TEST(NumberTextTest, ArgumentTextAndVectorTextUseTheseForms) {
    EXPECT_EQ(ToText(1e6), "1000000");
    EXPECT_EQ(ToText(0.0001), "0.0001");
    EXPECT_EQ(ToText(1e7f), "1E+07");
    EXPECT_EQ(ToText(1234567.0f), "1234567");
    // Vector components use the fixed form with two decimals, with the same rounding of ties.
    EXPECT_EQ(Vector3(0.125f, 2.675f, -1.0f).ToString(), "(0.13, 2.68, -1.00)");
}
