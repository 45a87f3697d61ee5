// Status names and body text decoding of the HTTP client.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/net/HttpClient.h"

namespace engine {
namespace {

struct StatusName {
    int code;
    const char* name;
};

// The class library's status enumeration: where it has two names for one code, the first.
constexpr StatusName kNames[] = {
    {100, "Continue"}, {101, "SwitchingProtocols"}, {102, "Processing"}, {103, "EarlyHints"},
    {200, "OK"}, {201, "Created"}, {202, "Accepted"}, {203, "NonAuthoritativeInformation"}, {204, "NoContent"},
    {205, "ResetContent"}, {206, "PartialContent"}, {207, "MultiStatus"}, {208, "AlreadyReported"}, {226, "IMUsed"},
    {300, "MultipleChoices"}, {301, "MovedPermanently"}, {302, "Found"}, {303, "SeeOther"}, {304, "NotModified"},
    {305, "UseProxy"}, {306, "Unused"}, {307, "TemporaryRedirect"}, {308, "PermanentRedirect"},
    {400, "BadRequest"}, {401, "Unauthorized"}, {402, "PaymentRequired"}, {403, "Forbidden"}, {404, "NotFound"},
    {405, "MethodNotAllowed"}, {406, "NotAcceptable"}, {407, "ProxyAuthenticationRequired"}, {408, "RequestTimeout"},
    {409, "Conflict"}, {410, "Gone"}, {411, "LengthRequired"}, {412, "PreconditionFailed"},
    {413, "RequestEntityTooLarge"}, {414, "RequestUriTooLong"}, {415, "UnsupportedMediaType"},
    {416, "RequestedRangeNotSatisfiable"}, {417, "ExpectationFailed"}, {421, "MisdirectedRequest"},
    {422, "UnprocessableEntity"}, {423, "Locked"}, {424, "FailedDependency"}, {426, "UpgradeRequired"},
    {428, "PreconditionRequired"}, {429, "TooManyRequests"}, {431, "RequestHeaderFieldsTooLarge"},
    {451, "UnavailableForLegalReasons"},
    {500, "InternalServerError"}, {501, "NotImplemented"}, {502, "BadGateway"}, {503, "ServiceUnavailable"},
    {504, "GatewayTimeout"}, {505, "HttpVersionNotSupported"}, {506, "VariantAlsoNegotiates"},
    {507, "InsufficientStorage"}, {508, "LoopDetected"}, {510, "NotExtended"}, {511, "NetworkAuthenticationRequired"},
};

// Expects a valid code point: surrogates and values above 0x10FFFF are not checked here, so the
// callers replace them first. U+20AC takes the three-byte branch and becomes E2 82 AC.
void AppendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

constexpr uint32_t kReplacement = 0xFFFD;

// UTF-8 with each maximal invalid subsequence replaced by one U+FFFD.
std::string FromUtf8(const uint8_t* p, size_t n) {
    std::string out;
    // Exact for valid input, which is copied byte for byte. Invalid input can outgrow it, since
    // one bad byte turns into the three bytes of U+FFFD.
    out.reserve(n);
    size_t i = 0;
    while (i < n) {
        const uint8_t b = p[i];
        if (b < 0x80) {
            // Copy a run of ASCII at once; most bodies are mostly ASCII.
            size_t j = i + 1;
            while (j < n && p[j] < 0x80) ++j;
            out.append(reinterpret_cast<const char*>(p + i), j - i);
            i = j;
            continue;
        }
        size_t len = 0;
        uint32_t cp = 0;
        // The allowed range of the second byte, narrowed below for four lead bytes: E0 and F0
        // raise the lower bound to shut out overlong forms, ED lowers the upper one to shut out
        // surrogates, and F4 lowers it to stop at U+10FFFF.
        uint8_t lo = 0x80, hi = 0xBF;
        if (b >= 0xC2 && b <= 0xDF) { len = 2; cp = b & 0x1F; }
        else if (b >= 0xE0 && b <= 0xEF) { len = 3; cp = b & 0x0F; if (b == 0xE0) lo = 0xA0; if (b == 0xED) hi = 0x9F; }
        else if (b >= 0xF0 && b <= 0xF4) { len = 4; cp = b & 0x07; if (b == 0xF0) lo = 0x90; if (b == 0xF4) hi = 0x8F; }
        // Stray continuation bytes, C0, C1 and F5 upwards cannot start a sequence; each is
        // replaced on its own.
        if (len == 0) {
            AppendUtf8(out, kReplacement);
            ++i;
            continue;
        }
        size_t k = 1;
        for (; k < len && i + k < n; ++k) {
            const uint8_t c = p[i + k];
            // Only the second byte uses the narrowed range; later ones may be anything from 80 to
            // BF.
            if (c < (k == 1 ? lo : 0x80) || c > (k == 1 ? hi : 0xBF)) break;
            cp = (cp << 6) | (c & 0x3F);
        }
        if (k == len) {
            out.append(reinterpret_cast<const char*>(p + i), len);
        } else {
            AppendUtf8(out, kReplacement);
        }
        // Advances by what matched, not by len, so the byte that broke the sequence is examined
        // again. E2 82 41 stops at k = 2 and gives one U+FFFD followed by "A". Since k is at least
        // 1, the loop always moves on.
        i += k;
    }
    return out;
}

std::string FromUtf16(const uint8_t* p, size_t n, bool bigEndian) {
    std::string out;
    // Needs both bytes i and i + 1 to exist; the loop condition and the i + 3 test below ensure
    // it.
    auto unit = [&](size_t i) -> uint32_t {
        return bigEndian ? (uint32_t(p[i]) << 8) | p[i + 1] : (uint32_t(p[i + 1]) << 8) | p[i];
    };
    size_t i = 0;
    for (; i + 1 < n; i += 2) {
        uint32_t u = unit(i);
        if (u >= 0xD800 && u <= 0xDBFF && i + 3 < n) {
            const uint32_t v = unit(i + 2);
            if (v >= 0xDC00 && v <= 0xDFFF) {
                // For the pair D83D DE00: 0x3D << 10 is 0xF400, plus 0x200 and 0x10000 gives
                // U+1F600.
                AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (v - 0xDC00));
                // Skips the second half of the pair; the loop's own step skips the first.
                i += 2;
                continue;
            }
        }
        // An unpaired surrogate costs one unit only, so the unit after it is still decoded by
        // itself.
        AppendUtf8(out, (u >= 0xD800 && u <= 0xDFFF) ? kReplacement : u);
    }
    // An odd byte at the end cannot form a unit and becomes one U+FFFD.
    if (i < n) AppendUtf8(out, kReplacement);
    return out;
}

// Each four bytes are one code point, so there are no pairs to join and a surrogate value is
// invalid here.
std::string FromUtf32(const uint8_t* p, size_t n, bool bigEndian) {
    std::string out;
    size_t i = 0;
    for (; i + 3 < n; i += 4) {
        const uint32_t u = bigEndian ? (uint32_t(p[i]) << 24) | (uint32_t(p[i + 1]) << 16) | (uint32_t(p[i + 2]) << 8) | p[i + 3]
                                     : (uint32_t(p[i + 3]) << 24) | (uint32_t(p[i + 2]) << 16) | (uint32_t(p[i + 1]) << 8) | p[i];
        AppendUtf8(out, (u > 0x10FFFF || (u >= 0xD800 && u <= 0xDFFF)) ? kReplacement : u);
    }
    // One to three leftover bytes become a single U+FFFD.
    if (i < n) AppendUtf8(out, kReplacement);
    return out;
}

}  // namespace

