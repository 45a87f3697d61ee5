// An RSA key for the crypto helpers (FileRSAUtil, RSAUtils): built from its numbers, generated,
// or exported back to its numbers, with PKCS#1 v1.5 encryption and decryption (no OAEP). Each
// helper operation builds its own key and drops it before it returns, so nothing is shared
// between threads. Failures are engine::CryptographicException; decryption with the wrong key or
// of damaged data is always an error (OpenSSL's implicit rejection is turned off).
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "Core/Util/SecureBytes.h"

struct evp_pkey_st;

namespace Util {

// The numbers of an RSA key as unsigned big-endian bytes (leading zero bytes allowed). The
// private numbers are empty for a public key; they are wiped when the parts go away.
struct RsaKeyParts {
    std::vector<uint8_t> modulus;
    std::vector<uint8_t> exponent;
    SecureBytes d, p, q, dp, dq, inverseQ;

    bool HasPrivate() const { return !d.empty(); }
};

class RsaKey {
public:
    // Checks the numbers enough for OpenSSL to work on them safely; a key with private parts
    // needs all six of them.
    static RsaKey Import(const RsaKeyParts& parts);
    static RsaKey Generate(unsigned bits);

    RsaKey(RsaKey&&) noexcept;
    RsaKey& operator=(RsaKey&&) noexcept;
    ~RsaKey();

    // Modulus size in bytes (128 for a 1024-bit key).
    size_t Size() const;
    // Numbers padded the way the class library exports them: modulus and D to the modulus size,
    // the five CRT numbers to half of it, the exponent without leading zeros.
    RsaKeyParts Export(bool includePrivate) const;

    // At most Size() - 11 bytes of plaintext; gives Size() bytes.
    std::vector<uint8_t> EncryptPkcs1(std::span<const uint8_t> plaintext) const;
    // Exactly Size() bytes of ciphertext; needs the private parts.
    std::vector<uint8_t> DecryptPkcs1(std::span<const uint8_t> ciphertext) const;

private:
    struct Free {
        void operator()(evp_pkey_st* key) const;
    };
    explicit RsaKey(evp_pkey_st* key, bool hasPrivate) : mKey(key), mHasPrivate(hasPrivate) {}

    std::unique_ptr<evp_pkey_st, Free> mKey;
    bool mHasPrivate = false;
};

}  // namespace Util
