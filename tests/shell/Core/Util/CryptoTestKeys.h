// Test-side key material for the crypto tests, made with OpenSSL directly so that the code under
// test is checked against an independent writer: fresh RSA keys exported to the CryptoAPI blob
// layouts, to RSAKeyValue XML and to PEM; random IVs and AES keys; PKCS#1 v1.5 with OpenSSL's own
// calls; and the deployment settings of a test.
#pragma once

#include <gtest/gtest.h>
#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/rsa.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Core/Config/DeploymentSettings.h"

namespace cryptotest {

using Bytes = std::vector<uint8_t>;

struct PkeyFree {
    void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
using Pkey = std::shared_ptr<EVP_PKEY>;

inline Bytes RandomBytes(size_t n) {
    Bytes out(n);
    if (n > 0 && RAND_bytes(out.data(), static_cast<int>(n)) != 1) ADD_FAILURE() << "RAND_bytes failed";
    return out;
}

inline std::string B64(const Bytes& bytes) {
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), bytes.data(), static_cast<int>(bytes.size()));
    out.resize(static_cast<size_t>(n));
    return out;
}

inline Bytes FromHex(const std::string& hex) {
    Bytes out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) out.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}

inline std::string ToHex(const Bytes& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (uint8_t b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

inline Bytes AsBytes(const std::string& s) { return Bytes(s.begin(), s.end()); }

inline Pkey GenerateRsa(unsigned bits) {
    EVP_PKEY* key = EVP_PKEY_Q_keygen(nullptr, nullptr, "RSA", static_cast<size_t>(bits));
    EXPECT_NE(key, nullptr);
    return Pkey(key, PkeyFree());
}

inline BIGNUM* Number(const Pkey& key, const char* name) {
    BIGNUM* bn = nullptr;
    EXPECT_EQ(EVP_PKEY_get_bn_param(key.get(), name, &bn), 1) << name;
    return bn;
}

inline void PutLe32(Bytes& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

inline void PutLeNumber(Bytes& out, const Pkey& key, const char* name, size_t size) {
    BIGNUM* bn = Number(key, name);
    Bytes le(size);
    EXPECT_EQ(BN_bn2lebinpad(bn, le.data(), static_cast<int>(size)), static_cast<int>(size)) << name;
    BN_free(bn);
    out.insert(out.end(), le.begin(), le.end());
}

inline uint32_t PublicExponent(const Pkey& key) {
    BIGNUM* e = Number(key, OSSL_PKEY_PARAM_RSA_E);
    uint32_t v = static_cast<uint32_t>(BN_get_word(e));
    BN_free(e);
    return v;
}

// BLOBHEADER {type, version 2, reserved 0, CALG_RSA_KEYX} + RSAPUBKEY {magic, bitlen, pubexp}.
inline void PutBlobHeader(Bytes& out, uint8_t type, const char* magic, const Pkey& key) {
    out.push_back(type);
    out.push_back(0x02);
    out.push_back(0);
    out.push_back(0);
    PutLe32(out, 0x0000A400);
    out.insert(out.end(), magic, magic + 4);
    PutLe32(out, static_cast<uint32_t>(EVP_PKEY_get_bits(key.get())));
    PutLe32(out, PublicExponent(key));
}

inline Bytes PublicKeyBlob(const Pkey& key) {
    size_t size = static_cast<size_t>(EVP_PKEY_get_size(key.get()));
    Bytes out;
    PutBlobHeader(out, 0x06, "RSA1", key);
    PutLeNumber(out, key, OSSL_PKEY_PARAM_RSA_N, size);
    return out;
}

inline Bytes PrivateKeyBlob(const Pkey& key) {
    size_t size = static_cast<size_t>(EVP_PKEY_get_size(key.get()));
    Bytes out;
    PutBlobHeader(out, 0x07, "RSA2", key);
    PutLeNumber(out, key, OSSL_PKEY_PARAM_RSA_N, size);
    PutLeNumber(out, key, OSSL_PKEY_PARAM_RSA_FACTOR1, size / 2);
    PutLeNumber(out, key, OSSL_PKEY_PARAM_RSA_FACTOR2, size / 2);
    PutLeNumber(out, key, OSSL_PKEY_PARAM_RSA_EXPONENT1, size / 2);
    PutLeNumber(out, key, OSSL_PKEY_PARAM_RSA_EXPONENT2, size / 2);
    PutLeNumber(out, key, OSSL_PKEY_PARAM_RSA_COEFFICIENT1, size / 2);
    PutLeNumber(out, key, OSSL_PKEY_PARAM_RSA_D, size);
    return out;
}

inline std::string XmlNumber(const Pkey& key, const char* name) {
    BIGNUM* bn = Number(key, name);
    Bytes be(static_cast<size_t>(BN_num_bytes(bn)));
    BN_bn2bin(bn, be.data());
    BN_free(bn);
    return B64(be);
}

// RSAKeyValue XML with the given separator between elements (the deployed default key uses CR LF).
inline std::string XmlKey(const Pkey& key, bool withPrivate, const std::string& sep = "") {
    std::string xml = "<RSAKeyValue>" + sep;
    auto add = [&](const char* tag, const char* name) {
        xml += std::string("<") + tag + ">" + XmlNumber(key, name) + "</" + tag + ">" + sep;
    };
    add("Modulus", OSSL_PKEY_PARAM_RSA_N);
    add("Exponent", OSSL_PKEY_PARAM_RSA_E);
    if (withPrivate) {
        add("P", OSSL_PKEY_PARAM_RSA_FACTOR1);
        add("Q", OSSL_PKEY_PARAM_RSA_FACTOR2);
        add("DP", OSSL_PKEY_PARAM_RSA_EXPONENT1);
        add("DQ", OSSL_PKEY_PARAM_RSA_EXPONENT2);
        add("InverseQ", OSSL_PKEY_PARAM_RSA_COEFFICIENT1);
        add("D", OSSL_PKEY_PARAM_RSA_D);
    }
    return xml + "</RSAKeyValue>";
}

inline std::string PemPublicKey(const Pkey& key) {
    BIO* bio = BIO_new(BIO_s_mem());
    EXPECT_EQ(PEM_write_bio_PUBKEY(bio, key.get()), 1);
    char* data = nullptr;
    long n = BIO_get_mem_data(bio, &data);
    std::string pem(data, static_cast<size_t>(n));
    BIO_free(bio);
    return pem;
}

inline std::string PemPrivateKey(const Pkey& key) {
    BIO* bio = BIO_new(BIO_s_mem());
    EXPECT_EQ(PEM_write_bio_PrivateKey(bio, key.get(), nullptr, nullptr, 0, nullptr, nullptr), 1);
    char* data = nullptr;
    long n = BIO_get_mem_data(bio, &data);
    std::string pem(data, static_cast<size_t>(n));
    BIO_free(bio);
    return pem;
}

inline Bytes OpenSslRsaEncrypt(const Pkey& key, const Bytes& plain) {
    EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_from_pkey(nullptr, key.get(), nullptr);
    EXPECT_EQ(EVP_PKEY_encrypt_init(ctx), 1);
    EXPECT_EQ(EVP_PKEY_CTX_set_rsa_padding(ctx, RSA_PKCS1_PADDING), 1);
    Bytes out(static_cast<size_t>(EVP_PKEY_get_size(key.get())));
    size_t n = out.size();
    EXPECT_EQ(EVP_PKEY_encrypt(ctx, out.data(), &n, plain.data(), plain.size()), 1);
    EVP_PKEY_CTX_free(ctx);
    out.resize(n);
    return out;
}

// Decrypts with OpenSSL; fails the test when the padding is wrong.
inline Bytes OpenSslRsaDecrypt(const Pkey& key, const Bytes& cipher) {
    EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_from_pkey(nullptr, key.get(), nullptr);
    EXPECT_EQ(EVP_PKEY_decrypt_init(ctx), 1);
    EXPECT_EQ(EVP_PKEY_CTX_set_rsa_padding(ctx, RSA_PKCS1_PADDING), 1);
    unsigned int off = 0;
    // The provider parameter (the text control of the same switch is "rsa_pkcs1_implicit_rejection").
    OSSL_PARAM params[] = {OSSL_PARAM_construct_uint("implicit-rejection", &off), OSSL_PARAM_construct_end()};
    EVP_PKEY_CTX_set_params(ctx, params);
    Bytes out(static_cast<size_t>(EVP_PKEY_get_size(key.get())));
    size_t n = out.size();
    EXPECT_EQ(EVP_PKEY_decrypt(ctx, out.data(), &n, cipher.data(), cipher.size()), 1);
    EVP_PKEY_CTX_free(ctx);
    out.resize(n);
    return out;
}

inline Bytes DecodeB64(const std::string& text) {
    Bytes out(text.size());
    int n = EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    EXPECT_GE(n, 0);
    size_t pad = 0;
    while (pad < 2 && pad < text.size() && text[text.size() - 1 - pad] == '=') ++pad;
    out.resize(static_cast<size_t>(n) - pad);
    return out;
}

// The session-key pair and the default XML key of the crypto settings, made once per process
// (RSA key generation is the slow part of these tests).
struct TestKeys {
    Pkey sessionPair = GenerateRsa(1024);
    Pkey xmlPair = GenerateRsa(1024);

    static const TestKeys& Get() {
        static const TestKeys* keys = new TestKeys();
        return *keys;
    }
};

// Sets every crypto setting to values made for this test: a random IV and header key, and the
// blobs and XML key of TestKeys.
inline void LoadTestSettings(const Bytes& iv = RandomBytes(16)) {
    const TestKeys& keys = TestKeys::Get();
    DeploymentSettings::LoadFromText("{}");
    DeploymentSettings::Set("aes_iv", B64(iv));
    DeploymentSettings::Set("header_key", B64(RandomBytes(16)));
    DeploymentSettings::Set("rsa_public_key_blob", B64(PublicKeyBlob(keys.sessionPair)));
    DeploymentSettings::Set("rsa_private_key_blob", B64(PrivateKeyBlob(keys.sessionPair)));
    DeploymentSettings::Set("rsa_xml_public_key", XmlKey(keys.xmlPair, false, "\r\n"));
}

}  // namespace cryptotest
