// Parses arbitrary text as an MD5 list. Every entry kept must have a name that stays inside the
// bundle root, and writing the list out in its saved form and parsing that again must give the
// same entries (in reverse order, as lines are applied last to first).
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Core/HotUpdate/AssetMd5Mgr.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    AssetMd5Mgr mgr;
    mgr.LoadFromString(text);

    // A leading line break keeps the first saved name clear of the byte-order-mark rule.
    std::string saved = "\n";
    std::vector<AssetMd5CfgPtr> order;
    for (const auto& [name, cfg] : mgr.mAssetDict) {
        if (name != cfg->mAssetName || !AssetMd5Mgr::IsSafeAssetName(name)) __builtin_trap();
        saved.append(cfg->FormatLine()).append("\r\n");
        order.push_back(cfg);
    }
    AssetMd5Mgr again;
    again.LoadFromString(saved);
    if (again.mAssetDict.Count() != order.size()) __builtin_trap();
    size_t i = order.size();
    for (const auto& [name, cfg] : again.mAssetDict) {
        const auto& before = order[--i];
        if (cfg->mAssetName != before->mAssetName || cfg->mMd5 != before->mMd5 || cfg->mState != before->mState ||
            cfg->length != before->length)
            __builtin_trap();
    }

    if (size > 0) {
        AssetMd5Mgr fromBytes;
        fromBytes.LoadFromBytes(std::span<const uint8_t>(data, size));
        (void)mgr.GetDifferentList(fromBytes, 0, false);
        (void)mgr.GetSameLstMgr(fromBytes);
    }
    return 0;
}
