#include "Core/Config/AppConfig.h"

#include "Core/Config/ConfigState.h"

const char* ToString(EPLATFORM value) {
    switch (value) {
        case EPLATFORM::Editor: return "Editor";
        case EPLATFORM::WX: return "WX";
        case EPLATFORM::HUAWEI: return "HUAWEI";
        case EPLATFORM::Android: return "Android";
        case EPLATFORM::IPhonePlayer: return "IPhonePlayer";
    }
    return "";
}

const char* ToString(ERESPLATFORM value) {
    switch (value) {
        case ERESPLATFORM::iOS: return "iOS";
        case ERESPLATFORM::Android: return "Android";
        case ERESPLATFORM::Windows: return "Windows";
        case ERESPLATFORM::WebGl: return "WebGl";
    }
    return "";
}

namespace {

SettingText DevServerUrl(std::string_view path) {
    return SettingText::FromSetting("dev_server_host", "http://", std::string(":7000") + std::string(path));
}

}  // namespace

// Members are initialised in declaration order, which is the order of the header: the
// endpoints at the end see the base URLs and the application id read before them.
struct AppConfig::State {
    std::string Channel = "common";
    std::string sGame = "qorl_taptap";
    SettingText sGameCenterUrl = AppConfig::ReportServiceUrl();
    std::string sAdChannel = "default";
    std::string sAdPlacement = "default";
    int64_t sUserId = 100000;
    std::string sServerId;
    std::string sUUID;
    bool InitedSdk = false;
    int32_t localAppVer = 0;
    int32_t sRemoteAppVer = 0;
    std::string sAppVer = "1.0.0";
    std::string sResVer = "150";
    int32_t sClientVer = 150;
    SettingText sServerCenterUrl = DevServerUrl("/update_info");
    SettingText sGetServerListUrl = DevServerUrl("/server_v2");
    bool sIsNew = false;
    int32_t sCdnState = 0;
    std::optional<std::string> sCdnUrl;
    std::string appDownloadUrl;
    std::string sServerGetGuestCodeUrl;
    std::string sServerSignUpUrl;
    std::optional<std::string> sServerIp;
    std::optional<std::string> sServerPort;
    int32_t sServerState = 2;
    std::string sVerify;
    std::string sVerifyKey;
    int32_t sResGameStage = 0;
    SettingText sServerCenterAppId = SettingText::FromSetting("server_center_app_id");
    SettingText sServerCenterSecret = SettingText::FromSetting("server_center_secret");

    bool IsSmallPkg = true;
    bool sAFPayDedup = true;
    bool PayStatePendding = true;
    bool sUseSanBox = false;
    bool sSendAfPurchase = false;
    bool sSendFirebasePurchase = false;
    int32_t sGameStage = 0;
    int32_t sNeedZalo = 0;
    int32_t PayType = 0;
    int32_t sLoginType = 0;
    int32_t sSocketReConnectTime = 10;
    int32_t sLoginTypeId = 24;
    int32_t sPayTypeID = 14;
    std::optional<std::string> sServerName;
    std::optional<std::string> sUserName;
    std::optional<std::string> sUserPassWord;
    std::string sFirebaseInstanceId;
    std::string sAppsflyerId;
    std::string sIDFV;
    std::string sFirebasePurchaseEvent = "purchase";
    std::string sFirebaseCurrency = "currency";
    std::string sFirebasePrice = "price";
    std::string sFirebaseProductId = "product_id";
    std::string sFirebaseValidated = "validated";
    std::string sFirebaseQuantity = "quantity";
    std::string sFirebaseProductName = "product_name";
    std::string sFriebaseValue = "value";
    SettingText sAdUnitId = SettingText::FromSetting("ad_unit_id");

    SettingText URL_BASE_LOGIN = SettingText::FromSetting("url_base_login");
    SettingText URL_BASE_PAY = SettingText::FromSetting("url_base_pay");
    SettingText accountServiceHost = SettingText::FromSetting("account_service_host");

    SettingText sAccountLoginUrl = URL_BASE_LOGIN + "sdk/account-login";
    SettingText sServerGetCaptchaUrl = URL_BASE_LOGIN + "sdk/phone-code";
    SettingText sServerPhoneLogin = URL_BASE_LOGIN + "sdk/phone-login";
    SettingText sServerRealNameUrl = URL_BASE_LOGIN + "sdk/auth/realname-auth";
    SettingText sServerOAuthLogin = URL_BASE_LOGIN + "sdk/oauth-login";
    SettingText sVisitorBindUrl = URL_BASE_LOGIN + "sdk/auth/oauth-bind-phone";
    SettingText sUserInfoUrl = URL_BASE_LOGIN + "sdk/auth/user-info?appid=" + sServerCenterAppId;
    SettingText sRefreshToken = URL_BASE_LOGIN + "sdk/refresh-token?appid=" + sServerCenterAppId;
    SettingText sServerCreateOrder = URL_BASE_PAY + "v1/create-prepare-order";
    SettingText sServerZaloPhone = accountServiceHost + "/sdk/zalo-phone";
    SettingText sServerZaloPhoneCode = accountServiceHost + "/sdk/zalo-phone-code";
    SettingText sServerZaloPhoneBind = accountServiceHost + "/sdk/bind-zalo-phone";
    SettingText sServerZaloUpdatePhonePassword = accountServiceHost + "/sdk/update-phone-password";
};

