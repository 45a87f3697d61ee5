/*
 * Wraps an OpenSSL RSA key: Import builds it from big-endian numbers, Generate makes a new one,
 * Export gives the numbers back, and the PKCS#1 operations run on it. Import checks the numbers
 * before OpenSSL sees them. The private flag set at construction decides whether private export
 * and decryption are allowed. Failures leave through Fail as exceptions, and the unique_ptr
 * deleters release the temporary OpenSSL objects on the way out.
 */
#include "Core/Util/RsaKey.h"

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/param_build.h>
#include <openssl/rsa.h>

#include <string>

#include "engine/core/Exceptions.h"

namespace Util {

namespace {

// Wipes the number before freeing it, since the same deleter serves private numbers.
struct BnFree {
    void operator()(BIGNUM* bn) const { BN_clear_free(bn); }
};
using Bn = std::unique_ptr<BIGNUM, BnFree>;
struct CtxFree {
    void operator()(EVP_PKEY_CTX* ctx) const { EVP_PKEY_CTX_free(ctx); }
};
using PkeyCtx = std::unique_ptr<EVP_PKEY_CTX, CtxFree>;
struct BldFree {
    void operator()(OSSL_PARAM_BLD* bld) const { OSSL_PARAM_BLD_free(bld); }
};
// Only for arrays made by OSSL_PARAM_BLD_to_param; the stack arrays in TurnOffImplicitRejection
// must not be freed this way.
struct ParamFree {
    void operator()(OSSL_PARAM* params) const { OSSL_PARAM_free(params); }
};

// OpenSSL leaves its reasons in a per-thread queue; the helpers report their own texts, so the
// queue is emptied before throwing to keep it from growing on long-lived threads.
[[noreturn]] void Fail(const std::string& message) {
    ERR_clear_error();
    throw engine::CryptographicException(message);
}

// An empty span becomes the number zero, which Import then refuses for every field.
Bn ToBn(std::span<const uint8_t> bigEndian) {
    Bn bn(BN_bin2bn(bigEndian.data(), static_cast<int>(bigEndian.size()), nullptr));
    if (!bn) Fail("Out of memory while reading an RSA key.");
    return bn;
}

// Since OpenSSL 3.2 bad PKCS#1 v1.5 padding yields random bytes instead of an error unless
// implicit rejection is off; the callers need the error. The provider parameter is
// "implicit-rejection" ("rsa_pkcs1_implicit_rejection" is only the name of the text control):
// providers ignore parameters they do not know, so a wrong name would leave it on unnoticed.
// OpenSSL 3.0 knows neither and always errs. Should the library still report it on after the
// request, decrypting is refused rather than risk handing out random bytes as plaintext.
void TurnOffImplicitRejection(EVP_PKEY_CTX* ctx) {
#ifdef OSSL_ASYM_CIPHER_PARAM_IMPLICIT_REJECTION
    static constexpr const char* kName = OSSL_ASYM_CIPHER_PARAM_IMPLICIT_REJECTION;
#else
    static constexpr const char* kName = "implicit-rejection";
#endif
    unsigned int off = 0;
    OSSL_PARAM set[] = {OSSL_PARAM_construct_uint(kName, &off), OSSL_PARAM_construct_end()};
    unsigned int now = 0;
    OSSL_PARAM get[] = {OSSL_PARAM_construct_uint(kName, &now), OSSL_PARAM_construct_end()};
    // A library that does not know the parameter may queue errors; the mark drops those and keeps
    // any queued earlier.
    ERR_set_mark();
    (void)EVP_PKEY_CTX_set_params(ctx, set);
    // OSSL_PARAM_modified tells a real answer from silence: an unknown parameter leaves the array
    // untouched, and now would be 0 in any case.
    bool reported = EVP_PKEY_CTX_get_params(ctx, get) > 0 && OSSL_PARAM_modified(get);
    ERR_pop_to_mark();
    if (reported && now != 0) Fail("RSA decryption could not be set up: implicit rejection stays on.");
}

// Modulus sizes OpenSSL accepts for RSA; outside them a key is refused before any work is done.
constexpr int kMinModulusBits = 512;
constexpr int kMaxModulusBits = 16384;

}  // namespace

void RsaKey::Free::operator()(evp_pkey_st* key) const { EVP_PKEY_free(key); }

RsaKey::RsaKey(RsaKey&&) noexcept = default;
RsaKey& RsaKey::operator=(RsaKey&&) noexcept = default;
RsaKey::~RsaKey() = default;

// Turns the numbers into BIGNUMs and checks them, collects them under OpenSSL's parameter names,
// then lets EVP_PKEY_fromdata make the key. parts.HasPrivate() alone decides between a key pair
// and a public key.
RsaKey RsaKey::Import(const RsaKeyParts& parts) {
    Bn n = ToBn(parts.modulus);
    Bn e = ToBn(parts.exponent);
    // Counts significant bits, so leading zero bytes do not matter: 0x00 followed by 128 bytes
    // starting with 0x80 still counts as 1024.
    int bits = BN_num_bits(n.get());
    if (bits < kMinModulusBits || bits > kMaxModulusBits || !BN_is_odd(n.get()))
        Fail("The RSA key is not valid: its modulus is not a usable RSA modulus.");
    // An even exponent shares the factor 2 with p - 1, so no private exponent could match it.
    if (BN_is_zero(e.get()) || !BN_is_odd(e.get()) || BN_cmp(e.get(), n.get()) >= 0)
        Fail("The RSA key is not valid: its public exponent is not usable.");

    std::unique_ptr<OSSL_PARAM_BLD, BldFree> bld(OSSL_PARAM_BLD_new());
    if (!bld) Fail("Out of memory while reading an RSA key.");
    bool ok = OSSL_PARAM_BLD_push_BN(bld.get(), OSSL_PKEY_PARAM_RSA_N, n.get()) &&
              OSSL_PARAM_BLD_push_BN(bld.get(), OSSL_PKEY_PARAM_RSA_E, e.get());
    // Declared outside the block below because the builder keeps pointers to these numbers until
    // OSSL_PARAM_BLD_to_param copies them.
    Bn priv[6];
    bool hasPrivate = parts.HasPrivate();
    if (hasPrivate) {
        // The two arrays must stay in step, and the range check after the loop relies on the
        // positions: 0 is d, 1 is p, 2 is q.
        const SecureBytes* fields[6] = {&parts.d, &parts.p, &parts.q, &parts.dp, &parts.dq, &parts.inverseQ};
        const char* names[6] = {OSSL_PKEY_PARAM_RSA_D,         OSSL_PKEY_PARAM_RSA_FACTOR1,
                                OSSL_PKEY_PARAM_RSA_FACTOR2,   OSSL_PKEY_PARAM_RSA_EXPONENT1,
                                OSSL_PKEY_PARAM_RSA_EXPONENT2, OSSL_PKEY_PARAM_RSA_COEFFICIENT1};
        for (int i = 0; i < 6; ++i) {
            if (fields[i]->empty()) Fail("The RSA private key is not valid: a private number is missing.");
            priv[i] = ToBn(fields[i]->span());
            if (BN_is_zero(priv[i].get())) Fail("The RSA private key is not valid: a private number is zero.");
            // After a failed push the remaining ones are skipped, but the loop still checks the
            // other numbers; ok is tested once, below.
            ok = ok && OSSL_PARAM_BLD_push_BN(bld.get(), names[i], priv[i].get());
        }
        // CRT needs odd primes below the modulus; anything else would only give wrong results.
        if (!BN_is_odd(priv[1].get()) || !BN_is_odd(priv[2].get()) || BN_cmp(priv[1].get(), n.get()) >= 0 ||
            BN_cmp(priv[2].get(), n.get()) >= 0 || BN_cmp(priv[0].get(), n.get()) >= 0)
            Fail("The RSA private key is not valid: its numbers do not fit its modulus.");
    }
    if (!ok) Fail("Out of memory while reading an RSA key.");
    std::unique_ptr<OSSL_PARAM, ParamFree> params(OSSL_PARAM_BLD_to_param(bld.get()));
    PkeyCtx ctx(EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr));
    EVP_PKEY* key = nullptr;
    if (!params || !ctx || EVP_PKEY_fromdata_init(ctx.get()) <= 0 ||
        EVP_PKEY_fromdata(ctx.get(), &key, hasPrivate ? EVP_PKEY_KEYPAIR : EVP_PKEY_PUBLIC_KEY, params.get()) <= 0)
        Fail("The RSA key is not valid.");
    return RsaKey(key, hasPrivate);
}

