#include "Core/Util/HmacSHA256Util.h"

#include <openssl/err.h>
#include <openssl/evp.h>

#include <cstdint>

#include "Core/Util/Base64.h"
#include "engine/core/Exceptions.h"

std::string HmacSHA256Util::GenerateSignature(std::string_view signAlgorithm, std::string_view signTimestamp,
                                              std::string_view signAppId, std::string_view requestData,
                                              std::string_view secretKey) {
    std::string message;
    message.reserve(signAlgorithm.size() + signTimestamp.size() + signAppId.size() + requestData.size());
    message.append(signAlgorithm).append(signTimestamp).append(signAppId).append(requestData);

    unsigned char digest[EVP_MAX_MD_SIZE];
    size_t length = 0;
    // A non-null pointer even for an empty key: HMAC with an empty key is well defined.
    static const unsigned char kNoKey = 0;
    const unsigned char* key = secretKey.empty() ? &kNoKey : reinterpret_cast<const unsigned char*>(secretKey.data());
    if (!EVP_Q_mac(nullptr, "HMAC", nullptr, "SHA256", nullptr, key, secretKey.size(),
                   reinterpret_cast<const unsigned char*>(message.data()), message.size(), digest, sizeof digest,
                   &length)) {
        ERR_clear_error();
        throw engine::CryptographicException("HMAC-SHA256 could not be computed.");
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex(length * 2, '0');
    for (size_t i = 0; i < length; ++i) {
        hex[2 * i] = kHex[digest[i] >> 4];
        hex[2 * i + 1] = kHex[digest[i] & 15];
    }
    return Util::Base64::Encode({reinterpret_cast<const uint8_t*>(hex.data()), hex.size()});
}
