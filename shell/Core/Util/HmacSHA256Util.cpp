/*
 * Joins the four request parts, computes their HMAC-SHA256 and encodes the digest twice, first as
 * hex and then as Base64 of that hex text.
 */
#include "Core/Util/HmacSHA256Util.h"

#include <openssl/err.h>
#include <openssl/evp.h>

#include <cstdint>

#include "Core/Util/Base64.h"
#include "Core/Util/ByteUtil.h"
#include "engine/core/Exceptions.h"

std::string HmacSHA256Util::GenerateSignature(std::string_view signAlgorithm, std::string_view signTimestamp,
                                              std::string_view signAppId, std::string_view requestData,
                                              std::string_view secretKey) {
    std::string message;
    message.reserve(signAlgorithm.size() + signTimestamp.size() + signAppId.size() + requestData.size());
    // The order is part of the signature: the receiver must join the parts in the same order to
    // get the same digest.
    message.append(signAlgorithm).append(signTimestamp).append(signAppId).append(requestData);

    unsigned char digest[EVP_MAX_MD_SIZE];
    size_t length = 0;
    // A non-null pointer even for an empty key: HMAC with an empty key is well defined.
    static const unsigned char kNoKey = 0;
    const unsigned char* key = secretKey.empty() ? &kNoKey : ByteUtil::AsBytes(secretKey).data();
    if (!EVP_Q_mac(nullptr, "HMAC", nullptr, "SHA256", nullptr, key, secretKey.size(), ByteUtil::AsBytes(message).data(),
                   message.size(), digest, sizeof digest, &length)) {
        ERR_clear_error();
        throw engine::CryptographicException("HMAC-SHA256 could not be computed.");
    }
    // The 32 digest bytes become 64 characters; 21 groups of three and one left over make 22
    // groups of four, hence 88 characters.
    return Util::Base64::Encode(ByteUtil::AsBytes(ByteUtil::ToHex({digest, length})));
}
