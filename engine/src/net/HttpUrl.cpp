/*
 * Splits absolute URLs into scheme, host, port and path, and builds from them the key under which
 * connections are counted. Scheme and host are lower-cased and the http and https ports filled in,
 * so different spellings of one origin give the same key. The other checks lean on Parse, which
 * reports malformed text as nullopt and does not throw for it.
 */
#include "engine/net/HttpUrl.h"

#include <cctype>

namespace engine {
namespace {

bool IsSchemeChar(char c, bool first) {
    // The cast matters: the ctype functions are undefined for negative char values.
    const unsigned char u = static_cast<unsigned char>(c);
    if (std::isalpha(u)) return true;
    return !first && (std::isdigit(u) || c == '+' || c == '-' || c == '.');
}

// Blanks and control characters are never part of a URI; they would also let a caller smuggle
// a second request line or header into what the client writes.
bool HasForbiddenChar(std::string_view text) {
    for (char c : text) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u == 0x7F) return true;
    }
    return false;
}

bool IsHostChar(char c) {
    const unsigned char u = static_cast<unsigned char>(c);
    // Bytes from 0x80 up let raw UTF-8 host names through; percent escapes are accepted but not
    // decoded.
    return std::isalnum(u) || c == '-' || c == '.' || c == '_' || c == '~' || c == '%' || u >= 0x80;
}

std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Returns 0 both for a bad first character and for a missing colon, so a nonzero result guarantees
// a colon at that index.
size_t SchemeLength(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && IsSchemeChar(text[i], i == 0)) ++i;
    return (i > 0 && i < text.size() && text[i] == ':') ? i : 0;
}

}  // namespace

std::optional<HttpUrl> HttpUrl::Parse(std::string_view text) {
    if (text.empty() || HasForbiddenChar(text)) return std::nullopt;
    const size_t schemeLen = SchemeLength(text);
    if (schemeLen == 0 || text.substr(schemeLen, 3) != "://") return std::nullopt;
    HttpUrl url;
    url.scheme = Lower(text.substr(0, schemeLen));
    std::string_view rest = text.substr(schemeLen + 3);
    const size_t authEnd = rest.find_first_of("/?#");
    std::string_view authority = rest.substr(0, authEnd);
    std::string_view tail = authEnd == std::string_view::npos ? std::string_view{} : rest.substr(authEnd);
    // Cuts at the last '@', so user info reaches neither the host nor the group key.
    if (const size_t at = authority.rfind('@'); at != std::string_view::npos) authority = authority.substr(at + 1);

    std::string_view host, port;
    // Brackets keep the colons of an IPv6 address apart from the port: "[::1]:8080" gives host
    // "::1" and port 8080.
    if (!authority.empty() && authority.front() == '[') {
        const size_t close = authority.find(']');
        if (close == std::string_view::npos) return std::nullopt;
        host = authority.substr(1, close - 1);
        std::string_view after = authority.substr(close + 1);
        if (!after.empty()) {
            if (after.front() != ':') return std::nullopt;
            port = after.substr(1);
        }
        if (host.empty()) return std::nullopt;
        for (char c : host)
            if (!(std::isxdigit(static_cast<unsigned char>(c)) || c == ':' || c == '.' || c == '%')) return std::nullopt;
    } else {
        const size_t colon = authority.find(':');
        host = authority.substr(0, colon);
        if (colon != std::string_view::npos) port = authority.substr(colon + 1);
        for (char c : host)
            if (!IsHostChar(c)) return std::nullopt;
    }
    if (host.empty() && url.scheme != "file") return std::nullopt;
    url.host = Lower(host);

    if (!port.empty()) {
        // Five digits at most keep the sum well inside an int before the 65535 test.
        if (port.size() > 5) return std::nullopt;
        int value = 0;
        for (char c : port) {
            if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
            value = value * 10 + (c - '0');
        }
        if (value > 65535) return std::nullopt;
        url.port = value;
    } else if (url.scheme == "http") {
        url.port = 80;
    } else if (url.scheme == "https") {
        url.port = 443;
    }
    url.pathAndQuery = std::string(tail);
    if (url.pathAndQuery.empty() || url.pathAndQuery.front() != '/') url.pathAndQuery.insert(0, "/");
    return url;
}

bool HttpUrl::IsHttp(std::string_view text) {
    auto url = Parse(text);
    return url && (url->scheme == "http" || url->scheme == "https");
}

bool HttpUrl::IsAbsoluteUri(std::string_view text) {
    if (text.empty() || HasForbiddenChar(text)) return false;
    if (text.front() == '/') return text.size() == 1 || text[1] != '/';  // rooted local path, not "//host"
    const size_t schemeLen = SchemeLength(text);
    if (schemeLen == 0) return false;
    if (text.substr(schemeLen, 3) == "://") return Parse(text).has_value();
    // "scheme:rest" without an authority (mailto:, urn:, data:); a single letter is a drive.
    return schemeLen == 1 ? text.size() > 2 && (text[2] == '\\' || text[2] == '/') : text.size() > schemeLen + 1;
}

std::string HttpUrl::GroupKey() const { return scheme + "://" + host + ":" + std::to_string(port); }

}  // namespace engine
