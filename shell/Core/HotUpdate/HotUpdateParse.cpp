#include "Core/HotUpdate/HotUpdateParse.h"

#include "engine/io/Encoding.h"

namespace {

bool IsWhite(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// Start of the code point that ends at `end` (exclusive).
size_t LastCodePointStart(std::string_view text, size_t end) {
    size_t i = end - 1;
    for (int k = 0; k < 3 && i > 0 && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80; ++k) --i;
    return i;
}

}  // namespace

std::string_view HotUpdateParse::Trim(std::string_view text) {
    size_t b = 0, e = text.size();
    while (b < e) {
        auto cp = engine::utf8::Decode(text, b);
        if (!cp.valid || !IsWhite(cp.value)) break;
        b += cp.length;
    }
    while (e > b) {
        size_t start = LastCodePointStart(text, e);
        if (start < b) break;
        auto cp = engine::utf8::Decode(text, start);
        if (!cp.valid || start + cp.length != e || !IsWhite(cp.value)) break;
        e = start;
    }
    return text.substr(b, e - b);
}
