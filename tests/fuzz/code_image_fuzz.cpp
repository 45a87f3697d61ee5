// Feeds arbitrary bytes to the code loader's image checks: they must answer a status, never read
// outside the image, and accept an image only with a marker name of the allowed form.
#include <cstddef>
#include <cstdint>
#include <span>

#include "engine/runtime/CodeLoader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto info = engine::InspectCodeImage(std::span<const uint8_t>(data, size));
    if (info.status == engine::CodeImageStatus::Ok) {
        if (info.name.empty() || info.name.size() > 64 || !info.detail.empty()) __builtin_trap();
    } else if (info.detail.empty()) {
        __builtin_trap();
    }
    return 0;
}
