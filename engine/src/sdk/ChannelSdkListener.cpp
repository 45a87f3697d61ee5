/*
 * Turns a message that arrives as a method name and a string into a call of the matching handler,
 * parsing the string from JSON where the handler takes a structure.
 */
#include "engine/sdk/ChannelSdkListener.h"

namespace engine {

bool ChannelSdkListener::ReceiveMessage(std::string_view method, const std::string& argument) {
    using S = JsonSerializer;
    // Names match exactly, so a rename has to be made here and at the sender together, as with
    // "onPayCancel" from ChannelSdk::Pay. Handlers without a parameter ignore the argument, and
    // onSucceed, onFailed and the onCallback pair get it as raw text.
    if (method == "onInitSuccess") onInitSuccess();
    else if (method == "onInitFailed") onInitFailed(S::FromJson<ChannelSdkError>(argument));
    else if (method == "onLoginSuccess") onLoginSuccess(S::FromJson<ChannelSdkUserInfo>(argument));
    else if (method == "onSwitchAccountSuccess") onSwitchAccountSuccess(S::FromJson<ChannelSdkUserInfo>(argument));
    else if (method == "onLoginFailed") onLoginFailed(S::FromJson<ChannelSdkError>(argument));
    else if (method == "onLogoutSuccess") onLogoutSuccess();
    else if (method == "onSucceed") onSucceed(argument);
    else if (method == "onFailed") onFailed(argument);
    else if (method == "onPaySuccess") onPaySuccess(S::FromJson<ChannelSdkPayResult>(argument));
    else if (method == "onPayFailed") onPayFailed(S::FromJson<ChannelSdkPayResult>(argument));
    else if (method == "onPayCancel") onPayCancel(S::FromJson<ChannelSdkPayResult>(argument));
    else if (method == "onExitSuccess") onExitSuccess();
    else if (method == "onPrivaceAgree") onPrivaceAgree();
    else if (method == "onPrivaceRefuse") onPrivaceRefuse();
    else if (method == "onCallbackSuccess") onCallbackSuccess(argument);
    else if (method == "onCallbackFaild") onCallbackFaild(argument);
    else return false;
    // Means that the name was known, whatever the handler did with it.
    return true;
}

}  // namespace engine
