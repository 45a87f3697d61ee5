// Text as bundletool's description file, built into a scratch folder. The build must finish or
// raise a std::exception; what it reports written must be there, inside the output folder, and
// every plain bundle of it must load. Descriptions that name payload files are skipped: reading
// files of the machine is not the parser's business.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "BundleDescription.h"
#include "FuzzScratch.h"
#include "engine/bundles/AssetBundle.h"
#include "engine/core/Console.h"

namespace fs = std::filesystem;

namespace {

const fs::path& Scratch() { return fuzzsupport::ScratchFolder("bundle_description_fuzz"); }

// True when some object of the document has a "file" member (walked without recursion).
bool NamesFiles(const nlohmann::json& doc) {
    std::vector<const nlohmann::json*> stack{&doc};
    while (!stack.empty()) {
        const nlohmann::json* j = stack.back();
        stack.pop_back();
        if (j->is_object() && j->contains("file")) return true;
        if (j->is_structured())
            for (const auto& child : *j) stack.push_back(&child);
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto doc = nlohmann::json::parse(data, data + size, nullptr, false);
    if (!doc.is_discarded() && NamesFiles(doc)) return 0;

    const fs::path description = Scratch() / "d.json", out = Scratch() / "out";
    std::ofstream(description, std::ios::binary).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    bundletool::Options options;
    options.aesKey = "AAECAwQFBgcICQoLDA0ODw==";
    options.aesIv = "Dw4NDAsKCQgHBgUEAwIBAA==";
    engine::ScopedConsoleCapture quiet;
    std::vector<std::string> written;
    bool built = false;
    try {
        written = bundletool::BuildFromDescription(description, out, options);
        built = true;
    } catch (const std::exception&) {
    }
    if (built) {
        const std::string root = fs::weakly_canonical(out).string() + "/";
        for (const auto& name : written) {
            const fs::path file = fs::weakly_canonical(out / name);
            if (file.string().compare(0, root.size(), root) != 0 || !fs::is_regular_file(file)) __builtin_trap();
            bool encrypted = false;
            for (const auto& b : doc["bundles"])
                if (b.value("name", "") == name && b.value("encrypted", false)) encrypted = true;
            // A plain bundle loads; an encrypted one is whole AES blocks.
            if (encrypted) {
                if (fs::file_size(file) == 0 || fs::file_size(file) % 16 != 0) __builtin_trap();
            } else if (auto bundle = engine::AssetBundle::LoadFromFile(file.string())) {
                bundle->Unload(true);
            } else {
                __builtin_trap();
            }
        }
    }
    std::error_code ec;
    fs::remove_all(out, ec);
    // Nothing is written beside the output folder.
    for (const auto& entry : fs::directory_iterator(Scratch()))
        if (entry.path() != description) __builtin_trap();
    return 0;
}
