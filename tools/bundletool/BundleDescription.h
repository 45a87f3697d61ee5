// The bundle tool's description file: which bundles to write, what each holds, their direct
// dependencies, which are stored encrypted, and whether to write the manifest bundle. The
// schema is in docs/BUNDLE_FORMAT.md. Build-side only; single-threaded.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace bundletool {

struct Options {
    // Whole-file AES-CBC (PKCS#7) for bundles marked "encrypted": the Base64 texts of the key and
    // of the IV, the forms the game's settings hold them in.
    std::optional<std::string> aesKey;
    std::optional<std::string> aesIv;
};

// Deepest JSON nesting a description may have (about 60 levels of template nodes).
constexpr int kMaxDescriptionDepth = 128;

// Writes every bundle of the description (and the manifest bundle unless it is turned off)
// under outDir; relative "file" sources are read from the description's folder. Returns the
// files written, relative to outDir, each replaced whole. The description's structure is checked
// before the first file is written, and nothing is written when it is refused: JSON nested
// deeper than kMaxDescriptionDepth, a bundle name that is empty, absolute, holds a NUL or a '.'
// or '..' part, a bundle described twice or named like the manifest bundle, a dependency on a
// bundle it does not describe, on itself or in a cycle, an "encrypted" that is not a boolean.
// Raises std::runtime_error with a message naming the problem; an asset that cannot be built
// (found while building) raises too.
std::vector<std::string> BuildFromDescription(const std::filesystem::path& descriptionFile,
                                              const std::filesystem::path& outDir, const Options& options);

}  // namespace bundletool
