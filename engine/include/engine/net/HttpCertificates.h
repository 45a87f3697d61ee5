// X.509 certificates for the HTTP layers: a certificate value (parsed from DER or from a PEM
// bundle), chain building against a chosen set of trust anchors or the system's default store,
// and the process-wide installed certificate list.
//
// Who calls it: the shell's certificate list (installs the packaged list at start-up) and its
// certificate rules (the class library client's process-wide rule, the engine web request's
// certificate handler), which build chains on the network thread. The HTTP layers themselves
// read the installed list: while one is installed, it is the only set of trust anchors their
// default TLS validation uses (the system's CA folder is not consulted).
//
// Threads: every operation may be called from any thread. Certificates are immutable values;
// the installed list is swapped atomically, and readers keep the list they got alive.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class X509Certificate {
public:
    // Bytes that are not exactly one DER certificate give nothing.
    static std::optional<X509Certificate> FromDer(std::span<const uint8_t> der);
    // Every "CERTIFICATE" block of a PEM text, in order; other blocks are skipped. A certificate
    // block that does not decode raises CryptographicException.
    static std::vector<X509Certificate> ParsePem(std::string_view pem);

    const std::vector<uint8_t>& der() const noexcept { return mDer; }
    std::string subject() const;
    std::string issuer() const;
    // The OpenSSL X509 object, for the engine's TLS code (X509*, owned by this value).
    void* native() const noexcept { return mNative.get(); }

    friend bool operator==(const X509Certificate& a, const X509Certificate& b) noexcept { return a.mDer == b.mDer; }

private:
    X509Certificate() = default;
    std::shared_ptr<void> mNative;
    std::vector<uint8_t> mDer;
};

struct X509ChainPolicy {
    // The trust anchors: every listed certificate is trusted as it is (a chain may end in an
    // intermediate of the list). Nothing means the system's default store.
    std::optional<std::vector<X509Certificate>> customTrustStore;
    // Untrusted certificates that may serve as intermediates (the ones a server presented).
    std::vector<X509Certificate> extraStore;
};

class X509Chain {
public:
    // Builds and checks the chain of `certificate`: every signature valid, every certificate
    // within its validity period, ending in a trust anchor. Returns whether it does.
    bool Build(const X509Certificate& certificate, const X509ChainPolicy& policy);
    // The chain built, leaf first and the anchor last (also the part built when Build failed).
    const std::vector<X509Certificate>& elements() const noexcept { return mElements; }
    // Empty after a successful build; otherwise the reason.
    const std::string& statusText() const noexcept { return mStatus; }

private:
    std::vector<X509Certificate> mElements;
    std::string mStatus;
};

class HttpCertificates {
public:
    // Installs (replaces) the process's certificate list.
    static void InstallTrustedCertificates(std::vector<X509Certificate> certificates);
    static void ClearTrustedCertificates();
    // The installed list, or null when none is installed (then the default trust applies).
    static std::shared_ptr<const std::vector<X509Certificate>> TrustedCertificates();
};

}  // namespace engine
