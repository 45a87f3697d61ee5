/*
 * A file stream directly over a POSIX descriptor, with no buffer of its own. The constructor
 * checks the arguments, opens the file, takes a lock that stands for the sharing mode, and only
 * then empties or positions the file. The kernel keeps the position, and mFd is -1 once closed,
 * which the other operations test before they touch the file. System failures turn into exceptions
 * that carry the path.
 */
#include "engine/io/FileStream.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/core/Exceptions.h"

namespace engine {

namespace {

const char* ModeName(FileMode mode) {
    switch (mode) {
        case FileMode::CreateNew: return "CreateNew";
        case FileMode::Create: return "Create";
        case FileMode::Open: return "Open";
        case FileMode::OpenOrCreate: return "OpenOrCreate";
        case FileMode::Truncate: return "Truncate";
        case FileMode::Append: return "Append";
    }
    return "?";
}

bool HasBit(FileShare share, FileShare bit) { return (static_cast<int>(share) & static_cast<int>(bit)) != 0; }
bool Readable(FileAccess a) { return a == FileAccess::Read || a == FileAccess::ReadWrite; }
bool Writable(FileAccess a) { return a == FileAccess::Write || a == FileAccess::ReadWrite; }

// Normalizes by text alone, without following links: "/data/a/../b.txt" becomes "/data/b.txt". If
// no absolute path can be made, the path stays as given.
std::string FullPath(const std::string& path) {
    std::error_code ec;
    auto full = std::filesystem::absolute(path, ec);
    return ec ? path : full.lexically_normal().string();
}

// Failures of an open file: the system error text with the path.
[[noreturn]] void ThrowIoError(const std::string& what, const std::string& path) { ThrowIOError(what, path, errno); }

}  // namespace

// Append defaults to write-only because the main constructor refuses it together with reading.
FileStream::FileStream(const std::string& path, FileMode mode)
    : FileStream(path, mode, mode == FileMode::Append ? FileAccess::Write : FileAccess::ReadWrite, FileShare::Read) {}

FileStream::FileStream(const std::string& path, FileMode mode, FileAccess access)
    : FileStream(path, mode, access, FileShare::Read) {}

// The buffer size and the async flag are accepted but have no effect.
FileStream::FileStream(const std::string& path, FileMode mode, FileAccess access, FileShare share, int /*bufferSize*/,
                       bool /*useAsync*/)
    : FileStream(path, mode, access, share) {}

FileStream::FileStream(const std::string& path, FileMode mode, FileAccess access, FileShare share) : mAccess(access) {
    if (path.empty()) throw ArgumentException("Empty path name is not legal.", "path");
    // The platform would cut the name at the NUL and open another file.
    if (path.find('\0') != std::string::npos) throw ArgumentException("Null character in path.", "path");
    // These modes create, empty or extend a file, which makes no sense without write access.
    if (!Writable(access) && (mode == FileMode::CreateNew || mode == FileMode::Create || mode == FileMode::Truncate ||
                              mode == FileMode::Append))
        throw ArgumentException(std::string("Combining FileMode: ") + ModeName(mode) +
                                    " with FileAccess: Read is invalid.",
                                "access");
    if (mode == FileMode::Append && Readable(access))
        throw ArgumentException("Append access can be requested only in write-only mode.", "access");
    mPath = FullPath(path);

    int flags = O_CLOEXEC;
    flags |= access == FileAccess::Read ? O_RDONLY : access == FileAccess::Write ? O_WRONLY : O_RDWR;
    switch (mode) {
        // O_EXCL makes the open fail if the name already exists, in one step with creating it.
        case FileMode::CreateNew: flags |= O_CREAT | O_EXCL; break;
        case FileMode::Create:
        case FileMode::OpenOrCreate:
        case FileMode::Append: flags |= O_CREAT; break;
        case FileMode::Open:
        case FileMode::Truncate: break;
    }
    // O_TRUNC is not used: the file is emptied only once the lock is held, so that opening a
    // file that another stream holds exclusively never destroys its content.
    int fd;
    do {
        fd = ::open(mPath.c_str(), flags, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) ThrowFileError(errno, mPath);

    struct stat st {};
    // Opening a folder for reading succeeds on POSIX, so it has to be refused here.
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(fd);
        throw UnauthorizedAccessException("Access to the path '" + mPath + "' is denied.");
    }

    // FileShare::None takes an exclusive lock, sharing without Write takes a shared one, and
    // sharing with Write takes none. Shared locks get along with each other but not with an
    // exclusive one. The lock is advisory: it binds only those who also ask for it.
    int lockKind = 0;
    if (share == FileShare::None)
        lockKind = LOCK_EX;
    else if (!HasBit(share, FileShare::Write))
        lockKind = LOCK_SH;
    if (lockKind != 0) {
        int rc;
        do {
            // LOCK_NB fails at once instead of waiting, so a conflict is reported to the caller as
            // an exception.
            rc = ::flock(fd, lockKind | LOCK_NB);
        } while (rc != 0 && errno == EINTR);
        if (rc != 0) {
            ::close(fd);
            throw IOException("The process cannot access the file '" + mPath +
                              "' because it is being used by another process.");
        }
    }

    if ((mode == FileMode::Create || mode == FileMode::Truncate) && ::ftruncate(fd, 0) != 0) {
        // The close may change errno, which ThrowIoError reads.
        const int err = errno;
        ::close(fd);
        errno = err;
        ThrowIoError("cannot truncate", mPath);
    }
    // Up to this point each failure closes fd by hand, because the destructor does not run for a
    // constructor that throws.
    mFd = fd;
    if (mode == FileMode::Append) {
        // The length at opening becomes the lower limit for Seek. With 100 bytes already there,
        // seeking to 99 throws and to 100 is allowed.
        mAppendStart = ::lseek(mFd, 0, SEEK_END);
        if (mAppendStart < 0) {
            Close();
            ThrowIoError("cannot seek", mPath);
        }
    }
}

FileStream::~FileStream() { Close(); }

// May be called repeatedly; after the first call there is no descriptor left to close.
void FileStream::Close() {
    if (mFd >= 0) {
        ::close(mFd);  // also releases the lock
        mFd = -1;
    }
}

void FileStream::ThrowIfClosed() const {
    if (mFd < 0) throw ObjectDisposedException("Cannot access a closed file.");
}

bool FileStream::CanRead() const { return mFd >= 0 && Readable(mAccess); }
bool FileStream::CanWrite() const { return mFd >= 0 && Writable(mAccess); }
bool FileStream::CanSeek() const { return mFd >= 0; }

// Asks the system each time, so changes made through other descriptors are seen.
int64_t FileStream::Length() const {
    ThrowIfClosed();
    struct stat st {};
    if (::fstat(mFd, &st) != 0) ThrowIoError("cannot read the length", mPath);
    return st.st_size;
}

int64_t FileStream::Position() const {
    ThrowIfClosed();
    const off_t pos = ::lseek(mFd, 0, SEEK_CUR);
    if (pos < 0) ThrowIoError("cannot read the position", mPath);
    return pos;
}

// A negative position is an argument error here, whereas Seek reports a target before the start as
// an IOException.
void FileStream::SetPosition(int64_t position) {
    if (position < 0) throw ArgumentOutOfRangeException("value", "Non-negative number required.");
    Seek(position, SeekOrigin::Begin);
}

// Turns the offset into an absolute target first, so that both limits are tested before the
// position moves. With a length of 100, an offset of -10 from the end gives 90. A target past the
// end is accepted and does not change the length by itself.
int64_t FileStream::Seek(int64_t offset, SeekOrigin origin) {
    ThrowIfClosed();
    int64_t base = 0;
    if (origin == SeekOrigin::Current)
        base = Position();
    else if (origin == SeekOrigin::End)
        base = Length();
    const int64_t target = base + offset;
    if (target < 0) throw IOException("An attempt was made to move the position before the beginning of the stream.");
    if (mAppendStart >= 0 && target < mAppendStart)
        throw IOException("Unable seek backward to overwrite data that previously existed in a file opened in Append mode.");
    if (::lseek(mFd, target, SEEK_SET) < 0) ThrowIoError("cannot seek", mPath);
    return target;
}

void FileStream::SetLength(int64_t length) {
    ThrowIfClosed();
    if (length < 0) throw ArgumentOutOfRangeException("value", "Non-negative number required.");
    if (!CanWrite()) throw NotSupportedException("Stream does not support writing.");
    // Growing the file fills it with zeros. The position stays where it was, even if it now lies
    // past the end.
    if (::ftruncate(mFd, length) != 0) ThrowIoError("cannot set the length", mPath);
}

// Makes one successful read at most, so the result may be less than count. For a count above 0, a
// result of 0 means the end of the file.
int FileStream::Read(std::span<uint8_t> buffer, int offset, int count) {
    CheckRange(buffer.size(), offset, count);
    ThrowIfClosed();
    if (!CanRead()) throw NotSupportedException("Stream does not support reading.");
    if (count == 0) return 0;
    ssize_t n;
    do {
        n = ::read(mFd, buffer.data() + offset, static_cast<size_t>(count));
    } while (n < 0 && errno == EINTR);
    if (n < 0) ThrowIoError("read failed", mPath);
    return static_cast<int>(n);
}

// Repeats until all of count is written, since the system may take less at a time. If it throws
// midway, the bytes written before stay in the file.
void FileStream::Write(std::span<const uint8_t> buffer, int offset, int count) {
    CheckRange(buffer.size(), offset, count);
    ThrowIfClosed();
    if (!CanWrite()) throw NotSupportedException("Stream does not support writing.");
    const uint8_t* p = buffer.data() + offset;
    size_t left = static_cast<size_t>(count);
    while (left > 0) {
        const ssize_t n = ::write(mFd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            ThrowIoError("write failed", mPath);
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
}

// Written bytes are already with the system, so a plain flush has nothing to do; only flushToDisk
// forces them onto the device. A read-only stream skips that.
void FileStream::Flush(bool flushToDisk) {
    ThrowIfClosed();
    if (flushToDisk && CanWrite() && ::fsync(mFd) != 0) ThrowIoError("fsync failed", mPath);
}

}  // namespace engine
