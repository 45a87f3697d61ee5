// The installed certificate list and the process-wide server-certificate rule.
#include <algorithm>
#include <memory>
#include <vector>

#include "Core/Util/ByteUtil.h"
#include "Core/Util/Log.h"
#include "Core/Util/Utils.h"
#include "engine/core/Console.h"
#include "engine/net/HttpCertificates.h"
#include "engine/net/HttpClient.h"
#include "engine/core/Resources.h"

namespace {

// Accepts a server certificate only when its chain builds (signatures, validity) with the
// installed certificates as the only anchors, ends in one of them, and the TLS layer reported no
// host-name mismatch. Runs on the network thread; the list it holds is never changed.
bool AcceptServerCertificate(const std::shared_ptr<const std::vector<engine::X509Certificate>>& installed,
                             const engine::ServerCertificateContext& context) {
    if (context.sslPolicyErrors & engine::SslPolicyRemoteCertificateNameMismatch) return false;
    engine::X509ChainPolicy policy;
    policy.customTrustStore = *installed;
    policy.extraStore = context.presentedChain;
    engine::X509Chain chain;
    if (!chain.Build(context.certificate, policy) || chain.elements().empty()) return false;
    return std::find(installed->begin(), installed->end(), chain.elements().back()) != installed->end();
}

}  // namespace

void Utils::UpdateCACertificates() {
    engine::Ref<engine::TextAsset> resource = engine::Resources::Load("cacert");
    if (!resource) {
        engine::Debug::LogError("Failed to load cacert.pem file.");
        return;
    }
    Log::d("加载成功");
    const auto& bytes = resource->bytes();
    auto certificates = engine::X509Certificate::ParsePem(ByteUtil::AsText(bytes));
    // The list also becomes the only set of anchors of the engine's own TLS validation and of the
    // engine requests' certificate handler (VerifyCertificate).
    engine::HttpCertificates::InstallTrustedCertificates(std::move(certificates));
    auto installed = engine::HttpCertificates::TrustedCertificates();
    engine::HttpClient::SetServerCertificateValidationCallback(
        [installed](const engine::ServerCertificateContext& context) { return AcceptServerCertificate(installed, context); });
}
