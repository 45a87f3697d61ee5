// PEM public-key text -> DER SubjectPublicKeyInfo walk -> RSA key -> one encryption. Expected
// failures are the engine's exception kinds; anything else (a crash, another exception, a
// sanitizer report) is a finding.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "Core/Util/RsaKey.h"
#include "Core/Util/RsaKeyFormats.h"
#include "engine/core/Exceptions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view pem(reinterpret_cast<const char*>(data), size);
    try {
        Util::RsaKeyParts parts = Util::RsaKeyFormats::ParsePemPublicKey(pem);
        Util::RsaKey key = Util::RsaKey::Import(parts);
        static const uint8_t kPlain[] = {'x'};
        auto cipher = key.EncryptPkcs1(kPlain);
        if (cipher.size() != key.Size()) __builtin_trap();
    } catch (const engine::Exception&) {
    }
    return 0;
}
