// Bytes to UTF-8 text the way the class library's UTF-8 decoder does it: every ill-formed
// sequence becomes U+FFFD, one replacement per maximal ill-formed subpart (the Unicode
// recommendation), and a leading byte-order mark stays in the text as U+FEFF. Used by the
// crypto helpers wherever decrypted or decoded bytes are handed out as text. Stateless; any thread.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace Util {

class Utf8Lossy {
public:
    static std::string Decode(std::span<const uint8_t> bytes);
    // Same, for bytes already held in a string: a well-formed text is returned as it is,
    // without a copy.
    static std::string Decode(std::string&& bytes);
    static bool IsWellFormed(std::span<const uint8_t> bytes);
};

}  // namespace Util
