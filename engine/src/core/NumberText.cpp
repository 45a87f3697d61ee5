/*
 * Formats floating-point values as text, either in a general form that switches to exponent
 * notation or with a fixed number of decimals. Both forms start from the shortest digits that read
 * back as the same value, so rounding works on those decimal digits and not on the binary value.
 * NaN and the infinities leave early with constant texts.
 */
#include "engine/core/NumberText.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "engine/core/Exceptions.h"

namespace engine {
namespace {

constexpr const char* kNaN = "NaN";
constexpr const char* kInfinity = "∞";
constexpr const char* kNegativeInfinity = "-∞";

// A finite value as its shortest round-trip digits: value = 0.d1 d2 ... dn x 10^(exponent + 1),
// that is, d1 stands at the place 10^exponent. Zero has no digits.
struct Digits {
    bool negative = false;
    std::string digits;
    int exponent = 0;
};

template <class F>
Digits ShortestDigits(F value) {
    Digits d;
    // signbit also sees negative zero, which therefore ends up as "-0" in General.
    d.negative = std::signbit(value);
    if (value == 0) return d;
    char buf[64];
    // Scientific without a precision gives the shortest text that reads back the same value.
    const auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific);
    const std::string_view text(buf, static_cast<size_t>(res.ptr - buf));
    const size_t e = text.find('e');
    // 1234.5 arrives as "1.2345e+03" and leaves the digits 12345 with exponent 3.
    for (char c : text.substr(0, e))
        if (c != '.') d.digits.push_back(c);
    d.exponent = std::atoi(std::string(text.substr(e + 1)).c_str());
    return d;
}

const char* NonFiniteText(double value) {
    if (std::isnan(value)) return kNaN;
    return value < 0 ? kNegativeInfinity : kInfinity;
}

template <class F>
std::string General(F value, int defaultPrecision) {
    if (!std::isfinite(value)) return NonFiniteText(value);
    const Digits d = ShortestDigits(value);
    std::string out = d.negative ? "-" : "";
    if (d.digits.empty()) return out + "0";
    const int n = static_cast<int>(d.digits.size());
    const int e = d.exponent;
    // Precision 15 turns 1e15 (n = 1, e = 15) into "1E+15" and writes 1e14 out in full.
    // 1234567890123456 (n = 16, e = 15) stays plain too, because its digits already reach the
    // units place.
    if (e >= std::max(n, defaultPrecision) || e < -4) {
        out += d.digits[0];
        if (n > 1) out.append(".").append(d.digits, 1);
        out += e < 0 ? "E-" : "E+";
        const std::string exp = std::to_string(std::abs(e));
        if (exp.size() < 2) out += '0';
        return out + exp;
    }
    if (e >= 0) {
        // 1200 holds the digits 12 with e = 3, so two zeros are added.
        if (n <= e + 1) return out.append(d.digits).append(static_cast<size_t>(e + 1 - n), '0');
        return out.append(d.digits, 0, static_cast<size_t>(e + 1)).append(".").append(d.digits, static_cast<size_t>(e + 1));
    }
    // 0.0012 has e = -3 and gets two zeros after the point.
    return out.append("0.").append(static_cast<size_t>(-e - 1), '0').append(d.digits);
}

template <class F>
std::string Fixed(F value, int decimals) {
    // Tested before the non-finite case, so a bad count of decimals throws even for NaN.
    if (decimals < 0 || decimals > 99)
        throw ArgumentOutOfRangeException("format", "Format specifier was invalid.");
    if (!std::isfinite(value)) return NonFiniteText(value);
    Digits d = ShortestDigits(value);
    // Round half away from zero, keeping the digits down to the place 10^-decimals.
    const int keep = d.exponent + 1 + decimals;
    // keep is the number of digits that survive: 2.345 with two decimals keeps 3, and the
    // following 5 rounds it to 2.35. Below zero, even the first digit is too small to round up, as
    // with 0.001 at one decimal.
    if (keep < 0) {
        d.digits.clear();
    } else if (keep < static_cast<int>(d.digits.size())) {
        const bool up = d.digits[static_cast<size_t>(keep)] >= '5';
        d.digits.resize(static_cast<size_t>(keep));
        if (up) {
            int i = keep - 1;
            while (i >= 0 && d.digits[static_cast<size_t>(i)] == '9') d.digits[static_cast<size_t>(i--)] = '0';
            if (i >= 0) {
                ++d.digits[static_cast<size_t>(i)];
            } else {
                // The carry ran off the front: 9.99 at one decimal goes from 99 to 00 to 100 and
                // prints 10.0. With keep = 0 there is nothing to carry through, and 0.05 becomes
                // 0.1.
                d.digits.insert(d.digits.begin(), '1');
                ++d.exponent;
            }
        }
    }
    auto digitAt = [&](int place) {  // the digit at 10^place
        const int index = d.exponent - place;
        return index >= 0 && index < static_cast<int>(d.digits.size()) ? d.digits[static_cast<size_t>(index)] : '0';
    };
    // The sign survives rounding to zero: -0.001 with two decimals prints "-0.00".
    std::string out = d.negative ? "-" : "";
    if (d.digits.empty() || d.exponent < 0) {
        out += '0';
    } else {
        for (int place = d.exponent; place >= 0; --place) out += digitAt(place);
    }
    if (decimals > 0) {
        out += '.';
        for (int place = -1; place >= -decimals; --place) out += digitAt(place);
    }
    return out;
}

}  // namespace

// The precision decides only when exponent form starts; no digits are dropped.
std::string FormatGeneral(double value) { return General(value, 15); }
std::string FormatGeneral(float value) { return General(value, 7); }
std::string FormatFixed(double value, int decimals) { return Fixed(value, decimals); }
std::string FormatFixed(float value, int decimals) { return Fixed(value, decimals); }

}  // namespace engine
