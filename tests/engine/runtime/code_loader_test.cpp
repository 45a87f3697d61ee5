// The code loader on real code libraries built by the project's CMake (tests/codelibs) and on
// images spoiled from them: what it loads and finds, what it refuses and why, and what the
// metadata supplement answers.
#include <dlfcn.h>
#include <elf.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/runtime/CodeLoader.h"
#include "support/CodeLibraries.h"

namespace {

using engine::CodeImageStatus;
using engine::CodeLoader;
using Bytes = std::vector<uint8_t>;

Bytes ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in) << path;
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

std::string Maps() {
    std::ifstream in("/proc/self/maps");
    return std::string(std::istreambuf_iterator<char>(in), {});
}

template <class T>
void Patch(Bytes& bytes, size_t offset, T value) {
    std::memcpy(bytes.data() + offset, &value, sizeof(T));
}

// Offset of the marker's descriptor (its format field) in an image.
size_t MarkerDescriptor(const Bytes& image) {
    static const char owner[] = "LaunchShell";
    auto at = std::search(image.begin(), image.end(), owner, owner + sizeof(owner));
    EXPECT_NE(at, image.end());
    return static_cast<size_t>(at - image.begin()) + sizeof(owner);
}

Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

// The image cut one byte before the end of what its segments map (section headers and debug
// information after that are not needed to load it).
Bytes CutInsideSegments(const Bytes& image) {
    Elf64_Ehdr header;
    std::memcpy(&header, image.data(), sizeof header);
    uint64_t end = 0;
    for (int i = 0; i < header.e_phnum; ++i) {
        Elf64_Phdr ph;
        std::memcpy(&ph, image.data() + header.e_phoff + i * sizeof ph, sizeof ph);
        if (ph.p_type == PT_LOAD) end = std::max(end, ph.p_offset + ph.p_filesz);
    }
    return Bytes(image.begin(), image.begin() + static_cast<std::ptrdiff_t>(end - 1));
}

}  // namespace

TEST(CodeLoaderTest, LoadsALibraryFromMemoryAndFindsItsClassesAndPublicMethods) {
    const Bytes image = ReadBytes(CODELIB_NO_MAIN);
    auto library = CodeLoader::Load(image);
    ASSERT_TRUE(library);
    EXPECT_EQ(library->Name(), "TestNoMain");
    // Mapped from its sealed in-memory file, which stays.
    EXPECT_NE(Maps().find("/memfd:TestNoMain"), std::string::npos);

    auto type = library->GetType("GameEntry");
    ASSERT_TRUE(type);
    EXPECT_EQ(type->LibraryName(), "TestNoMain");
    EXPECT_EQ(library->GetTypes().size(), 1u);
    EXPECT_EQ(library->GetType("Game.GameEntry"), nullptr);
    const auto* begin = type->GetStaticMethod("Begin", engine::BindingFlags::Public);
    ASSERT_NE(begin, nullptr);
    EXPECT_FALSE(begin->Invoke().has_value());
    EXPECT_EQ(type->GetStaticMethod("StartGame", engine::BindingFlags::Public), nullptr);
    EXPECT_NE(type->GetStaticMethod("StartGame", engine::BindingFlags::NonPublic), nullptr);

    // The same bytes again: the library already loaded, its classes registered once.
    EXPECT_EQ(CodeLoader::Load(image), library);
    EXPECT_EQ(library->GetTypes().size(), 1u);
    // Other bytes under that name cannot replace it.
    Bytes changed = image;
    changed.push_back(0);
    try {
        CodeLoader::Load(changed);
        ADD_FAILURE() << "a second image of a loaded name was loaded";
    } catch (const engine::BadImageFormatException& e) {
        EXPECT_EQ(e.Status(), CodeImageStatus::NameInUse);
        EXPECT_NE(std::string(e.what()).find("\"TestNoMain\""), std::string::npos) << e.what();
    }
}

