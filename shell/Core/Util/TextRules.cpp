#include "Core/Util/TextRules.h"

#include <limits>

namespace {

bool IsNumberBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

template <class Int>
TextRules::ParseResult ParseDecimal(std::string_view text, Int& out) {
    size_t b = 0, e = text.size();
    while (b < e && IsNumberBlank(text[b])) ++b;
    while (e > b && IsNumberBlank(text[e - 1])) --e;
    bool negative = false;
    if (b < e && (text[b] == '+' || text[b] == '-')) negative = text[b++] == '-';
    if (b == e) return TextRules::ParseResult::Format;
    for (size_t i = b; i < e; ++i)
        if (text[i] < '0' || text[i] > '9') return TextRules::ParseResult::Format;
    // Accumulated on the negative side, which holds the larger magnitude.
    constexpr Int lo = std::numeric_limits<Int>::min();
    Int value = 0;
    for (size_t i = b; i < e; ++i) {
        const Int digit = text[i] - '0';
        if (value < (lo + digit) / 10) return TextRules::ParseResult::Overflow;
        value = value * 10 - digit;
    }
    if (!negative) {
        if (value == lo) return TextRules::ParseResult::Overflow;
        value = -value;
    }
    out = value;
    return TextRules::ParseResult::Ok;
}

}  // namespace

TextRules::ParseResult TextRules::ParseInt32(std::string_view text, int32_t& value) { return ParseDecimal(text, value); }

TextRules::ParseResult TextRules::ParseInt64(std::string_view text, int64_t& value) { return ParseDecimal(text, value); }

std::vector<std::string_view> TextRules::SplitDropEmpty(std::string_view text, std::string_view separator,
                                                        size_t maxParts) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    while (parts.size() < maxParts) {
        size_t at = text.find(separator, start);
        std::string_view part = text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start);
        if (!part.empty()) parts.push_back(part);
        if (at == std::string_view::npos) break;
        start = at + separator.size();
    }
    return parts;
}
