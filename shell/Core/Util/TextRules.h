// Text rules of the class library that several readers share: its decimal integer parse and its
// split with empty parts dropped. Static, stateless, any thread. (The version header and MD5
// list readers in Core/HotUpdate have copies of both that should forward here.)
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

class TextRules {
public:
    enum class ParseResult { Ok, Format, Overflow };

    // Optional blanks (TAB to CR, space), an optional sign, decimal digits, optional blanks.
    // Anything else is Format; digits whose value does not fit are Overflow. `value` changes only
    // on Ok.
    static ParseResult ParseInt32(std::string_view text, int32_t& value);
    static ParseResult ParseInt64(std::string_view text, int64_t& value);

    // The parts between occurrences of `separator`, empty parts dropped, at most `maxParts`.
    static std::vector<std::string_view> SplitDropEmpty(std::string_view text, std::string_view separator,
                                                        size_t maxParts = SIZE_MAX);
};
