// CryptoAPI key blobs (first byte picks public or private) -> RSA key -> one encryption and one
// decryption. Expected failures are the engine's exception kinds; anything else is a finding.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "Core/Util/RsaKey.h"
#include "Core/Util/RsaKeyFormats.h"
#include "engine/core/Exceptions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    bool wantPrivate = data[0] & 1;
    std::span<const uint8_t> blob(data + 1, size - 1);
    try {
        Util::RsaKeyParts parts = wantPrivate ? Util::RsaKeyFormats::ParsePrivateKeyBlob(blob)
                                              : Util::RsaKeyFormats::ParsePublicKeyBlob(blob);
        if (parts.modulus.size() != Util::RsaKeyFormats::kBlobBits / 8) __builtin_trap();
        Util::RsaKey key = Util::RsaKey::Import(parts);
        static const uint8_t kPlain[] = {1, 2, 3, 4};
        auto cipher = key.EncryptPkcs1(kPlain);
        if (wantPrivate) {
            auto plain = key.DecryptPkcs1(cipher);
            (void)plain;
        }
    } catch (const engine::Exception&) {
    }
    return 0;
}