RsaKey RsaKey::Generate(unsigned bits) {
    // The cast is needed: the bit count is a variadic argument that OpenSSL reads as size_t, and a
    // plain unsigned may have another width.
    EVP_PKEY* key = EVP_PKEY_Q_keygen(nullptr, nullptr, "RSA", static_cast<size_t>(bits));
    if (!key) Fail("RSA key generation failed.");
    return RsaKey(key, true);
}

// The modulus length in whole bytes: 128 for 1024 bits, 256 for 2048. Ciphertext has exactly this
// length.
size_t RsaKey::Size() const { return static_cast<size_t>(EVP_PKEY_get_size(mKey.get())); }

RsaKeyParts RsaKey::Export(bool includePrivate) const {
    auto get = [&](const char* name) {
        // Starting from null makes OpenSSL allocate the number, which the returned Bn then owns.
        BIGNUM* raw = nullptr;
        if (EVP_PKEY_get_bn_param(mKey.get(), name, &raw) <= 0) Fail("The RSA key cannot be exported.");
        return Bn(raw);
    };
    auto padded = [](const Bn& bn, size_t size) {
        std::vector<uint8_t> out(size);
        // Fills the front with zero bytes, so a number that happens to be short keeps its field
        // width; one too large for the field gives -1 and fails the export.
        if (BN_bn2binpad(bn.get(), out.data(), static_cast<int>(size)) < 0) Fail("The RSA key cannot be exported.");
        return out;
    };
    RsaKeyParts parts;
    size_t size = Size();
    // Each prime takes half the modulus length, 128 bytes of 256 for a 2048-bit key; an odd length
    // rounds up, so 129 gives 65.
    size_t half = (size + 1) / 2;
    parts.modulus = padded(get(OSSL_PKEY_PARAM_RSA_N), size);
    Bn e = get(OSSL_PKEY_PARAM_RSA_E);
    // The exponent has no fixed width and takes only the bytes it needs: 65537 becomes 01 00 01.
    parts.exponent = padded(e, static_cast<size_t>(BN_num_bytes(e.get())));
    if (includePrivate) {
        if (!mHasPrivate) Fail("The RSA key has no private part.");
        parts.d = SecureBytes(padded(get(OSSL_PKEY_PARAM_RSA_D), size));
        parts.p = SecureBytes(padded(get(OSSL_PKEY_PARAM_RSA_FACTOR1), half));
        parts.q = SecureBytes(padded(get(OSSL_PKEY_PARAM_RSA_FACTOR2), half));
        parts.dp = SecureBytes(padded(get(OSSL_PKEY_PARAM_RSA_EXPONENT1), half));
        parts.dq = SecureBytes(padded(get(OSSL_PKEY_PARAM_RSA_EXPONENT2), half));
        parts.inverseQ = SecureBytes(padded(get(OSSL_PKEY_PARAM_RSA_COEFFICIENT1), half));
    }
    return parts;
}

