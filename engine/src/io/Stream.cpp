/*
 * Builds the single-byte calls on the range overloads and holds the bounds check for such
 * overloads.
 */
#include "engine/io/Stream.h"

#include "engine/core/Exceptions.h"

namespace engine {

int Stream::ReadByte() {
    uint8_t b = 0;
    // Bytes come back as 0 to 255, which leaves -1 free to mark the end.
    return Read(std::span<uint8_t>(&b, 1), 0, 1) == 1 ? b : -1;
}

void Stream::WriteByte(uint8_t value) { Write(std::span<const uint8_t>(&value, 1), 0, 1); }

void Stream::CheckRange(size_t bufferSize, int offset, int count) {
    if (offset < 0) throw ArgumentOutOfRangeException("offset", "Non-negative number required.");
    if (count < 0) throw ArgumentOutOfRangeException("count", "Non-negative number required.");
    // Subtracting avoids an overflow of offset + count: size 10, offset 8 and count 3 leave 2 and
    // throw, while offset 10 with count 0 passes.
    if (static_cast<size_t>(offset) > bufferSize || bufferSize - static_cast<size_t>(offset) < static_cast<size_t>(count))
        throw ArgumentException(
            "Offset and length were out of bounds for the array or count is greater than the number of elements from "
            "index to the end of the source collection.");
}

}  // namespace engine
