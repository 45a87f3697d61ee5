// The application's static configuration: versions, channel, switches, service endpoints and
// identifiers. There are no instances; every field is a static accessor returning a reference,
// read and assigned directly:
//
//   AppConfig::Channel() = "morvek2";
//   if (AppConfig::sCdnState() != 0) ...
//
// All fields get their defaults together at the first use of any of them (in the order listed
// here), and every process starts from the defaults. Start-up, the build flavour
// (DynamicConfig), the hot update, the channel-SDK adapter and the background loader overwrite
// them later; the loaded game logic may read or write any of them.
//
// Fields whose default is a deployment value (service hosts, the development server, the
// application id and secret, the advertising unit id) are SettingText: read with .value(),
// which throws naming the setting when it is not in deployment.json (docs/DEPLOYMENT.md). The
// account and payment endpoints are built once, at that first use, from the settings; later
// changes of sServerCenterAppId do not reach them.
//
// Main thread only; nothing here takes a lock.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "Core/Config/SettingText.h"

enum class EPLATFORM { Editor = 0, WX = 1, HUAWEI = 2, Android = 3, IPhonePlayer = 4 };
enum class ERESPLATFORM { iOS = 200, Android = 300, Windows = 400, WebGl = 500 };

// Member names as texts ("Android"), as event reports and the platform utility send them.
const char* ToString(EPLATFORM value);
const char* ToString(ERESPLATFORM value);

class AppConfig {
public:
    // Fixed at build time.
    static constexpr EPLATFORM PlatForm = EPLATFORM::Android;
    static constexpr const char* CDNPlatform = "ANDROID_SMALLPKG";
    static constexpr ERESPLATFORM RES_PLATFORM = ERESPLATFORM::Android;
    static constexpr int MAJOR_VERSION = 1;
    static constexpr bool useLuaLogic = false;

    // Fields the shell writes or reads.
    static std::string& Channel();              // "common"
    static std::string& sGame();                // "qorl_taptap"
    static SettingText& sGameCenterUrl();       // report service + "/api/data/report"
    static std::string& sAdChannel();           // "default"
    static std::string& sAdPlacement();         // "default"
    static int64_t& sUserId();                  // 100000
    static std::string& sServerId();            // ""
    static std::string& sUUID();                // ""
    static bool& InitedSdk();                   // false
    static int32_t& localAppVer();              // 0
    static int32_t& sRemoteAppVer();            // 0
    static std::string& sAppVer();              // "1.0.0"
    static std::string& sResVer();              // "150"
    static int32_t& sClientVer();               // 150
    static SettingText& sServerCenterUrl();     // "http://" + development server + ":7000/update_info"
    static SettingText& sGetServerListUrl();    // "http://" + development server + ":7000/server_v2"
    static bool& sIsNew();                      // false
    static int32_t& sCdnState();                // 0
    static std::optional<std::string>& sCdnUrl();  // null
    static std::string& appDownloadUrl();       // ""
    static std::string& sServerGetGuestCodeUrl();  // ""
    static std::string& sServerSignUpUrl();     // ""
    static std::optional<std::string>& sServerIp();    // null
    static std::optional<std::string>& sServerPort();  // null
    static int32_t& sServerState();             // 2
    static std::string& sVerify();              // ""
    static std::string& sVerifyKey();           // ""
    static int32_t& sResGameStage();            // 0
    static SettingText& sServerCenterAppId();   // setting "server_center_app_id"
    static SettingText& sServerCenterSecret();  // setting "server_center_secret"

    static const std::string& Verify() { return sVerify(); }
    static const std::string& VerifyKey() { return sVerifyKey(); }

    // Fields only the game logic uses.
    static bool& IsSmallPkg();              // true
    static bool& sAFPayDedup();             // true
    static bool& PayStatePendding();        // true
    static bool& sUseSanBox();              // false
    static bool& sSendAfPurchase();         // false
    static bool& sSendFirebasePurchase();   // false
    static int32_t& sGameStage();           // 0
    static int32_t& sNeedZalo();            // 0
    static int32_t& PayType();              // 0
    static int32_t& sLoginType();           // 0
    static int32_t& sSocketReConnectTime(); // 10
    static int32_t& sLoginTypeId();         // 24
    static int32_t& sPayTypeID();           // 14
    static std::optional<std::string>& sServerName();    // null
    static std::optional<std::string>& sUserName();      // null
    static std::optional<std::string>& sUserPassWord();  // null
    static std::string& sFirebaseInstanceId();  // ""
    static std::string& sAppsflyerId();         // ""
    static std::string& sIDFV();                // ""
    static std::string& sFirebasePurchaseEvent();  // "purchase"
    static std::string& sFirebaseCurrency();       // "currency"
    static std::string& sFirebasePrice();          // "price"
    static std::string& sFirebaseProductId();      // "product_id"
    static std::string& sFirebaseValidated();      // "validated"
    static std::string& sFirebaseQuantity();       // "quantity"
    static std::string& sFirebaseProductName();    // "product_name"
    static std::string& sFriebaseValue();          // "value"
    static SettingText& sAdUnitId();               // setting "ad_unit_id"

    // Account and payment endpoints: URL_BASE_LOGIN (setting "url_base_login"), URL_BASE_PAY
    // ("url_base_pay") and the regional account host ("account_service_host") + fixed paths.
    static SettingText& sAccountLoginUrl();
    static SettingText& sServerGetCaptchaUrl();
    static SettingText& sServerPhoneLogin();
    static SettingText& sServerRealNameUrl();
    static SettingText& sServerOAuthLogin();
    static SettingText& sVisitorBindUrl();
    static SettingText& sUserInfoUrl();
    static SettingText& sRefreshToken();
    static SettingText& sServerCreateOrder();
    static SettingText& sServerZaloPhone();
    static SettingText& sServerZaloPhoneCode();
    static SettingText& sServerZaloPhoneBind();
    static SettingText& sServerZaloUpdatePhonePassword();

    // The report service's URL from the settings: the default of sGameCenterUrl, which the
    // build flavour sets again.
    static SettingText ReportServiceUrl();

    // Forgets every value; the next use sets the defaults again, as in a new process (tests).
    static void Reset();

private:
    struct State;  // the fields, Core/Config/ConfigState.h
};
