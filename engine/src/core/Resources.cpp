/*
 * Loads a packaged text asset by a name given without its extension. The name is checked first and
 * then tried with each extension in turn; the first regular file that opens is read whole. A
 * refused or unmatched name gives an empty Ref.
 */
#include "engine/core/Resources.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/core/Application.h"

namespace engine {

namespace {

bool IsSafeName(std::string_view name) {
    // The explicit length keeps the NUL in the search set; a plain C string would end before it.
    if (name.empty() || name.front() == '/' || name.find_first_of(std::string_view("\\\0", 2)) != std::string_view::npos)
        return false;
    size_t start = 0;
    // The <= lets the loop see an empty last part, so "a/" is refused like "a//b".
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string_view::npos) end = name.size();
        std::string_view part = name.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") return false;
        start = end + 1;
    }
    return true;
}

}  // namespace

Ref<TextAsset> Resources::Load(std::string_view name) {
    if (!IsSafeName(name)) return Ref<TextAsset>();
    namespace fs = std::filesystem;
    const fs::path base = fs::path(Application::packagedDataPath()) / kFolderName / std::string(name);
    for (const char* extension : kTextExtensions) {
        fs::path file = base;
        // Appends to the file name itself, where / would add a path component.
        file += extension;
        std::error_code ec;
        if (!fs::is_regular_file(file, ec)) continue;
        std::ifstream in(file, std::ios::binary);
        if (!in) continue;
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const size_t slash = name.rfind('/');
        std::string assetName(slash == std::string_view::npos ? name : name.substr(slash + 1));
        return TextAsset::Create(std::move(assetName), std::move(bytes));
    }
    return Ref<TextAsset>();
}

}  // namespace engine
