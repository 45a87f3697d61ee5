#include "Plugins/Ads/AdsMgr.h"

void AdsMgr::ShowRewardVideo(const std::function<void(int32_t)>& callback) {
    if (callback) callback(1);
}
