/*
 * Stands in for the C library's file-changing calls, so that changes can be counted and the
 * process ended at a chosen one. The wrappers take a number from one shared counter through
 * Count(), call Die() when it is the target, and otherwise make the raw system call, because
 * calling the library function by name would enter the wrapper again. Arm() has to run before
 * other threads start, since the targets are plain variables read without a lock. Frame() is a
 * separate trigger that looks only at the frame number.
 */
#include "KillSwitch.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

namespace killswitch {
namespace {

std::atomic<uint64_t> gOps{0};
// Zero means off: changes are numbered from 1, so 0 can never be reached.
uint64_t gKillOp = 0;
int64_t gKillFrame = 0;
uint64_t gSeed = 0;

[[noreturn]] void Die() {
    // SIGKILL cannot be caught, so no destructor, exit handler or stdio flush tidies up the files
    // first.
    syscall(SYS_kill, syscall(SYS_getpid), SIGKILL);
    for (;;) pause();
}

// Counts one change; true when it is the one to die at.
bool Count() { return (gOps.fetch_add(1) + 1) == gKillOp && gKillOp != 0; }

// readlink does not terminate its result, so the suffix is compared by the returned length.
bool IsTemporary(int fd) {
    char link[64], path[4096];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = syscall(SYS_readlink, link, path, sizeof path - 1);
    if (n < 4) return false;
    return std::memcmp(path + n - 4, ".tmp", 4) == 0;
}

// A failed fstat counts as "not regular", so writes to pipes and sockets are not numbered.
bool IsRegularFile(int fd) {
    struct stat st {};
    return syscall(SYS_fstat, fd, &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

void Arm() {
    if (const char* v = std::getenv("HU_KILL_OP")) gKillOp = std::strtoull(v, nullptr, 10);
    if (const char* v = std::getenv("HU_KILL_FRAME")) gKillFrame = std::strtoll(v, nullptr, 10);
    if (const char* v = std::getenv("HU_KILL_SEED")) gSeed = std::strtoull(v, nullptr, 10);
}

void Frame(int64_t frame) {
    if (gKillFrame != 0 && frame == gKillFrame) Die();
}

uint64_t Operations() { return gOps.load(); }

// The part of a write that lands before the kill: anything from nothing to all but one byte.
size_t TornLength(size_t n) {
    if (n <= 1) return 0;
    std::mt19937_64 rng(gSeed);
    // The remainder is at most n - 1: a 4096-byte write lands 0 to 4095 bytes.
    return static_cast<size_t>(rng() % n);
}

}  // namespace killswitch

using killswitch::Count;
using killswitch::Die;

extern "C" {

ssize_t write(int fd, const void* buf, size_t n) {
    if (killswitch::IsRegularFile(fd) && Count()) {
        if (killswitch::IsTemporary(fd)) syscall(SYS_write, fd, buf, killswitch::TornLength(n));
        Die();
    }
    return syscall(SYS_write, fd, buf, n);
}

ssize_t pwrite64(int fd, const void* buf, size_t n, off_t offset) {
    if (killswitch::IsRegularFile(fd) && Count()) Die();
    return syscall(SYS_pwrite64, fd, buf, n, offset);
}

int fsync(int fd) {
    if (Count()) Die();
    return static_cast<int>(syscall(SYS_fsync, fd));
}

int fdatasync(int fd) {
    if (Count()) Die();
    return static_cast<int>(syscall(SYS_fdatasync, fd));
}

int ftruncate(int fd, off_t length) {
    if (Count()) Die();
    return static_cast<int>(syscall(SYS_ftruncate, fd, length));
}

int rename(const char* from, const char* to) {
    if (Count()) Die();
    return static_cast<int>(syscall(SYS_rename, from, to));
}

int renameat(int fromDir, const char* from, int toDir, const char* to) {
    if (Count()) Die();
    return static_cast<int>(syscall(SYS_renameat, fromDir, from, toDir, to));
}

int unlink(const char* path) {
    if (Count()) Die();
    return static_cast<int>(syscall(SYS_unlink, path));
}

int unlinkat(int dir, const char* path, int flags) {
    if (Count()) Die();
    return static_cast<int>(syscall(SYS_unlinkat, dir, path, flags));
}

int remove(const char* path) {
    if (Count()) Die();
    long rc = syscall(SYS_unlink, path);
    // unlink refuses a folder, so rmdir follows; both belong to one counted change.
    if (rc != 0 && (errno == EISDIR || errno == EPERM)) rc = syscall(SYS_rmdir, path);
    return static_cast<int>(rc);
}

int rmdir(const char* path) {
    if (Count()) Die();
    return static_cast<int>(syscall(SYS_rmdir, path));
}

int mkdir(const char* path, mode_t mode) {
    if (Count()) Die();
    return static_cast<int>(syscall(SYS_mkdir, path, mode));
}

}  // extern "C"
