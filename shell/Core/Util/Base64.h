// Standard Base64 (RFC 4648 alphabet with '+', '/' and '=' padding, no line breaks) for the text
// forms of keys and ciphertext in the crypto helpers. Decoding follows the class library's rules,
// which the deployed texts were written against: space, TAB, CR and LF are ignored anywhere, the
// remaining characters must come in groups of four, at most two '=' may end the last group, and
// anything else is an engine::FormatException. Stateless; any thread.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Util {

class Base64 {
public:
    // The class library's text for every malformed input.
    static constexpr const char* kInvalidText =
        "The input is not a valid Base-64 string as it contains a non-base 64 character, more than two padding "
        "characters, or an illegal character among the padding characters.";

    static std::string Encode(std::span<const uint8_t> bytes);
    static std::vector<uint8_t> Decode(std::string_view text);
};

}  // namespace Util