// A code missing from the table comes back as its number, for example 299 as "299".
std::string HttpStatusName(int statusCode) {
    for (const auto& s : kNames)
        if (s.code == statusCode) return s.name;
    return std::to_string(statusCode);
}

// The byte order mark alone selects the encoding and is left out of the result; without one the
// body is read as UTF-8. An empty body fails each length test before p is read and gives an empty
// string.
std::string DecodeHttpBodyText(const std::vector<uint8_t>& body) {
    const uint8_t* p = body.data();
    const size_t n = body.size();
    if (n >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF) return FromUtf8(p + 3, n - 3);
    // Must come before the UTF-16 test, because FF FE 00 00 also begins with the UTF-16
    // little-endian mark FF FE. A UTF-16 text whose first character is NUL is therefore taken for
    // UTF-32.
    if (n >= 4 && p[0] == 0xFF && p[1] == 0xFE && p[2] == 0 && p[3] == 0) return FromUtf32(p + 4, n - 4, false);
    if (n >= 4 && p[0] == 0 && p[1] == 0 && p[2] == 0xFE && p[3] == 0xFF) return FromUtf32(p + 4, n - 4, true);
    if (n >= 2 && p[0] == 0xFF && p[1] == 0xFE) return FromUtf16(p + 2, n - 2, false);
    if (n >= 2 && p[0] == 0xFE && p[1] == 0xFF) return FromUtf16(p + 2, n - 2, true);
    return FromUtf8(p, n);
}

}  // namespace engine
