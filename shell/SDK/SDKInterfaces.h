// The SDK layer's capability interfaces. An adapter (a channel SDK's connection to the game) is
// a concrete class that implements ISDKImp and any of the others; SDKManager hands each game
// request to every adapter that implements the matching interface. ISDKImp is what the game
// logic sees; the others are the shell's. The interfaces that extend ISDKImp do so virtually,
// so that an adapter implementing several of them has one ISDKImp.
//
// Adapter contract (see docs/SDK.md): a concrete class registered with the type registry
// (ENGINE_REGISTER_CLASS, engine/runtime/TypeRegistry.h) together with the interfaces it
// implements, whose static factory "CreateInstance" is not public, takes nothing and returns
// the new adapter as std::shared_ptr<SDK::ISDKImp>. A public factory is not found. All calls come
// on the main thread.
#pragma once

#include <string>
#include <vector>

#include "SDK/SdkMaps.h"

namespace SDK {

class ISDKImp {
public:
    virtual ~ISDKImp() = default;
    virtual void ReqInit() = 0;
};

class ISDKPay : public virtual ISDKImp {
public:
    virtual void InitPurchasing(const std::vector<std::string>& productList) = 0;
    virtual void ReqPay(const StrMap& order, const StrMap& role) = 0;
    virtual void CheckUnconsumed(const StrMap& param) = 0;
};

class ISDKLogin : public virtual ISDKImp {
public:
    virtual bool LoginSdkBeforePlay() = 0;
    virtual void ReqLogin(const StrMap& param) = 0;
    virtual void ReqLogout(const StrMap& param) = 0;
    virtual bool ReqShowExitConfirm() = 0;
    virtual void ReqExit() = 0;
    virtual bool WillExitAutoCloseApp() = 0;
};

class ISDKUpload : public virtual ISDKImp {
public:
    virtual void EvCreateRole(const StrMap& param) = 0;
    virtual void EvRoleEnterGame(const StrMap& param) = 0;
    virtual void EvRoleUpdate(const StrMap& param) = 0;
    virtual void EvPaySuccess(const StrMap& param) = 0;
    virtual void EvCustom(const std::string& evName, const StrMap& param) = 0;
};

class ISDKAccountLoginNotify {
public:
    virtual ~ISDKAccountLoginNotify() = default;
    virtual void EvLoginAccount(const StrMap& param) = 0;
};

class ITrackAttributeEvent {
public:
    virtual ~ITrackAttributeEvent() = default;
    virtual void TrackAttributeEvent(const std::string& evName, const StrMap& param) = 0;
};

class ITrackAnalyseEventTyped {
public:
    virtual ~ITrackAnalyseEventTyped() = default;
    virtual void TrackAnalyseEvent(const std::string& evName, const ValueMap& param) = 0;
};

class ITrackAnalyseEventTypeless {
public:
    virtual ~ITrackAnalyseEventTypeless() = default;
    virtual void TrackAnalyseEvent(const std::string& evName, const StrMap& param) = 0;
};

class ISDKAds : public virtual ISDKImp {
public:
    virtual void ReqPlayAds(const StrMap& param) = 0;
    virtual bool IsRewardedVideoAvailable() = 0;
};

class ISDKMsgReceiver {
public:
    virtual ~ISDKMsgReceiver() = default;
    virtual void OnMsgReceiveFromSDK(const std::string& msgName, const StrMap& param) = 0;
};

class ISDKCustomService {
public:
    virtual ~ISDKCustomService() = default;
    virtual bool ShowCustomService(const StrMap& param) = 0;
};

class ISDKHelper {
public:
    virtual ~ISDKHelper() = default;
    virtual std::string GetFixUrl(const std::string& url) = 0;
};

class ISDKCustomProperty {
public:
    virtual ~ISDKCustomProperty() = default;
    virtual SdkValue GetCustomProperty(const std::string& name) = 0;
};

class ISDKCustomPropertyWithParam {
public:
    virtual ~ISDKCustomPropertyWithParam() = default;
    virtual SdkValue GetCustomPropertyWithParam(const std::string& name, const StrMap& param) = 0;
};

}  // namespace SDK
