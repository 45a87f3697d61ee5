/*
 * Consumes response header lines one by one and reports, at the blank line that closes a head,
 * whether it was interim, a redirect, a refused step from https to http, or the final answer. A
 * status line resets what belongs to one head, while the redirect count and the https state carry
 * over to the next. Lines must arrive whole and in order; after the final head they are ignored.
 */
#include "engine/net/HttpResponseHead.h"

#include <strings.h>

namespace engine {
namespace {

std::string_view Trim(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r' || s[e - 1] == '\n')) --e;
    return s.substr(b, e - b);
}

bool EqualsNoCase(std::string_view a, const char* b) {
    const size_t n = std::char_traits<char>::length(b);
    return a.size() == n && strncasecmp(a.data(), b, n) == 0;
}

// 1*DIGIT without overflow.
std::optional<uint64_t> ParseLength(std::string_view s) {
    // Nineteen digits stay below 2^64 (about 1.8e19), so the loop cannot overflow. Twenty digits
    // are refused even when they are leading zeros.
    if (s.empty() || s.size() > 19) return std::nullopt;
    uint64_t v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + static_cast<uint64_t>(c - '0');
    }
    return v;
}

}  // namespace

std::string HttpResponseHeadReader::SchemeOf(std::string_view reference) {
    reference = Trim(reference);
    size_t i = 0;
    while (i < reference.size()) {
        const char c = reference[i];
        const bool alpha = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        const bool other = (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
        if (!alpha && !(i > 0 && other)) break;
        ++i;
    }
    if (i == 0 || i >= reference.size() || reference[i] != ':') return {};
    std::string scheme(reference.substr(0, i));
    for (char& c : scheme)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return scheme;
}

HttpResponseHeadReader::Event HttpResponseHeadReader::Feed(std::string_view line) {
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    if (mFinal) return Event::None;  // trailers and the like: not part of any head

    if (line.starts_with("HTTP/")) {
        mInHead = true;
        mHeaders.clear();
        mContentLength.reset();
        mLengthConflict = false;
        mLocation.clear();
        mStatus = 0;
        // "HTTP/1.1 200 OK", "HTTP/2 404": three digits after the first blank.
        const size_t sp = line.find(' ');
        // In "HTTP/2 404" the blank is at 6 and the size is exactly 10, so the code is read. In
        // "HTTP/1.1 2000" a digit follows the third one and the status stays 0.
        if (sp != std::string_view::npos && line.size() >= sp + 4) {
            const std::string_view code = line.substr(sp + 1, 3);
            const bool digits = code[0] >= '1' && code[0] <= '9' && code[1] >= '0' && code[1] <= '9' && code[2] >= '0' &&
                                code[2] <= '9';
            if (digits && (line.size() == sp + 4 || line[sp + 4] == ' '))
                mStatus = (code[0] - '0') * 100 + (code[1] - '0') * 10 + (code[2] - '0');
        }
        return Event::None;
    }
    if (!mInHead) return Event::None;

    if (line.empty()) {
        mInHead = false;
        if (mStatus >= 100 && mStatus < 200) return Event::Interim;
        // Once the allowed redirects are used up, or when none are allowed, the redirect response
        // itself becomes the final head.
        if (IsRedirectStatus(mStatus) && !mLocation.empty() && mMaxRedirects > 0 && mRedirects < mMaxRedirects) {
            const std::string scheme = SchemeOf(mLocation);
            if (mHttps && scheme == "http") return Event::InsecureRedirect;
            // Other schemes are the transport's to refuse; they never count as leaving https.
            if (scheme == "http" || scheme == "https") mHttps = scheme == "https";
            ++mRedirects;
            return Event::Redirect;
        }
        mFinal = true;
        return Event::Final;
    }

    const size_t colon = line.find(':');
    if (colon == std::string_view::npos) return Event::None;
    const std::string_view name = Trim(line.substr(0, colon));
    const std::string_view value = Trim(line.substr(colon + 1));
    if (EqualsNoCase(name, "Content-Length")) {
        const auto length = ParseLength(value);
        // Equal repeats are accepted. Lengths 5 and then 7 keep the 5 and mark the conflict, as
        // does a value that is not a plain number.
        if (!length || (mContentLength && *mContentLength != *length)) mLengthConflict = true;
        if (length && !mContentLength) mContentLength = length;
    } else if (EqualsNoCase(name, "Location")) {
        mLocation.assign(value);
    }
    mHeaders.emplace_back(std::string(name), std::string(value));
    return Event::None;
}

}  // namespace engine
