#include "engine/core/Exceptions.h"

#include <execinfo.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <span>

#include "engine/core/Console.h"

namespace engine {

Exception::Exception(std::string message) : mMessage(std::move(message)) {
    // Frame 0 is this constructor.
    void* frames[kMaxFrames + 1];
    const int count = backtrace(frames, kMaxFrames + 1);
    mFrameCount = count > 1 ? count - 1 : 0;
    std::copy(frames + 1, frames + 1 + mFrameCount, mFrames.begin());
}

std::string Exception::StackTrace() const {
    return FormatStackTrace(std::span<void* const>(mFrames.data(), static_cast<size_t>(mFrameCount)));
}

std::string ExceptionText(const std::exception& e) {
    if (auto* ex = dynamic_cast<const Exception*>(&e)) return std::string(ex->KindName()) + ": " + ex->Message();
    return std::string("Exception: ") + e.what();
}

void ThrowFileError(int err, const std::string& path) {
    switch (err) {
        case ENOENT: {
            // The class library tells a missing folder from a missing file.
            std::error_code ec;
            auto parent = std::filesystem::path(path).parent_path();
            if (!parent.empty() && !std::filesystem::is_directory(parent, ec))
                throw DirectoryNotFoundException("Could not find a part of the path '" + path + "'.");
            throw FileNotFoundException("Could not find file '" + path + "'.");
        }
        case ENOTDIR: throw DirectoryNotFoundException("Could not find a part of the path '" + path + "'.");
        case EACCES:
        case EPERM:
        case EISDIR:
        case EROFS: throw UnauthorizedAccessException("Access to the path '" + path + "' is denied.");
        case EEXIST: throw IOException("The file '" + path + "' already exists.");
        default: throw IOException(std::string(std::strerror(err)) + " : '" + path + "'");
    }
}

void ThrowIOError(std::string_view what, const std::string& path, int err) {
    throw IOException(std::string(what) + " '" + path + "': " + std::strerror(err));
}

}  // namespace engine
