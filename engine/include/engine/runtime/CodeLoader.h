// The run-time code loader: our stand-in for loading assemblies from bytes. A code library is an
// ELF shared library for this machine, built by the project's CMake (shell_add_code_library),
// which links the framework's shared libraries and puts a marker note in it: the library's kind
// (game logic or metadata) and its name. See docs/CODE_LOADER.md.
//
// CodeLoader::Load checks a game-logic image, writes it to an in-memory file (memfd) and opens
// that with dlopen, binding every symbol at once (RTLD_NOW), inside a TypeRegistry::LibraryScope
// named after the library: its registration objects put its classes into the type registry
// under that name while it loads. The library and its memfd stay for the life of the process.
// CodeLibrary::GetType then finds a class of it by full name, and the class's static methods
// (TypeInfo::GetStaticMethod) are called through the registry.
//
// CodeLoader::SupplementMetadata checks a metadata image and records it by name. Compiled code
// needs no metadata at run time on this platform, so nothing is loaded or mapped: the answer
// tells whether the image is a metadata library that our build made for this machine and that
// was not supplemented before.
//
// A wrong or cut image never crashes the process: every check of the image's layout that the
// system's loader would not make, or would make only by faulting (segments past the end of the
// image), is made here first. Damage inside the segments (code, symbols, relocations) is not
// seen and can crash the process as the library loads, as with any damaged library; the
// update's MD5 lists are what keep such files out. Load raises BadImageFormatException with the
// reason; SupplementMetadata answers with a code.
// Both may be called on any thread; they take one lock, which a library's static constructors
// may take again (a library may load another one while it loads).
#pragma once

#include <any>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/core/Exceptions.h"
#include "engine/runtime/TypeRegistry.h"

namespace engine {

enum class CodeImageKind : uint32_t { GameLogic = 1, Metadata = 2 };

// The result of checking an image; 0 is success. The numbers are fixed (they are logged).
enum class CodeImageStatus : int32_t {
    Ok = 0,
    EmptyImage = 1,           // no bytes
    NotElf = 2,               // no ELF magic
    Truncated = 3,            // a header, segment or note runs past the end of the image
    MalformedElf = 4,         // an ELF file that is not laid out as one
    WrongArchitecture = 5,    // another machine, word size or byte order
    NotSharedLibrary = 6,     // an object file, an executable without a dynamic segment, ...
    NoMarker = 7,             // not built by shell_add_code_library
    BadMarker = 8,            // a marker note of another format, or a damaged one
    WrongKind = 9,            // a metadata image given to Load, or a game-logic image supplemented
    AlreadySupplemented = 10, // a metadata image of that name was supplemented before
    UnsupportedMode = 11,     // a supplement mode that this platform does not offer
    NameInUse = 12,           // Load: another image of that name is already loaded
    BindFailed = 13,          // Load: the system's loader refused it (a missing symbol, ...)
};

// The text form of a status: the member's name ("Ok", "AlreadySupplemented"; "Unknown" for
// other numbers).
const char* CodeImageStatusName(CodeImageStatus status) noexcept;

// What the checks found in an image.
struct CodeImageInfo {
    CodeImageStatus status = CodeImageStatus::Ok;
    std::string detail;  // why, for a person; empty when Ok
    // From the marker, when one was read (status Ok, or WrongKind).
    CodeImageKind kind = CodeImageKind::GameLogic;
    std::string name;
};

// Checks an image without loading it: ELF for this machine, a shared library whose headers,
// segments and notes lie inside the image, with a well-formed marker. The kind is reported, not
// checked. Pure function of the bytes; any thread.
CodeImageInfo InspectCodeImage(std::span<const uint8_t> image);

// Supplement modes. Only SuperSet is offered: the image may describe more than the compiled
// code uses. Consistent, which would need the image to match the compiled code exactly, cannot
// be told on this platform and answers UnsupportedMode.
enum class SupplementMode { Consistent, SuperSet };

// Load's refusal of an image; the message names the library (when known) and the reason.
class BadImageFormatException : public Exception {
public:
    BadImageFormatException(CodeImageStatus status, std::string message)
        : Exception(std::move(message)), mStatus(status) {}
    CodeImageStatus Status() const noexcept { return mStatus; }
    const char* KindName() const noexcept override { return "BadImageFormatException"; }

private:
    CodeImageStatus mStatus;
};

// A loaded code library. It stays loaded for the life of the process.
class CodeLibrary {
public:
    // The marker's name, which is also the library's name in the type registry.
    const std::string& Name() const noexcept { return mName; }
    // The class of that full name ("Namespace.Name", "GameEntry") that this library registered
    // while it loaded; null when there is none.
    std::shared_ptr<const TypeInfo> GetType(std::string_view fullName) const;
    std::vector<std::shared_ptr<const TypeInfo>> GetTypes() const;

    CodeLibrary(const CodeLibrary&) = delete;
    CodeLibrary& operator=(const CodeLibrary&) = delete;

private:
    friend class CodeLoader;
    CodeLibrary(std::string name, int fd, void* handle) : mName(std::move(name)), mFd(fd), mHandle(handle) {}

    std::string mName;
    int mFd;        // the memfd holding the image; never closed
    void* mHandle;  // the dlopen handle; never closed
};

class CodeLoader {
public:
    // Loads a game-logic image. Loading the same bytes again gives the library already loaded;
    // other bytes under a loaded name are refused (NameInUse), since a loaded library cannot be
    // replaced. Raises BadImageFormatException for an image that fails the checks (WrongKind for
    // a metadata image) or that the system's loader refuses (BindFailed, with its message), and
    // the system's error for a memfd that cannot be made or written.
    static std::shared_ptr<const CodeLibrary> Load(std::span<const uint8_t> image);

    // Checks a metadata image and records its name: Ok, the check's failure (WrongKind for a
    // game-logic image), AlreadySupplemented, or UnsupportedMode. Raises only std::bad_alloc.
    static CodeImageStatus SupplementMetadata(std::span<const uint8_t> image, SupplementMode mode);

    // The names supplemented so far, in order.
    static std::vector<std::string> SupplementedNames();
    // Tests only: forgets the supplemented names (loaded libraries stay loaded).
    static void ForgetSupplementsForTests();
};

// A code library's public static method taking no arguments, for registration in its source:
//
//   ENGINE_REGISTER_CLASS_WITH_METHODS(GameEntry, ENGINE_STATIC_METHOD(GameEntry, StartGame));
template <auto Method>
StaticMethodInfo PublicStaticMethod(std::string name) {
    return MakeStaticMethod(std::move(name), MemberAccess::Public, [] { return Method(); });
}

// Registers class T (no interfaces) with the given static methods when its code is loaded.
template <class T>
struct ClassWithMethodsRegistration {
    ClassWithMethodsRegistration(std::initializer_list<StaticMethodInfo> methods) {
        TypeInfo type = TypeInfo::Class<T>();
        for (const auto& m : methods) type.AddStaticMethod(m);
        TypeRegistry::Register(std::move(type));
    }
};

}  // namespace engine

#define ENGINE_STATIC_METHOD(Class, Method) ::engine::PublicStaticMethod<&Class::Method>(#Method)
#define ENGINE_REGISTER_CLASS_WITH_METHODS(Class, ...)                  \
    static const ::engine::ClassWithMethodsRegistration<Class>         \
        ENGINE_TYPE_REGISTRY_CAT(engineClassWithMethods_, __COUNTER__){__VA_ARGS__}
