/*
 * Thin adapters that pass bytes, viewed as text, to the engine's UTF-8 routines; the rvalue
 * overload moves its string in instead of viewing it.
 */
#include "Core/Util/Utf8Lossy.h"

#include <string_view>

#include "Core/Util/ByteUtil.h"
#include "engine/io/Encoding.h"

namespace Util {

bool Utf8Lossy::IsWellFormed(std::span<const uint8_t> bytes) { return engine::utf8::IsWellFormed(ByteUtil::AsText(bytes)); }

std::string Utf8Lossy::Decode(std::span<const uint8_t> bytes) { return engine::utf8::Sanitize(ByteUtil::AsText(bytes)); }

std::string Utf8Lossy::Decode(std::string&& bytes) { return engine::utf8::Sanitize(std::move(bytes)); }

}  // namespace Util
