// The checks of a code image: everything the code loader must know before it hands an image to
// the system's loader, which trusts the file it maps (a segment past the end of the file is
// mapped all the same and faults when touched).
#include <elf.h>

#include <bit>
#include <cstring>
#include <string>

#include "engine/runtime/CodeLoader.h"

namespace engine {

namespace {

static_assert(std::endian::native == std::endian::little, "the code loader reads little-endian images only");

#if defined(__x86_64__)
constexpr uint16_t kHostMachine = EM_X86_64;
#elif defined(__aarch64__)
constexpr uint16_t kHostMachine = EM_AARCH64;
#else
#error "the code loader knows the ELF machine numbers of x86-64 and AArch64 only"
#endif

// The marker note written by cmake/CodeLibraryMarker.cpp.in.
constexpr char kMarkerOwner[] = "LaunchShell";
constexpr uint32_t kMarkerNoteType = 1;
constexpr uint32_t kMarkerFormat = 1;
constexpr size_t kMaxNameLength = 64;

std::string MachineName(uint16_t machine) {
    switch (machine) {
        case EM_386: return "x86 (32-bit)";
        case EM_X86_64: return "x86-64";
        case EM_ARM: return "ARM (32-bit)";
        case EM_AARCH64: return "AArch64";
        case EM_RISCV: return "RISC-V";
        default: return "machine number " + std::to_string(machine);
    }
}

CodeImageInfo Fail(CodeImageStatus status, std::string detail) {
    CodeImageInfo info;
    info.status = status;
    info.detail = std::move(detail);
    return info;
}

// Whether [offset, offset + length) lies inside a range of `size` bytes, without overflow.
bool Inside(uint64_t offset, uint64_t length, uint64_t size) { return offset <= size && length <= size - offset; }

template <class T>
T ReadAt(std::span<const uint8_t> bytes, uint64_t offset) {
    T value;
    std::memcpy(&value, bytes.data() + offset, sizeof(T));
    return value;
}

uint64_t AlignUp(uint64_t value, uint64_t align) { return (value + align - 1) / align * align; }

bool NameCharacter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
           c == '-';
}

// Reads the marker's descriptor into `info`; false with info.status and detail set when it is
// damaged.
bool ReadMarker(std::span<const uint8_t> desc, CodeImageInfo& info) {
    if (desc.size() < 10) {
        info = Fail(CodeImageStatus::BadMarker, "the marker note is too short");
        return false;
    }
    const auto format = ReadAt<uint32_t>(desc, 0);
    if (format != kMarkerFormat) {
        info = Fail(CodeImageStatus::BadMarker, "the marker is of format " + std::to_string(format) +
                                                    "; this loader reads format " + std::to_string(kMarkerFormat));
        return false;
    }
    const auto kind = ReadAt<uint32_t>(desc, 4);
    if (kind != static_cast<uint32_t>(CodeImageKind::GameLogic) && kind != static_cast<uint32_t>(CodeImageKind::Metadata)) {
        info = Fail(CodeImageStatus::BadMarker, "the marker names an unknown kind " + std::to_string(kind));
        return false;
    }
    const auto* text = reinterpret_cast<const char*>(desc.data() + 8);
    const size_t room = desc.size() - 8;
    const size_t length = strnlen(text, room);
    std::string name(text, length);
    bool valid = length < room && length >= 1 && length <= kMaxNameLength;
    for (char c : name) valid = valid && NameCharacter(c);
    if (!valid) {
        info = Fail(CodeImageStatus::BadMarker, "the marker's library name is missing or not of the allowed characters");
        return false;
    }
    info.kind = static_cast<CodeImageKind>(kind);
    info.name = std::move(name);
    return true;
}

// Walks the notes of one PT_NOTE segment. Returns false with info set on a failure; sets
// `found` when the marker was read.
bool ReadNotes(std::span<const uint8_t> segment, uint64_t align, CodeImageInfo& info, bool& found) {
    uint64_t at = 0;
    while (segment.size() - at >= 12) {
        const auto nameSize = ReadAt<uint32_t>(segment, at);
        const auto descSize = ReadAt<uint32_t>(segment, at + 4);
        const auto type = ReadAt<uint32_t>(segment, at + 8);
        const uint64_t nameAt = at + 12;
        const uint64_t descAt = nameAt + AlignUp(nameSize, align);
        if (!Inside(nameAt, nameSize, segment.size()) || !Inside(descAt, descSize, segment.size())) {
            info = Fail(CodeImageStatus::MalformedElf, "a note runs past the end of its segment");
            return false;
        }
        if (type == kMarkerNoteType && nameSize == sizeof(kMarkerOwner) &&
            std::memcmp(segment.data() + nameAt, kMarkerOwner, sizeof(kMarkerOwner)) == 0) {
            if (found) {
                info = Fail(CodeImageStatus::BadMarker, "the image carries two markers");
                return false;
            }
            if (!ReadMarker(segment.subspan(descAt, descSize), info)) return false;
            found = true;
        }
        at = descAt + AlignUp(descSize, align);
        if (at > segment.size()) break;
    }
    return true;
}

}  // namespace

