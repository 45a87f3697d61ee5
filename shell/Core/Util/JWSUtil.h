// Reads the payload of a compact JWS (header.payload.signature, base64url parts) as UTF-8 text,
// for the game logic. It only decodes: the signature is not checked, so the result is
// unauthenticated data. Failures give the empty text; only a text of fewer than three parts is
// logged (Log.d). Stateless; any thread.
#pragma once

#include <string>
#include <string_view>

namespace Util {

class JWSUtil {
public:
    static constexpr const char* TAG = "JWSUtil";
    // Base64 comes in groups of four characters; a remainder of one cannot be padded.
    static constexpr int BASE64_PADDING_MOD = 4;
    static constexpr int BASE64_PADDING_INVALID = 1;

    static std::string DecodeJwsPayload(std::string_view jwsString);
};

}  // namespace Util
