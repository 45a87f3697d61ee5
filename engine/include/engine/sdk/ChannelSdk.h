// The channel SDK plugin: the publishing channel's login, logout, payment, role reports, exit
// dialog, toolbar and customer-service centre, reached through its single instance. Operations
// that have an outcome answer later: the plugin sends the result as an engine message to the
// scene object of the listener set with SetListener, addressed by that object's name when it
// was set, and the listener base (ChannelSdkListener) turns it into a result callback on the
// main thread at the start of the next frame. A result while no listener is set is one console
// warning and is dropped.
//
// This desktop platform has no channel: the plugin is a stand-in whose answers a test or the
// demo configures per operation and which records every call with its records
// (ChannelSdkDesktop.h). Main thread, like the engine it talks to.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/Object.h"
#include "engine/sdk/ChannelSdkListener.h"
#include "engine/sdk/ChannelSdkRecords.h"

namespace engine {

class ChannelSdk {
public:
    static ChannelSdk& Instance();

    // Later results go to this listener's object, by the name it has now; an empty handle
    // forgets the listener.
    void SetListener(const Ref<ChannelSdkListener>& listener);
    // Answers onInitSuccess or onInitFailed.
    void Init();
    int32_t GetChannelType();
    std::string GetChannelName();
    // Answers onLoginSuccess, onSwitchAccountSuccess or onLoginFailed.
    void Login();
    // Answers onLogoutSuccess.
    void Logout();
    // Answers onPaySuccess, onPayFailed or onPayCancel.
    void Pay(const ChannelSdkOrderInfo& order, const ChannelSdkRoleInfo& role);
    void CreateRole(const ChannelSdkRoleInfo& role);
    void EnterGame(const ChannelSdkRoleInfo& role);
    void UpdateRole(const ChannelSdkRoleInfo& role);
    void CustomerServiceCenter(const ChannelSdkRoleInfo& role);
    std::string ShowToolBar(ChannelSdkToolBarPlace place);
    std::string HideToolBar();
    // Whether the channel has an exit dialog of its own.
    bool IsExitDialog();
    // Runs the channel's exit flow; answers onExitSuccess when the player confirms.
    void Exit();
    // Closes the application (Application::Quit).
    void ExitGame();

private:
    ChannelSdk() = default;
};

}  // namespace engine
