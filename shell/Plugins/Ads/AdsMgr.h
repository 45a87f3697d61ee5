// The rewarded-ads manager that the game logic asks for rewarded videos. This build has no ads
// service: the manager keeps the interface that the start-up sequence and the game logic call
// and answers at once, showing nothing. A plain singleton (SingletonBase); main thread.
#pragma once

#include <cstdint>
#include <functional>

#include "Core/Singleton/SingletonBase.h"

class AdsMgr : public SingletonBase<AdsMgr> {
public:
    AdsMgr() = default;

    void InitData() {}
    void ReloadRewardAds() {}
    // Calls `callback` with 1 (the video counts as watched) before returning; no callback, nothing.
    void ShowRewardVideo(const std::function<void(int32_t)>& callback);
};
