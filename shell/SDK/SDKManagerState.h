// SDKManager's static state, shared by its request and notification sources. Internal to
// shell/SDK.
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "SDK/SDKManager.h"

namespace SDK::detail {

struct SDKManagerState {
    bool allSdkCreated = false;
    int32_t initSucCount = 0;
    StrMap initParam;
    OptText sdkType;
    OptText advType;
    bool enabled = false;
    bool needValidateReceipt = false;
    bool loginSdkBeforePlay = false;
    std::vector<std::shared_ptr<ISDKImp>> sdks;
    SDKManager::NotifyCallback callbackFunc;
    std::deque<StrMap> notifyLuaQueue;
    std::deque<std::pair<std::string, StrMap>> sdkMsgQueue;
};

// Lives for the whole process (never destroyed, so no adapter is released after the engine).
SDKManagerState& State();

}  // namespace SDK::detail
