// The checkout's top folder, for benchmarks that read its data files (test descriptions, demo
// scenes). __FILE__ is relative to the build folder when the build gives relative paths.
#pragma once

#include <filesystem>

inline std::filesystem::path RepoFolder() {
    std::filesystem::path p(__FILE__);
    if (p.is_relative()) p = std::filesystem::canonical("/proc/self/exe").parent_path().parent_path() / p;
    return p.lexically_normal().parent_path().parent_path().parent_path();
}
