// Readers (and the XML writer) of the RSA key texts and blobs that the crypto helpers take:
// - the CryptoAPI PUBLICKEYBLOB and PRIVATEKEYBLOB of a 1024-bit key (148 and 596 bytes,
//   little-endian numbers), the form of the session-key pair's settings;
// - the RSAKeyValue XML of XML Signature (Modulus, Exponent, and P, Q, DP, DQ, InverseQ, D for
//   a private key; Base64 of big-endian numbers; white space between elements allowed);
// - a PEM public key holding a DER SubjectPublicKeyInfo of an rsaEncryption key.
// Blob and XML faults are engine::CryptographicException; PEM faults are engine::FormatException
// with the two texts below, or the Base64 error. All input may come from outside; the readers
// check every length before they read. Stateless; any thread.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "Core/Util/RsaKey.h"

namespace Util {

class RsaKeyFormats {
public:
    static constexpr size_t kBlobBits = 1024;
    static constexpr size_t kPublicBlobSize = 148;
    static constexpr size_t kPrivateBlobSize = 596;
    static constexpr const char* kInvalidOidText = "无效的 RSA 公钥 OID";
    static constexpr const char* kInvalidFormatText = "无效的公钥格式";

    static RsaKeyParts ParsePublicKeyBlob(std::span<const uint8_t> blob);
    static RsaKeyParts ParsePrivateKeyBlob(std::span<const uint8_t> blob);

    static RsaKeyParts ParseXml(std::string_view xml);
    // The class library's layout: no white space, elements in the order Modulus, Exponent, P, Q,
    // DP, DQ, InverseQ, D.
    static std::string ToXml(const RsaKeyParts& parts, bool includePrivate);

    static RsaKeyParts ParsePemPublicKey(std::string_view pem);
};

}  // namespace Util
