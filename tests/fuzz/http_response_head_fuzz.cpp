// Response heads as a server sends them, read line by line the way the transport hands them
// to the engine. The first byte picks the start (bit 7: on https) and the redirect limit (low
// bits); the rest is split into lines at each "\n".
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/net/HttpResponseHead.h"

namespace {

void Check(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const bool https = (data[0] & 0x80) != 0;
    const int maxRedirects = data[0] & 0x07;
    engine::HttpResponseHeadReader reader(https, maxRedirects);
    std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
    bool finalSeen = false;
    while (!rest.empty()) {
        const size_t end = rest.find('\n');
        const std::string_view line = rest.substr(0, end == std::string_view::npos ? rest.size() : end + 1);
        rest.remove_prefix(line.size());
        const bool wasHttps = reader.onHttps();
        const auto event = reader.Feed(line);

        Check(reader.status() == 0 || (reader.status() >= 100 && reader.status() <= 999));
        Check(reader.redirectsFollowed() <= maxRedirects);
        if (finalSeen) Check(event == engine::HttpResponseHeadReader::Event::None);
        for (const auto& [name, value] : reader.headers()) {
            Check(name.find(':') == std::string::npos);
            Check(name.empty() || (name.front() != ' ' && name.back() != ' '));
            Check(value.empty() || (value.front() != ' ' && value.back() != ' '));
        }
        switch (event) {
            case engine::HttpResponseHeadReader::Event::InsecureRedirect:
                // Refused only when going down from https to http, and then nothing moves on.
                Check(wasHttps && reader.onHttps());
                Check(engine::HttpResponseHeadReader::SchemeOf(reader.location()) == "http");
                return 0;
            case engine::HttpResponseHeadReader::Event::Redirect:
                Check(engine::HttpResponseHeadReader::IsRedirectStatus(reader.status()));
                Check(!reader.location().empty());
                Check(!(wasHttps && !reader.onHttps()));
                break;
            case engine::HttpResponseHeadReader::Event::Interim:
                Check(reader.status() >= 100 && reader.status() < 200);
                break;
            case engine::HttpResponseHeadReader::Event::Final:
                finalSeen = true;
                Check(reader.finalSeen());
                break;
            case engine::HttpResponseHeadReader::Event::None: break;
        }
    }
    const std::string scheme = engine::HttpResponseHeadReader::SchemeOf(std::string_view(reinterpret_cast<const char*>(data), size));
    for (char c : scheme) Check((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.');
    return 0;
}
