// Text rules of the class library that several readers share: its decimal integer parse and its
// split with empty parts dropped. Static, stateless, any thread. The parse is inline: the MD5-list
// parser calls it twice a line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string_view>
#include <vector>

class TextRules {
public:
    enum class ParseResult { Ok, Format, Overflow };

    // Optional blanks (TAB to CR, space), an optional sign, decimal digits, optional blanks.
    // Anything else is Format; digits whose value does not fit are Overflow. `value` changes only
    // on Ok.
    static ParseResult ParseInt32(std::string_view text, int32_t& value) { return ParseDecimal(text, value); }
    static ParseResult ParseInt64(std::string_view text, int64_t& value) { return ParseDecimal(text, value); }

    // The parts between occurrences of `separator`, empty parts dropped, at most `maxParts`.
    static std::vector<std::string_view> SplitDropEmpty(std::string_view text, std::string_view separator,
                                                        size_t maxParts = SIZE_MAX);

private:
    static bool IsNumberBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

    template <class Int>
    static ParseResult ParseDecimal(std::string_view text, Int& out) {
        size_t b = 0, e = text.size();
        while (b < e && IsNumberBlank(text[b])) ++b;
        while (e > b && IsNumberBlank(text[e - 1])) --e;
        bool negative = false;
        if (b < e && (text[b] == '+' || text[b] == '-')) negative = text[b++] == '-';
        if (b == e) return ParseResult::Format;
        for (size_t i = b; i < e; ++i)
            if (text[i] < '0' || text[i] > '9') return ParseResult::Format;
        // Accumulated on the negative side, which holds the larger magnitude.
        constexpr Int lo = std::numeric_limits<Int>::min();
        Int value = 0;
        for (size_t i = b; i < e; ++i) {
            const Int digit = text[i] - '0';
            if (value < (lo + digit) / 10) return ParseResult::Overflow;
            value = value * 10 - digit;
        }
        if (!negative) {
            if (value == lo) return ParseResult::Overflow;
            value = -value;
        }
        out = value;
        return ParseResult::Ok;
    }
};
