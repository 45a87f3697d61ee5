/*
 * Decodes certificates with OpenSSL, keeps the process-wide list of anchors and builds chains
 * against it. Installing a list makes a snapshot with its own store and chain verdicts and swaps
 * it in under a lock; readers hold a shared pointer, so a snapshot in use outlives its
 * replacement. Build uses that store when the policy's list is the installed one, and otherwise
 * sets one up for the single call. FromDer caches decoded objects so that equal bytes can share
 * one, which helps the comparison of lists by pointer.
 */
#include "engine/net/HttpCertificates.h"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>

#include <algorithm>
#include <ctime>
#include <limits>
#include <mutex>
#include <string_view>
#include <unordered_map>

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
    // Copied before BIO_free, because data points into the BIO's own memory.
    std::string text(data ? data : "", data ? static_cast<size_t>(len) : 0);
    BIO_free(bio);
    return text;
}

// The mutex covers the snapshot pointer and the counter; what lies behind the pointer is used
// after the lock is released.
struct Installed {
    std::mutex mutex;
    std::shared_ptr<const net::TrustSnapshot> snapshot;
    uint64_t nextGeneration = 1;
};

Installed& TheInstalled() {
    // Never deleted, so code still running during static destruction finds it intact.
    static Installed* installed = new Installed();
    return *installed;
}

// Certificates decoded lately, by their DER: servers present the same few chains again and
// again, and decoding is the costly part of reading one. Values are immutable, so a cached
// one may be handed to any thread.
struct DecodedCertificates {
    struct Hash {
        using is_transparent = void;
        // Together with is_transparent this lets find take a string_view, so a lookup does not
        // first copy the DER into a string.
        size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
    };
    // At this size the whole table is dropped; certificates in use live on through their shared
    // pointers.
    static constexpr size_t kMaxEntries = 256;
    std::mutex mutex;
    std::unordered_map<std::string, std::shared_ptr<void>, Hash, std::equal_to<>> table;
};

DecodedCertificates& TheDecoded() {
    static DecodedCertificates* decoded = new DecodedCertificates();
    return *decoded;
}

// ASN.1 times are in UTC, hence timegm and not mktime. A missing or unreadable time gives 0, which
// as an end date makes a verdict outdated at once.
time_t ToTime(const ASN1_TIME* t) {
    struct tm tm {};
    if (!t || ASN1_TIME_to_tm(t, &tm) != 1) return 0;
    return timegm(&tm);
}

// The verdict cache's key of a chain check of X509Chain::Build.
std::string ChainKey(const X509Certificate& leaf, const std::vector<X509Certificate>& extra) {
    // The anchors are not in the key, because the verdicts are kept with one snapshot and so with
    // one list. Extra certificates in another order give another key.
    std::string key = "chain\n";
    net::AppendToChainKey(key, leaf.der().data(), leaf.der().size());
    for (const auto& c : extra) net::AppendToChainKey(key, c.der().data(), c.der().size());
    return key;
}

}  // namespace

namespace net {

// Both limits are inclusive. An outdated entry counts as absent and stays until Remember
// overwrites it or clears the table; a verdict already handed out survives that through its shared
// pointer.
std::shared_ptr<const ChainVerdicts::Verdict> ChainVerdicts::Find(const std::string& key, time_t now) const {
    std::lock_guard lock(mMutex);
    auto it = mTable.find(key);
    if (it == mTable.end() || now < it->second->validFrom || now > it->second->validUntil) return nullptr;
    return it->second;
}

void ChainVerdicts::Remember(std::string key, Verdict verdict) {
    auto entry = std::make_shared<const Verdict>(std::move(verdict));
    std::lock_guard lock(mMutex);
    if (mTable.size() >= kMaxEntries) mTable.clear();
    mTable.insert_or_assign(std::move(key), std::move(entry));
}

void AppendToChainKey(std::string& key, const unsigned char* der, size_t length) {
    // The length prefix keeps the parts apart: without it, "ab" then "c" and "a" then "bc" would
    // give the same key.
    const uint32_t n = static_cast<uint32_t>(length);
    key.append(reinterpret_cast<const char*>(&n), sizeof n);
    key.append(reinterpret_cast<const char*>(der), length);
}

// Narrows the window to the time when all certificates of the chain are valid: 100 to 500 and 50
// to 300 give 100 to 300. A remembered verdict thus lapses with the first certificate that
// expires.
void SetValidity(ChainVerdicts::Verdict& verdict, STACK_OF(X509)* chain) {
    verdict.validFrom = 0;
    verdict.validUntil = std::numeric_limits<time_t>::max();
    for (int i = 0; chain && i < sk_X509_num(chain); ++i) {
        X509* x = sk_X509_value(chain, i);
        verdict.validFrom = std::max(verdict.validFrom, ToTime(X509_get0_notBefore(x)));
        verdict.validUntil = std::min(verdict.validUntil, ToTime(X509_get0_notAfter(x)));
    }
}

// Compares decoded objects by address and in order. The same certificates decoded separately, or
// listed in another order, give false, and Build then sets up a store of its own.
bool IsSnapshotList(const TrustSnapshot& snapshot, const std::vector<X509Certificate>& anchors) {
    const auto& list = *snapshot.certificates;
    if (list.size() != anchors.size()) return false;
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].native() != anchors[i].native()) return false;
    return true;
}

}  // namespace net

