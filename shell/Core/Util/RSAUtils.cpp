/*
 * Offers MD5 texts and RSA under keys given as text. The encrypting calls all come down to
 * EncryptWith and differ in how the key text is parsed and which bytes go in. The GetMd5RSAEncrypt
 * overloads chain GetMd5 and RSAEncrypt.
 */
#include "Core/Util/RSAUtils.h"

#include <openssl/err.h>
#include <openssl/evp.h>

#include "Core/Util/Base64.h"
#include "Core/Util/ByteUtil.h"
#include "Core/Util/CryptoSettings.h"
#include "Core/Util/RsaKey.h"
#include "Core/Util/RsaKeyFormats.h"
#include "Core/Util/Utf8Lossy.h"
#include "engine/core/Exceptions.h"

namespace Util {

namespace {

std::string EncryptWith(const RsaKeyParts& parts, std::span<const uint8_t> data) {
    return Base64::Encode(RsaKey::Import(parts).EncryptPkcs1(data));
}

}  // namespace

// The result goes to the XML parser through RSAEncrypt, so the setting must hold XML, not PEM.
std::string RSAUtils::spublicKeyPem() { return CryptoSettings::RsaXmlPublicKey(); }

std::string RSAUtils::GetMd5(std::span<const uint8_t> data) {
    // Fetched once, on first use, and kept for the life of the process; a failed fetch is kept
    // too, so later calls throw as well.
    static EVP_MD* const md5 = EVP_MD_fetch(nullptr, "MD5", nullptr);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!md5 || EVP_Digest(data.data(), data.size(), digest, &length, md5, nullptr) <= 0) {
        ERR_clear_error();
        throw engine::CryptographicException("MD5 could not be computed.");
    }
    return ByteUtil::ToHex({digest, length});
}

std::string RSAUtils::RSAEncrypt(std::string_view content, std::string_view publicKeyPem) {
    return EncryptWith(RsaKeyFormats::ParseXml(publicKeyPem), ByteUtil::AsBytes(content));
}

std::string RSAUtils::RSADecrypt(std::string_view content64, std::string_view privateKeyPem) {
    std::vector<uint8_t> ciphertext = Base64::Decode(content64);
    RsaKeyParts parts = RsaKeyFormats::ParseXml(privateKeyPem);
    // Checked before the import, which would accept these parts as a public key.
    if (!parts.HasPrivate()) throw engine::CryptographicException("The RSA key has no private part, so it cannot decrypt.");
    return Utf8Lossy::Decode(RsaKey::Import(parts).DecryptPkcs1(ciphertext));
}

std::string RSAUtils::RSAEncryptWithPemKey(std::string_view content, std::string_view publicKeyPem) {
    return EncryptWith(RsaKeyFormats::ParsePemPublicKey(publicKeyPem), ByteUtil::AsBytes(content));
}

std::string RSAUtils::GetMd5RSAEncrypt(std::string_view content) {
    // The plaintext is 32 bytes and needs 43 with padding, so it fits even the smallest key that
    // RsaKey::Import accepts, 512 bits or 64 bytes.
    return RSAEncrypt(GetMd5(ByteUtil::AsBytes(content)), spublicKeyPem());
}

std::string RSAUtils::GetMd5RSAEncrypt(std::span<const uint8_t> content) {
    return RSAEncrypt(GetMd5(content), spublicKeyPem());
}

std::string RSAUtils::GetMd5RSAEncrypt(std::string_view content, std::string_view publicKey) {
    return RSAEncrypt(GetMd5(ByteUtil::AsBytes(content)), publicKey);
}

}  // namespace Util
