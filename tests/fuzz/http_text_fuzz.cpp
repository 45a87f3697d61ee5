// Server bodies decoded to text, URLs, and PEM/DER certificates: the HTTP layers' readers of
// outside data. The first byte picks the reader; the rest is its input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/Exceptions.h"
#include "engine/net/HttpCertificates.h"
#include "engine/net/HttpClient.h"
#include "engine/net/HttpUrl.h"

namespace {

// An independent check that text is well-formed UTF-8 (no surrogates, no overlongs).
bool ValidUtf8(const std::string& s) {
    size_t i = 0;
    while (i < s.size()) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        // The lead byte's top bits give the length: 0xE2 >> 4 is 14, so 3 bytes. A stray
        // continuation byte such as 0x80 matches no case and gets 0, which is refused below.
        size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (len == 0 || i + len > s.size()) return false;
        // The mask keeps the lead byte's payload bits, 0x0F for length 3. ASCII is taken whole,
        // since 0x7F >> 1 would drop its bit 6.
        uint32_t cp = len == 1 ? c : c & (0x7F >> len);
        for (size_t k = 1; k < len; ++k) {
            const unsigned char d = static_cast<unsigned char>(s[i + k]);
            if ((d & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (d & 0x3F);
        }
        // Indexed by length, the smallest code point that needs that many bytes: C0 80 decodes to
        // 0, below 0x80, and is refused as overlong.
        static const uint32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += len;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The selector byte must exist before data[0] is read and data + 1 is formed.
    if (size == 0) return 0;
    const std::vector<uint8_t> rest(data + 1, data + size);
    const std::string text(rest.begin(), rest.end());
    switch (data[0] % 3) {
        case 0: {
            const std::string decoded = engine::DecodeHttpBodyText(rest);
            if (!ValidUtf8(decoded)) std::abort();
            break;
        }
        case 1: {
            // A refused text ends the case unchecked; only a parsed URL has to meet the conditions
            // below.
            if (auto url = engine::HttpUrl::Parse(text)) {
                if (url->port > 65535 || url->host.find_first_of(" \r\n/") != std::string::npos) std::abort();
                if (url->pathAndQuery.empty() || url->pathAndQuery[0] != '/') std::abort();
                if (!engine::HttpUrl::IsAbsoluteUri(text)) std::abort();
            }
            break;
        }
        default: {
            try {
                for (const auto& cert : engine::X509Certificate::ParsePem(text))
                    if (!engine::X509Certificate::FromDer(cert.der())) std::abort();
            } catch (const engine::CryptographicException&) {
            }
            // The same bytes are tried as bare DER, outside the try block, so an exception here
            // escapes. The chain's result is ignored.
            if (auto cert = engine::X509Certificate::FromDer(rest)) {
                engine::X509Chain chain;
                chain.Build(*cert, engine::X509ChainPolicy{std::vector<engine::X509Certificate>{*cert}, {}});
            }
            break;
        }
    }
    return 0;
}
