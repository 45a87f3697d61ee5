// A scratch folder for fuzz targets that need files: made once per process on a memory file
// system where there is one (so that saves cost no disk flushes), removed when the process ends.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace fuzzsupport {

inline const std::filesystem::path& ScratchFolder(const std::string& name) {
    static const std::filesystem::path folder = [&name] {
        namespace fs = std::filesystem;
        std::string base = (fs::is_directory("/dev/shm") ? std::string("/dev/shm") : fs::temp_directory_path().string()) +
                           "/" + name + "_XXXXXX";
        if (!mkdtemp(base.data())) std::abort();
        return fs::path(base);
    }();
    static const bool cleanup = [] {
        return std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(folder, ec);
        }) == 0;
    }();
    (void)cleanup;
    return folder;
}

}  // namespace fuzzsupport
