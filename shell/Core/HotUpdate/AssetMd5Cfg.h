// One line of an MD5 list ("Md5Config.txt", "CdnMd5Config.txt"): a bundle file's name relative
// to the bundle root (also its path below the CDN base URL), its MD5 as the resource builder
// wrote it, its download stage and its size in kilobytes. Entries are shared by reference
// between lists (AssetMd5Mgr), never copied; a list line reads name, MD5, stage and length
// separated by two TABs. Plain data: any thread, one at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class AssetMd5Cfg {
public:
    std::string mAssetName;
    // Compared as exact text (letter case included).
    std::string mMd5;
    int32_t mState = 0;
    // Kilobytes; summed for download totals.
    int64_t length = 0;

    // "Name=" name " md5=" md5 " len=" length.
    std::string ToString() const;
    // The line as the background loader appends it: LF, the line, LF, in UTF-8.
    std::vector<uint8_t> GetBytes() const;
    // The line itself: name, MD5, stage and length joined by two TABs, without a line break.
    std::string FormatLine() const;
    // Appends the line of these fields, as FormatLine writes it, to `out`.
    static void AppendLine(std::string& out, std::string_view name, std::string_view md5, int32_t stage,
                           int64_t length);
};

using AssetMd5CfgPtr = std::shared_ptr<AssetMd5Cfg>;
