// Text as the update-info reply's "tt_key", given to AESUtils::SetKey. A text that does not
// unwrap must raise one of the engine's errors and leave the session key as it was; and the
// input's bytes, wrapped for the key pair as the server does, must unwrap to themselves: as the
// session key when they are an AES key size, else as a key that every session-key use refuses.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Core/Config/DeploymentSettings.h"
#include "Core/Util/AESUtils.h"
#include "Core/Util/Base64.h"
#include "Core/Util/FileRSAUtil.h"
#include "engine/core/Exceptions.h"

namespace {

// A key pair made for this target only (openssl genrsa 1024, exported as MSBLOB); the seeds in
// corpus/session_key are wrapped for it.
constexpr const char* kPrivateBlob =
    "BwIAAACkAABSU0EyAAQAAAEAAQBXNeXxUwryRRb3dhhyW5iYiiKj6WkNr1o2WsJRURzH8XCTHC/wcrrnqPiNzUFf2u8yA8lF"
    "89WyFmGXrcoNEhE7fEdqO/1qoOpTx4IKmWVAeqlzhjL1JUyMwRtpUQM8gaM6/nk7QYU2SB49y8BKFmdSDDFk5I10QPgGZtoF"
    "XngF1pneQYO2yOyL7Bqvti7GguutRNZLmimPzr0HijR8XQFfO+BJ0xQTlIvo4dTW1HIbKFkqfs5KEr31LAkaTRqDPv9v2ZYN"
    "SEL3wfDfZoR2VUHbszqQy2gb3zDySSuv3aTMgzuPNdN7rIQfbk0Bpm/uo8PIb8rMswHdw3cDILeHtafW4T9dlKuedWmEG4rw"
    "wsMfiZOvauFwgoCi/aTLfKWfcltbMsgXrQuwLLVJF5AdcZH5/nayfkLwMV3ctkn/jCP9xUvxSCu8DOjkyey0zhvVtB5oEaS/"
    "HfxvjwMMKP6nXoid3DrRJJMJrFyf/GF0ptyUXUjoqZfwZ8yPs5f+PtcRw1HlyYzXP9VujLdADGZwrB+B0Uhgx+GE6M0xlim+"
    "Av2hidyz9w8t0EiKJTKwajeHn4aypyoxhsSAtLF4tA0cJfihgWC1CatinsdC2F++l4PjfoLD9ADgD5tasas22sqOeeMWKtKO"
    "ZxhXfmwadONar+cq+DcyC2/06zVsGDTOEqWzpa5HWhWmOKxImoILLe5cJuqAMXjz7/3BqX4qWW5Q8Kt5MPdO2FrnsR/oXM7S"
    "KQ6VO9WUR0fPJkNZbEd6jTq5qoA=";
constexpr const char* kPublicBlob =
    "BgIAAACkAABSU0ExAAQAAAEAAQBXNeXxUwryRRb3dhhyW5iYiiKj6WkNr1o2WsJRURzH8XCTHC/wcrrnqPiNzUFf2u8yA8lF"
    "89WyFmGXrcoNEhE7fEdqO/1qoOpTx4IKmWVAeqlzhjL1JUyMwRtpUQM8gaM6/nk7QYU2SB49y8BKFmdSDDFk5I10QPgGZtoF"
    "XngF1g==";
constexpr const char* kIv = "AAECAwQFBgcICQoLDA0ODw==";

// The session key's ciphertext of a fixed text, or the empty text when it refuses.
std::string Probe() {
    try {
        return Util::AESUtils::AESEncrypt(std::string_view("probe"));
    } catch (const engine::CryptographicException&) {
        return {};
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        DeploymentSettings::Set("rsa_private_key_blob", kPrivateBlob);
        DeploymentSettings::Set("rsa_public_key_blob", kPublicBlob);
        DeploymentSettings::Set("aes_iv", kIv);
        Util::AESUtils::SetKey(Util::FileRSAUtil::RSAEncryptBase64(std::vector<uint8_t>(16, 7)));
        return true;
    }();
    (void)ready;

    const std::string before = Probe();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        Util::AESUtils::SetKey(text);
    } catch (const engine::Exception&) {
        if (Probe() != before) __builtin_trap();
    }

    // At most what one RSA-1024 PKCS#1 v1.5 block carries.
    const std::span<const uint8_t> raw(data, size < 117 ? size : 117);
    Util::AESUtils::SetKey(Util::FileRSAUtil::RSAEncryptBase64(raw));
    const std::string probe = Probe();
    if (raw.size() == 16 || raw.size() == 24 || raw.size() == 32) {
        if (probe != Util::AESUtils::AESEncrypt(std::string_view("probe"), Util::Base64::Encode(raw))) __builtin_trap();
    } else if (!probe.empty()) {
        __builtin_trap();
    }
    return 0;
}
