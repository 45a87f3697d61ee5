/*
 * Reads and writes fixed-width integers at the start of a byte array and turns bytes into hex
 * text. The readers and the writer check the length through Require first, so a short array throws
 * before a byte is touched. The unsigned 16-bit pair works by shifts and gives the same result on
 * every processor; the other readers share NativeOrder. Both hex forms end in ToHex.
 */
#include "Core/Util/ByteUtil.h"

#include <cstring>

#include "engine/core/Exceptions.h"

namespace {

void Require(size_t have, size_t need, const char* param) {
    if (have < need)
        throw engine::ArgumentException(
            "Destination array is not long enough to copy all the items in the collection. Check array index and length.",
            param);
}

template <class T>
T NativeOrder(std::span<const uint8_t> data) {
    Require(data.size(), sizeof(T), "data");
    T value;
    // memcpy instead of a pointer cast, because data need not be aligned for T.
    std::memcpy(&value, data.data(), sizeof(T));
    return value;
}

}  // namespace

uint16_t ByteUtil::ByteToUInt16(std::span<const uint8_t> data) {
    Require(data.size(), 2, "data");
    // 0x12, 0x34 gives 0x1234, whereas ByteToInt16 reads the same bytes as 0x3412 on a
    // little-endian processor.
    return static_cast<uint16_t>((data[0] << 8) | data[1]);
}

int16_t ByteUtil::ByteToInt16(std::span<const uint8_t> data) { return NativeOrder<int16_t>(data); }
uint32_t ByteUtil::ByteToUInt(std::span<const uint8_t> data) { return NativeOrder<uint32_t>(data); }
uint64_t ByteUtil::ByteToUInt64(std::span<const uint8_t> data) { return NativeOrder<uint64_t>(data); }

void ByteUtil::CopyUInt16(std::vector<uint8_t>& buffer, uint16_t data) {
    Require(buffer.size(), 2, "buffer");
    buffer[0] = static_cast<uint8_t>(data >> 8);
    buffer[1] = static_cast<uint8_t>(data & 0xFF);
}

std::string ByteUtil::BytesToHex(std::span<const uint8_t> bytes, std::string_view separator) {
    if (bytes.empty()) return "Empty Array";
    return ToHex(bytes, true, separator);
}

std::string ByteUtil::ToHex(std::span<const uint8_t> bytes, bool upperCase, std::string_view separator) {
    const char* digits = upperCase ? "0123456789ABCDEF" : "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * (2 + separator.size()));
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (i > 0) out.append(separator);
        out.push_back(digits[bytes[i] >> 4]);
        out.push_back(digits[bytes[i] & 0x0F]);
    }
    return out;
}
