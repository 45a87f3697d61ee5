// Text encodings of the class library, for the text is UTF-8 everywhere: UTF8() writes the
// byte-order mark EF BB BF at the start of a new text stream, UTF8NoBOM() writes none. Decoding
// replaces every invalid byte sequence with U+FFFD (one replacement per maximal invalid part).
// Also the UTF-8 code-point decoder that text helpers share. Any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

namespace utf8 {

struct CodePoint {
    char32_t value;  // U+FFFD for an invalid sequence
    size_t length;   // bytes taken, at least 1
    bool valid;
};

// Decodes the code point starting at text[pos] (pos < text.size()).
CodePoint Decode(std::string_view text, size_t pos) noexcept;
void Append(std::string& out, char32_t codePoint);
// True when the bytes are well-formed UTF-8 throughout.
bool IsWellFormed(std::string_view bytes) noexcept;
// The text with every invalid sequence replaced by U+FFFD.
std::string Sanitize(std::string_view bytes);
// Same, taking over the bytes: a well-formed text is returned as it is, without a copy.
std::string Sanitize(std::string&& bytes);

}  // namespace utf8

class Encoding {
public:
    static const Encoding& UTF8();
    static const Encoding& UTF8NoBOM();

    // The bytes a writer puts at the start of a new stream (empty when none).
    std::span<const uint8_t> GetPreamble() const noexcept;
    std::string GetString(std::span<const uint8_t> bytes) const;
    std::vector<uint8_t> GetBytes(std::string_view text) const;
    std::string_view WebName() const noexcept { return "utf-8"; }

private:
    explicit Encoding(bool emitPreamble) : mEmitPreamble(emitPreamble) {}
    bool mEmitPreamble;
};

}  // namespace engine
