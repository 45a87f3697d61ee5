#include "SDK/ChannelSDKModImp.h"

#include <nlohmann/json.hpp>

#include "Core/Config/AppConfig.h"
#include "Core/Config/DeploymentSettings.h"
#include "SDK/SDKManager.h"
#include "engine/core/Application.h"
#include "engine/core/Console.h"
#include "engine/core/SceneObject.h"
#include "engine/runtime/Convert.h"
#include "engine/sdk/ChannelSdk.h"

using SDK::SDKManager;
using SDK::StrMap;

ENGINE_REGISTER_CLASS(ChannelSDKModImp, SDK::ISDKLogin, SDK::ISDKImp, SDK::ISDKPay, SDK::ISDKUpload,
                      SDK::ISDKCustomProperty, SDK::ITrackAttributeEvent, SDK::ISDKAds,
                      SDK::ISDKCustomPropertyWithParam);

namespace {

engine::ChannelSdk& Plugin() { return engine::ChannelSdk::Instance(); }

}  // namespace

std::shared_ptr<SDK::ISDKImp> ChannelSDKModImp::CreateInstance() {
    auto host = engine::SceneObject::Find(kObjectName);
    if (!host) {
        host = engine::SceneObject::Create(kObjectName);
        engine::KeepAcrossSceneLoads(host);
    }
    return std::shared_ptr<SDK::ISDKImp>(host->AddComponent<ChannelSDKModImp>().shared());
}

// ---- requests ----

void ChannelSDKModImp::ReqInit() {
    Plugin().SetListener(engine::RefTo(this));
    Plugin().Init();
    m_channelType = Plugin().GetChannelType();
    AppConfig::sAdChannel() = std::to_string(m_channelType);
    SDKManager::SetupSdkType(DeploymentSettings::Require(kSdkTypeSetting), std::nullopt, false);
    SDKManager::NotifyInitSuccess();
}

bool ChannelSDKModImp::LoginSdkBeforePlay() { return true; }
void ChannelSDKModImp::ReqLogin(const StrMap& /*param*/) { Plugin().Login(); }
void ChannelSDKModImp::ReqLogout(const StrMap& /*param*/) { Plugin().Logout(); }

bool ChannelSDKModImp::ReqShowExitConfirm() {
    const bool hasDialog = Plugin().IsExitDialog();
    if (hasDialog) Plugin().Exit();
    return hasDialog;
}

void ChannelSDKModImp::ReqExit() { Plugin().Exit(); }
bool ChannelSDKModImp::WillExitAutoCloseApp() { return true; }

void ChannelSDKModImp::InitPurchasing(const std::vector<std::string>& /*productList*/) {}

void ChannelSDKModImp::ReqPay(const StrMap& order, const StrMap& role) {
    engine::ChannelSdkOrderInfo info;
    info.goodsID = order.at("goodsID");
    info.goodsName = order.at("goodsName");
    // Invariant, not the locale's format: the game sends "6.99" on every device.
    info.amount = engine::Convert::ToDouble(order.at("amount"));
    info.count = engine::Convert::ToInt32(order.at("count"));
    info.cpOrderID = order.at("cpOrderID");
    info.extrasParams = order.at("extrasParams");
    info.price = engine::Convert::ToDouble(order.at("price"));
    info.quantifier = order.at("quantifier");
    info.goodsDesc = order.at("goodsDesc");
    Plugin().Pay(info, dic2GameRole(role));
}

void ChannelSDKModImp::CheckUnconsumed(const StrMap& /*param*/) {}
void ChannelSDKModImp::EvCreateRole(const StrMap& param) { Plugin().CreateRole(dic2GameRole(param)); }
void ChannelSDKModImp::EvRoleEnterGame(const StrMap& param) { Plugin().EnterGame(dic2GameRole(param)); }
void ChannelSDKModImp::EvRoleUpdate(const StrMap& param) { Plugin().UpdateRole(dic2GameRole(param)); }
void ChannelSDKModImp::EvPaySuccess(const StrMap& /*param*/) {}
void ChannelSDKModImp::EvCustom(const std::string& /*evName*/, const StrMap& /*param*/) {}

SDK::SdkValue ChannelSDKModImp::GetCustomProperty(const std::string& name) {
    const auto text = [](const SDK::OptText& t) { return t ? SDK::SdkValue(*t) : SDK::SdkValue(); };
    if (name == "uid") return text(m_uid);
    if (name == "token") return text(m_token);
    if (name == "channelType") return Plugin().GetChannelType();
    if (name == "channelName") return Plugin().GetChannelName();
    if (name == "showToolBar") return Plugin().ShowToolBar(engine::ChannelSdkToolBarPlace::MiddleRight);
    if (name == "hideToolBar") return Plugin().HideToolBar();
    return {};
}

void ChannelSDKModImp::TrackAttributeEvent(const std::string& /*evName*/, const StrMap& /*param*/) {}
void ChannelSDKModImp::ReqPlayAds(const StrMap& /*param*/) {}
bool ChannelSDKModImp::IsRewardedVideoAvailable() { return true; }