std::vector<uint8_t> RsaKey::EncryptPkcs1(std::span<const uint8_t> plaintext) const {
    size_t size = Size();
    // The padding takes at least 11 bytes: two leading bytes, eight or more random nonzero bytes
    // and a zero separator. A 128-byte key therefore leaves 117.
    if (plaintext.size() + 11 > size)
        Fail("The data to encrypt is too long for this RSA key: at most " + std::to_string(size - 11) +
             " bytes, got " + std::to_string(plaintext.size()) + ".");
    PkeyCtx ctx(EVP_PKEY_CTX_new_from_pkey(nullptr, mKey.get(), nullptr));
    if (!ctx || EVP_PKEY_encrypt_init(ctx.get()) <= 0 || EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_PADDING) <= 0)
        Fail("RSA encryption could not be set up.");
    std::vector<uint8_t> out(size);
    size_t outLen = out.size();
    if (EVP_PKEY_encrypt(ctx.get(), out.data(), &outLen, plaintext.data(), plaintext.size()) <= 0)
        Fail("RSA encryption failed.");
    out.resize(outLen);
    return out;
}

std::vector<uint8_t> RsaKey::DecryptPkcs1(std::span<const uint8_t> ciphertext) const {
    if (!mHasPrivate) Fail("The RSA key has no private part, so it cannot decrypt.");
    size_t size = Size();
    // Leading zero bytes count, so ciphertext that lost one on the way is refused here.
    if (ciphertext.size() != size)
        Fail("The data to decrypt is not the size of the RSA key: " + std::to_string(size) + " bytes expected, got " +
             std::to_string(ciphertext.size()) + ".");
    PkeyCtx ctx(EVP_PKEY_CTX_new_from_pkey(nullptr, mKey.get(), nullptr));
    if (!ctx || EVP_PKEY_decrypt_init(ctx.get()) <= 0 || EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_PADDING) <= 0)
        Fail("RSA decryption could not be set up.");
    // Must come after EVP_PKEY_decrypt_init, which sets up the operation the parameter belongs to,
    // and before the decryption itself.
    TurnOffImplicitRejection(ctx.get());
    SecureBytes out{std::vector<uint8_t>(size)};
    // Goes in as the room available, the full key size, and comes back as the plaintext length,
    // which may be 0.
    size_t outLen = out.size();
    if (EVP_PKEY_decrypt(ctx.get(), out.data(), &outLen, ciphertext.data(), ciphertext.size()) <= 0)
        Fail("RSA decryption failed: the key does not match or the data is damaged.");
    std::vector<uint8_t> plain(out.data(), out.data() + outLen);
    return plain;
}

}  // namespace Util
