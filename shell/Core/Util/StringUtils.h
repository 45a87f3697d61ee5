// Text helpers: version codes, an ordered placeholder format and the removal of a byte-order
// mark that was decoded as three Latin-1 characters. Static, stateless, any thread. Errors are
// the class library's kinds (engine/core/Exceptions.h) and go to the caller.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Args.h"
#include "engine/core/StringBuilder.h"

class StringUtils {
public:
    static constexpr const char* NewLineWins = "\r\n";
    static constexpr const char* NewLineUnix = "\n";
    static constexpr std::array<char, 1> sepVersion = {'.'};

    // One version part: leading '0's are skipped ("007" is 7, "000" is 0), the rest is a decimal
    // 32-bit integer with optional sign and surrounding blanks. Empty: ArgumentException "verField
    // is empty"; anything else that is no number: FormatException; too large: OverflowException.
    static int32_t ToVersionCode(std::string_view verField);

    // Every '.'-separated part of `version` (empty parts are skipped) through ToVersionCode.
    // With codeFields, that array is filled in place (positions beyond the parts keep their values,
    // parts beyond its length are ignored) and a copy of it is returned; an empty array is
    // returned at once.
    static std::vector<int32_t> ToVersionCodeArray(std::string_view version, std::vector<int32_t>* codeFields = nullptr);

    // Replaces {0}, {1}, ... in that order, each placeholder found after the previous one, by
    // the text of its argument (an empty value gives ""). Only the first occurrence of each is
    // replaced and inserted texts are never searched. It is a FormatException unless there is
    // at least one argument and exactly one placeholder per argument.
    static std::string Format(std::string_view fmt, const engine::Args& args);

    // Without its first three code points when the low 8 bits of each are EF, BB and BF (a UTF-8
    // byte-order mark read as Latin-1: U+00EF U+00BB U+00BF); otherwise unchanged. A real
    // byte-order mark U+FEFF is one code point and stays.
    static std::string RemoveUTF8BOM(std::string_view str);
    static engine::StringBuilder& RemoveUTF8BOM(engine::StringBuilder& str);

    // Equal when ASCII letters are compared without regard to case (MD5 texts of a list and of a
    // download, for example).
    static bool EqualsIgnoreAsciiCase(std::string_view a, std::string_view b);

private:
    // Bytes taken by the three code points when they form the mark, else 0.
    static size_t Utf8BomLength(std::string_view str);
};
