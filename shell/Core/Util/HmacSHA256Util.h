// The request signature of the signed POST: HMAC-SHA256 over signAlgorithm + signTimestamp +
// signAppId + requestData (joined with no separator), keyed with the UTF-8 bytes of the secret
// text itself (the application secret is not hex-decoded), delivered as standard Base64 of the
// 64 lower-case hex digits of the digest: always 88 characters ending in "==". Stateless; any
// thread; an OpenSSL failure is engine::CryptographicException.
#pragma once

#include <string>
#include <string_view>

class HmacSHA256Util {
public:
    static std::string GenerateSignature(std::string_view signAlgorithm, std::string_view signTimestamp,
                                         std::string_view signAppId, std::string_view requestData,
                                         std::string_view secretKey);
};
