// Feeds arbitrary bytes to the LZMA container reader: it must return or raise its error kinds,
// never crash, hang or reserve memory the data cannot fill.
#include <cstddef>
#include <cstdint>
#include <span>

#include "Compression/ZipUtinity.h"
#include "engine/core/Exceptions.h"
#include "engine/io/MemoryStream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    engine::MemoryStream in(std::span<const uint8_t>(data, size), false);
    engine::MemoryStream out(static_cast<int64_t>(size));
    try {
        bool ok = GameMain::Utils::ZipUtinity::Decompress(&in, &out);
        if (ok != (size > 0)) __builtin_trap();
        if (out.Position() != 0) __builtin_trap();
    } catch (const GameMain::Utils::LzmaException&) {
    } catch (const engine::IOException&) {
    }
    return 0;
}
