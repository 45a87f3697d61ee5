// Text as updatetool's stage table. Parse must give a table or a std::runtime_error; the table
// must answer every name as the documented rules say, checked against a plain model of them.
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "Core/HotUpdate/HotUpdateParse.h"
#include "StageTable.h"

namespace {

struct Model {
    std::map<std::string, int32_t> exact, folders;
    int32_t fallback = 0;

    int32_t StageOf(const std::string& name) const {
        if (auto it = exact.find(name); it != exact.end()) return it->second;
        std::optional<std::pair<size_t, int32_t>> best;
        for (const auto& [folder, stage] : folders)
            if (name.rfind(folder, 0) == 0 && (!best || folder.size() > best->first)) best = {folder.size(), stage};
        return best ? best->second : fallback;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    StageTable table;
    try {
        table = StageTable::Parse(text);
    } catch (const std::runtime_error&) {
        return 0;
    }
    // Accepted: every non-blank line is "<pattern> <stage>"; later rules replace earlier ones.
    Model model;
    std::vector<std::string> names{"", "x", "a/b.ab"};
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        line = line.substr(0, line.find('#'));
        std::istringstream fields(line);
        std::string pattern, stageText;
        if (!(fields >> pattern)) continue;
        int32_t stage = 0;
        if (!(fields >> stageText) || !HotUpdateParse::TryParseInt32(stageText, stage)) __builtin_trap();
        (pattern == "*" ? model.fallback : (pattern.back() == '/' ? model.folders : model.exact)[pattern]) = stage;
        names.push_back(pattern);
        names.push_back(pattern + "x.ab");
        names.push_back(pattern.substr(0, pattern.size() / 2));
    }
    for (const auto& name : names)
        if (table.StageOf(name) != model.StageOf(name)) __builtin_trap();
    return 0;
}
