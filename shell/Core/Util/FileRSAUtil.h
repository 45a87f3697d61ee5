// RSA with PKCS#1 v1.5 padding under the session-key pair, whose two halves are deployment
// settings in the CryptoAPI blob forms (rsa_public_key_blob, rsa_private_key_blob). Encryption
// uses the public half; decryption, reached through RSADecryptTo* and the session-key unwrap of
// AESUtils.SetKey, uses the private half. A 1024-bit key takes at most 117 plaintext bytes and
// gives 128 ciphertext bytes (172 Base64 characters); there is no chunking. Also generates fresh
// 2048-bit key pairs as XML texts.
//
// Every operation builds its key, runs and releases it before returning, so all of them may run
// on any thread. Nothing is caught or logged: a text that is not Base64 is engine::FormatException,
// a bad key blob, a wrong key, damaged ciphertext or too long a plaintext is
// engine::CryptographicException, and an unset setting is engine::InvalidOperationException.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Util {

class AESUtils;

class FileRSAUtil {
public:
    // Base64 of the encryption of the UTF-8 bytes of `content`.
    static std::string RSAEncrypt(std::string_view content);
    // Base64 of the encryption of the bytes that the Base64 text `content` stands for.
    static std::string RSAEncryptBase64(std::string_view content);
    static std::string RSAEncryptBase64(std::span<const uint8_t> datas);

    static std::vector<uint8_t> RSADecryptToBytes(std::string_view conent);
    // The plaintext as UTF-8 text (ill-formed bytes become U+FFFD).
    static std::string RSADecryptToString(std::string_view conent);

    // A fresh 2048-bit pair as RSAKeyValue XML texts: the private one with Modulus, Exponent, P,
    // Q, DP, DQ, InverseQ and D, the public one with Modulus and Exponent.
    static void CreateRSAKey(std::string& privateKey, std::string& publicKey);

private:
    friend class AESUtils;
    // Base64 text in, plaintext bytes out, with the private key blob.
    static std::vector<uint8_t> Decrypt(std::string_view content);
    static std::string Encrypt(std::span<const uint8_t> data);
};

}  // namespace Util