// Gives nullopt for empty or undecodable input. Lookup and insertion lock separately, so decoding
// holds up no other thread.
std::optional<X509Certificate> X509Certificate::FromDer(std::span<const uint8_t> der) {
    if (der.empty()) return std::nullopt;
    const std::string_view bytes(reinterpret_cast<const char*>(der.data()), der.size());
    DecodedCertificates& decoded = TheDecoded();
    {
        std::lock_guard lock(decoded.mutex);
        if (auto it = decoded.table.find(bytes); it != decoded.table.end()) {
            X509Certificate cert;
            cert.mNative = it->second;
            cert.mDer.assign(der.begin(), der.end());
            return cert;
        }
    }
    const unsigned char* p = der.data();
    X509* x = d2i_X509(nullptr, &p, static_cast<long>(der.size()));
    if (!x) {
        // OpenSSL's error queue is per thread and outlives the call; left filled, it could make a
        // later operation appear to have failed.
        ERR_clear_error();
        return std::nullopt;
    }
    // d2i_X509 moves p past what it decoded, so a certificate of 900 bytes followed by 2 more
    // stops short of the end.
    if (p != der.data() + der.size()) {  // trailing bytes: not one certificate
        X509_free(x);
        return std::nullopt;
    }
    X509Certificate cert;
    // A shared pointer to void cannot free an X509 by itself. The last holder, cache or
    // certificate, runs this deleter.
    cert.mNative = std::shared_ptr<void>(x, [](void* v) { X509_free(static_cast<X509*>(v)); });
    cert.mDer.assign(der.begin(), der.end());
    std::lock_guard lock(decoded.mutex);
    if (decoded.table.size() >= DecodedCertificates::kMaxEntries) decoded.table.clear();
    // If another thread stored the same bytes meanwhile, emplace keeps that entry and this caller
    // goes on with its own object.
    decoded.table.emplace(std::string(bytes), cert.mNative);
    return cert;
}

// Returns the certificates in text order and passes over other kinds of block, such as keys.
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
            // The number counts certificates, not blocks: after two good ones and a key, a bad one
            // is number 3.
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

