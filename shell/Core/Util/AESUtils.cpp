#include "Core/Util/AESUtils.h"

#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <climits>
#include <memory>
#include <mutex>

#include "Core/Util/Base64.h"
#include "Core/Util/ByteUtil.h"
#include "Core/Util/CryptoSettings.h"
#include "Core/Util/FileRSAUtil.h"
#include "Core/Util/SecureBytes.h"
#include "Core/Util/Utf8Lossy.h"
#include "engine/core/Exceptions.h"
#include "engine/io/FileStream.h"

namespace Util {

namespace {

constexpr size_t kBlock = 16;
// Decryption into a fresh buffer goes in runs of this size, so that each run of the output is
// still in cache when the cipher overwrites it.
constexpr size_t kDecryptRun = 256 * 1024;
// Run size of the encrypting stream of AESEncryptAb.
constexpr size_t kStreamRun = 4096;
// EVP counts in int; longer inputs go through in pieces of this size (a multiple of the block).
constexpr size_t kMaxEvpRun = size_t{1} << 30;

[[noreturn]] void CryptoError(const char* text) {
    ERR_clear_error();
    throw engine::CryptographicException(text);
}

// The ciphers are fetched once: an implicit fetch on every call costs more than a small message.
const EVP_CIPHER* CipherFor(size_t keySize) {
    static EVP_CIPHER* const aes128 = EVP_CIPHER_fetch(nullptr, "AES-128-CBC", nullptr);
    static EVP_CIPHER* const aes192 = EVP_CIPHER_fetch(nullptr, "AES-192-CBC", nullptr);
    static EVP_CIPHER* const aes256 = EVP_CIPHER_fetch(nullptr, "AES-256-CBC", nullptr);
    switch (keySize) {
        case 16: return aes128;
        case 24: return aes192;
        case 32: return aes256;
        default: return nullptr;
    }
}

struct CtxFree {
    void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};

// One AES-CBC operation: key from its Base64 text, IV from the setting. Decryption runs with
// padding off and the padding is checked by StripPadding, so that any run of blocks can be
// decrypted in place.
class AesCbc {
public:
    AesCbc(bool encrypt, std::string_view keyText) {
        SecureBytes key(Base64::Decode(keyText));
        const EVP_CIPHER* cipher = CipherFor(key.size());
        if (!cipher) CryptoError(AESUtils::kKeySizeText);
        std::vector<uint8_t> iv = Base64::Decode(CryptoSettings::AesIv());
        if (iv.size() != kBlock) CryptoError(AESUtils::kIvSizeText);
        mCtx.reset(EVP_CIPHER_CTX_new());
        if (!mCtx || EVP_CipherInit_ex2(mCtx.get(), cipher, key.data(), iv.data(), encrypt ? 1 : 0, nullptr) <= 0)
            CryptoError("The AES cipher could not be set up.");
        if (!encrypt) EVP_CIPHER_CTX_set_padding(mCtx.get(), 0);
    }

    // Writes at most n + 16 bytes (exactly n when decrypting whole blocks); returns the count.
    size_t Update(const uint8_t* in, size_t n, uint8_t* out) {
        size_t written = 0;
        while (n > 0) {
            size_t run = std::min(n, kMaxEvpRun);
            int outLen = 0;
            if (EVP_CipherUpdate(mCtx.get(), out + written, &outLen, in, static_cast<int>(run)) <= 0)
                CryptoError("AES transform failed.");
            written += static_cast<size_t>(outLen);
            in += run;
            n -= run;
        }
        return written;
    }

