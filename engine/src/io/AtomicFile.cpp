/*
 * Replaces a file as a whole: the bytes go to a temporary beside the target, and Commit flushes
 * it, renames it over the target and flushes the folder. Until the rename the target keeps its old
 * content. An exclusive lock on the temporary makes writers of one target take turns. An open mFd
 * means that the write is still in progress; a writer destroyed in that state removes its
 * temporary.
 */
#include "engine/io/AtomicFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "engine/core/Exceptions.h"

namespace engine {
namespace {

// A bare name such as "a.txt" has no parent, so the current folder stands in for it.
std::string FolderOf(const std::string& path) {
    std::string parent = std::filesystem::path(path).parent_path().string();
    return parent.empty() ? std::string(".") : parent;
}

// Opens the temporary and holds its lock. A writer that waited for the lock may find that the
// one before it renamed the file it opened over the target: then it opens the name afresh, so
// it never truncates a committed file.
int OpenLockedTemporary(const std::string& temp) {
    for (;;) {
        // Opened without O_TRUNC, because another writer may still be filling this file; it is
        // emptied only under the lock.
        int fd = ::open(temp.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (fd < 0) ThrowIOError("cannot create", temp, errno);
        while (::flock(fd, LOCK_EX) != 0) {
            if (errno != EINTR) {
                int err = errno;
                ::close(fd);
                ThrowIOError("cannot lock", temp, err);
            }
        }
        struct stat opened {}, named {};
        // Device and inode together identify a file. If the name is gone, stat fails, and that
        // leads to another round too.
        if (::fstat(fd, &opened) == 0 && ::stat(temp.c_str(), &named) == 0 && opened.st_dev == named.st_dev &&
            opened.st_ino == named.st_ino) {
            // Clears what an interrupted writer may have left behind.
            if (::ftruncate(fd, 0) != 0) {
                int err = errno;
                ::close(fd);
                ThrowIOError("cannot empty", temp, err);
            }
            return fd;
        }
        ::close(fd);
    }
}

}  // namespace

// The same folder keeps the rename within one file system, and the fixed name makes all writers of
// a target meet at one lock.
std::string AtomicFileWriter::TemporaryPathOf(const std::string& targetPath) { return targetPath + ".tmp"; }

AtomicFileWriter::AtomicFileWriter(std::string targetPath)
    : mTarget(std::move(targetPath)), mTemp(TemporaryPathOf(mTarget)) {
    // The system calls take C strings and would stop at the NUL, acting on a shorter name.
    if (mTarget.find('\0') != std::string::npos) throw ArgumentException("Illegal characters in path.", "path");
    std::error_code ec;
    std::filesystem::create_directories(FolderOf(mTarget), ec);
    if (ec) ThrowIOError("cannot create the folder of", mTarget, ec.value());
    mFd = OpenLockedTemporary(mTemp);
}

AtomicFileWriter::~AtomicFileWriter() { Abandon(); }

void AtomicFileWriter::Write(std::span<const uint8_t> bytes) {
    Write(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// Loops because a write may take only part of the bytes. A failure leaves the writer open, so its
// destructor still drops the temporary.
void AtomicFileWriter::Write(std::string_view bytes) {
    if (mFd < 0) throw InvalidOperationException("The write of '" + mTarget + "' has ended.");
    while (!bytes.empty()) {
        ssize_t n = ::write(mFd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            ThrowIOError("cannot write", mTemp, errno);
        }
        bytes.remove_prefix(static_cast<size_t>(n));
        mWritten += static_cast<uint64_t>(n);
    }
}

void AtomicFileWriter::Commit() {
    if (mFd < 0) throw InvalidOperationException("The write of '" + mTarget + "' has ended.");
    // Flushed before the rename; otherwise a crash could leave the target's name on content that
    // never reached the disk.
    if (::fsync(mFd) != 0) ThrowIOError("cannot flush", mTemp, errno);
    // Renamed while the lock is held, so the next writer of this target sees a new file.
    if (::rename(mTemp.c_str(), mTarget.c_str()) != 0) ThrowIOError("cannot replace", mTarget, errno);
    ::close(mFd);
    // Marked as ended before the folder is flushed: if that throws, the target is already
    // replaced, and Abandon must not unlink a temporary that may by now be another writer's.
    mFd = -1;
    if (!SyncFolder(FolderOf(mTarget))) ThrowIOError("cannot flush the folder of", mTarget, errno);
}

// Unlinks while the lock is still held. Closing first would let the next writer lock the file and
// then lose its name.
void AtomicFileWriter::Abandon() {
    if (mFd < 0) return;
    ::unlink(mTemp.c_str());
    ::close(mFd);
    mFd = -1;
}

void WriteFileAtomically(const std::string& path, std::string_view bytes) {
    AtomicFileWriter writer(path);
    writer.Write(bytes);
    writer.Commit();
}

void WriteFileAtomically(const std::string& path, std::span<const uint8_t> bytes) {
    WriteFileAtomically(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

bool SyncFolder(const std::string& folderPath) {
    int fd = ::open(folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = ::fsync(fd) == 0;
    // Commit reports errno after this returns, so the close must not change it.
    int err = errno;
    ::close(fd);
    errno = err;
    return ok;
}

}  // namespace engine
