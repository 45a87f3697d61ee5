// Readers of 16-, 32- and 64-bit values over byte arrays, a 16-bit big-endian writer and a hex
// dump, and the byte view of a text and the hex text of bytes that the crypto helpers share.
// Static, stateless, any thread. An array too short for the value is an
// engine::ArgumentException.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class ByteUtil {
public:
    // data[0] is the high byte.
    static uint16_t ByteToUInt16(std::span<const uint8_t> data);
    // The first bytes in the processor's byte order (little-endian on every target we build).
    static int16_t ByteToInt16(std::span<const uint8_t> data);
    static uint32_t ByteToUInt(std::span<const uint8_t> data);
    static uint64_t ByteToUInt64(std::span<const uint8_t> data);
    // High byte into buffer[0], low byte into buffer[1].
    static void CopyUInt16(std::vector<uint8_t>& buffer, uint16_t data);
    // "0A-FF" style: two upper-case hex digits per byte, the separator between bytes;
    // "Empty Array" for no bytes.
    static std::string BytesToHex(std::span<const uint8_t> bytes, std::string_view separator);

    // The UTF-8 bytes of a text, and bytes seen as text, without a copy.
    static std::span<const uint8_t> AsBytes(std::string_view text) noexcept {
        return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
    }
    static std::string_view AsText(std::span<const uint8_t> bytes) noexcept {
        return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
    }
    // Two hex digits per byte ("0a1f", or "0A1F" upper-case), the separator between bytes; the
    // empty text for no bytes. MD5 and HMAC texts are the lower-case form.
    static std::string ToHex(std::span<const uint8_t> bytes, bool upperCase = false, std::string_view separator = {});
};
