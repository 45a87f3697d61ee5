// Utils::RegaxMatches, apart from the rest of Utils: g++ 12 gives a false -Wmaybe-uninitialized
// inside std::regex's std::function members when the sanitizers build at -O1, and the warning
// is silenced for this file only.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

#include <regex>

#include "Core/Util/Utils.h"
#include "engine/Exceptions.h"

std::vector<Utils::RegexMatch> Utils::RegaxMatches(const std::string& input, const std::string& regaxRule) {
    std::regex re;
    try {
        re = std::regex(regaxRule, std::regex::ECMAScript);
    } catch (const std::regex_error& e) {
        throw engine::ArgumentException("Invalid pattern '" + regaxRule + "': " + e.what(), "pattern");
    }
    std::vector<RegexMatch> matches;
    for (auto it = std::sregex_iterator(input.begin(), input.end(), re); it != std::sregex_iterator(); ++it) {
        RegexMatch m;
        m.Value = it->str();
        m.Index = static_cast<size_t>(it->position());
        for (size_t g = 0; g < it->size(); ++g) m.Groups.push_back((*it)[g].str());
        matches.push_back(std::move(m));
    }
    return matches;
}
