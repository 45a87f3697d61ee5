// The LZMA container wrapper: packs a whole in-memory payload into the LZMA-alone layout and
// unpacks it again. The layout is 5 coder-property bytes, the uncompressed size as a signed
// 64-bit little-endian integer, then the raw LZMA stream without an end marker. The code loader
// unpacks every code package with Decompress; Compress is the writing side, offered to the game
// logic and used by the build tools.
//
// Both operations are static, keep no state between calls and may run on any thread (each call
// makes its own coder). Only a null or empty input gives false; errors of the codec are raised
// as LzmaException, an output longer than a memory stream holds as engine::IOException, a
// memory shortfall as std::bad_alloc.
#pragma once

#include "engine/core/Exceptions.h"
#include "engine/io/MemoryStream.h"

namespace GameMain::Utils {

// Raised for data the LZMA codec rejects: property bytes it does not accept, damaged data, or a
// stream that ends before the uncompressed size that its header declares.
class LzmaException : public engine::Exception {
public:
    using engine::Exception::Exception;
    const char* KindName() const noexcept override { return "LzmaException"; }
};

class ZipUtinity {
public:
    // Size of the header in front of the LZMA data: properties and the size field.
    static constexpr int kHeaderSize = 13;

    // Encodes all of msInput (from its start) into msOutput at msOutput's current position:
    // the header (properties 5D 00 00 40 00: lc 3, lp 0, pb 2, 4 MiB dictionary), then the
    // LZMA stream (32 fast bytes, BT4 match finder, no end marker). Leaves msOutput at
    // position 0. False, with nothing written, for a null or empty input.
    static bool Compress(engine::MemoryStream* msInput, engine::MemoryStream* msOutput);

    // Decodes msInput (from its start) into msOutput at msOutput's current position: exactly
    // the number of bytes that the size field declares; bytes after the stream are ignored.
    // A header shorter than 13 bytes reads as if the missing bytes were zero. A negative size
    // field means "unknown": the stream then has to end with an end marker. The size field is
    // never reserved as such: up front at most eight times the input, then the output grows as
    // it is decoded, so a size field larger than the data can yield raises LzmaException
    // without taking that much memory. Leaves msOutput at position 0. False, with msOutput
    // untouched, for a null or empty input.
    static bool Decompress(engine::MemoryStream* msInput, engine::MemoryStream* msOutput);
};

}  // namespace GameMain::Utils
