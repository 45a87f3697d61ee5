#include "Core/Util/Utf8Lossy.h"

namespace Util {

namespace {

// Length of the well-formed sequence at p (1 to 4), or 0 when it is ill-formed; then *subpart
// is the length of its maximal ill-formed subpart (at least 1), which one U+FFFD replaces.
size_t SequenceAt(const uint8_t* p, size_t left, size_t* subpart) {
    uint8_t c = p[0];
    if (c < 0x80) return 1;
    size_t need;
    uint8_t lo = 0x80, hi = 0xBF;  // allowed range of the second byte
    if (c >= 0xC2 && c <= 0xDF) {
        need = 1;
    } else if (c >= 0xE0 && c <= 0xEF) {
        need = 2;
        if (c == 0xE0) lo = 0xA0;
        if (c == 0xED) hi = 0x9F;  // no surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
        need = 3;
        if (c == 0xF0) lo = 0x90;
        if (c == 0xF4) hi = 0x8F;  // nothing above U+10FFFF
    } else {
        *subpart = 1;
        return 0;
    }
    size_t i = 1;
    for (; i <= need; ++i) {
        if (i >= left) break;
        uint8_t b = p[i];
        bool ok = i == 1 ? (b >= lo && b <= hi) : (b >= 0x80 && b <= 0xBF);
        if (!ok) break;
    }
    if (i == need + 1) return need + 1;
    *subpart = i;
    return 0;
}

constexpr char kReplacement[] = "\xEF\xBF\xBD";

}  // namespace

bool Utf8Lossy::IsWellFormed(std::span<const uint8_t> bytes) {
    const uint8_t* p = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        // ASCII runs are the common case; skip them eight at a time.
        while (left >= 8) {
            uint64_t w = 0;
            for (int k = 0; k < 8; ++k) w |= uint64_t{p[k]} << (8 * k);
            if (w & 0x8080808080808080ull) break;
            p += 8;
            left -= 8;
        }
        if (left == 0) break;
        size_t subpart = 0;
        size_t n = SequenceAt(p, left, &subpart);
        if (n == 0) return false;
        p += n;
        left -= n;
    }
    return true;
}

std::string Utf8Lossy::Decode(std::span<const uint8_t> bytes) {
    if (IsWellFormed(bytes)) return std::string(bytes.begin(), bytes.end());
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 2);
    const uint8_t* p = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        size_t subpart = 0;
        size_t n = SequenceAt(p, left, &subpart);
        if (n == 0) {
            out.append(kReplacement);
            n = subpart;
        } else {
            out.append(reinterpret_cast<const char*>(p), n);
        }
        p += n;
        left -= n;
    }
    return out;
}

std::string Utf8Lossy::Decode(std::string&& bytes) {
    std::span<const uint8_t> view(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    if (IsWellFormed(view)) return std::move(bytes);
    return Decode(view);
}

}  // namespace Util
