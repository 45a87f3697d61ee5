// Reads the heads of the responses of one exchange, line by line as the transport hands them
// over (status line, header lines, the blank line that ends a head), through interim responses
// and redirects, to the final response. It decides which head is final, whether a redirect may
// be followed (never from https down to http), and what length the final body declares.
//
// Who calls it: the engine's network thread, for every exchange of both request kinds. Pure
// and single-threaded; it keeps no reference to the lines it is given.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

class HttpResponseHeadReader {
public:
    enum class Event {
        None,              // a line inside a head, or one outside any head (ignored)
        Interim,           // a 1xx head ended: another head follows
        Redirect,          // a redirect head ended and it will be followed
        InsecureRedirect,  // a redirect from https to http: the exchange must end
        Final,             // the final head ended: the body follows
    };

    // `https`: the exchange starts on an https URL. `maxRedirects` <= 0: redirects are not
    // followed (a redirect head is then final).
    HttpResponseHeadReader(bool https, int maxRedirects) : mHttps(https), mMaxRedirects(maxRedirects) {}

    // One line, with or without its line end.
    Event Feed(std::string_view line);

    // Of the head being read or the last one that ended.
    int status() const noexcept { return mStatus; }
    const std::vector<std::pair<std::string, std::string>>& headers() const noexcept { return mHeaders; }
    std::vector<std::pair<std::string, std::string>> TakeHeaders() noexcept { return std::move(mHeaders); }
    // The Content-Length of the final head: nothing when absent, malformed, or when its
    // values disagree.
    std::optional<uint64_t> contentLength() const noexcept {
        return mLengthConflict ? std::nullopt : mContentLength;
    }
    // The Location of the last redirect head (also of one refused).
    const std::string& location() const noexcept { return mLocation; }
    int redirectsFollowed() const noexcept { return mRedirects; }
    // Whether the exchange is on https now (after the redirects followed so far).
    bool onHttps() const noexcept { return mHttps; }
    bool finalSeen() const noexcept { return mFinal; }

    static bool IsRedirectStatus(int status) noexcept {
        return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
    }
    // The scheme of an absolute URI reference in lower case ("http"), or empty for a relative one.
    static std::string SchemeOf(std::string_view reference);

private:
    bool mHttps;
    int mMaxRedirects;
    int mRedirects = 0;
    bool mInHead = false;
    bool mFinal = false;
    bool mLengthConflict = false;
    int mStatus = 0;
    std::vector<std::pair<std::string, std::string>> mHeaders;
    std::optional<uint64_t> mContentLength;
    std::string mLocation;
};

}  // namespace engine
