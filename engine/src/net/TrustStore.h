// The installed certificate list as the TLS setup of a transfer needs it: the certificates and
// their PEM text (handed to libcurl as the only CA source).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/net/HttpCertificates.h"

namespace engine::net {

struct TrustSnapshot {
    std::shared_ptr<const std::vector<X509Certificate>> certificates;
    std::string pem;
};

// Null while no list is installed.
std::shared_ptr<const TrustSnapshot> InstalledTrust();

}  // namespace engine::net
