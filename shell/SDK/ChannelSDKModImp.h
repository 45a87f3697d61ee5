// The adapter between SDKManager and the channel SDK plugin (engine/sdk/ChannelSdk.h): it turns
// the game logic's login, payment, role, exit and property requests into plugin calls, and the
// plugin's later results, which reach it as the plugin's listener, into SDK notifications.
//
// SDKManager::ReqInit finds the class through the type registry and creates it with its private
// factory, which adds one more adapter component to the persistent scene object "SDKAdapter"
// (created on first use). The plugin addresses its results to that object by name, so every
// adapter component on it receives them. The component lives until the process ends. Main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "SDK/SDKInterfaces.h"
#include "engine/runtime/TypeRegistry.h"
#include "engine/sdk/ChannelSdkListener.h"
#include "engine/sdk/ChannelSdkRecords.h"

class ChannelSDKModImp : public engine::ChannelSdkListener,
                         public SDK::ISDKLogin,
                         public virtual SDK::ISDKImp,
                         public SDK::ISDKPay,
                         public SDK::ISDKUpload,
                         public SDK::ISDKCustomProperty,
                         public SDK::ITrackAttributeEvent,
                         public SDK::ISDKAds,
                         public SDK::ISDKCustomPropertyWithParam {
    ENGINE_TYPE_REGISTRY_ACCESS;

public:
    static constexpr const char* kObjectName = "SDKAdapter";
    // The deployment setting that names the channel SDK (docs/DEPLOYMENT.md).
    static constexpr const char* kSdkTypeSetting = "sdk_type";

    ChannelSDKModImp() = default;

    // The plugin's result callbacks.
    void onInitSuccess() override;
    void onInitFailed(const engine::ChannelSdkError& message) override;
    void onLoginSuccess(const engine::ChannelSdkUserInfo& userInfo) override;
    void onSwitchAccountSuccess(const engine::ChannelSdkUserInfo& userInfo) override;
    void onLoginFailed(const engine::ChannelSdkError& errMsg) override;
    void onLogoutSuccess() override;
    void onSucceed(const std::string& infos) override;
    void onFailed(const std::string& message) override;
    void onPaySuccess(const engine::ChannelSdkPayResult& payResult) override;
    void onPayFailed(const engine::ChannelSdkPayResult& payResult) override;
    void onPayCancel(const engine::ChannelSdkPayResult& payResult) override;
    void onExitSuccess() override;
    void onPrivaceAgree() override;
    void onPrivaceRefuse() override;
    void onCallbackSuccess(const std::string& msg) override;
    void onCallbackFaild(const std::string& msg) override;

    // The capability interfaces.
    bool LoginSdkBeforePlay() override;
    void ReqLogin(const SDK::StrMap& param) override;
    void ReqLogout(const SDK::StrMap& param) override;
    bool ReqShowExitConfirm() override;
    void ReqExit() override;
    bool WillExitAutoCloseApp() override;
    // Sets this adapter as the plugin's listener, initialises the plugin, records its channel
    // type (also as AppConfig::sAdChannel), reports the SDK type and an init success.
    void ReqInit() override;
    void InitPurchasing(const std::vector<std::string>& productList) override;
    // Reads the nine order keys ("goodsID", "goodsName", "amount", "count", "cpOrderID",
    // "extrasParams", "price", "quantifier", "goodsDesc"), in that order, into the order record:
    // a missing key is a KeyNotFoundException and a number that does not parse a
    // FormatException, both before the plugin is called. Numbers are read in the invariant
    // format ("6.99") whatever the process locale; a key with no value gives 0.
    void ReqPay(const SDK::StrMap& order, const SDK::StrMap& role) override;
    void CheckUnconsumed(const SDK::StrMap& param) override;
    void EvCreateRole(const SDK::StrMap& param) override;
    void EvRoleEnterGame(const SDK::StrMap& param) override;
    void EvRoleUpdate(const SDK::StrMap& param) override;
    void EvPaySuccess(const SDK::StrMap& param) override;
    void EvCustom(const std::string& evName, const SDK::StrMap& param) override;
    // "uid", "token", "channelType" (asked anew), "channelName", "showToolBar" (at the middle
    // right), "hideToolBar"; none for any other name.
    SDK::SdkValue GetCustomProperty(const std::string& name) override;
    void TrackAttributeEvent(const std::string& evName, const SDK::StrMap& param) override;
    void ReqPlayAds(const SDK::StrMap& param) override;
    bool IsRewardedVideoAvailable() override;
    // "customerService" opens the customer-service centre with the role from param; the answer
    // is always none.
    SDK::SdkValue GetCustomPropertyWithParam(const std::string& name, const SDK::StrMap& param) override;

    // The role record from a role map: each field the value of its key when present (even
    // none), else its default.
    static engine::ChannelSdkRoleInfo dic2GameRole(const SDK::StrMap& param);
    static SDK::OptText getParam(const SDK::StrMap& param, const std::string& key, const std::string& defaultValue);
    // {"uid":...,"token":...}: compact, each a JSON string or null, with two-character escapes for
    // quote, backslash, \b, \f, \n, \r and \t and \u escapes (lower-case hex, per UTF-16 unit) for
    // every other character outside printable ASCII.
    static std::string AccountJson(const engine::ChannelSdkUserInfo& userInfo);

    int32_t channelType() const noexcept { return m_channelType; }

private:
    static std::shared_ptr<SDK::ISDKImp> CreateInstance();
    void RememberAccount(const engine::ChannelSdkUserInfo& userInfo);

    int32_t m_channelType = 0;
    SDK::OptText m_uid;
    SDK::OptText m_token;
};
