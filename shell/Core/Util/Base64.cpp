#include "Core/Util/Base64.h"

#include <array>

#include "engine/core/Exceptions.h"

namespace Util {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Sextet value of each character; -1 for characters outside the alphabet.
constexpr std::array<int8_t, 256> MakeDecodeTable() {
    std::array<int8_t, 256> table{};
    for (auto& v : table) v = -1;
    for (int i = 0; i < 64; ++i) table[static_cast<uint8_t>(kAlphabet[i])] = static_cast<int8_t>(i);
    return table;
}
constexpr auto kDecode = MakeDecodeTable();

constexpr bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

[[noreturn]] void Invalid() { throw engine::FormatException(Base64::kInvalidText); }

}  // namespace

std::string Base64::Encode(std::span<const uint8_t> bytes) {
    std::string out;
    out.resize((bytes.size() + 2) / 3 * 4);
    char* o = out.data();
    size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        uint32_t v = (uint32_t{bytes[i]} << 16) | (uint32_t{bytes[i + 1]} << 8) | bytes[i + 2];
        *o++ = kAlphabet[v >> 18];
        *o++ = kAlphabet[(v >> 12) & 63];
        *o++ = kAlphabet[(v >> 6) & 63];
        *o++ = kAlphabet[v & 63];
    }
    size_t rest = bytes.size() - i;
    if (rest > 0) {
        uint32_t v = uint32_t{bytes[i]} << 16;
        if (rest == 2) v |= uint32_t{bytes[i + 1]} << 8;
        *o++ = kAlphabet[v >> 18];
        *o++ = kAlphabet[(v >> 12) & 63];
        *o++ = rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
        *o++ = '=';
    }
    return out;
}

std::vector<uint8_t> Base64::Decode(std::string_view text) {
    std::vector<uint8_t> out;
    out.reserve(text.size() / 4 * 3);
    uint32_t acc = 0;
    int inGroup = 0;   // characters of the current group of four
    int padding = 0;   // '=' seen in the current group
    bool ended = false;  // a padded group closed the data
    for (char c : text) {
        if (IsSpace(c)) continue;
        if (ended) Invalid();
        if (c == '=') {
            // Padding may only fill the third and fourth places of a group.
            if (inGroup < 2 || ++padding > 2) Invalid();
            acc <<= 6;
        } else {
            int v = kDecode[static_cast<uint8_t>(c)];
            if (v < 0 || padding > 0) Invalid();
            acc = (acc << 6) | static_cast<uint32_t>(v);
        }
        if (++inGroup == 4) {
            out.push_back(static_cast<uint8_t>(acc >> 16));
            if (padding < 2) out.push_back(static_cast<uint8_t>(acc >> 8));
            if (padding < 1) out.push_back(static_cast<uint8_t>(acc));
            ended = padding > 0;
            acc = 0;
            inGroup = 0;
        }
    }
    if (inGroup != 0) Invalid();
    return out;
}

}  // namespace Util
