// The code loader's name-to-bytes container, build side: a signed 32-bit little-endian entry
// count, then per entry the name's byte length in 7-bit groups (lowest first, top bit = more),
// the UTF-8 name, a signed 32-bit little-endian data length and the data. Names are distinct.
// The packed form is that container in the LZMA-alone layout (ZipUtinity).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace codepackage {

using Entry = std::pair<std::string, std::vector<uint8_t>>;

// The container bytes; throws std::invalid_argument for a repeated name or an entry too long
// for its length field.
std::vector<uint8_t> WriteContainer(const std::vector<Entry>& entries);
// Reads a container back by the code loader's rules: a count of 0 or less is no entries, data
// that runs past the end keeps what is there, bytes after the last entry are ignored. Throws
// std::runtime_error for a stream that ends inside a count, name or length, a negative data
// length or a repeated name.
std::vector<Entry> ReadContainer(std::span<const uint8_t> bytes);

// WriteContainer, then ZipUtinity::Compress.
std::vector<uint8_t> Pack(const std::vector<Entry>& entries);
// ZipUtinity::Decompress, then ReadContainer.
std::vector<Entry> Unpack(std::span<const uint8_t> packed);

}  // namespace codepackage
