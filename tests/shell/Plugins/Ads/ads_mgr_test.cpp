/*
 * Checks that AdsMgr hands out one shared instance and answers each reward video request with a
 * single 1, given to the callback before the call returns.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Plugins/Ads/AdsMgr.h"

TEST(AdsMgrTest, ShowRewardVideoCallsBackOnceWithOneBeforeReturning) {
    AdsMgr* ads = AdsMgr::GetInstance();
    EXPECT_EQ(AdsMgr::GetInstance(), ads);
    ads->InitData();
    ads->ReloadRewardAds();
    for (int round = 0; round < 2; ++round) {
        std::vector<int32_t> results;
        ads->ShowRewardVideo([&](int32_t r) { results.push_back(r); });
        EXPECT_EQ(results, std::vector<int32_t>{1}) << round;
    }
    ads->ShowRewardVideo(nullptr);  // no callback: nothing happens
}
