// AES in CBC mode with PKCS#7 padding, for the version header (under the caller's key), the
// encrypted bundles and other session-key data. Every operation uses the one initialisation
// vector of the deployment setting "aes_iv" (Base64 of 16 bytes). A key is Base64 text of 16, 24
// or 32 bytes (AES-128, -192 or -256); any other length is a key-size error. Texts go in as UTF-8
// and ciphertext travels as standard Base64; decrypted bytes handed out as text are read as UTF-8
// with U+FFFD for ill-formed bytes, and a leading byte-order mark stays as U+FEFF.
//
// The session key arrives once per run, RSA-wrapped, in the update-info reply; SetKey unwraps it
// with FileRSAUtil and keeps it in memory only (it is never logged or written). Until then every
// session-key form fails with the key-size error; a failed SetKey keeps the earlier key.
//
// All operations are static and keep their cipher state local, so any thread may call them;
// readers take whichever session key is current when they start. Nothing is caught or logged:
// engine::FormatException for text that is not Base64, engine::CryptographicException for key,
// IV, block and padding faults, engine::InvalidOperationException for an unset setting, and the
// engine's file errors for AESDecryptAbBytes.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Object.h"

namespace engine {
class AssetBundle;
}

namespace Util {

class AESUtils {
public:
    static constexpr const char* kKeySizeText = "Specified key is not a valid size for this algorithm.";
    static constexpr const char* kIvSizeText =
        "Specified initialization vector (IV) does not match the block size for this algorithm.";
    static constexpr const char* kIncompleteBlockText = "The input data is not a complete block.";
    static constexpr const char* kBadPaddingText = "Padding is invalid and cannot be removed.";

    // Unwraps `keyStr` (Base64 of the RSA ciphertext of the raw key) and makes it the session key.
    static void SetKey(std::string_view keyStr);

    // Session key.
    static std::string AESEncrypt(std::string_view text);
    static std::vector<uint8_t> AESEncrypt(std::span<const uint8_t> data);
    // Caller's key (Base64 key text).
    static std::string AESEncrypt(std::string_view text, std::string_view key);
    static std::vector<uint8_t> AESEncrypt(std::span<const uint8_t> data, std::string_view aesKey);

    // Session key; with `toBase64` false the ciphertext is read as UTF-8 text, which in general
    // cannot be decrypted again.
    static std::string AESEncryptByString(std::string_view text, bool toBase64);
    static std::string AESEncryptByBuff(std::span<const uint8_t> buff, bool toBase64);
    // Session key, written block run by block run into a growing buffer; the same bytes as
    // AESEncrypt(data).
    static std::vector<uint8_t> AESEncryptAb(std::span<const uint8_t> data);

    // Session key.
    static std::vector<uint8_t> AESDecrypt(std::span<const uint8_t> data);
    // Decrypts in the given buffer and hands it back shortened by the padding (no second buffer).
    static std::vector<uint8_t> AESDecrypt(std::vector<uint8_t>&& data);
    static std::string AESDecrypt(std::string_view text);
    // Caller's key.
    static std::string AESDecrypt(std::string_view text, std::string_view aesKey);
    static std::vector<uint8_t> AESDecrypt(std::span<const uint8_t> data, std::string_view aesKey);
    static std::vector<uint8_t> AESDecrypt(std::vector<uint8_t>&& data, std::string_view aesKey);

    // Session key: raw ciphertext bytes in, UTF-8 text of the plaintext out.
    static std::string AESDescrptFromAb(std::span<const uint8_t> data);

    // Reads the whole encrypted bundle file at `path` (as given, no name resolution) through the
    // engine's file stream (open existing, read access, others may read) and gives its plaintext
    // under the session key, decrypted in the one buffer the file was read into. The file is
    // closed before any error passes on. Missing file: engine::FileNotFoundException
    // (engine::DirectoryNotFoundException when its folder is missing); no read access or a
    // folder: engine::UnauthorizedAccessException; a file another stream holds exclusively and
    // other read faults: engine::IOException.
    static std::vector<uint8_t> AESDecryptAbBytes(const std::string& path);
    // AESDecryptAbBytes, then the engine's load of a bundle from the plaintext: null (with the
    // engine's one console error) when the plaintext is no bundle. Main thread.
    static engine::Ref<engine::AssetBundle> AESDecryptAb(const std::string& path);

private:
    friend struct AESUtilsTestAccess;

    static void SetEncryKey(std::string_view keyStr);
    // The session key as Base64 text ("_keyStr"); empty until the first successful SetKey.
    static std::string KeyStr();
    static void StoreKeyStr(std::string keyStr);
};

}  // namespace Util
