#include "Core/Config/AppConfig.h"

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

AppConfig::State* AppConfig::sState = nullptr;

bool AppConfig::sStale = false;

AppConfig::State& AppConfig::TheState() {
    if (!sState) {
        sState = new State();
    } else if (sStale) {
        *sState = State();  // in place: references handed out earlier stay valid
    }
    sStale = false;
    return *sState;
}

void AppConfig::Reset() { sStale = true; }

SettingText AppConfig::ReportServiceUrl() { return SettingText::FromSetting("report_service_host", {}, "/api/data/report"); }

#define APPCONFIG_FIELD(name) \
    decltype(AppConfig::State::name)& AppConfig::name() { return TheState().name; }
APPCONFIG_FIELD(Channel)
APPCONFIG_FIELD(sGame)
APPCONFIG_FIELD(sGameCenterUrl)
APPCONFIG_FIELD(sAdChannel)
APPCONFIG_FIELD(sAdPlacement)
APPCONFIG_FIELD(sUserId)
APPCONFIG_FIELD(sServerId)
APPCONFIG_FIELD(sUUID)
APPCONFIG_FIELD(InitedSdk)
APPCONFIG_FIELD(localAppVer)
APPCONFIG_FIELD(sRemoteAppVer)
APPCONFIG_FIELD(sAppVer)
APPCONFIG_FIELD(sResVer)
APPCONFIG_FIELD(sClientVer)
APPCONFIG_FIELD(sServerCenterUrl)
APPCONFIG_FIELD(sGetServerListUrl)
APPCONFIG_FIELD(sIsNew)
APPCONFIG_FIELD(sCdnState)
APPCONFIG_FIELD(sCdnUrl)
APPCONFIG_FIELD(appDownloadUrl)
APPCONFIG_FIELD(sServerGetGuestCodeUrl)
APPCONFIG_FIELD(sServerSignUpUrl)
APPCONFIG_FIELD(sServerIp)
APPCONFIG_FIELD(sServerPort)
APPCONFIG_FIELD(sServerState)
APPCONFIG_FIELD(sVerify)
APPCONFIG_FIELD(sVerifyKey)
APPCONFIG_FIELD(sResGameStage)
APPCONFIG_FIELD(sServerCenterAppId)
APPCONFIG_FIELD(sServerCenterSecret)
APPCONFIG_FIELD(IsSmallPkg)
APPCONFIG_FIELD(sAFPayDedup)
APPCONFIG_FIELD(PayStatePendding)
APPCONFIG_FIELD(sUseSanBox)
APPCONFIG_FIELD(sSendAfPurchase)
APPCONFIG_FIELD(sSendFirebasePurchase)
APPCONFIG_FIELD(sGameStage)
APPCONFIG_FIELD(sNeedZalo)
APPCONFIG_FIELD(PayType)
APPCONFIG_FIELD(sLoginType)
APPCONFIG_FIELD(sSocketReConnectTime)
APPCONFIG_FIELD(sLoginTypeId)
APPCONFIG_FIELD(sPayTypeID)
APPCONFIG_FIELD(sServerName)
APPCONFIG_FIELD(sUserName)
APPCONFIG_FIELD(sUserPassWord)
APPCONFIG_FIELD(sFirebaseInstanceId)
APPCONFIG_FIELD(sAppsflyerId)
APPCONFIG_FIELD(sIDFV)
APPCONFIG_FIELD(sFirebasePurchaseEvent)
APPCONFIG_FIELD(sFirebaseCurrency)
APPCONFIG_FIELD(sFirebasePrice)
APPCONFIG_FIELD(sFirebaseProductId)
APPCONFIG_FIELD(sFirebaseValidated)
APPCONFIG_FIELD(sFirebaseQuantity)
APPCONFIG_FIELD(sFirebaseProductName)
APPCONFIG_FIELD(sFriebaseValue)
APPCONFIG_FIELD(sAdUnitId)
APPCONFIG_FIELD(sAccountLoginUrl)
APPCONFIG_FIELD(sServerGetCaptchaUrl)
APPCONFIG_FIELD(sServerPhoneLogin)
APPCONFIG_FIELD(sServerRealNameUrl)
APPCONFIG_FIELD(sServerOAuthLogin)
APPCONFIG_FIELD(sVisitorBindUrl)
APPCONFIG_FIELD(sUserInfoUrl)
APPCONFIG_FIELD(sRefreshToken)
APPCONFIG_FIELD(sServerCreateOrder)
APPCONFIG_FIELD(sServerZaloPhone)
APPCONFIG_FIELD(sServerZaloPhoneCode)
APPCONFIG_FIELD(sServerZaloPhoneBind)
APPCONFIG_FIELD(sServerZaloUpdatePhonePassword)
#undef APPCONFIG_FIELD
