/*
 * Forwards one fixed setting name per accessor and returns the text undecoded, so a malformed
 * Base64 or XML value is noticed only by the helper that parses it.
 */
#include "Core/Util/CryptoSettings.h"

#include "Core/Config/DeploymentSettings.h"

namespace Util {

std::string CryptoSettings::AesIv() { return DeploymentSettings::Require("aes_iv"); }
std::string CryptoSettings::HeaderKey() { return DeploymentSettings::Require("header_key"); }
std::string CryptoSettings::RsaPublicKeyBlob() { return DeploymentSettings::Require("rsa_public_key_blob"); }
std::string CryptoSettings::RsaPrivateKeyBlob() { return DeploymentSettings::Require("rsa_private_key_blob"); }
std::string CryptoSettings::RsaXmlPublicKey() { return DeploymentSettings::Require("rsa_xml_public_key"); }

}  // namespace Util
