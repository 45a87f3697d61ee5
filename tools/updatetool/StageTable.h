// The stage table of updatetool: which download stage each bundle file belongs to. One rule
// per line, "<pattern> <stage>" separated by blanks; '#' starts a comment. A pattern is a bundle
// name (exact), a folder ending in '/' (every file below it) or '*' (every other file). An exact
// name beats a folder, a longer folder a shorter one; files no rule names are stage 0.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

class StageTable {
public:
    // Throws std::runtime_error naming the line for a rule it cannot read.
    static StageTable Parse(std::string_view text);

    int32_t StageOf(const std::string& name) const;

private:
    std::map<std::string, int32_t> mExact;
    std::map<std::string, int32_t> mFolders;
    int32_t mDefault = 0;
};