void AppConfig::Reset() { ConfigState<State>::Reset(); }

SettingText AppConfig::ReportServiceUrl() { return SettingText::FromSetting("report_service_host", {}, "/api/data/report"); }

CONFIG_FIELD(AppConfig, Channel)
CONFIG_FIELD(AppConfig, sGame)
CONFIG_FIELD(AppConfig, sGameCenterUrl)
CONFIG_FIELD(AppConfig, sAdChannel)
CONFIG_FIELD(AppConfig, sAdPlacement)
CONFIG_FIELD(AppConfig, sUserId)
CONFIG_FIELD(AppConfig, sServerId)
CONFIG_FIELD(AppConfig, sUUID)
CONFIG_FIELD(AppConfig, InitedSdk)
CONFIG_FIELD(AppConfig, localAppVer)
CONFIG_FIELD(AppConfig, sRemoteAppVer)
CONFIG_FIELD(AppConfig, sAppVer)
CONFIG_FIELD(AppConfig, sResVer)
CONFIG_FIELD(AppConfig, sClientVer)
CONFIG_FIELD(AppConfig, sServerCenterUrl)
CONFIG_FIELD(AppConfig, sGetServerListUrl)
CONFIG_FIELD(AppConfig, sIsNew)
CONFIG_FIELD(AppConfig, sCdnState)
CONFIG_FIELD(AppConfig, sCdnUrl)
CONFIG_FIELD(AppConfig, appDownloadUrl)
CONFIG_FIELD(AppConfig, sServerGetGuestCodeUrl)
CONFIG_FIELD(AppConfig, sServerSignUpUrl)
CONFIG_FIELD(AppConfig, sServerIp)
CONFIG_FIELD(AppConfig, sServerPort)
CONFIG_FIELD(AppConfig, sServerState)
CONFIG_FIELD(AppConfig, sVerify)
CONFIG_FIELD(AppConfig, sVerifyKey)
CONFIG_FIELD(AppConfig, sResGameStage)
CONFIG_FIELD(AppConfig, sServerCenterAppId)
CONFIG_FIELD(AppConfig, sServerCenterSecret)
CONFIG_FIELD(AppConfig, IsSmallPkg)
CONFIG_FIELD(AppConfig, sAFPayDedup)
CONFIG_FIELD(AppConfig, PayStatePendding)
CONFIG_FIELD(AppConfig, sUseSanBox)
CONFIG_FIELD(AppConfig, sSendAfPurchase)
CONFIG_FIELD(AppConfig, sSendFirebasePurchase)
CONFIG_FIELD(AppConfig, sGameStage)
CONFIG_FIELD(AppConfig, sNeedZalo)
CONFIG_FIELD(AppConfig, PayType)
CONFIG_FIELD(AppConfig, sLoginType)
CONFIG_FIELD(AppConfig, sSocketReConnectTime)
CONFIG_FIELD(AppConfig, sLoginTypeId)
CONFIG_FIELD(AppConfig, sPayTypeID)
CONFIG_FIELD(AppConfig, sServerName)
CONFIG_FIELD(AppConfig, sUserName)
CONFIG_FIELD(AppConfig, sUserPassWord)
CONFIG_FIELD(AppConfig, sFirebaseInstanceId)
CONFIG_FIELD(AppConfig, sAppsflyerId)
CONFIG_FIELD(AppConfig, sIDFV)
CONFIG_FIELD(AppConfig, sFirebasePurchaseEvent)
CONFIG_FIELD(AppConfig, sFirebaseCurrency)
CONFIG_FIELD(AppConfig, sFirebasePrice)
CONFIG_FIELD(AppConfig, sFirebaseProductId)
CONFIG_FIELD(AppConfig, sFirebaseValidated)
CONFIG_FIELD(AppConfig, sFirebaseQuantity)
CONFIG_FIELD(AppConfig, sFirebaseProductName)
CONFIG_FIELD(AppConfig, sFriebaseValue)
CONFIG_FIELD(AppConfig, sAdUnitId)
CONFIG_FIELD(AppConfig, sAccountLoginUrl)
CONFIG_FIELD(AppConfig, sServerGetCaptchaUrl)
CONFIG_FIELD(AppConfig, sServerPhoneLogin)
CONFIG_FIELD(AppConfig, sServerRealNameUrl)
CONFIG_FIELD(AppConfig, sServerOAuthLogin)
CONFIG_FIELD(AppConfig, sVisitorBindUrl)
CONFIG_FIELD(AppConfig, sUserInfoUrl)
CONFIG_FIELD(AppConfig, sRefreshToken)
CONFIG_FIELD(AppConfig, sServerCreateOrder)
CONFIG_FIELD(AppConfig, sServerZaloPhone)
CONFIG_FIELD(AppConfig, sServerZaloPhoneCode)
CONFIG_FIELD(AppConfig, sServerZaloPhoneBind)
CONFIG_FIELD(AppConfig, sServerZaloUpdatePhonePassword)
