// Text rules that the version header and the MD5 lists share with the class library they were
// written for: decimal integers with sign and surrounding blanks, trimming of Unicode white
// space, and splitting on a separator with empty parts dropped. Static, stateless, any thread.
#pragma once

#include <cstdint>
#include <limits>
#include <string_view>
#include <vector>

class HotUpdateParse {
public:
    // Optional blanks (TAB to CR, space), an optional sign, decimal digits, optional blanks; the
    // value must fit. False otherwise, with `value` unchanged. Inline: the MD5-list parser calls
    // them twice a line.
    static bool TryParseInt32(std::string_view text, int32_t& value) { return ParseDecimal(text, value); }
    static bool TryParseInt64(std::string_view text, int64_t& value) { return ParseDecimal(text, value); }

    // Without white space (the Unicode set: TAB to CR, space, U+0085, U+00A0, U+1680, U+2000 to
    // U+200A, U+2028, U+2029, U+202F, U+205F, U+3000) at either end.
    static std::string_view Trim(std::string_view text);

    // The parts between occurrences of `separator`, empty parts dropped, at most `maxParts`.
    static std::vector<std::string_view> SplitDropEmpty(std::string_view text, std::string_view separator,
                                                        size_t maxParts = SIZE_MAX);

private:
    static bool IsNumberBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

    template <class Int>
    static bool ParseDecimal(std::string_view text, Int& out) {
        size_t b = 0, e = text.size();
        while (b < e && IsNumberBlank(text[b])) ++b;
        while (e > b && IsNumberBlank(text[e - 1])) --e;
        bool negative = false;
        if (b < e && (text[b] == '+' || text[b] == '-')) negative = text[b++] == '-';
        if (b == e) return false;
        // Accumulated on the negative side, which holds the larger magnitude.
        constexpr Int lo = std::numeric_limits<Int>::min();
        Int value = 0;
        for (size_t i = b; i < e; ++i) {
            char c = text[i];
            if (c < '0' || c > '9') return false;
            Int digit = c - '0';
            if (value < (lo + digit) / 10) return false;
            value = value * 10 - digit;
        }
        if (!negative) {
            if (value == lo) return false;
            value = -value;
        }
        out = value;
        return true;
    }
};
