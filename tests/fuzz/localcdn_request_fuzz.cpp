// localcdn's two checks of what a client sends. Any request path must resolve to nothing or to a
// path inside the served folder (which holds a symbolic link that leads out of it); any body
// must be judged as the documented update-info request rule says.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "CdnServer.h"
#include "FuzzScratch.h"

namespace fs = std::filesystem;

namespace {

// A folder with a file, a sub-folder and a link to its parent, made once per process.
const fs::path& Root() {
    static const fs::path root = [] {
        const fs::path dir = fuzzsupport::ScratchFolder("localcdn_fuzz") / "root";
        fs::create_directories(dir / "sub");
        std::ofstream(dir / "sub" / "data.bin") << "x";
        fs::create_symlink("..", dir / "up");
        return fs::canonical(dir);
    }();
    return root;
}

bool Inside(const fs::path& root, const fs::path& path) {
    const std::string r = root.string(), p = path.string();
    return p == r || (p.size() > r.size() && p.compare(0, r.size(), r) == 0 && p[r.size()] == '/');
}

bool AcceptableRequest(const std::string& body) {
    const auto j = nlohmann::json::parse(body, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return false;
    for (const char* key : {"channel", "platform", "pkg"})
        if (!j.contains(key) || !j[key].is_string()) return false;
    return j.contains("ver") && j["ver"].is_number_integer();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (auto resolved = localcdn::ResolveServedPath(Root(), text)) {
        if (!Inside(Root(), *resolved)) __builtin_trap();
        for (const auto& part : *resolved)
            if (part == "..") __builtin_trap();
        // The file it names, if any, is no further out than the folder either.
        std::error_code ec;
        const fs::path real = fs::weakly_canonical(*resolved, ec);
        if (!ec && !Inside(Root(), real)) __builtin_trap();
    }
    if (localcdn::CheckUpdateInfoRequest(text).empty() != AcceptableRequest(text)) __builtin_trap();
    return 0;
}
