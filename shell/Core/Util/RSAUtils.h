// MD5 as lower-case hex (the hot update checks downloaded bundle files with it, on the main and
// on worker threads) and RSA with PKCS#1 v1.5 padding under keys given as RSAKeyValue XML texts
// or as a PEM public key, offered to the game logic. The default public key of GetMd5RSAEncrypt
// is the deployment setting "rsa_xml_public_key".
//
// Static operations with local cipher state; any thread. Nothing is caught: a key text that does
// not parse or a wrong key, damaged ciphertext or too long a plaintext (more than the modulus
// size less 11 bytes, 117 for a 1024-bit key) is engine::CryptographicException, text that is not
// Base64 is engine::FormatException, and the PEM reader's own faults are engine::FormatException
// with the texts of RsaKeyFormats ("无效的 RSA 公钥 OID", "无效的公钥格式").
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace Util {

class RSAUtils {
public:
    // The default public key (an RSAKeyValue XML text).
    static std::string spublicKeyPem();

    // 32 lower-case hexadecimal digits, two per digest byte in digest order.
    static std::string GetMd5(std::span<const uint8_t> data);

    // Base64 of the encryption of the UTF-8 bytes of `content`; `publicKeyPem` is an XML public key.
    static std::string RSAEncrypt(std::string_view content, std::string_view publicKeyPem);
    // UTF-8 text of the decryption of the Base64 text `content64`; `privateKeyPem` is an XML private key.
    static std::string RSADecrypt(std::string_view content64, std::string_view privateKeyPem);
    // As RSAEncrypt, with the key read from a PEM public key (SubjectPublicKeyInfo of rsaEncryption).
    static std::string RSAEncryptWithPemKey(std::string_view content, std::string_view publicKeyPem);

    // RSAEncrypt of the 32-character MD5 hex text (not of the raw digest).
    static std::string GetMd5RSAEncrypt(std::string_view content);
    static std::string GetMd5RSAEncrypt(std::span<const uint8_t> content);
    static std::string GetMd5RSAEncrypt(std::string_view content, std::string_view publicKey);
};

}  // namespace Util
