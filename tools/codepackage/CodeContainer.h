// The build side of the code packages: the writer of the name-to-bytes container
// (shell/Logic/CodePackage.h has its layout and the loader's reader) and its packed form, that
// container in the LZMA-alone layout (ZipUtinity). Single-threaded.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "Logic/CodePackage.h"

namespace codepackage {

using Entry = CodePackage::Entry;

// The container bytes, entries in the given order, every name length in its shortest form.
// Throws std::invalid_argument for what the loader would not read back as given or that
// CodePackage::ReadContainer reports as odd: a repeated name, an empty name, a name with a NUL
// or one that is not UTF-8, or an entry too long for its length field.
std::vector<uint8_t> WriteContainer(const std::vector<Entry>& entries);

// WriteContainer, then ZipUtinity::Compress.
std::vector<uint8_t> Pack(const std::vector<Entry>& entries);

struct Unpacked {
    std::vector<Entry> entries;
    std::vector<CodePackage::Finding> findings;
};
// ZipUtinity::Decompress, then the loader's CodePackage::ReadContainer: its errors pass on;
// an empty payload (which the loader takes as no package) is std::runtime_error.
Unpacked Unpack(std::vector<uint8_t> packed);

}  // namespace codepackage
