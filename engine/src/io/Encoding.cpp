/*
 * Decodes, checks and repairs UTF-8, and offers it as the Encoding that readers and writers use.
 * Decode is the one place that knows the rules for malformed input; IsWellFormed and Sanitize walk
 * the text with it and skip ASCII runs quickly. Encoding::GetString repairs incoming bytes through
 * Sanitize, while GetBytes copies the text's bytes unchanged.
 */
#include "engine/io/Encoding.h"

namespace engine {

namespace utf8 {

// Needs pos < text.size(). The lead byte gives the length and the top bits, and each later byte
// adds six: E2 82 AC goes 0x2, 0x82, 0x20AC. The length is at least 1 even for bad input, so a
// caller's loop moves on.
CodePoint Decode(std::string_view text, size_t pos) noexcept {
    const auto byte = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
    const uint8_t b0 = byte(pos);
    if (b0 < 0x80) return {b0, 1, true};
    size_t need;
    char32_t cp;
    uint8_t lo = 0x80, hi = 0xBF;  // allowed range of the second byte
    // C0 and C1 are left out because they could only start overlong forms of ASCII.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        need = 1;
        cp = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        need = 2;
        cp = b0 & 0x0F;
        if (b0 == 0xE0) lo = 0xA0;  // no overlong forms
        if (b0 == 0xED) hi = 0x9F;  // no surrogates
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        need = 3;
        cp = b0 & 0x07;
        // A second byte below 0x90 would spell a value under U+10000, which has a shorter form.
        if (b0 == 0xF0) lo = 0x90;
        if (b0 == 0xF4) hi = 0x8F;  // nothing above U+10FFFF
    } else {
        return {0xFFFD, 1, false};
    }
    size_t i = 1;
    for (; i <= need; ++i) {
        if (pos + i >= text.size()) break;
        const uint8_t b = byte(pos + i);
        const uint8_t min = i == 1 ? lo : 0x80, max = i == 1 ? hi : 0xBF;
        if (b < min || b > max) break;
        cp = (cp << 6) | (b & 0x3F);
    }
    // Here i counts the bytes accepted so far. E2 82 41 yields one replacement of length 2, and 41
    // is then decoded by itself.
    if (i <= need) return {0xFFFD, i, false};  // the maximal valid prefix is one replacement
    return {cp, need + 1, true};
}

// Expects a valid code point and does not check it. U+FFFD takes the three-byte branch and becomes
// EF BF BD.
void Append(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

namespace {
// Length of the plain-ASCII run starting at pos, taken eight bytes at a time.
size_t AsciiRun(std::string_view bytes, size_t pos) noexcept {
    size_t run = pos;
    while (bytes.size() - run >= 8) {
        uint64_t w = 0;
        for (int k = 0; k < 8; ++k) w |= uint64_t{static_cast<uint8_t>(bytes[run + k])} << (8 * k);
        // The mask tests the top bit of all eight bytes at once. The loop after this one finds
        // where in the word the run ends.
        if (w & 0x8080808080808080ull) break;
        run += 8;
    }
    while (run < bytes.size() && static_cast<uint8_t>(bytes[run]) < 0x80) ++run;
    return run - pos;
}
}  // namespace

bool IsWellFormed(std::string_view bytes) noexcept {
    size_t pos = 0;
    while (pos < bytes.size()) {
        pos += AsciiRun(bytes, pos);
        if (pos >= bytes.size()) break;
        const CodePoint c = Decode(bytes, pos);
        if (!c.valid) return false;
        pos += c.length;
    }
    return true;
}

// Well-formed text is moved through without a copy; otherwise the view overload builds a repaired
// string.
std::string Sanitize(std::string&& bytes) {
    if (IsWellFormed(bytes)) return std::move(bytes);
    return Sanitize(std::string_view(bytes));
}

std::string Sanitize(std::string_view bytes) {
    if (IsWellFormed(bytes)) return std::string(bytes);
    std::string out;
    // Only a first guess: a single bad byte grows to three, so "a", FF, "b" turns from 3 bytes
    // into 5.
    out.reserve(bytes.size());
    size_t pos = 0;
    while (pos < bytes.size()) {
        // Runs of plain ASCII are copied as they are.
        const size_t run = AsciiRun(bytes, pos);
        out.append(bytes.substr(pos, run));
        pos += run;
        if (pos >= bytes.size()) break;
        const CodePoint c = Decode(bytes, pos);
        if (c.valid)
            out.append(bytes.substr(pos, c.length));
        else
            Append(out, 0xFFFD);
        pos += c.length;
    }
    return out;
}

}  // namespace utf8

namespace {
constexpr uint8_t kPreamble[3] = {0xEF, 0xBB, 0xBF};
}

// Both instances live until the program exits, so readers and writers can keep pointers to them.
const Encoding& Encoding::UTF8() {
    static const Encoding e(true);
    return e;
}

const Encoding& Encoding::UTF8NoBOM() {
    static const Encoding e(false);
    return e;
}

// The span refers to a constant array, so it stays valid after the call.
std::span<const uint8_t> Encoding::GetPreamble() const noexcept {
    return mEmitPreamble ? std::span<const uint8_t>(kPreamble, 3) : std::span<const uint8_t>();
}

// Malformed input does not throw; it comes back with replacement characters.
std::string Encoding::GetString(std::span<const uint8_t> bytes) const {
    return utf8::Sanitize(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::vector<uint8_t> Encoding::GetBytes(std::string_view text) const {
    return std::vector<uint8_t>(text.begin(), text.end());
}

}  // namespace engine
