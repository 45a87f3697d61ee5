// The class library's file stream over the platform's files, with its open modes, access and
// sharing flags.
//
// Modes: CreateNew (fails when the file exists), Create (new or truncated), Open (must exist),
// OpenOrCreate, Truncate (must exist, emptied), Append (open or create, write at the end; seeking
// before the old end is refused). Missing files and folders, refused access and a folder given
// as a file are the class library's errors (FileNotFoundException, DirectoryNotFoundException,
// UnauthorizedAccessException, IOException), with the full path in the message.
//
// Sharing is mapped onto advisory whole-file locks (flock), which every stream of this class
// takes, so streams in this process and in others see each other:
//   FileShare::None                    exclusive lock: no other stream may have the file open;
//   a share without Write (Read, ...)  shared lock: other such streams coexist, but not a
//                                      stream that allows no sharing;
//   a share with Write                 no lock.
// So "open existing for reading, others may read" and "append, no sharing" exclude each other
// both ways, as on the platform the game was written for; a failed lock is an IOException
// ("... because it is being used by another process."), raised at once, never a wait. Locks of
// programs that do not take them are not seen.
//
// The stream is unbuffered: every range read and write is one call into the platform (the
// readers and writers on top buffer). Flush(true) also forces the bytes to the disk.
#pragma once

#include <cstdint>
#include <string>

#include "engine/io/Stream.h"

namespace engine {

enum class FileMode { CreateNew = 1, Create = 2, Open = 3, OpenOrCreate = 4, Truncate = 5, Append = 6 };
enum class FileAccess { Read = 1, Write = 2, ReadWrite = 3 };
// Bit flags, as in the class library.
enum class FileShare { None = 0, Read = 1, Write = 2, ReadWrite = 3, Delete = 4 };

class FileStream : public Stream {
public:
    // Access defaults to Write for Append and ReadWrite otherwise; sharing to Read.
    FileStream(const std::string& path, FileMode mode);
    FileStream(const std::string& path, FileMode mode, FileAccess access);
    FileStream(const std::string& path, FileMode mode, FileAccess access, FileShare share);
    // The buffer size and the asynchronous flag are accepted for the class library's shape; this
    // platform's stream is synchronous and unbuffered.
    FileStream(const std::string& path, FileMode mode, FileAccess access, FileShare share, int bufferSize,
               bool useAsync);
    ~FileStream() override;

    // The absolute path of the file.
    const std::string& Name() const noexcept { return mPath; }

    bool CanRead() const override;
    bool CanWrite() const override;
    bool CanSeek() const override;
    int64_t Length() const override;
    int64_t Position() const override;
    void SetPosition(int64_t position) override;
    int64_t Seek(int64_t offset, SeekOrigin origin) override;
    void SetLength(int64_t length) override;
    int Read(std::span<uint8_t> buffer, int offset, int count) override;
    void Write(std::span<const uint8_t> buffer, int offset, int count) override;
    void Flush() override {}
    void Flush(bool flushToDisk);
    void Close() override;

private:
    void ThrowIfClosed() const;

    std::string mPath;
    int mFd = -1;
    FileAccess mAccess;
    int64_t mAppendStart = -1;  // Append mode: the end of the file at open
};

}  // namespace engine
