#include "Core/HotUpdate/AssetMd5Cfg.h"

#include <charconv>

std::string AssetMd5Cfg::ToString() const {
    return "Name=" + mAssetName + " md5=" + mMd5 + " len=" + std::to_string(length);
}

void AssetMd5Cfg::AppendLine(std::string& out, std::string_view name, std::string_view md5, int32_t stage,
                             int64_t length) {
    char number[24];
    out.append(name).append("\t\t").append(md5).append("\t\t");
    out.append(number, std::to_chars(number, number + sizeof number, stage).ptr);
    out.append("\t\t");
    out.append(number, std::to_chars(number, number + sizeof number, length).ptr);
}

std::string AssetMd5Cfg::FormatLine() const {
    std::string line;
    line.reserve(mAssetName.size() + mMd5.size() + 32);
    AppendLine(line, mAssetName, mMd5, mState, length);
    return line;
}

std::vector<uint8_t> AssetMd5Cfg::GetBytes() const {
    std::string text = "\n" + FormatLine() + "\n";
    return std::vector<uint8_t>(text.begin(), text.end());
}
