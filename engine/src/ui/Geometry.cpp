/*
 * Turns colour text into a Color. Text that starts with # is read as hex digits, and anything else
 * is looked up by name without regard to case. Text that fits neither form gives nullopt.
 */
#include "engine/ui/Geometry.h"

#include <cctype>
#include <string>

namespace engine::ui {

namespace {

// Returns -1 for a character that is not a hex digit, which Parse turns into nullopt.
int Hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

struct Named {
    const char* name;
    // Red sits in the top byte and alpha in the lowest, so orange 0xffa500ff unpacks to 255, 165,
    // 0, 255.
    uint32_t rgba;
};
// The rich-text colour names.
constexpr Named kNames[] = {
    {"aqua", 0x00ffffff},      {"black", 0x000000ff},   {"blue", 0x0000ffff},    {"brown", 0xa52a2aff},
    {"cyan", 0x00ffffff},      {"darkblue", 0x0000a0ff}, {"fuchsia", 0xff00ffff}, {"green", 0x008000ff},
    {"grey", 0x808080ff},      {"lightblue", 0xadd8e6ff}, {"lime", 0x00ff00ff},   {"magenta", 0xff00ffff},
    {"maroon", 0x800000ff},    {"navy", 0x000080ff},    {"olive", 0x808000ff},   {"orange", 0xffa500ff},
    {"purple", 0x800080ff},    {"red", 0xff0000ff},     {"silver", 0xc0c0c0ff},  {"teal", 0x008080ff},
    {"white", 0xffffffff},     {"yellow", 0xffff00ff},
};

}  // namespace

std::optional<Color> Color::Parse(std::string_view text) {
    if (!text.empty() && text.front() == '#') {
        text.remove_prefix(1);
        if (text.size() != 6 && text.size() != 8) return std::nullopt;
        // Alpha stays 255 when only six digits are given.
        uint8_t v[4] = {0, 0, 0, 255};
        // The length is 6 or 8 here, so i + 1 stays in range. The pair "80" gives 8 * 16 + 0 =
        // 128.
        for (size_t i = 0; i < text.size(); i += 2) {
            const int hi = Hex(text[i]), lo = Hex(text[i + 1]);
            if (hi < 0 || lo < 0) return std::nullopt;
            v[i / 2] = static_cast<uint8_t>(hi * 16 + lo);
        }
        return FromRgba8(v[0], v[1], v[2], v[3]);
    }
    std::string lower(text);
    // The cast matters because std::tolower is undefined for negative values other than EOF.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const auto& n : kNames)
        if (lower == n.name)
            return FromRgba8(static_cast<uint8_t>(n.rgba >> 24), static_cast<uint8_t>(n.rgba >> 16),
                             static_cast<uint8_t>(n.rgba >> 8), static_cast<uint8_t>(n.rgba));
    return std::nullopt;
}

}  // namespace engine::ui