SDK::SdkValue ChannelSDKModImp::GetCustomPropertyWithParam(const std::string& name, const StrMap& param) {
    if (name == "customerService") Plugin().CustomerServiceCenter(dic2GameRole(param));
    return {};
}

// ---- records ----

SDK::OptText ChannelSDKModImp::getParam(const StrMap& param, const std::string& key, const std::string& defaultValue) {
    if (const SDK::OptText* value = param.Find(key)) return *value;
    return defaultValue;
}

engine::ChannelSdkRoleInfo ChannelSDKModImp::dic2GameRole(const StrMap& param) {
    engine::ChannelSdkRoleInfo role;
    role.roleBalance = getParam(param, "roleBalance", "0");
    role.roleId = getParam(param, "roleId", "0");
    role.roleLevel = getParam(param, "level", "1");
    role.roleName = getParam(param, "roleName", "unknown");
    role.partyName = getParam(param, "partyName", "unknown");
    role.serverId = getParam(param, "serverId", "0");
    role.serverName = getParam(param, "serverName", "unknown");
    role.vipLevel = getParam(param, "vipLevel", "0");
    role.roleCreateTime = getParam(param, "roleCreateTime", "0");
    role.roleGender = getParam(param, "roleGender", "0");
    role.rolePower = getParam(param, "rolePower", "0");
    role.partyId = getParam(param, "partyId", "0");
    role.professionId = getParam(param, "professionId", "0");
    role.profession = getParam(param, "profession", "0");
    role.partyRoleId = getParam(param, "partyRoleId", "0");
    role.partyRoleName = getParam(param, "partyRoleName", "unknown");
    role.friendlist = getParam(param, "friendlist", "none");
    return role;
}

std::string ChannelSDKModImp::AccountJson(const engine::ChannelSdkUserInfo& userInfo) {
    // The JSON writer's ASCII form is exactly this escape set: two-character escapes where JSON
    // has them, lower-case \u escapes (surrogate pairs beyond the first plane) for the rest of
    // what lies outside 32 to 126. Bytes that are not UTF-8 become U+FFFD.
    nlohmann::ordered_json account = nlohmann::ordered_json::object();
    account["uid"] = userInfo.uid ? nlohmann::ordered_json(*userInfo.uid) : nlohmann::ordered_json(nullptr);
    account["token"] = userInfo.token ? nlohmann::ordered_json(*userInfo.token) : nlohmann::ordered_json(nullptr);
    return account.dump(-1, ' ', true, nlohmann::json::error_handler_t::replace);
}

void ChannelSDKModImp::RememberAccount(const engine::ChannelSdkUserInfo& userInfo) {
    m_uid = userInfo.uid;
    m_token = userInfo.token;
}

// ---- plugin results ----

void ChannelSDKModImp::onInitSuccess() { SDKManager::NotifyInitSuccess(); }
void ChannelSDKModImp::onInitFailed(const engine::ChannelSdkError& /*message*/) { SDKManager::NotifyInitFailed(); }

void ChannelSDKModImp::onLoginSuccess(const engine::ChannelSdkUserInfo& userInfo) {
    RememberAccount(userInfo);
    SDKManager::NotifyLoginSuccess(AccountJson(userInfo), false);
}

void ChannelSDKModImp::onSwitchAccountSuccess(const engine::ChannelSdkUserInfo& userInfo) {
    RememberAccount(userInfo);
    SDKManager::NotifySwitchAccountSuccess(AccountJson(userInfo));
}

void ChannelSDKModImp::onLoginFailed(const engine::ChannelSdkError& errMsg) { SDKManager::NotifyLoginFailed(errMsg.msg); }
void ChannelSDKModImp::onLogoutSuccess() { SDKManager::NotifyLogoutSuccess(true); }
void ChannelSDKModImp::onSucceed(const std::string& infos) { SDKManager::NotifyLua("qkFunctionEvent", {{"res", infos}}); }
void ChannelSDKModImp::onFailed(const std::string& message) { engine::Debug::Log(message); }
void ChannelSDKModImp::onPaySuccess(const engine::ChannelSdkPayResult& /*payResult*/) { SDKManager::NotifyPaySuccess(); }
void ChannelSDKModImp::onPayFailed(const engine::ChannelSdkPayResult& /*payResult*/) { SDKManager::NotifyPayFailed(); }
void ChannelSDKModImp::onPayCancel(const engine::ChannelSdkPayResult& /*payResult*/) { SDKManager::NotifyPayCancel(); }
void ChannelSDKModImp::onExitSuccess() { Plugin().ExitGame(); }
void ChannelSDKModImp::onPrivaceAgree() {}
void ChannelSDKModImp::onPrivaceRefuse() { engine::Application::Quit(); }
void ChannelSDKModImp::onCallbackSuccess(const std::string& /*msg*/) {}
void ChannelSDKModImp::onCallbackFaild(const std::string& /*msg*/) {}
