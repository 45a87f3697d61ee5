// The class library's text of floating-point values, as the scripting layer writes them: the
// general form of ToText, Log and Format, and the fixed-point form with a given number of
// decimals (the "F2" of a vector's text). Both start from the shortest digits that read back as
// the same value (single precision for float, double for double).
//
// General ("G"): fixed notation ("1000000", "0.0001", "-0") unless the decimal exponent is -5 or
// below, or at least the larger of the digit count and the type's default precision (15 for
// double, 7 for float); then one digit, the rest after a point, and "E+XX" / "E-XX" with at least
// two exponent digits ("1E+15", "1.5E-05", "1.7976931348623157E+308"). NaN is "NaN", the
// infinities are "∞" and "-∞" (the current runtimes' culture text).
//
// Fixed ("F<n>"): the shortest digits rounded half away from zero at the n-th decimal, so 0.125
// gives "0.13" and 2.675 (binary 2.67499999...) "2.68". A negative value keeps its sign when it
// rounds to zero ("-0.00").
//
// Stateless; any thread.
#pragma once

#include <string>

namespace engine {

std::string FormatGeneral(double value);
std::string FormatGeneral(float value);

// decimals: 0 to 99; others are an ArgumentOutOfRangeException.
std::string FormatFixed(double value, int decimals);
std::string FormatFixed(float value, int decimals);

}  // namespace engine
