#include "Core/Util/Utf8Lossy.h"

#include <string_view>

#include "engine/io/Encoding.h"

namespace Util {

namespace {
std::string_view AsText(std::span<const uint8_t> bytes) {
    return std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}
}  // namespace

bool Utf8Lossy::IsWellFormed(std::span<const uint8_t> bytes) { return engine::utf8::IsWellFormed(AsText(bytes)); }

std::string Utf8Lossy::Decode(std::span<const uint8_t> bytes) { return engine::utf8::Sanitize(AsText(bytes)); }

std::string Utf8Lossy::Decode(std::string&& bytes) { return engine::utf8::Sanitize(std::move(bytes)); }

}  // namespace Util
