/*
 * Captures the call stack when an engine exception is built and maps error numbers to exception
 * types. The constructor stores only raw return addresses; they become text when StackTrace passes
 * them to FormatStackTrace. ThrowFileError picks the type from an errno value, while ThrowIOError
 * throws an IOException whatever the error is.
 */
#include "engine/core/Exceptions.h"

#include <execinfo.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "engine/core/Console.h"

namespace engine {

Exception::Exception(std::string message) : mMessage(std::move(message)) {
    // The four spare slots make up for leading frames that are skipped below, so a deep stack can
    // still fill kMaxFrames.
    constexpr int kRoom = kMaxFrames + 4;
    void* frames[kRoom];
    const int count = backtrace(frames, kRoom);
    // Start at this constructor's caller, past whatever frames the unwinder itself adds (a
    // sanitizer's interceptor, for one); when that is not found, past this constructor.
    void* const caller = __builtin_extract_return_addr(__builtin_return_address(0));
    int first = 0;
    while (first < count && frames[first] != caller) ++first;
    // With an empty capture this gives 0 instead of 1, so count - first cannot go negative.
    if (first == count) first = std::min(count, 1);
    mFrameCount = std::min(count - first, kMaxFrames);
    std::copy(frames + first, frames + first + mFrameCount, mFrames.begin());
}

std::string Exception::StackTrace() const { return FormatStackTrace(Frames()); }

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
            // A bare name such as "a.txt" has an empty parent and counts as a missing file. The
            // overload with ec returns false on an error instead of throwing a filesystem_error of
            // its own.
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
