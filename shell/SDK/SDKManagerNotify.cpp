// SDKManager's notifications to the game logic: the callback, its queue and the init count.
#include "SDK/SDKManager.h"
#include "SDK/SDKManagerState.h"

namespace SDK {

using detail::State;

namespace {

// StrMap values are text, so flags travel as these two words.
const char* Bool(bool value) { return value ? "true" : "false"; }

}  // namespace

// param is taken by value because the event name is written into it; an "event" entry the caller
// supplied is overwritten.
void SDKManager::NotifyLua(const std::string& key, StrMap param) {
    auto& s = State();
    param.Set("event", key);
    if (s.callbackFunc) {
        // A copy: the callback may register another one while it runs.
        const NotifyCallback callback = s.callbackFunc;
        callback(param);
        return;
    }
    s.notifyLuaQueue.push_back(std::move(param));
}

void SDKManager::SetCallbackFunc(NotifyCallback callback) {
    auto& s = State();
    // Stored before the drain, so a notification raised from inside the callback goes out at once,
    // ahead of the queued ones.
    s.callbackFunc = std::move(callback);
    // Read anew for each notification: a callback that registers another one hands it the rest.
    // One that clears the registration leaves the rest queued.
    while (s.callbackFunc && !s.notifyLuaQueue.empty()) {
        StrMap notification = std::move(s.notifyLuaQueue.front());
        // Popped before the call: a nested SetCallbackFunc continues with the next entry and does
        // not deliver this one twice.
        s.notifyLuaQueue.pop_front();
        // The copy keeps the running function alive if it replaces s.callbackFunc.
        const NotifyCallback current = s.callbackFunc;
        current(notification);
    }
}

// With two adapters, a first report of a=1 only raises the count to 1. A second with a=2 and b=3
// reaches 2 and sends res=success, a=1, b=3.
void SDKManager::NotifyInitSuccess(const std::optional<StrMap>& param) {
    auto& s = State();
    s.initSucCount += 1;
    if (param)
        for (const auto& [key, value] : *param) s.initParam.TryAdd(key, value);
    // Reports beyond the number of adapters send nothing, since the count passes equality and only
    // a new ReqInit or ResetState sets it back to 0.
    if (static_cast<size_t>(s.initSucCount) != s.sdks.size()) return;
    // "res" goes in first, so TryAdd cannot let an adapter's own "res" parameter replace it.
    StrMap map{{"res", "success"}};
    for (const auto& [key, value] : s.initParam) map.TryAdd(key, value);
    s.initParam.clear();
    NotifyLua("init", std::move(map));
}

void SDKManager::NotifyInitFailed() { NotifyLua("init", {{"res", "failed"}}); }

void SDKManager::NotifyLoginSuccess(const OptText& uri, bool isGuestAcc) {
    // A uri of none still produces the "uri" entry, with none as its value.
    NotifyLua("login", {{"res", "success"}, {"uri", uri}, {"isGuest", Bool(isGuestAcc)}});
}

void SDKManager::NotifyLoginFailed(const OptText& msg) { NotifyLua("login", {{"res", "failed"}, {"msg", msg}}); }

void SDKManager::NotifyLoginChooseType(const std::optional<std::vector<std::string>>& types) {
    std::string text;
    if (types)
        for (const auto& t : *types) text += "|" + t;
    NotifyLua("login", {{"res", "chooseType"}, {"types", text}});
}

void SDKManager::NotifySwitchAccountSuccess(const OptText& uri) {
    NotifyLua("switchAccount", {{"res", "success"}, {"url", uri}});
}

void SDKManager::NotifyLogoutSuccess(bool checkAutoLogin) {
    NotifyLua("logout", {{"res", "success"}, {"checkAutoLogin", Bool(checkAutoLogin)}});
}

// The three outcomes share the event "pay" and differ only in "res".
void SDKManager::NotifyPaySuccess() { NotifyLua("pay", {{"res", "success"}}); }
void SDKManager::NotifyPayFailed() { NotifyLua("pay", {{"res", "failed"}}); }
void SDKManager::NotifyPayCancel() { NotifyLua("pay", {{"res", "cancel"}}); }

void SDKManager::NotifyPayReceipt(bool success, const OptText& receipt, const OptText& tid) {
    // The receipt and tid are passed on for a failure too.
    NotifyLua("payReceipt", {{"res", success ? "success" : "failed"}, {"receipt", receipt}, {"tid", tid}});
}

void SDKManager::NotifySkuDetail(const OptText& productId, const OptText& priceStr, const OptText& priceAmount,
                                 const OptText& currencyCode, const OptText& title, const OptText& desc) {
    NotifyLua("skuDetail", {{"productId", productId},
                            {"priceStr", priceStr},
                            {"priceAmount", priceAmount},
                            {"currencyCode", currencyCode},
                            {"title", title},
                            {"desc", desc}});
}

void SDKManager::NotifyResumePurchase(const OptText& orderId) { NotifyLua("resumePurchase", {{"orderId", orderId}}); }
// The map arrives empty, so the callback sees only the "event" entry.
void SDKManager::NotifyShowExitConfirmFailed() { NotifyLua("showExitConfirmFailed", {}); }

void SDKManager::NotifyPlayAdComplete(bool isComplete) {
    // The callback has to compare against exactly these words; NotifyPlayAdError adds "error" as a
    // third result of the same event.
    NotifyLua("playAd", {{"res", isComplete ? "complete" : "uncomplete"}});
}

void SDKManager::NotifyPlayAdError() { NotifyLua("playAd", {{"res", "error"}}); }

}  // namespace SDK
