/*
 * Cuts out the text between the first two dots, turns it from base64url into padded standard
 * Base64 and decodes it. Missing parts and malformed Base64 both return the empty text, which a
 * caller cannot tell from an empty payload.
 */
#include "Core/Util/JWSUtil.h"

#include <algorithm>

#include "Core/Util/Base64.h"
#include "Core/Util/Log.h"
#include "Core/Util/Utf8Lossy.h"
#include "engine/core/Exceptions.h"

namespace Util {

std::string JWSUtil::DecodeJwsPayload(std::string_view jwsString) {
    // Only the second part is read; more than three parts are accepted.
    size_t firstDot = jwsString.find('.');
    // npos is carried over when there is no first dot; npos + 1 would wrap to 0 and search from
    // the start.
    size_t secondDot = firstDot == std::string_view::npos ? firstDot : jwsString.find('.', firstDot + 1);
    if (secondDot == std::string_view::npos) {
        Log::d(std::string(TAG) + " DecodeJwsPayload: 无效的 JWS 格式，JWS 字符串少于 3 部分。");
        return {};
    }
    std::string payload(jwsString.substr(firstDot + 1, secondDot - firstDot - 1));
    try {
        int rest = static_cast<int>(payload.size() % BASE64_PADDING_MOD);
        if (rest == BASE64_PADDING_INVALID)
            throw engine::FormatException("InvalidLengthError: 输入的 Base64 字符串长度不正确，无法确定填充。");
        // Six characters leave 2 and get two '='; seven leave 3 and get one.
        if (rest > 0) payload.append(static_cast<size_t>(BASE64_PADDING_MOD - rest), '=');
        std::replace(payload.begin(), payload.end(), '-', '+');
        std::replace(payload.begin(), payload.end(), '_', '/');
        return Utf8Lossy::Decode(Base64::Decode(payload));
    } catch (const engine::FormatException&) {
        return {};
    }
}

}  // namespace Util
