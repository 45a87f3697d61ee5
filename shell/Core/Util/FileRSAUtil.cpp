/*
 * Runs RSA under the deployed key pair: the text and byte entry points funnel into Encrypt and
 * Decrypt, which read the key setting, decode it, parse the blob and import it on each call. A
 * changed setting therefore takes effect with the next call. CreateRSAKey stands apart: it hands a
 * new pair to the caller and does not touch the settings.
 */
#include "Core/Util/FileRSAUtil.h"

#include "Core/Util/Base64.h"
#include "Core/Util/ByteUtil.h"
#include "Core/Util/CryptoSettings.h"
#include "Core/Util/RsaKey.h"
#include "Core/Util/RsaKeyFormats.h"
#include "Core/Util/SecureBytes.h"
#include "Core/Util/Utf8Lossy.h"

namespace Util {

std::string FileRSAUtil::Encrypt(std::span<const uint8_t> data) {
    std::vector<uint8_t> blob = Base64::Decode(CryptoSettings::RsaPublicKeyBlob());
    RsaKey key = RsaKey::Import(RsaKeyFormats::ParsePublicKeyBlob(blob));
    return Base64::Encode(key.EncryptPkcs1(data));
}

std::vector<uint8_t> FileRSAUtil::Decrypt(std::string_view content) {
    // Decoded before the private key is read, so malformed input fails without loading the key.
    std::vector<uint8_t> ciphertext = Base64::Decode(content);
    SecureBytes blob(Base64::Decode(CryptoSettings::RsaPrivateKeyBlob()));
    RsaKey key = RsaKey::Import(RsaKeyFormats::ParsePrivateKeyBlob(blob.span()));
    return key.DecryptPkcs1(ciphertext);
}

std::string FileRSAUtil::RSAEncrypt(std::string_view content) { return Encrypt(ByteUtil::AsBytes(content)); }

std::string FileRSAUtil::RSAEncryptBase64(std::string_view content) { return Encrypt(Base64::Decode(content)); }

std::string FileRSAUtil::RSAEncryptBase64(std::span<const uint8_t> datas) { return Encrypt(datas); }

std::vector<uint8_t> FileRSAUtil::RSADecryptToBytes(std::string_view conent) { return Decrypt(conent); }

std::string FileRSAUtil::RSADecryptToString(std::string_view conent) { return Utf8Lossy::Decode(Decrypt(conent)); }

void FileRSAUtil::CreateRSAKey(std::string& privateKey, std::string& publicKey) {
    RsaKey key = RsaKey::Generate(2048);
    // One export serves both texts, so they share the same modulus and exponent.
    RsaKeyParts parts = key.Export(true);
    privateKey = RsaKeyFormats::ToXml(parts, true);
    publicKey = RsaKeyFormats::ToXml(parts, false);
}

}  // namespace Util