TEST(CodeLoaderTest, RefusesBadImagesWithTheReasonAndRunsNoneOfThem) {
    const Bytes good = ReadBytes(CODELIB_NO_ENTRY);
    Dl_info self{};
    ASSERT_NE(dladdr(reinterpret_cast<void*>(&engine::InspectCodeImage), &self), 0);
    struct Case {
        const char* what;
        Bytes image;
        CodeImageStatus status;
        const char* reason;
    };
    auto patched = [&good](auto change) {
        Bytes b = good;
        change(b);
        return b;
    };
    const std::vector<Case> cases = {
        {"empty", {}, CodeImageStatus::EmptyImage, "empty"},
        {"text", Text("this is not a library"), CodeImageStatus::NotElf, "not an ELF file"},
        {"cut inside the ELF header", Bytes(good.begin(), good.begin() + 40), CodeImageStatus::Truncated, "ELF header"},
        {"cut inside its segments", CutInsideSegments(good), CodeImageStatus::Truncated, "past the end of the image"},
        {"another machine", patched([](Bytes& b) { Patch<uint16_t>(b, offsetof(Elf64_Ehdr, e_machine), EM_AARCH64); }),
         CodeImageStatus::WrongArchitecture, "for AArch64"},
        {"32-bit", patched([](Bytes& b) { b[EI_CLASS] = ELFCLASS32; }), CodeImageStatus::WrongArchitecture, "32-bit"},
        {"an object file", patched([](Bytes& b) { Patch<uint16_t>(b, offsetof(Elf64_Ehdr, e_type), ET_REL); }),
         CodeImageStatus::NotSharedLibrary, "object file"},
        {"program headers past the end", patched([](Bytes& b) { Patch<uint64_t>(b, offsetof(Elf64_Ehdr, e_phoff), b.size()); }),
         CodeImageStatus::Truncated, "program header table"},
        {"a shared library not built as a code library", ReadBytes(self.dli_fname), CodeImageStatus::NoMarker,
         "no code-library marker"},
        {"a marker of another format", patched([](Bytes& b) { Patch<uint32_t>(b, MarkerDescriptor(b), 2); }),
         CodeImageStatus::BadMarker, "format 2"},
        {"a metadata image", ReadBytes(CODELIB_META_A), CodeImageStatus::WrongKind, "\"TestMetaA\": a metadata image"},
        {"a library that needs a symbol nobody defines", ReadBytes(CODELIB_UNBOUND), CodeImageStatus::BindFailed,
         "codelib_function_nobody_defines"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            CodeLoader::Load(c.image);
            ADD_FAILURE() << "loaded";
        } catch (const engine::BadImageFormatException& e) {
            EXPECT_EQ(e.Status(), c.status) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
        }
    }
    // None of them was mapped, and the good image was never changed in place.
    EXPECT_EQ(Maps().find("/memfd:TestNoEntry"), std::string::npos);
    EXPECT_EQ(Maps().find("/memfd:TestUnbound"), std::string::npos);
    EXPECT_EQ(engine::InspectCodeImage(good).status, CodeImageStatus::Ok);
}

TEST(CodeLoaderTest, SupplementsEachMetadataImageOnceInSuperSetModeOnly) {
    CodeLoader::ForgetSupplementsForTests();
    const Bytes a = ReadBytes(CODELIB_META_A), b = ReadBytes(CODELIB_META_B);
    using Mode = engine::SupplementMode;
    EXPECT_EQ(CodeLoader::SupplementMetadata(a, Mode::Consistent), CodeImageStatus::UnsupportedMode);
    EXPECT_EQ(CodeLoader::SupplementMetadata(a, Mode::SuperSet), CodeImageStatus::Ok);
    EXPECT_EQ(CodeLoader::SupplementMetadata(a, Mode::SuperSet), CodeImageStatus::AlreadySupplemented);
    EXPECT_EQ(CodeLoader::SupplementMetadata(ReadBytes(CODELIB_GAME), Mode::SuperSet), CodeImageStatus::WrongKind);
    EXPECT_EQ(CodeLoader::SupplementMetadata(CutInsideSegments(a), Mode::SuperSet), CodeImageStatus::Truncated);
    EXPECT_EQ(CodeLoader::SupplementMetadata(Text("MZ"), Mode::SuperSet), CodeImageStatus::NotElf);
    EXPECT_EQ(CodeLoader::SupplementMetadata(b, Mode::SuperSet), CodeImageStatus::Ok);
    EXPECT_EQ(CodeLoader::SupplementedNames(), (std::vector<std::string>{"TestMetaA", "TestMetaB"}));
    // Checked and recorded only: nothing of them is mapped.
    EXPECT_EQ(Maps().find("/memfd:TestMeta"), std::string::npos);
    EXPECT_STREQ(engine::CodeImageStatusName(CodeImageStatus::AlreadySupplemented), "AlreadySupplemented");
}
