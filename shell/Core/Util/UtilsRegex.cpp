// Utils::RegaxMatches on PCRE2, whose dialect is close to the class library's and whose matcher
// keeps its backtracking state on the heap: std::regex recurses once per character and
// overflows the stack on long inputs. A match that exceeds PCRE2's limits is an error, never a
// crash. PCRE2_UCP makes \w, \d, \s and \b Unicode-aware as the class library's are, so accented
// and CJK words, other scripts' digits and wide spaces match.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <memory>

#include "Core/Util/Utils.h"
#include "engine/core/Exceptions.h"

namespace {

std::string ErrorText(int code) {
    PCRE2_UCHAR buffer[256];
    pcre2_get_error_message(code, buffer, sizeof buffer);
    return reinterpret_cast<const char*>(buffer);
}

}  // namespace

std::vector<Utils::RegexMatch> Utils::RegaxMatches(const std::string& input, const std::string& regaxRule) {
    int errorCode = 0;
    PCRE2_SIZE errorOffset = 0;
    std::unique_ptr<pcre2_code, decltype(&pcre2_code_free)> re(
        pcre2_compile(reinterpret_cast<PCRE2_SPTR>(regaxRule.data()), regaxRule.size(), PCRE2_UTF | PCRE2_UCP | PCRE2_MATCH_INVALID_UTF,
                      &errorCode, &errorOffset, nullptr),
        &pcre2_code_free);
    if (!re)
        throw engine::ArgumentException("Invalid pattern '" + regaxRule + "' at offset " + std::to_string(errorOffset) +
                                            ": " + ErrorText(errorCode),
                                        "pattern");
    std::unique_ptr<pcre2_match_data, decltype(&pcre2_match_data_free)> data(
        pcre2_match_data_create_from_pattern(re.get(), nullptr), &pcre2_match_data_free);
    if (!data) throw std::bad_alloc();

    std::vector<RegexMatch> matches;
    const auto* subject = reinterpret_cast<PCRE2_SPTR>(input.data());
    PCRE2_SIZE start = 0;
    while (start <= input.size()) {
        const int rc = pcre2_match(re.get(), subject, input.size(), start, 0, data.get(), nullptr);
        if (rc == PCRE2_ERROR_NOMATCH) break;
        if (rc < 0) throw engine::InvalidOperationException("regular expression match failed: " + ErrorText(rc));
        const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(data.get());
        RegexMatch m;
        m.Index = ov[0];
        m.Value = input.substr(ov[0], ov[1] - ov[0]);
        for (int g = 0; g < rc; ++g)
            m.Groups.push_back(ov[2 * g] == PCRE2_UNSET ? std::string() : input.substr(ov[2 * g], ov[2 * g + 1] - ov[2 * g]));
        // Groups that took no part at the end of the list are absent from rc: report them empty.
        const uint32_t groupCount = pcre2_get_ovector_count(data.get());
        for (uint32_t g = static_cast<uint32_t>(rc); g < groupCount; ++g) m.Groups.emplace_back();
        matches.push_back(std::move(m));
        // After an empty match, step over one character (a whole UTF-8 sequence) to go on.
        if (ov[1] == ov[0]) {
            if (ov[1] >= input.size()) break;
            start = ov[1] + 1;
            while (start < input.size() && (static_cast<unsigned char>(input[start]) & 0xC0) == 0x80) ++start;
        } else {
            start = ov[1];
        }
    }
    return matches;
}
