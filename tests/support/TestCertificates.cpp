/*
 * Builds X.509 certificates with OpenSSL and exports them as PEM and DER. A TestCa holds its key
 * and certificate as OpenSSL objects; issuing makes a new key and passes it with the CA's pair to
 * MakeCert, which fills in and signs the certificate. Export copies the results into plain strings
 * and bytes, so they do not depend on the CA afterwards. The serial counter is shared by all CAs
 * in the process.
 */
#include "support/TestCertificates.h"

#include <openssl/bio.h>
#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <atomic>
#include <stdexcept>

namespace testsupport {
namespace {

// Atomic, so certificates made on several threads still get distinct serials: 1000, 1001 and so
// on.
std::atomic<long> gSerial{1000};

EVP_PKEY* NewKey() {
    EVP_PKEY* key = EVP_EC_gen("P-256");
    if (!key) throw std::runtime_error("EC key generation failed");
    return key;
}

std::string KeyPem(EVP_PKEY* key) {
    BIO* bio = BIO_new(BIO_s_mem());
    PEM_write_bio_PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr);
    char* data = nullptr;
    long len = BIO_get_mem_data(bio, &data);
    // The data pointer leads into the BIO's own memory, so the text is copied before BIO_free.
    std::string pem(data, static_cast<size_t>(len));
    BIO_free(bio);
    return pem;
}

TestCertificate Export(X509* cert, EVP_PKEY* key) {
    TestCertificate out;
    BIO* bio = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(bio, cert);
    char* data = nullptr;
    long len = BIO_get_mem_data(bio, &data);
    out.certPem.assign(data, static_cast<size_t>(len));
    BIO_free(bio);
    out.keyPem = KeyPem(key);
    unsigned char* der = nullptr;
    // Given a null pointer, i2d_X509 allocates the buffer itself, and it must be released with
    // OPENSSL_free.
    int derLen = i2d_X509(cert, &der);
    out.der.assign(der, der + derLen);
    OPENSSL_free(der);
    return out;
}

void AddExt(X509* cert, X509* issuer, int nid, const std::string& value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    // The context lets values such as "hash" and "keyid:always" be worked out from the two
    // certificates, so the public key must be set before.
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value.c_str());
    if (!ext) throw std::runtime_error("bad extension " + value);
    // Adds a copy, so the extension is still freed here.
    X509_add_ext(cert, ext, -1);
    X509_EXTENSION_free(ext);
}

// Makes a certificate for `key`, signed by issuerKey (the issuer's certificate, or the new one
// itself when issuerCert is null).
X509* MakeCert(const std::string& cn, EVP_PKEY* key, X509* issuerCert, EVP_PKEY* issuerKey, const IssueOptions& o) {
    X509* cert = X509_new();
    // The field counts from zero: 2 means version 3, which extensions require.
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), gSerial.fetch_add(1));
    // Offsets count from now. The defaults run from an hour ago to a day ahead; a negative end
    // gives an expired certificate.
    X509_gmtime_adj(X509_getm_notBefore(cert), o.notBeforeOffsetSeconds);
    X509_gmtime_adj(X509_getm_notAfter(cert), o.notAfterOffsetSeconds);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(cn.c_str()), -1, -1, 0);
    X509_set_issuer_name(cert, issuerCert ? X509_get_subject_name(issuerCert) : name);
    X509* issuer = issuerCert ? issuerCert : cert;
    if (o.isCa) {
        AddExt(cert, issuer, NID_basic_constraints, "critical,CA:TRUE");
        AddExt(cert, issuer, NID_key_usage, "critical,keyCertSign,cRLSign");
    } else {
        AddExt(cert, issuer, NID_basic_constraints, "CA:FALSE");
        std::string san;
        for (const auto& d : o.dnsNames) san += (san.empty() ? "" : ",") + std::string("DNS:") + d;
        for (const auto& ip : o.ipAddresses) san += (san.empty() ? "" : ",") + std::string("IP:") + ip;
        if (!san.empty()) AddExt(cert, issuer, NID_subject_alt_name, san);
        AddExt(cert, issuer, NID_ext_key_usage, "serverAuth");
    }
    AddExt(cert, issuer, NID_subject_key_identifier, "hash");
    // Taken from the issuer's subject key identifier, which the line above gave it when it was
    // made here.
    if (issuerCert) AddExt(cert, issuer, NID_authority_key_identifier, "keyid:always");
    // Comes last, because the signature covers everything set before it.
    if (X509_sign(cert, issuerKey, EVP_sha256()) == 0) throw std::runtime_error("signing failed");
    return cert;
}

}  // namespace

struct TestCa::Key {
    EVP_PKEY* key = nullptr;
    X509* cert = nullptr;
    ~Key() {
        EVP_PKEY_free(key);
        X509_free(cert);
    }
};

TestCa::TestCa(const std::string& commonName) : mKey(std::make_unique<Key>()) {
    mKey->key = NewKey();
    IssueOptions o;
    o.isCa = true;
    o.notAfterOffsetSeconds = 10L * 86400;
    mKey->cert = MakeCert(commonName, mKey->key, nullptr, mKey->key, o);
    mSelf = Export(mKey->cert, mKey->key);
}

// Defaulted here, where Key is complete, as unique_ptr needs for deleting it. A moved-from CA has
// no key and cannot issue.
TestCa::~TestCa() = default;
TestCa::TestCa(TestCa&&) noexcept = default;

TestCertificate TestCa::Issue(const std::string& commonName, const IssueOptions& options) const {
    EVP_PKEY* key = NewKey();
    X509* cert = MakeCert(commonName, key, mKey->cert, mKey->key, options);
    TestCertificate out = Export(cert, key);
    X509_free(cert);
    EVP_PKEY_free(key);
    return out;
}

TestCa TestCa::IssueIntermediate(const std::string& commonName) const {
    TestCa ca;
    ca.mKey = std::make_unique<Key>();
    ca.mKey->key = NewKey();
    IssueOptions o;
    o.isCa = true;
    // Five days, within the ten of a CA made by the public constructor.
    o.notAfterOffsetSeconds = 5L * 86400;
    ca.mKey->cert = MakeCert(commonName, ca.mKey->key, mKey->cert, mKey->key, o);
    ca.mSelf = Export(ca.mKey->cert, ca.mKey->key);
    return ca;
}

}  // namespace testsupport
