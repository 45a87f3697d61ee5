/*
 * Turns text into numbers strictly: blanks at both ends are dropped, then everything left must fit
 * the number's grammar. Malformed text raises FormatException, and a well-formed number outside
 * the type's range raises OverflowException. Both conversions check the syntax by hand before they
 * compute a value, so the process locale has no say in what is accepted.
 */
#include "engine/runtime/Convert.h"

#include <locale.h>
#include <stdlib.h>

#include <cerrno>
#include <cmath>
#include <string>

#include "engine/core/Exceptions.h"

namespace engine {
namespace {

constexpr const char* kFormat = "Input string was not in a correct format.";

// Compares ranges directly because isspace depends on the locale and is undefined for negative
// char values.
bool IsBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

}  // namespace

int32_t Convert::ToInt32(std::string_view text) {
    std::string_view s = Trim(text);
    bool negative = false;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    if (s.empty()) throw FormatException(kFormat);
    // A pass of its own before any arithmetic, so "99999999999x" is a format error, not an
    // overflow.
    for (char c : s)
        if (!IsDigit(c)) throw FormatException(kFormat);
    int64_t value = 0;
    for (char c : s) {
        value = value * 10 + (c - '0');
        // The bound is one above INT32_MAX because the sign is applied later: "-2147483648" has to
        // pass here, while "2147483648" is refused below. Testing after each digit also keeps
        // value itself from overflowing on long input.
        if (value > (int64_t{1} << 31)) throw OverflowException("Value was either too large or too small for an Int32.");
    }
    if (negative) value = -value;
    if (value > INT32_MAX || value < INT32_MIN)
        throw OverflowException("Value was either too large or too small for an Int32.");
    return static_cast<int32_t>(value);
}

double Convert::ToDouble(std::string_view text) {
    std::string_view s = Trim(text);
    // The whole grammar first: strtod alone would take "inf", "nan", hexadecimal or a prefix.
    size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    // Counted on both sides of the point, so "5." and ".5" pass while "." does not.
    size_t digits = 0;
    while (i < s.size() && IsDigit(s[i])) ++i, ++digits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && IsDigit(s[i])) ++i, ++digits;
    }
    if (digits == 0) throw FormatException(kFormat);
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        size_t expDigits = 0;
        while (i < s.size() && IsDigit(s[i])) ++i, ++expDigits;
        if (expDigits == 0) throw FormatException(kFormat);
    }
    if (i != s.size()) throw FormatException(kFormat);

    // Parsed in the C locale, whatever the process locale is.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", nullptr);
    // strtod_l needs a terminating null, which a string_view does not promise.
    const std::string copy(s);
    // strtod_l sets errno only on failure, so a stale ERANGE would otherwise be taken for its own.
    errno = 0;
    char* end = nullptr;
    const double value = strtod_l(copy.c_str(), &end, cLocale);
    if (end != copy.c_str() + copy.size()) throw FormatException(kFormat);
    // Too small rounds towards zero, as the class library does; only too large fails.
    if (errno == ERANGE && std::isinf(value))
        throw OverflowException("Value was either too large or too small for a Double.");
    return value;
}

}  // namespace engine
