#include "engine/runtime/CodeLoader.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>

namespace engine {

namespace {

struct LoaderState {
    // Recursive: a library's static constructors may load another library while it loads.
    std::recursive_mutex mutex;
    std::vector<std::shared_ptr<const CodeLibrary>> loaded;
    std::vector<std::string> supplemented;
};

// Never destroyed: loaded libraries outlive every static destructor.
LoaderState& State() {
    static auto* state = new LoaderState();
    return *state;
}

std::string SystemError(const std::string& what) { return what + ": " + std::strerror(errno); }

// The image in a sealed in-memory file, so that the mapped library can never change under it.
int WriteMemoryFile(const std::string& name, std::span<const uint8_t> image) {
    const int fd = memfd_create(name.c_str(), MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (fd < 0) throw IOException(SystemError("cannot create an in-memory file for code library \"" + name + "\""));
    size_t written = 0;
    while (written < image.size()) {
        const ssize_t n = write(fd, image.data() + written, image.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            const std::string message = SystemError("cannot write code library \"" + name + "\" to memory");
            close(fd);
            throw IOException(message);
        }
        written += static_cast<size_t>(n);
    }
    // Best effort: a kernel without seals still loads the library.
    fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL);
    return fd;
}

// Whether the memory file holds exactly these bytes.
bool HoldsBytes(int fd, std::span<const uint8_t> image) {
    struct stat st {};
    if (fstat(fd, &st) != 0 || static_cast<uint64_t>(st.st_size) != image.size()) return false;
    void* mapped = mmap(nullptr, image.size(), PROT_READ, MAP_SHARED, fd, 0);
    if (mapped == MAP_FAILED) return false;
    const bool same = std::memcmp(mapped, image.data(), image.size()) == 0;
    munmap(mapped, image.size());
    return same;
}

std::string Who(const CodeImageInfo& info) {
    return info.name.empty() ? std::string("code image") : "code library \"" + info.name + "\"";
}

}  // namespace

std::shared_ptr<const TypeInfo> CodeLibrary::GetType(std::string_view fullName) const {
    for (auto& type : TypeRegistry::GetTypes(mName))
        if (type->FullName() == fullName) return type;
    return nullptr;
}

std::vector<std::shared_ptr<const TypeInfo>> CodeLibrary::GetTypes() const { return TypeRegistry::GetTypes(mName); }

std::shared_ptr<const CodeLibrary> CodeLoader::Load(std::span<const uint8_t> image) {
    const CodeImageInfo info = InspectCodeImage(image);
    if (info.status != CodeImageStatus::Ok) throw BadImageFormatException(info.status, Who(info) + ": " + info.detail);
    if (info.kind != CodeImageKind::GameLogic)
        throw BadImageFormatException(CodeImageStatus::WrongKind,
                                      Who(info) + ": a metadata image, which is supplemented, not loaded");

    LoaderState& state = State();
    std::lock_guard lock(state.mutex);
    for (const auto& library : state.loaded) {
        if (library->mName != info.name) continue;
        if (HoldsBytes(library->mFd, image)) return library;
        throw BadImageFormatException(CodeImageStatus::NameInUse,
                                      Who(info) + ": another image of that name is already loaded, and a loaded "
                                                  "library cannot be replaced while the process runs");
    }

    const int fd = WriteMemoryFile(info.name, image);
    // The system's loader knows the library by this path; the memory file stays open, so the
    // path stays its own for the life of the process.
    const std::string path = "/proc/self/fd/" + std::to_string(fd);
    void* handle = nullptr;
    {
        TypeRegistry::LibraryScope scope(info.name);
        handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    }
    if (!handle) {
        const char* error = dlerror();
        close(fd);
        throw BadImageFormatException(CodeImageStatus::BindFailed, Who(info) + ": the system's loader refused it: " +
                                                                       (error ? error : "no reason given"));
    }
    std::shared_ptr<const CodeLibrary> library(new CodeLibrary(info.name, fd, handle));
    state.loaded.push_back(library);
    return library;
}

CodeImageStatus CodeLoader::SupplementMetadata(std::span<const uint8_t> image, SupplementMode mode) {
    if (mode != SupplementMode::SuperSet) return CodeImageStatus::UnsupportedMode;
    const CodeImageInfo info = InspectCodeImage(image);
    if (info.status != CodeImageStatus::Ok) return info.status;
    if (info.kind != CodeImageKind::Metadata) return CodeImageStatus::WrongKind;
    LoaderState& state = State();
    std::lock_guard lock(state.mutex);
    if (std::find(state.supplemented.begin(), state.supplemented.end(), info.name) != state.supplemented.end())
        return CodeImageStatus::AlreadySupplemented;
    state.supplemented.push_back(info.name);
    return CodeImageStatus::Ok;
}

std::vector<std::string> CodeLoader::SupplementedNames() {
    LoaderState& state = State();
    std::lock_guard lock(state.mutex);
    return state.supplemented;
}

void CodeLoader::ForgetSupplementsForTests() {
    LoaderState& state = State();
    std::lock_guard lock(state.mutex);
    state.supplemented.clear();
}

}  // namespace engine
