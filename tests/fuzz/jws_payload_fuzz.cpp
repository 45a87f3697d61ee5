// DecodeJwsPayload on any text: it must never throw and must always give well-formed UTF-8.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "Core/Util/JWSUtil.h"
#include "Core/Util/Utf8Lossy.h"
#include "engine/core/Console.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        engine::Console::SetSink([](const engine::ConsoleLine&) {});
        return true;
    }();
    (void)quiet;
    std::string payload = Util::JWSUtil::DecodeJwsPayload(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!Util::Utf8Lossy::IsWellFormed({reinterpret_cast<const uint8_t*>(payload.data()), payload.size()}))
        __builtin_trap();
    return 0;
}
