// The records that the channel SDK plugin exchanges with the game: the account of a login, an
// error, a payment result, the order of a payment and the role reported with payments, role
// events and the customer-service centre. Texts that the plugin can leave unset are optional
// (none is a Java null on a device). They travel to the listener as JSON (JsonSerializer).
// Plain values; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/runtime/JsonSerializer.h"

namespace engine {

using OptionalText = std::optional<std::string>;

// Argument of the login and account-switch callbacks.
struct ChannelSdkUserInfo {
    OptionalText uid;
    OptionalText userName;
    OptionalText token;
    OptionalText errMsg;
    friend bool operator==(const ChannelSdkUserInfo&, const ChannelSdkUserInfo&) = default;
    ENGINE_SERIALIZABLE(ChannelSdkUserInfo, uid, userName, token, errMsg);
};

// Argument of the init-failure and login-failure callbacks.
struct ChannelSdkError {
    OptionalText msg;
    friend bool operator==(const ChannelSdkError&, const ChannelSdkError&) = default;
    ENGINE_SERIALIZABLE(ChannelSdkError, msg);
};

// Argument of the payment callbacks.
struct ChannelSdkPayResult {
    OptionalText orderId;
    OptionalText cpOrderId;
    OptionalText extrasParams;
    friend bool operator==(const ChannelSdkPayResult&, const ChannelSdkPayResult&) = default;
    ENGINE_SERIALIZABLE(ChannelSdkPayResult, orderId, cpOrderId, extrasParams);
};

// What the game pays for.
struct ChannelSdkOrderInfo {
    OptionalText goodsID;
    OptionalText goodsName;
    OptionalText goodsDesc;
    OptionalText quantifier;
    OptionalText cpOrderID;
    OptionalText callbackUrl;
    OptionalText extrasParams;
    double price = 0;
    double amount = 0;
    int32_t count = 0;
    friend bool operator==(const ChannelSdkOrderInfo&, const ChannelSdkOrderInfo&) = default;
    ENGINE_SERIALIZABLE(ChannelSdkOrderInfo, goodsID, goodsName, goodsDesc, quantifier, cpOrderID, callbackUrl, extrasParams,
                        price, amount, count);
};

// The player's role, seventeen texts.
struct ChannelSdkRoleInfo {
    OptionalText roleBalance;
    OptionalText roleId;
    OptionalText roleLevel;
    OptionalText roleName;
    OptionalText partyName;
    OptionalText serverId;
    OptionalText serverName;
    OptionalText vipLevel;
    OptionalText roleCreateTime;
    OptionalText roleGender;
    OptionalText rolePower;
    OptionalText partyId;
    OptionalText professionId;
    OptionalText profession;
    OptionalText partyRoleId;
    OptionalText partyRoleName;
    OptionalText friendlist;
    friend bool operator==(const ChannelSdkRoleInfo&, const ChannelSdkRoleInfo&) = default;
    ENGINE_SERIALIZABLE(ChannelSdkRoleInfo, roleBalance, roleId, roleLevel, roleName, partyName, serverId, serverName,
                        vipLevel, roleCreateTime, roleGender, rolePower, partyId, professionId, profession, partyRoleId,
                        partyRoleName, friendlist);
};

// Toolbar places of ChannelSdk::ShowToolBar.
enum class ChannelSdkToolBarPlace : int32_t {
    TopLeft = 1, TopRight = 2, MiddleLeft = 3, MiddleRight = 4, BottomLeft = 5, BottomRight = 6
};

}  // namespace engine
