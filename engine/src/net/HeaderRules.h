// Syntax checks shared by the two request kinds: header names and methods are RFC 7230 tokens,
// header values carry no line breaks or other control characters (so that no caller can add a
// header line or a request of its own).
#pragma once

#include <string_view>

namespace engine::net {

inline bool IsToken(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s) {
        const unsigned char u = static_cast<unsigned char>(c);
        const bool alnum = (u >= '0' && u <= '9') || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z');
        if (!alnum && std::string_view("!#$%&'*+-.^_`|~").find(c) == std::string_view::npos) return false;
    }
    return true;
}

inline bool IsHeaderValue(std::string_view s) {
    for (char c : s) {
        const unsigned char u = static_cast<unsigned char>(c);
        if ((u < 0x20 && c != '\t') || u == 0x7F) return false;
    }
    return true;
}

}  // namespace engine::net