CodeImageInfo InspectCodeImage(std::span<const uint8_t> image) {
    const uint64_t size = image.size();
    if (size == 0) return Fail(CodeImageStatus::EmptyImage, "the image is empty");
    if (size < SELFMAG || std::memcmp(image.data(), ELFMAG, SELFMAG) != 0)
        return Fail(CodeImageStatus::NotElf, "the image is not an ELF file");
    if (size < EI_NIDENT) return Fail(CodeImageStatus::Truncated, "the image ends inside the ELF header");
    const uint8_t elfClass = image[EI_CLASS], data = image[EI_DATA];
    if (elfClass == ELFCLASS32)
        return Fail(CodeImageStatus::WrongArchitecture, "a 32-bit image; this machine runs 64-bit code");
    if (elfClass != ELFCLASS64) return Fail(CodeImageStatus::MalformedElf, "the ELF class is unknown");
    if (data == ELFDATA2MSB)
        return Fail(CodeImageStatus::WrongArchitecture, "a big-endian image; this machine is little-endian");
    if (data != ELFDATA2LSB) return Fail(CodeImageStatus::MalformedElf, "the ELF byte order is unknown");
    if (image[EI_VERSION] != EV_CURRENT) return Fail(CodeImageStatus::MalformedElf, "the ELF version is unknown");
    if (size < sizeof(Elf64_Ehdr)) return Fail(CodeImageStatus::Truncated, "the image ends inside the ELF header");

    const auto header = ReadAt<Elf64_Ehdr>(image, 0);
    if (header.e_machine != kHostMachine)
        return Fail(CodeImageStatus::WrongArchitecture, "the image is for " + MachineName(header.e_machine) +
                                                            "; this machine is " + MachineName(kHostMachine));
    switch (header.e_type) {
        case ET_DYN: break;
        case ET_REL: return Fail(CodeImageStatus::NotSharedLibrary, "an object file, not a shared library");
        case ET_EXEC: return Fail(CodeImageStatus::NotSharedLibrary, "an executable, not a shared library");
        case ET_CORE: return Fail(CodeImageStatus::NotSharedLibrary, "a core dump, not a shared library");
        default: return Fail(CodeImageStatus::NotSharedLibrary, "an ELF file of an unknown type");
    }
    if (header.e_version != EV_CURRENT) return Fail(CodeImageStatus::MalformedElf, "the ELF version is unknown");
    if (header.e_phentsize != sizeof(Elf64_Phdr) || header.e_phnum == 0 || header.e_phnum == PN_XNUM)
        return Fail(CodeImageStatus::MalformedElf, "the program header table is not laid out as ELF's");
    if (!Inside(header.e_phoff, uint64_t{header.e_phnum} * sizeof(Elf64_Phdr), size))
        return Fail(CodeImageStatus::Truncated, "the program header table runs past the end of the image");

    struct Range {
        uint64_t begin, end;
    };
    std::vector<Range> loads;
    bool hasDynamic = false, found = false;
    Range dynamic{0, 0};
    CodeImageInfo info;
    for (uint16_t i = 0; i < header.e_phnum; ++i) {
        const auto ph = ReadAt<Elf64_Phdr>(image, header.e_phoff + uint64_t{i} * sizeof(Elf64_Phdr));
        if (ph.p_type != PT_LOAD && ph.p_type != PT_DYNAMIC && ph.p_type != PT_NOTE) continue;
        if (!Inside(ph.p_offset, ph.p_filesz, size))
            return Fail(CodeImageStatus::Truncated, "segment " + std::to_string(i) + " runs past the end of the image");
        if (ph.p_vaddr + ph.p_memsz < ph.p_vaddr)
            return Fail(CodeImageStatus::MalformedElf, "segment " + std::to_string(i) + " wraps the address space");
        if (ph.p_type == PT_LOAD) {
            if (ph.p_filesz > ph.p_memsz)
                return Fail(CodeImageStatus::MalformedElf, "segment " + std::to_string(i) + " holds more than it maps");
            loads.push_back({ph.p_vaddr, ph.p_vaddr + ph.p_memsz});
        } else if (ph.p_type == PT_DYNAMIC) {
            hasDynamic = true;
            dynamic = {ph.p_vaddr, ph.p_vaddr + ph.p_memsz};
        } else if (!ReadNotes(image.subspan(ph.p_offset, ph.p_filesz), ph.p_align == 8 ? 8 : 4, info, found)) {
            return info;
        }
    }
    if (!hasDynamic) return Fail(CodeImageStatus::NotSharedLibrary, "no dynamic segment: not a shared library");
    bool dynamicMapped = false;
    for (const auto& load : loads) dynamicMapped = dynamicMapped || (dynamic.begin >= load.begin && dynamic.end <= load.end);
    if (!dynamicMapped) return Fail(CodeImageStatus::MalformedElf, "the dynamic segment lies outside the loaded segments");
    if (!found) return Fail(CodeImageStatus::NoMarker, "no code-library marker: not built as a code library");
    info.status = CodeImageStatus::Ok;
    info.detail.clear();
    return info;
}

const char* CodeImageStatusName(CodeImageStatus status) noexcept {
    switch (status) {
        case CodeImageStatus::Ok: return "Ok";
        case CodeImageStatus::EmptyImage: return "EmptyImage";
        case CodeImageStatus::NotElf: return "NotElf";
        case CodeImageStatus::Truncated: return "Truncated";
        case CodeImageStatus::MalformedElf: return "MalformedElf";
        case CodeImageStatus::WrongArchitecture: return "WrongArchitecture";
        case CodeImageStatus::NotSharedLibrary: return "NotSharedLibrary";
        case CodeImageStatus::NoMarker: return "NoMarker";
        case CodeImageStatus::BadMarker: return "BadMarker";
        case CodeImageStatus::WrongKind: return "WrongKind";
        case CodeImageStatus::AlreadySupplemented: return "AlreadySupplemented";
        case CodeImageStatus::UnsupportedMode: return "UnsupportedMode";
        case CodeImageStatus::NameInUse: return "NameInUse";
        case CodeImageStatus::BindFailed: return "BindFailed";
    }
    return "Unknown";
}

}  // namespace engine
