// The channel SDK plugin's listener: the engine component that receives the plugin's results.
// The plugin addresses it by the name of its scene object and answers with engine messages
// (engine/core/EngineMessages.h), delivered on the main thread at the start of a frame; this
// base decodes each message into one of the sixteen result callbacks, which a subclass
// overrides (all do nothing here). A message whose record does not decode is reported on the
// console and calls nothing.
//
// Messages: the callback's name as the method, and as the argument the record as JSON
// (JsonSerializer), the text itself for the text callbacks, or nothing.
#pragma once

#include <string>
#include <string_view>

#include "engine/core/EngineMessages.h"
#include "engine/core/SceneObject.h"
#include "engine/sdk/ChannelSdkRecords.h"

namespace engine {

class ChannelSdkListener : public GameComponent, public MessageReceiver {
public:
    virtual void onInitSuccess() {}
    virtual void onInitFailed(const ChannelSdkError& /*message*/) {}
    virtual void onLoginSuccess(const ChannelSdkUserInfo& /*userInfo*/) {}
    virtual void onSwitchAccountSuccess(const ChannelSdkUserInfo& /*userInfo*/) {}
    virtual void onLoginFailed(const ChannelSdkError& /*errMsg*/) {}
    virtual void onLogoutSuccess() {}
    virtual void onSucceed(const std::string& /*infos*/) {}
    virtual void onFailed(const std::string& /*message*/) {}
    virtual void onPaySuccess(const ChannelSdkPayResult& /*payResult*/) {}
    virtual void onPayFailed(const ChannelSdkPayResult& /*payResult*/) {}
    virtual void onPayCancel(const ChannelSdkPayResult& /*payResult*/) {}
    virtual void onExitSuccess() {}
    virtual void onPrivaceAgree() {}
    virtual void onPrivaceRefuse() {}
    virtual void onCallbackSuccess(const std::string& /*msg*/) {}
    virtual void onCallbackFaild(const std::string& /*msg*/) {}

    bool ReceiveMessage(std::string_view method, const std::string& argument) final;
};

}  // namespace engine