    // At most one block.
    size_t Final(uint8_t* out) {
        int outLen = 0;
        if (EVP_CipherFinal_ex(mCtx.get(), out, &outLen) <= 0) CryptoError("AES transform failed.");
        return static_cast<size_t>(outLen);
    }

private:
    std::unique_ptr<EVP_CIPHER_CTX, CtxFree> mCtx;
};

uint8_t* Data(std::vector<uint8_t>& buf) { return buf.data(); }
uint8_t* Data(std::string& buf) { return reinterpret_cast<uint8_t*>(buf.data()); }

size_t PaddedSize(size_t n) { return n / kBlock * kBlock + kBlock; }

template <class Buf>
Buf EncryptToNew(std::string_view keyText, std::span<const uint8_t> in) {
    AesCbc op(true, keyText);
    Buf out;
    out.resize(PaddedSize(in.size()));
    size_t n = op.Update(in.data(), in.size(), Data(out));
    n += op.Final(Data(out) + n);
    out.resize(n);
    return out;
}

void CheckWholeBlocks(size_t n) {
    if (n == 0 || n % kBlock != 0) CryptoError(AESUtils::kIncompleteBlockText);
}

// PKCS#7: the last byte p (1 to 16) says how many bytes of value p end the data.
size_t StripPadding(const uint8_t* data, size_t n) {
    uint8_t p = data[n - 1];
    if (p == 0 || p > kBlock) CryptoError(AESUtils::kBadPaddingText);
    for (size_t i = 1; i <= p; ++i)
        if (data[n - i] != p) CryptoError(AESUtils::kBadPaddingText);
    return n - p;
}

template <class Buf>
Buf DecryptToNew(std::string_view keyText, std::span<const uint8_t> in) {
    AesCbc op(false, keyText);
    CheckWholeBlocks(in.size());
    Buf out;
    // Growing run by run fills each run with zeros while it is in cache, instead of one
    // whole-size pass before the cipher's own.
    out.reserve(in.size());
    for (size_t pos = 0; pos < in.size(); pos += kDecryptRun) {
        size_t run = std::min(kDecryptRun, in.size() - pos);
        out.resize(pos + run);
        op.Update(in.data() + pos, run, Data(out) + pos);
    }
    out.resize(StripPadding(Data(out), out.size()));
    return out;
}

void DecryptInPlace(std::string_view keyText, std::vector<uint8_t>& data) {
    AesCbc op(false, keyText);
    CheckWholeBlocks(data.size());
    op.Update(data.data(), data.size(), data.data());
    data.resize(StripPadding(data.data(), data.size()));
}

// The session key, copied out under the lock and wiped when the operation is done with it.
class SessionKey {
public:
    explicit SessionKey(std::string text) : mText(std::move(text)) {}
    SessionKey(const SessionKey&) = delete;
    SessionKey& operator=(const SessionKey&) = delete;
    ~SessionKey() {
        if (!mText.empty()) OPENSSL_cleanse(mText.data(), mText.size());
    }
    std::string_view text() const { return mText; }

private:
    std::string mText;
};

struct KeyState {
    std::mutex mutex;
    std::string keyStr;
};

KeyState& TheKeyState() {
    static KeyState* state = new KeyState();
    return *state;
}

// ---- files --------------------------------------------------------------------------------------

// Open existing, read access, others may read: a writer holding the file exclusively is
// respected, as by every other reader of the engine's file stream.
std::vector<uint8_t> ReadWholeFile(const std::string& path) {
    engine::FileStream stream(path, engine::FileMode::Open, engine::FileAccess::Read, engine::FileShare::Read);
    std::vector<uint8_t> data(static_cast<size_t>(stream.Length()));
    size_t got = 0;
    while (got < data.size()) {
        const int want = static_cast<int>(std::min<size_t>(data.size() - got, INT_MAX));
        const int n = stream.Read(std::span<uint8_t>(data).subspan(got), 0, want);
        if (n == 0) break;  // the file shrank while we read it
        got += static_cast<size_t>(n);
    }
    data.resize(got);
    return data;
}

}  // namespace

// ---- session key --------------------------------------------------------------------------------

std::string AESUtils::KeyStr() {
    KeyState& s = TheKeyState();
    std::lock_guard lock(s.mutex);
    return s.keyStr;
}

void AESUtils::StoreKeyStr(std::string keyStr) {
    KeyState& s = TheKeyState();
    std::lock_guard lock(s.mutex);
    if (!s.keyStr.empty()) OPENSSL_cleanse(s.keyStr.data(), s.keyStr.size());
    s.keyStr = std::move(keyStr);
}

void AESUtils::SetKey(std::string_view keyStr) { SetEncryKey(keyStr); }

void AESUtils::SetEncryKey(std::string_view keyStr) {
    // Any failure leaves the earlier key in force: nothing is stored until both steps worked.
    SecureBytes raw(FileRSAUtil::Decrypt(keyStr));
    StoreKeyStr(Base64::Encode(raw.span()));
}

// ---- encryption ---------------------------------------------------------------------------------

std::string AESUtils::AESEncrypt(std::string_view text) {
    SessionKey key(KeyStr());
    return Base64::Encode(EncryptToNew<std::vector<uint8_t>>(key.text(), ByteUtil::AsBytes(text)));
}

std::vector<uint8_t> AESUtils::AESEncrypt(std::span<const uint8_t> data) {
    SessionKey key(KeyStr());
    return EncryptToNew<std::vector<uint8_t>>(key.text(), data);
}

std::string AESUtils::AESEncrypt(std::string_view text, std::string_view key) {
    return Base64::Encode(EncryptToNew<std::vector<uint8_t>>(key, ByteUtil::AsBytes(text)));
}

std::vector<uint8_t> AESUtils::AESEncrypt(std::span<const uint8_t> data, std::string_view aesKey) {
    return EncryptToNew<std::vector<uint8_t>>(aesKey, data);
}

std::string AESUtils::AESEncryptByString(std::string_view text, bool toBase64) {
    return AESEncryptByBuff(ByteUtil::AsBytes(text), toBase64);
}

std::string AESUtils::AESEncryptByBuff(std::span<const uint8_t> buff, bool toBase64) {
    SessionKey key(KeyStr());
    if (toBase64) return Base64::Encode(EncryptToNew<std::vector<uint8_t>>(key.text(), buff));
    return Utf8Lossy::Decode(EncryptToNew<std::string>(key.text(), buff));
}

std::vector<uint8_t> AESUtils::AESEncryptAb(std::span<const uint8_t> data) {
    SessionKey key(KeyStr());
    AesCbc op(true, key.text());
    std::vector<uint8_t> out;
    out.reserve(PaddedSize(data.size()));
    std::array<uint8_t, kStreamRun + kBlock> run{};
    for (size_t pos = 0; pos < data.size(); pos += kStreamRun) {
        size_t n = std::min(kStreamRun, data.size() - pos);
        size_t written = op.Update(data.data() + pos, n, run.data());
        out.insert(out.end(), run.begin(), run.begin() + static_cast<std::ptrdiff_t>(written));
    }
    size_t last = op.Final(run.data());
    out.insert(out.end(), run.begin(), run.begin() + static_cast<std::ptrdiff_t>(last));
    return out;
}

// ---- decryption ---------------------------------------------------------------------------------

std::vector<uint8_t> AESUtils::AESDecrypt(std::span<const uint8_t> data) {
    SessionKey key(KeyStr());
    return DecryptToNew<std::vector<uint8_t>>(key.text(), data);
}

std::vector<uint8_t> AESUtils::AESDecrypt(std::vector<uint8_t>&& data) {
    SessionKey key(KeyStr());
    std::vector<uint8_t> buffer = std::move(data);
    DecryptInPlace(key.text(), buffer);
    return buffer;
}

std::string AESUtils::AESDecrypt(std::string_view text) {
    SessionKey key(KeyStr());
    std::vector<uint8_t> ciphertext = Base64::Decode(text);
    return Utf8Lossy::Decode(DecryptToNew<std::string>(key.text(), ciphertext));
}

std::string AESUtils::AESDecrypt(std::string_view text, std::string_view aesKey) {
    std::vector<uint8_t> ciphertext = Base64::Decode(text);
    return Utf8Lossy::Decode(DecryptToNew<std::string>(aesKey, ciphertext));
}

std::vector<uint8_t> AESUtils::AESDecrypt(std::span<const uint8_t> data, std::string_view aesKey) {
    return DecryptToNew<std::vector<uint8_t>>(aesKey, data);
}

std::vector<uint8_t> AESUtils::AESDecrypt(std::vector<uint8_t>&& data, std::string_view aesKey) {
    std::vector<uint8_t> buffer = std::move(data);
    DecryptInPlace(aesKey, buffer);
    return buffer;
}

std::string AESUtils::AESDescrptFromAb(std::span<const uint8_t> data) {
    SessionKey key(KeyStr());
    return Utf8Lossy::Decode(DecryptToNew<std::string>(key.text(), data));
}

std::vector<uint8_t> AESUtils::AESDecryptAbBytes(const std::string& path) {
    std::vector<uint8_t> data = ReadWholeFile(path);
    SessionKey key(KeyStr());
    DecryptInPlace(key.text(), data);
    return data;
}

}  // namespace Util
