/*
 * Walks the text from separator to separator and returns views into the caller's buffer, which
 * must outlive them.
 */
#include "Core/Util/TextRules.h"

std::vector<std::string_view> TextRules::SplitDropEmpty(std::string_view text, std::string_view separator,
                                                        size_t maxParts) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    // The limit counts kept parts, and later text is dropped: "a,,b,c" with 2 gives "a" and "b".
    while (parts.size() < maxParts) {
        size_t at = text.find(separator, start);
        std::string_view part = text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start);
        if (!part.empty()) parts.push_back(part);
        if (at == std::string_view::npos) break;
        start = at + separator.size();
    }
    return parts;
}
