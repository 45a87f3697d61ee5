#include "Core/File/PathUtil.h"

#include <filesystem>
#include <set>
#include <system_error>

#include "Core/File/FilePathMgr.h"
#include "Core/Util/Log.h"
#include "engine/core/Exceptions.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kNullPath = "path CAN'T be null";

[[noreturn]] void ThrowFileSystemError(const std::error_code& ec, const std::string& path) {
    if (ec == std::errc::no_such_file_or_directory || ec == std::errc::not_a_directory)
        throw engine::DirectoryNotFoundException("Could not find a part of the path '" + path + "'.");
    if (ec == std::errc::permission_denied || ec == std::errc::operation_not_permitted ||
        ec == std::errc::read_only_file_system)
        throw engine::UnauthorizedAccessException("Access to the path '" + path + "' is denied.");
    throw engine::IOException(ec.message() + " : '" + path + "'");
}

// The platform cuts a path at a NUL, so such a path would name another folder or file (a
// delete of "root\0/sub" would remove root): it is refused.
void RequireNoNul(const std::string& path) {
    if (path.find('\0') != std::string::npos) throw engine::ArgumentException("Null character in path.", "path");
}

std::string Join(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

void CopyLevel(const fs::path& source, const std::string& dest, const fs::path& top, std::set<fs::path>& seen) {
    try {
        PathUtil::EnsureExistDirectory(dest);
        std::error_code ec;
        const fs::path real = fs::canonical(source, ec);
        if (ec) throw fs::filesystem_error("cannot resolve", source, ec);
        if (!seen.insert(real).second) return;

        std::vector<fs::path> files, folders;
        for (const auto& entry : fs::directory_iterator(source)) {
            if (entry.is_directory())
                folders.push_back(entry.path());
            else if (entry.is_regular_file())
                files.push_back(entry.path());
        }
        for (const auto& file : files) {
            const fs::path target = fs::absolute(Join(dest, file.filename().string()));
            fs::copy_file(file, target, fs::copy_options::overwrite_existing);
        }
        for (const auto& folder : folders) {
            std::error_code eq;
            if (fs::equivalent(folder, top, eq)) continue;  // the destination inside its own source
            CopyLevel(folder, Join(dest, folder.filename().string()), top, seen);
        }
    } catch (...) {
        // The copy reports nothing to its caller; this level simply stops.
    }
}

}  // namespace

std::string PathUtil::UnifyPath(std::string_view path, bool endsWithPathSeparator) {
    if (path.empty()) throw engine::ArgumentNullException(kNullPath);
    engine::StringBuilder sb(path);
    return UnifyPath(sb, endsWithPathSeparator).ToString();
}

engine::StringBuilder& PathUtil::UnifyPath(engine::StringBuilder& path, bool endsWithPathSeparator) {
    path.Replace('\\', '/');
    if (endsWithPathSeparator) EnsureEndsWithPathSep(path);
    return path;
}

engine::StringBuilder& PathUtil::EnsureEndsWithPathSep(engine::StringBuilder& path) {
    if (path.empty())
        path.Append("./");
    else if (!EndsWithPathSeparator(path))
        path.Append('/');
    return path;
}

bool PathUtil::EndsWithPathSeparator(std::string_view path) {
    return !path.empty() && (path.back() == '/' || path.back() == '\\');
}

bool PathUtil::EndsWithPathSeparator(const engine::StringBuilder& path) { return EndsWithPathSeparator(path.str()); }

std::unique_ptr<engine::FileStream> PathUtil::OpenFileStream(const std::string& file, engine::FileMode mode,
                                                             engine::FileAccess access, engine::FileShare share) {
    if (file.empty()) throw engine::ArgumentException("file name is empty", "file");
    const auto resolved = FilePathMgr::GetInstance()->GetFullPathName(file);
    if (!resolved) return nullptr;
    return std::make_unique<engine::FileStream>(*resolved, mode, access, share);
}

void PathUtil::EnsureExistDirectory(const std::string& dir) {
    if (dir.empty()) throw engine::ArgumentException("The value cannot be an empty string.", "path");
    RequireNoNul(dir);
    std::error_code ec;
    if (fs::is_directory(dir, ec)) return;
    fs::create_directories(dir, ec);
    if (ec) ThrowFileSystemError(ec, dir);
    if (!fs::is_directory(dir, ec)) throw engine::IOException("The path '" + dir + "' is a file, not a folder.");
}

void PathUtil::EnsureExistFileDirectory(const std::string& file) {
    try {
        const std::string dir = GetDirectoryName(file);
        if (dir.empty()) {
            Log::d("[PathUtility]EnsureExistFileDirectory:" + file + " dirname is null");
            return;
        }
        EnsureExistDirectory(dir);
    } catch (...) {
        // Callers go on and let the following open report the problem.
    }
}

void PathUtil::EnsureNotExistDirectory(const std::string& dir) {
    RequireNoNul(dir);
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) return;
    fs::remove_all(dir, ec);
    if (ec) ThrowFileSystemError(ec, dir);
}

void PathUtil::EnsureNotExistFileDirectory(const std::string& file) {
    const std::string dir = GetDirectoryName(file);
    if (dir.empty()) {
        Log::d("[PathUtility]EnsureNotExistFileDirectory:" + file + " dirname is null");
        return;
    }
    EnsureNotExistDirectory(dir);
}

void PathUtil::EnsureNotExistFile(const std::string& file) {
    if (file.empty()) throw engine::ArgumentException("The value cannot be an empty string.", "path");
    RequireNoNul(file);
    std::error_code ec;
    const fs::path full = fs::absolute(file, ec);
    if (ec) ThrowFileSystemError(ec, file);
    if (!fs::is_regular_file(full, ec)) return;
    fs::remove(full, ec);
    if (ec) ThrowFileSystemError(ec, full.string());
}

void PathUtil::CopyFolder(const std::string& sourceFolder, const std::string& destFolder) {
    if (sourceFolder.find('\0') != std::string::npos || destFolder.find('\0') != std::string::npos) return;
    std::set<fs::path> seen;
    std::error_code ec;
    fs::path top = fs::absolute(destFolder, ec);
    CopyLevel(sourceFolder, destFolder, top, seen);
}

std::string PathUtil::GetDirectoryName(std::string_view path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string_view::npos) return std::string();
    if (slash == 0) return path.size() > 1 ? std::string("/") : std::string();
    return std::string(path.substr(0, slash));
}
