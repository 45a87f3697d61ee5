#include "Core/HotUpdate/VerifyCertificate.h"

#include "engine/net/HttpCertificates.h"

bool VerifyCertificate::ValidateCertificate(const std::vector<uint8_t>& certificateData) {
    auto certificate = engine::X509Certificate::FromDer(certificateData);
    if (!certificate) return false;
    engine::X509ChainPolicy policy;
    if (auto installed = engine::HttpCertificates::TrustedCertificates()) policy.customTrustStore = *installed;
    // What the server sent beside its own certificate may serve as intermediates, never as anchors.
    for (const auto& der : PresentedIntermediates())
        if (auto intermediate = engine::X509Certificate::FromDer(der)) policy.extraStore.push_back(std::move(*intermediate));
    engine::X509Chain chain;
    return chain.Build(*certificate, policy);
}
