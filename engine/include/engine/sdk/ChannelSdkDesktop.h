// The desktop stand-in of the channel SDK plugin (ChannelSdk.h): what each operation answers,
// and the record of every call, for tests and the demo. Process-wide and independent of
// Engine::Initialize, like the desktop Android registry; tests Reset it in their fixture.
//
// Out of the box (and after Reset) the channel initialises, has no account to log in with (the
// login fails), refuses payments, logs out, has no exit dialog of its own and lets the player
// exit; its channel type is 0 and its name "desktop". Main thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/sdk/ChannelSdkRecords.h"

namespace engine {

enum class ChannelSdkAnswer : uint8_t {
    Success,
    Failure,
    Cancel,         // payments only; elsewhere no answer
    SwitchAccount,  // login only: the account-switch callback; elsewhere no answer
    None,           // no answer at all
};

struct ChannelSdkDesktopAnswers {
    ChannelSdkAnswer init = ChannelSdkAnswer::Success;  // onInitSuccess / onInitFailed(initError)
    std::string initError = "the channel SDK failed to initialise";
    // onLoginSuccess(account) / onSwitchAccountSuccess(account) / onLoginFailed(loginError)
    ChannelSdkAnswer login = ChannelSdkAnswer::Failure;
    ChannelSdkUserInfo account;
    std::string loginError = "no account is configured for the desktop channel";
    ChannelSdkAnswer logout = ChannelSdkAnswer::Success;  // onLogoutSuccess
    // onPaySuccess / onPayFailed / onPayCancel, each with payResult
    ChannelSdkAnswer pay = ChannelSdkAnswer::Failure;
    ChannelSdkPayResult payResult;
    bool hasExitDialog = false;
    ChannelSdkAnswer exit = ChannelSdkAnswer::Success;  // onExitSuccess
    int32_t channelType = 0;
    std::string channelName = "desktop";
    std::string showToolBarResult = "toolbar shown";
    std::string hideToolBarResult = "toolbar hidden";
};

// One call of a plugin operation, with what it was given.
struct ChannelSdkCall {
    std::string operation;  // the ChannelSdk method's name: "SetListener", "Init", "Pay", ...
    std::string listener;   // SetListener: the listener object's name ("" to forget it)
    std::optional<ChannelSdkOrderInfo> order;
    std::optional<ChannelSdkRoleInfo> role;
    std::optional<ChannelSdkToolBarPlace> place;
};

class ChannelSdkDesktop {
public:
    // The answers in force; change them before the operation is called.
    static ChannelSdkDesktopAnswers& Answers();
    static void SetAnswers(ChannelSdkDesktopAnswers answers);

    // Every call since the last Reset or ClearCalls, oldest first; or those of one operation.
    static const std::vector<ChannelSdkCall>& Calls();
    static std::vector<ChannelSdkCall> CallsOf(std::string_view operation);
    static void ClearCalls();

    // The channel reports something by itself (a privacy answer, a function result, a late init
    // report): sends the result callback `callback` with its argument (see ChannelSdkListener.h)
    // to the listener, like the plugin's own answers.
    static void Raise(std::string callback, std::string argument = {});

    // Default answers, no calls, no listener.
    static void Reset();
};

}  // namespace engine
