#include "engine/net/HttpCertificates.h"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>

#include <mutex>

#include "engine/core/Exceptions.h"
#include "net/TrustStore.h"

namespace engine {
namespace {

std::string NameText(const X509_NAME* name) {
    if (!name) return {};
    BIO* bio = BIO_new(BIO_s_mem());
    if (!bio) return {};
    X509_NAME_print_ex(bio, name, 0, XN_FLAG_RFC2253);
    char* data = nullptr;
    const long len = BIO_get_mem_data(bio, &data);
    std::string text(data ? data : "", data ? static_cast<size_t>(len) : 0);
    BIO_free(bio);
    return text;
}

struct Installed {
    std::mutex mutex;
    std::shared_ptr<const net::TrustSnapshot> snapshot;
};

Installed& TheInstalled() {
    static Installed* installed = new Installed();
    return *installed;
}

}  // namespace

std::optional<X509Certificate> X509Certificate::FromDer(std::span<const uint8_t> der) {
    if (der.empty()) return std::nullopt;
    const unsigned char* p = der.data();
    X509* x = d2i_X509(nullptr, &p, static_cast<long>(der.size()));
    if (!x) {
        ERR_clear_error();
        return std::nullopt;
    }
    if (p != der.data() + der.size()) {  // trailing bytes: not one certificate
        X509_free(x);
        return std::nullopt;
    }
    X509Certificate cert;
    cert.mNative = std::shared_ptr<void>(x, [](void* v) { X509_free(static_cast<X509*>(v)); });
    cert.mDer.assign(der.begin(), der.end());
    return cert;
}

std::vector<X509Certificate> X509Certificate::ParsePem(std::string_view pem) {
    std::vector<X509Certificate> out;
    // An empty text holds no block; OpenSSL refuses the null buffer of an empty view.
    if (pem.empty()) return out;
    BIO* bio = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
    if (!bio) throw CryptographicException("out of memory reading PEM text");
    for (;;) {
        char* name = nullptr;
        char* header = nullptr;
        unsigned char* data = nullptr;
        long len = 0;
        if (PEM_read_bio(bio, &name, &header, &data, &len) != 1) {
            ERR_clear_error();  // end of text (or trailing junk that holds no block)
            break;
        }
        const bool isCert = std::string_view(name) == "CERTIFICATE" || std::string_view(name) == "X509 CERTIFICATE" ||
                            std::string_view(name) == "TRUSTED CERTIFICATE";
        std::optional<X509Certificate> cert;
        if (isCert) cert = FromDer(std::span<const uint8_t>(data, static_cast<size_t>(len)));
        OPENSSL_free(name);
        OPENSSL_free(header);
        OPENSSL_free(data);
        if (isCert && !cert) {
            BIO_free(bio);
            throw CryptographicException("The certificate number " + std::to_string(out.size() + 1) +
                                         " of the PEM text cannot be decoded.");
        }
        if (cert) out.push_back(std::move(*cert));
    }
    BIO_free(bio);
    return out;
}

std::string X509Certificate::subject() const { return NameText(X509_get_subject_name(static_cast<X509*>(native()))); }
std::string X509Certificate::issuer() const { return NameText(X509_get_issuer_name(static_cast<X509*>(native()))); }

bool X509Chain::Build(const X509Certificate& certificate, const X509ChainPolicy& policy) {
    mElements.clear();
    mStatus.clear();
    X509_STORE* store = X509_STORE_new();
    STACK_OF(X509)* untrusted = sk_X509_new_null();
    X509_STORE_CTX* ctx = X509_STORE_CTX_new();
    bool ok = false;
    if (!store || !untrusted || !ctx) {
        mStatus = "out of memory";
    } else {
        bool ready = true;
        if (policy.customTrustStore) {
            for (const auto& anchor : *policy.customTrustStore) X509_STORE_add_cert(store, static_cast<X509*>(anchor.native()));
            // Each listed certificate is an anchor of its own, root or not.
            X509_STORE_set_flags(store, X509_V_FLAG_PARTIAL_CHAIN);
        } else if (X509_STORE_set_default_paths(store) != 1) {
            mStatus = "the default certificate store cannot be loaded";
            ready = false;
        }
        for (const auto& extra : policy.extraStore) sk_X509_push(untrusted, static_cast<X509*>(extra.native()));
        if (ready && X509_STORE_CTX_init(ctx, store, static_cast<X509*>(certificate.native()), untrusted) == 1) {
            ok = X509_verify_cert(ctx) == 1;
            if (!ok) mStatus = X509_verify_cert_error_string(X509_STORE_CTX_get_error(ctx));
            if (STACK_OF(X509)* chain = X509_STORE_CTX_get0_chain(ctx)) {
                for (int i = 0; i < sk_X509_num(chain); ++i) {
                    X509* x = sk_X509_value(chain, i);
                    unsigned char* der = nullptr;
                    const int len = i2d_X509(x, &der);
                    if (len > 0) {
                        if (auto c = X509Certificate::FromDer(std::span<const uint8_t>(der, static_cast<size_t>(len))))
                            mElements.push_back(std::move(*c));
                    }
                    OPENSSL_free(der);
                }
            }
        } else if (ready) {
            mStatus = "the chain context cannot be set up";
        }
    }
    ERR_clear_error();
    X509_STORE_CTX_free(ctx);
    sk_X509_free(untrusted);  // the certificates belong to the policy
    X509_STORE_free(store);
    return ok;
}

void HttpCertificates::InstallTrustedCertificates(std::vector<X509Certificate> certificates) {
    auto snapshot = std::make_shared<net::TrustSnapshot>();
    for (const auto& c : certificates) {
        BIO* bio = BIO_new(BIO_s_mem());
        if (!bio) throw CryptographicException("out of memory writing PEM text");
        PEM_write_bio_X509(bio, static_cast<X509*>(c.native()));
        char* data = nullptr;
        const long len = BIO_get_mem_data(bio, &data);
        snapshot->pem.append(data, static_cast<size_t>(len));
        BIO_free(bio);
    }
    snapshot->certificates = std::make_shared<const std::vector<X509Certificate>>(std::move(certificates));
    Installed& in = TheInstalled();
    std::lock_guard lock(in.mutex);
    in.snapshot = std::move(snapshot);
}

void HttpCertificates::ClearTrustedCertificates() {
    Installed& in = TheInstalled();
    std::lock_guard lock(in.mutex);
    in.snapshot.reset();
}

std::shared_ptr<const std::vector<X509Certificate>> HttpCertificates::TrustedCertificates() {
    auto snap = net::InstalledTrust();
    return snap ? snap->certificates : nullptr;
}

namespace net {
std::shared_ptr<const TrustSnapshot> InstalledTrust() {
    Installed& in = TheInstalled();
    std::lock_guard lock(in.mutex);
    return in.snapshot;
}
}  // namespace net

}  // namespace engine
