// The certificate handler of every engine web request of the shell (the engine requests of the
// framework and the hot update's downloads). It trusts a server certificate only when its chain
// builds, with valid signatures and every certificate within its validity period, to the
// certificate list installed at start-up (Utils::UpdateCACertificates), or to the system's
// default store when none was installed. The host-name check stays with the engine's TLS layer.
// Stateless, so every instance judges alike: they share one trust rule key, and the engine lends
// a connection one of them accepted to the requests of the others. A new one per request;
// called on the engine's network thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/net/WebRequest.h"

class VerifyCertificate : public engine::CertificateHandler {
public:
    // `certificateData`: the server's certificate, DER. Bytes that do not decode give false.
    bool ValidateCertificate(const std::vector<uint8_t>& certificateData) override;
    std::string TrustRuleKey() const override { return "VerifyCertificate"; }
};
