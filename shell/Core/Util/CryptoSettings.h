// The deployment settings of the crypto helpers, one accessor per value, so that each has a
// single place to be read from (docs/DEPLOYMENT.md lists the keys and their forms). Each accessor
// reads the setting at the time of the call (tests change them) and throws
// engine::InvalidOperationException naming the key when it is unset. Any thread.
#pragma once

#include <string>

namespace Util {

class CryptoSettings {
public:
    // Base64 of the 16-byte AES initialisation vector shared by every AES operation.
    static std::string AesIv();
    // Base64 of the 16-byte AES key of the version header.
    static std::string HeaderKey();
    // Base64 of the 148-byte PUBLICKEYBLOB and the 596-byte PRIVATEKEYBLOB of the session-key pair.
    static std::string RsaPublicKeyBlob();
    static std::string RsaPrivateKeyBlob();
    // RSAKeyValue XML text: the default public key of RSAUtils.GetMd5RSAEncrypt.
    static std::string RsaXmlPublicKey();
};

}  // namespace Util
