// RSAKeyValue XML text -> key numbers -> RSA key -> one encryption, and back to XML. Expected
// failures are the engine's exception kinds; anything else is a finding.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "Core/Util/RsaKey.h"
#include "Core/Util/RsaKeyFormats.h"
#include "engine/core/Exceptions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view xml(reinterpret_cast<const char*>(data), size);
    try {
        Util::RsaKeyParts parts = Util::RsaKeyFormats::ParseXml(xml);
        // What was read must read back the same.
        Util::RsaKeyParts again = Util::RsaKeyFormats::ParseXml(Util::RsaKeyFormats::ToXml(parts, parts.HasPrivate()));
        if (again.modulus != parts.modulus || again.exponent != parts.exponent || again.d.bytes() != parts.d.bytes())
            __builtin_trap();
        Util::RsaKey key = Util::RsaKey::Import(parts);
        static const uint8_t kPlain[] = {'x'};
        (void)key.EncryptPkcs1(kPlain);
    } catch (const engine::Exception&) {
    }
    return 0;
}
