// The static facade between the loaded game logic and the channel-SDK adapters.
//
// ReqInit (called once by the start-up sequence) finds every adapter class among the loaded
// code through the type registry (the host's types, then each loaded library's, in load and
// registration order), creates one instance of each through its non-public factory
// "CreateInstance" and initialises them in that order. The game logic's requests then go to
// every adapter that implements the matching capability interface (SDKInterfaces.h), and the
// answers are combined by a fixed rule per request. Results that arrive later travel back as
// notifications (text-to-text maps with the key "event") to the one callback the game logic
// registers with SetCallbackFunc; until then they wait in a queue.
//
// The adapters are referred to, never owned in the engine's sense: an adapter that is a
// component lives on its scene object. A request with no implementing adapter does nothing and
// gives its default result; no request checks Enabled. Errors raised by a factory or an adapter
// reach the caller of the SDKManager operation and stop it there.
//
// Main thread only (the game logic's frame code and the channel SDK's engine messages); no lock
// is taken.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "SDK/SDKInterfaces.h"
#include "SDK/SdkMaps.h"

namespace SDK {

class SDKManager {
public:
    using NotifyCallback = std::function<void(const StrMap&)>;

    static constexpr const char* MANUAL_SDK_TYPE = "100001";  // SdkType for an empty adapter type
    static constexpr const char* MANUAL_ADV_TYPE = "";        // AdvType when the adapter gives none

    // ---- game-logic side ----

    // Discovers, creates and initialises the adapters; inside the engine's editor it does nothing.
    // Each call starts again with fresh adapters; messages for the adapters queue until it ends.
    static void ReqInit();

    // SDK type and advertising type of the last SetupSdkType; none before.
    static const OptText& SdkType();
    static const OptText& AdvType();
    // Whether the last ReqInit created at least one adapter.
    static bool Enabled();
    static bool NeedValidateReceipt();
    // Whether some login adapter wants the SDK login before play (once true, stays true).
    static bool LoginSdkBeforePlay();

    // Registers the notification callback (replacing an earlier one) and delivers the queued
    // notifications to it, oldest first; an empty callback clears the registration and keeps
    // the queue.
    static void SetCallbackFunc(NotifyCallback callback);
    // Empties both queues and the adapter list, drops the callback and sets Enabled false.
    static void Cleanup();
    // Writes "SDK:" + msg as a plain console line.
    static void Log(std::string_view msg);

    static void InitPurchasing(const std::vector<std::string>& productList);
    static void ReqLogin(const StrMap& param);
    static void ReqLogout(const StrMap& param);
    static void ReqPay(const StrMap& order, const StrMap& role);
    static void ReqCheckUnconsumed(const StrMap& param);
    // Asks the login adapters in order until one answers true.
    static bool ReqShowExitConfirm();
    // Every login adapter exits; the application then quits unless one of them said it closes
    // the application itself.
    static void ReqExit();
    // Asks every customer-service adapter, even after a true; true when one said true.
    static bool ReqShowCustomService(const StrMap& param);
    static void ReqPlayAds(const StrMap& param);
    // Asks the ads adapters in order until one answers true.
    static bool IsRewardedVideoAvailable();
    static void EvCreateRole(const StrMap& role);
    static void EvLoginAccount(const StrMap& param);
    static void EvRoleEnterGame(const StrMap& role);
    static void EvRoleUpdate(const StrMap& role);
    static void EvPaySuccess(const StrMap& role);
    static void EvCustom(const std::string& evName, const StrMap& param);
    // The first property adapter's answer, even none; none without one.
    static SdkValue GetCustomProperty(const std::string& name);
    // The first answer that is not none from the parameter adapters in order; otherwise
    // GetCustomProperty(name).
    static SdkValue GetCustomPropertyWithParam(const std::string& name, const StrMap& param);
    // The first helper adapter's answer; `url` without one.
    static std::string GetFixUrl(const std::string& url);

    // The tracking requests reach the implementers whose class name (without namespace) is
    // sdkName; with none or an empty sdkName, every implementer.
    static void TrackAttributeEvent(const std::string& evName, const OptText& sdkName, const StrMap& param);
    static void TrackAnalyseEventTypeless(const std::string& evName, const StrMap& param, const OptText& sdkName);
    // Each adapter gets its own converted copy of `param` (which is never changed): a key
    // "name:DateTime" with 64-bit seconds since 1970 becomes "name" with the engine::DateTime of
    // that UTC instant, other keys with ':' are dropped, the rest are copied. A DateTime value
    // that is not an int64_t or is outside years 1 to 9999, or a converted map that would hold a
    // key twice, raises ArgumentException before the adapter is called.
    static void TrackAnalyseEventTyped(const std::string& evName, const ValueMap& param, const OptText& sdkName);

    // ---- adapter side ----

    static void SetupSdkType(const OptText& sdkType, const OptText& advType, bool needValidateReceipt);
    // Before the end of ReqInit the message is queued; afterwards every ISDKMsgReceiver adapter
    // gets it at once, in list order.
    static void SendMsgToSDK(const std::string& msgName, const StrMap& param);

    // Sets param["event"] = key and delivers it: to the callback at once when one is registered,
    // otherwise into the queue.
    static void NotifyLua(const std::string& key, StrMap param);
    // Counts an init success; when the count reaches the number of adapters exactly, sends
    // "init" with "res" = "success" and the init parameters gathered (first value of a key wins).
    static void NotifyInitSuccess(const std::optional<StrMap>& param = std::nullopt);
    static void NotifyInitFailed();
    static void NotifyLoginSuccess(const OptText& uri, bool isGuestAcc);
    static void NotifyLoginFailed(const OptText& msg);
    // "types" = "|" before each entry ("|a|b"); none or an empty list give "".
    static void NotifyLoginChooseType(const std::optional<std::vector<std::string>>& types);
    static void NotifySwitchAccountSuccess(const OptText& uri);
    static void NotifyLogoutSuccess(bool checkAutoLogin);
    static void NotifyPaySuccess();
    static void NotifyPayFailed();
    static void NotifyPayCancel();
    static void NotifyPayReceipt(bool success, const OptText& receipt, const OptText& tid);
    static void NotifySkuDetail(const OptText& productId, const OptText& priceStr, const OptText& priceAmount,
                                const OptText& currencyCode, const OptText& title, const OptText& desc);
    static void NotifyResumePurchase(const OptText& orderId);
    static void NotifyShowExitConfirmFailed();
    static void NotifyPlayAdComplete(bool isComplete);
    static void NotifyPlayAdError();

    // ---- inspection and tests ----

    // The adapters of the last ReqInit, in creation order.
    static std::vector<std::shared_ptr<ISDKImp>> Sdks();
    // Tests only: everything back to the state of a fresh process.
    static void ResetState();
};

}  // namespace SDK
