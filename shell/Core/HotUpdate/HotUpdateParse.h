// Text rules that the version header and the MD5 lists share with the class library they were
// written for: decimal integers with sign and surrounding blanks, trimming of Unicode white
// space, and splitting on a separator with empty parts dropped. Static, stateless, any thread.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "Core/Util/TextRules.h"

class HotUpdateParse {
public:
    // The class library's decimal parse (TextRules): false when the text is no integer or does
    // not fit, with `value` unchanged.
    static bool TryParseInt32(std::string_view text, int32_t& value) {
        return TextRules::ParseInt32(text, value) == TextRules::ParseResult::Ok;
    }
    static bool TryParseInt64(std::string_view text, int64_t& value) {
        return TextRules::ParseInt64(text, value) == TextRules::ParseResult::Ok;
    }

    // Without white space (the Unicode set: TAB to CR, space, U+0085, U+00A0, U+1680, U+2000 to
    // U+200A, U+2028, U+2029, U+202F, U+205F, U+3000) at either end.
    static std::string_view Trim(std::string_view text);

    // The parts between occurrences of `separator`, empty parts dropped, at most `maxParts`.
    static std::vector<std::string_view> SplitDropEmpty(std::string_view text, std::string_view separator,
                                                        size_t maxParts = SIZE_MAX) {
        return TextRules::SplitDropEmpty(text, separator, maxParts);
    }
};
