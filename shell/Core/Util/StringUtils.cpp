#include "Core/Util/StringUtils.h"

#include <algorithm>
#include <cctype>
#include <cstdint>

#include "Core/Util/TextRules.h"
#include "engine/io/Encoding.h"
#include "engine/core/Exceptions.h"

int32_t StringUtils::ToVersionCode(std::string_view verField) {
    if (verField.empty()) throw engine::ArgumentException("verField is empty");
    const size_t first = verField.find_first_not_of('0');
    if (first == std::string_view::npos) return 0;
    int32_t value = 0;
    switch (TextRules::ParseInt32(verField.substr(first), value)) {
        case TextRules::ParseResult::Ok: return value;
        case TextRules::ParseResult::Format: throw engine::FormatException("Input string was not in a correct format.");
        case TextRules::ParseResult::Overflow: break;
    }
    throw engine::OverflowException("Value was either too large or too small for an Int32.");
}

std::vector<int32_t> StringUtils::ToVersionCodeArray(std::string_view version, std::vector<int32_t>* codeFields) {
    if (codeFields && codeFields->empty()) return *codeFields;
    const std::vector<std::string_view> parts = TextRules::SplitDropEmpty(version, std::string_view(sepVersion.data(), 1));
    std::vector<int32_t> fresh;
    std::vector<int32_t>& out = codeFields ? *codeFields : fresh;
    if (!codeFields) out.resize(parts.size());
    for (size_t i = 0; i < parts.size() && i < out.size(); ++i) out[i] = ToVersionCode(parts[i]);
    return out;
}

std::string StringUtils::Format(std::string_view fmt, const engine::Args& args) {
    std::string result;
    result.reserve(fmt.size());
    size_t i = 0, p = 0;
    for (;;) {
        const std::string placeholder = "{" + std::to_string(i) + "}";
        const size_t found = fmt.find(placeholder, p);
        if (found == std::string_view::npos) break;
        if (i >= args.size())
            throw engine::FormatException("Index (zero based) must be greater than or equal to zero and less than the size of the argument list.");
        result.append(fmt.substr(p, found - p));
        result.append(engine::ToText(args[i]));
        p = found + placeholder.size();
        ++i;
    }
    if (i < 1 || i != args.size())
        throw engine::FormatException("The format text holds " + std::to_string(i) + " ordered placeholders for " +
                                      std::to_string(args.size()) + " arguments.");
    result.append(fmt.substr(p));
    return result;
}

size_t StringUtils::Utf8BomLength(std::string_view str) {
    static constexpr uint8_t kLow[3] = {0xEF, 0xBB, 0xBF};
    size_t pos = 0;
    for (uint8_t low : kLow) {
        if (pos >= str.size()) return 0;
        const auto cp = engine::utf8::Decode(str, pos);
        if ((cp.value & 0xFF) != low || !cp.valid) return 0;
        pos += cp.length;
    }
    return pos;
}

std::string StringUtils::RemoveUTF8BOM(std::string_view str) { return std::string(str.substr(Utf8BomLength(str))); }

engine::StringBuilder& StringUtils::RemoveUTF8BOM(engine::StringBuilder& str) {
    const size_t n = Utf8BomLength(str.str());
    if (n > 0) str.Remove(0, n);
    return str;
}

bool StringUtils::EqualsIgnoreAsciiCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}