// On failure mStatus tells the reason, and mElements may still hold the part of the chain that was
// found.
bool X509Chain::Build(const X509Certificate& certificate, const X509ChainPolicy& policy) {
    mElements.clear();
    mStatus.clear();
    // Against the installed list, the list's own store serves (decoded once per installation)
    // and a chain already built is not built again.
    std::shared_ptr<const net::TrustSnapshot> snapshot = policy.customTrustStore ? net::InstalledTrust() : nullptr;
    if (snapshot && !net::IsSnapshotList(*snapshot, *policy.customTrustStore)) snapshot.reset();
    std::string key;
    if (snapshot) {
        key = ChainKey(certificate, policy.extraStore);
        if (auto verdict = snapshot->verdicts.Find(key, std::time(nullptr))) {
            mElements = verdict->elements;
            return true;
        }
    }

    // Borrowed from the snapshot or made here; only the latter is freed at the end. The local
    // snapshot pointer keeps a borrowed store alive if another thread installs a new list
    // meanwhile.
    X509_STORE* store = snapshot ? snapshot->store.get() : X509_STORE_new();
    STACK_OF(X509)* untrusted = sk_X509_new_null();
    X509_STORE_CTX* ctx = X509_STORE_CTX_new();
    bool ok = false;
    if (!store || !untrusted || !ctx) {
        mStatus = "out of memory";
    } else {
        bool ready = true;
        if (snapshot) {
            // The snapshot's store already holds the anchors.
        } else if (policy.customTrustStore) {
            // A custom list, even an empty one, replaces the default paths and is not added to
            // them.
            for (const auto& anchor : *policy.customTrustStore) X509_STORE_add_cert(store, static_cast<X509*>(anchor.native()));
            // Each listed certificate is an anchor of its own, root or not.
            X509_STORE_set_flags(store, X509_V_FLAG_PARTIAL_CHAIN);
        } else if (X509_STORE_set_default_paths(store) != 1) {
            mStatus = "the default certificate store cannot be loaded";
            ready = false;
        }
        // These can serve as links towards an anchor but are not anchors. The push takes no
        // reference, so the policy must outlive ctx.
        for (const auto& extra : policy.extraStore) sk_X509_push(untrusted, static_cast<X509*>(extra.native()));
        if (ready && X509_STORE_CTX_init(ctx, store, static_cast<X509*>(certificate.native()), untrusted) == 1) {
            ok = X509_verify_cert(ctx) == 1;
            if (!ok) mStatus = X509_verify_cert_error_string(X509_STORE_CTX_get_error(ctx));
            // The chain still belongs to ctx, so it is not freed here and must be read before ctx
            // is.
            STACK_OF(X509)* chain = X509_STORE_CTX_get0_chain(ctx);
            for (int i = 0; chain && i < sk_X509_num(chain); ++i) {
                X509* x = sk_X509_value(chain, i);
                unsigned char* der = nullptr;
                // With der null, OpenSSL allocates the output, freed below. Going through FromDer
                // gives elements that do not depend on ctx.
                const int len = i2d_X509(x, &der);
                if (len > 0) {
                    if (auto c = X509Certificate::FromDer(std::span<const uint8_t>(der, static_cast<size_t>(len))))
                        mElements.push_back(std::move(*c));
                }
                OPENSSL_free(der);
            }
            // Only successes are remembered, so a failed check is run in full the next time.
            if (ok && snapshot && !mElements.empty()) {
                net::ChainVerdicts::Verdict verdict{mElements, 0, 0};
                net::SetValidity(verdict, chain);
                snapshot->verdicts.Remember(std::move(key), std::move(verdict));
            }
        } else if (ready) {
            mStatus = "the chain context cannot be set up";
        }
    }
    ERR_clear_error();
    X509_STORE_CTX_free(ctx);
    sk_X509_free(untrusted);  // the certificates belong to the policy
    if (!snapshot) X509_STORE_free(store);

    return ok;
}

// Everything is built before the lock is taken, so a throw on the way leaves the former list in
// place.
void HttpCertificates::InstallTrustedCertificates(std::vector<X509Certificate> certificates) {
    auto snapshot = std::make_shared<net::TrustSnapshot>();
    X509_STORE* store = X509_STORE_new();
    if (!store) throw CryptographicException("out of memory building the certificate store");
    snapshot->store = std::shared_ptr<X509_STORE>(store, X509_STORE_free);
    for (const auto& c : certificates) X509_STORE_add_cert(store, static_cast<X509*>(c.native()));
    // Each listed certificate is an anchor of its own, root or not.
    X509_STORE_set_flags(store, X509_V_FLAG_PARTIAL_CHAIN | X509_V_FLAG_TRUSTED_FIRST);
    ERR_clear_error();  // duplicates in the list are reported, and harmless
    snapshot->certificates = std::make_shared<const std::vector<X509Certificate>>(std::move(certificates));
    Installed& in = TheInstalled();
    std::lock_guard lock(in.mutex);
    // Numbered under the lock, so that generations follow the order in which lists take effect.
    snapshot->generation = in.nextGeneration++;
    in.snapshot = std::move(snapshot);
}

// Builds already running keep their snapshot. The counter goes on: starting fresh, install, clear,
// install gives generations 1 and 2.
void HttpCertificates::ClearTrustedCertificates() {
    Installed& in = TheInstalled();
    std::lock_guard lock(in.mutex);
    in.snapshot.reset();
}

// Null means no list is installed, which differs from an installed empty list. A policy that
// carries these same certificates lets Build use the snapshot's store.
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
