// Absolute URLs as the class library reads them: the scheme, host, port and the rest of an
// absolute URI ("http://host:8080/a?b"). The HTTP client, the engine's web request and the
// shell's request objects use it to tell an absolute http/https URL from anything else before
// a request is made. Pure functions; any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace engine {

struct HttpUrl {
    std::string scheme;  // lower case ("http", "https", "ftp", ...)
    std::string host;    // lower case; an IPv6 literal without its brackets
    int port = -1;       // the explicit port, or the scheme's default (80, 443), or -1
    std::string pathAndQuery;  // "/" at least for http and https

    // Parses an absolute URI of the form scheme "://" authority path. A text that is not one
    // (relative, no host, bad port, blanks or control characters) gives nothing.
    static std::optional<HttpUrl> Parse(std::string_view text);

    // True when the text parses and its scheme is http or https.
    static bool IsHttp(std::string_view text);

    // True for an absolute URI in the class library's wider sense: scheme ":" followed by
    // anything legal, or a rooted local path ("/a/b", which names a file). Used where the shell
    // only asks "is this an absolute URI" (GET of an engine request).
    static bool IsAbsoluteUri(std::string_view text);

    // The connection group of the URL: scheme "://" host ":" port.
    std::string GroupKey() const;
};

}  // namespace engine
