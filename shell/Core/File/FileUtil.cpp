#include "Core/File/FileUtil.h"

#include <filesystem>

#include "Core/File/FilePathMgr.h"
#include "Core/File/PathUtil.h"
#include "engine/core/Exceptions.h"

using engine::Encoding;
using engine::FileAccess;
using engine::FileMode;
using engine::FileShare;

std::unique_ptr<engine::FileStream> FileUtil::OpenFileStream(const std::string& file, FileMode mode, FileAccess access,
                                                             FileShare share) {
    if (file.empty()) throw engine::ArgumentException("file name is empty", "file");
    if (PathUtil::IsPathRooted(file)) return std::make_unique<engine::FileStream>(file, mode, access, share);
    const auto resolved = FilePathMgr::GetInstance()->GetFullPathName(file);
    return std::make_unique<engine::FileStream>(resolved ? *resolved : file, mode, access, share);
}

std::unique_ptr<engine::BinaryReader> FileUtil::OpenBinaryReader(const std::string& file) {
    return OpenBinaryReader(file, FileMode::Open, FileAccess::Read, FileShare::Read, Encoding::UTF8());
}

std::unique_ptr<engine::BinaryReader> FileUtil::OpenBinaryReader(const std::string& file, FileMode mode,
                                                                 FileAccess access, FileShare share,
                                                                 const Encoding& encoding) {
    return std::make_unique<engine::BinaryReader>(OpenFileStream(file, mode, access, share), encoding);
}

std::unique_ptr<engine::BinaryReader> FileUtil::OpenBinaryReader(const std::string& file, int64_t& length) {
    return OpenBinaryReader(file, length, FileMode::Open, FileAccess::Read, FileShare::Read, Encoding::UTF8());
}

std::unique_ptr<engine::BinaryReader> FileUtil::OpenBinaryReader(const std::string& file, int64_t& length,
                                                                 FileMode mode, FileAccess access, FileShare share,
                                                                 const Encoding& encoding) {
    auto stream = OpenFileStream(file, mode, access, share);
    length = stream->Length();
    return std::make_unique<engine::BinaryReader>(std::move(stream), encoding);
}

std::unique_ptr<engine::BinaryWriter> FileUtil::OpenBinaryWriter(const std::string& file) {
    return OpenBinaryWriter(file, FileMode::Append, FileAccess::Write, FileShare::None, Encoding::UTF8());
}

std::unique_ptr<engine::BinaryWriter> FileUtil::OpenBinaryWriter(const std::string& file, FileMode mode,
                                                                 FileAccess access, FileShare share,
                                                                 const Encoding& encoding) {
    return std::make_unique<engine::BinaryWriter>(OpenFileStream(file, mode, access, share), encoding);
}

std::unique_ptr<engine::StreamReader> FileUtil::OpenTextReader(const std::string& file) {
    return OpenTextReader(file, FileMode::Open, FileAccess::Read, FileShare::Read, Encoding::UTF8());
}

std::unique_ptr<engine::StreamReader> FileUtil::OpenTextReader(const std::string& file, FileMode mode,
                                                               FileAccess access, FileShare share,
                                                               const Encoding& encoding) {
    return std::make_unique<engine::StreamReader>(OpenFileStream(file, mode, access, share), encoding, true);
}

std::unique_ptr<engine::StreamWriter> FileUtil::OpenTextWriter(const std::string& file) {
    return OpenTextWriter(file, FileMode::Append, FileAccess::Write, FileShare::None, Encoding::UTF8());
}

std::unique_ptr<engine::StreamWriter> FileUtil::OpenTextWriter(const std::string& file, FileMode mode,
                                                               FileAccess access, FileShare share,
                                                               const Encoding& encoding) {
    return std::make_unique<engine::StreamWriter>(OpenFileStream(file, mode, access, share), encoding);
}

void FileUtil::EnsureFileExists(const std::string& file) {
    if (file.empty()) throw engine::ArgumentException("file name is empty", "file");
    std::error_code ec;
    if (std::filesystem::is_regular_file(file, ec)) return;
    const std::string dir = PathUtil::GetDirectoryName(file);
    if (!dir.empty()) PathUtil::EnsureExistDirectory(dir);
    OpenFileStream(file, FileMode::OpenOrCreate, FileAccess::Read, FileShare::Read)->Close();
}

std::string FileUtil::loadMapConfig(const std::string& fileName) {
    auto reader = OpenTextReader(fileName, FileMode::Open, FileAccess::Read, FileShare::Read, Encoding::UTF8());
    std::string text = reader->ReadToEnd();
    reader->Close();
    return text;
}
