#include "Core/HotUpdate/AssetMd5Cfg.h"

std::string AssetMd5Cfg::ToString() const {
    return "Name=" + mAssetName + " md5=" + mMd5 + " len=" + std::to_string(length);
}

std::string AssetMd5Cfg::FormatLine() const {
    std::string line;
    line.reserve(mAssetName.size() + mMd5.size() + 32);
    line.append(mAssetName).append("\t\t").append(mMd5).append("\t\t");
    line.append(std::to_string(mState)).append("\t\t").append(std::to_string(length));
    return line;
}

std::vector<uint8_t> AssetMd5Cfg::GetBytes() const {
    std::string text = "\n" + FormatLine() + "\n";
    return std::vector<uint8_t>(text.begin(), text.end());
}
