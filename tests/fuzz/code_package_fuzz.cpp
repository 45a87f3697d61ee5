// Bytes as the code loader's container (after the LZMA layer). The reader must give entries or
// one of the class library's errors; a container in which it finds nothing odd must be exactly
// what the build's writer makes of those entries, and the writer must accept them.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_set>
#include <vector>

#include "CodeContainer.h"
#include "Logic/CodePackage.h"
#include "engine/core/Exceptions.h"
#include "engine/io/MemoryStream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> bytes(data, data + size);
    std::vector<CodePackage::Finding> findings;
    std::vector<CodePackage::Entry> entries;
    try {
        entries = CodePackage::ReadContainer(std::make_unique<engine::MemoryStream>(bytes, false), &findings);
    } catch (const engine::Exception&) {
        return 0;
    }
    std::unordered_set<std::string> names;
    for (const auto& e : entries)
        if (!names.insert(e.name).second) __builtin_trap();
    if (findings.empty() && codepackage::WriteContainer(entries) != bytes) __builtin_trap();
    return 0;
}
