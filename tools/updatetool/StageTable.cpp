#include "StageTable.h"

#include <sstream>
#include <stdexcept>

#include "Core/HotUpdate/HotUpdateParse.h"

StageTable StageTable::Parse(std::string_view text) {
    StageTable table;
    std::istringstream in{std::string(text)};
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        if (size_t hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        std::istringstream fields(line);
        std::string pattern, stageText, extra;
        if (!(fields >> pattern)) continue;
        int32_t stage = 0;
        if (!(fields >> stageText) || (fields >> extra) || !HotUpdateParse::TryParseInt32(stageText, stage))
            throw std::runtime_error("stage table line " + std::to_string(number) + ": expected \"<pattern> <stage>\"");
        if (pattern == "*") table.mDefault = stage;
        else if (pattern.back() == '/') table.mFolders[pattern] = stage;
        else table.mExact[pattern] = stage;
    }
    return table;
}

int32_t StageTable::StageOf(const std::string& name) const {
    if (auto it = mExact.find(name); it != mExact.end()) return it->second;
    size_t best = 0;
    int32_t stage = mDefault;
    for (const auto& [folder, value] : mFolders) {
        if (folder.size() > best && name.compare(0, folder.size(), folder) == 0) {
            best = folder.size();
            stage = value;
        }
    }
    return stage;
}
