/*
 * Turns one static call from the game into calls on the adapters that implement the matching
 * capability. ReqInit fills the shared list in State(); requests then walk a copy of it through
 * Any, which stops at the first true, or through ForEach, which runs to the end. The choice of
 * helper therefore decides how the answers of several adapters combine. SendMsgToSDK depends on
 * ReqInit: until the adapters are initialised, messages wait in sdkMsgQueue, and ReqInit drains
 * them near its end. The notification half of the class works on the same State().
 */
#include "SDK/SDKManager.h"

#include <any>
#include <typeinfo>

#include "SDK/SDKManagerState.h"
#include "engine/core/Application.h"
#include "engine/core/Console.h"
#include "engine/core/TypeName.h"
#include "engine/runtime/DateTime.h"
#include "engine/runtime/TypeRegistry.h"

namespace SDK {
namespace detail {

SDKManagerState& State() {
    // Built on the first call, so there is no order of static initialisation to respect between
    // the sources that use it.
    static auto* state = new SDKManagerState();
    return *state;
}

}  // namespace detail

using detail::State;

namespace {

// Calls fn on the adapters that implement I, in list order, until it returns true; returns
// whether it did. The list is copied first: an adapter may start a new ReqInit or a Cleanup
// from inside the call.
template <class I, class F>
bool Any(F&& fn) {
    // The copied shared_ptrs also keep each adapter alive while it runs, even if its own call
    // empties the shared list.
    const auto sdks = State().sdks;
    for (const auto& sdk : sdks)
        if (auto* i = dynamic_cast<I*>(sdk.get()))
            if (fn(*i)) return true;
    // Also the result when no adapter implements I, which is how a request without an adapter gets
    // its default answer.
    return false;
}

template <class I, class F>
void ForEach(F&& fn) {
    // The constant false keeps Any from stopping early.
    Any<I>([&](I& i) {
        fn(i);
        return false;
    });
}

// The adapters whose name, their class name without namespace, matches; every one for none or "".
template <class I, class F>
void ForEachNamed(const OptText& sdkName, F&& fn) {
    ForEach<I>([&](I& i) {
        // typeid on a reference to a polymorphic object gives the adapter's concrete class, not
        // the interface I, so the names compared are those of the adapters.
        if (!sdkName || sdkName->empty() || *sdkName == engine::TypeShortName(typeid(i))) fn(i);
    });
}

void DeliverToReceivers(const std::string& msgName, const StrMap& param) {
    ForEach<ISDKMsgReceiver>([&](ISDKMsgReceiver& r) { r.OnMsgReceiveFromSDK(msgName, param); });
}

ValueMap ConvertTyped(const ValueMap& param) {
    ValueMap out;
    for (const auto& [key, value] : param) {
        const size_t colon = key.find(':');
        if (colon == std::string::npos) {
            out.Add(key, value);
            continue;
        }
        // Only the second part counts; what follows a second ':' is ignored.
        const size_t next = key.find(':', colon + 1);
        // For "t:DateTime:x" colon is 1 and next is 10, so the length is 10 - 1 - 1 = 8 and type
        // is "DateTime". Without a second ':' npos makes substr take the rest of the key.
        const size_t typeLength = next == std::string::npos ? std::string::npos : next - colon - 1;
        const std::string_view type = std::string_view(key).substr(colon + 1, typeLength);
        if (type != "DateTime") continue;
        // any_cast matches the exact type: a value stored as a 32-bit int gives null here and
        // raises the exception.
        const auto* seconds = std::any_cast<int64_t>(&value);
        if (!seconds)
            throw engine::ArgumentException("The value of '" + key + "' is not a 64-bit count of seconds.", "param");
        // Add, not Set: "t" and "t:DateTime" in one map both end up as "t", and the second one
        // raises ArgumentException.
        out.Add(key.substr(0, colon), engine::DateTime::FromUnixTimeSeconds(*seconds));
    }
    return out;
}

}  // namespace

void SDKManager::ReqInit() {
    if (engine::Application::isEditor()) return;
    auto& s = State();
    // Only the adapter state starts again. Both queues survive, so messages sent before the first
    // ReqInit still reach the new adapters, and loginSdkBeforePlay keeps its value.
    s.sdks.clear();
    s.initSucCount = 0;
    s.initParam.clear();
    s.allSdkCreated = false;

    bool created = false;
    for (const auto& type : engine::TypeRegistry::GetTypes()) {
        // IsAssignableTo relies on the registered interfaces, including the ISDKImp that
        // SDKInterfaces.cpp lists for the interfaces extending it.
        if (type->IsInterface() || type->IsAbstract() || !type->IsAssignableTo<ISDKImp>()) continue;
        const auto* factory = type->GetStaticMethod("CreateInstance", engine::BindingFlags::NonPublic);
        if (!factory) continue;
        const std::any result = factory->Invoke();
        // The pointer form of any_cast gives null instead of throwing when the factory returned
        // another type. Such a class is skipped, as is one whose factory returned an empty
        // pointer.
        const auto* sdk = std::any_cast<std::shared_ptr<ISDKImp>>(&result);
        if (!sdk || !*sdk) continue;
        s.sdks.push_back(*sdk);
        created = true;
    }

    // The list is complete before the first adapter is initialised, so an adapter that reports
    // its init success inside ReqInit is counted against all of them.
    const auto sdks = s.sdks;
    // Walks a copy because an adapter's ReqInit may change s.sdks. LoginSdkBeforePlay is asked
    // after that adapter's own ReqInit, so the answer can depend on it.
    for (const auto& sdk : sdks) {
        sdk->ReqInit();
        if (auto* login = dynamic_cast<ISDKLogin*>(sdk.get()); login && login->LoginSdkBeforePlay())
            s.loginSdkBeforePlay = true;
    }
    // Set before the drain: a message that a receiver sends while handling a queued one is
    // delivered at once, ahead of those still waiting.
    s.allSdkCreated = true;
    while (!s.sdkMsgQueue.empty()) {
        // Moved out and popped before delivery, so a receiver that clears or refills the queue
        // does not touch the message in hand.
        auto [name, param] = std::move(s.sdkMsgQueue.front());
        s.sdkMsgQueue.pop_front();
        DeliverToReceivers(name, param);
    }
    // Written last, so adapters that ask Enabled() during their initialisation still see the
    // earlier value.
    s.enabled = created;
}

const OptText& SDKManager::SdkType() { return State().sdkType; }
const OptText& SDKManager::AdvType() { return State().advType; }
bool SDKManager::Enabled() { return State().enabled; }
bool SDKManager::NeedValidateReceipt() { return State().needValidateReceipt; }
bool SDKManager::LoginSdkBeforePlay() { return State().loginSdkBeforePlay; }

// allSdkCreated stays as it was: after a completed ReqInit, a message sent following Cleanup finds
// no receiver and is not queued.
void SDKManager::Cleanup() {
    auto& s = State();
    s.notifyLuaQueue.clear();
    s.sdkMsgQueue.clear();
    s.sdks.clear();
    s.callbackFunc = nullptr;
    s.enabled = false;
}

void SDKManager::Log(std::string_view msg) { engine::Debug::Log("SDK:" + std::string(msg)); }

void SDKManager::InitPurchasing(const std::vector<std::string>& productList) {
    ForEach<ISDKPay>([&](ISDKPay& a) { a.InitPurchasing(productList); });
}
void SDKManager::ReqLogin(const StrMap& param) {
    ForEach<ISDKLogin>([&](ISDKLogin& a) { a.ReqLogin(param); });
}
void SDKManager::ReqLogout(const StrMap& param) {
    ForEach<ISDKLogin>([&](ISDKLogin& a) { a.ReqLogout(param); });
}
void SDKManager::ReqPay(const StrMap& order, const StrMap& role) {
    ForEach<ISDKPay>([&](ISDKPay& a) { a.ReqPay(order, role); });
}
void SDKManager::ReqCheckUnconsumed(const StrMap& param) {
    ForEach<ISDKPay>([&](ISDKPay& a) { a.CheckUnconsumed(param); });
}

bool SDKManager::ReqShowExitConfirm() {
    return Any<ISDKLogin>([](ISDKLogin& a) { return a.ReqShowExitConfirm(); });
}

void SDKManager::ReqExit() {
    bool autoClose = false;
    ForEach<ISDKLogin>([&](ISDKLogin& a) {
        // The call stands left of ||, so each login adapter is asked even once autoClose is true,
        // and is asked before its own ReqExit.
        autoClose = a.WillExitAutoCloseApp() || autoClose;
        a.ReqExit();
    });
    // Reached after the last adapter's ReqExit; with no login adapter autoClose is still false and
    // the application quits directly.
    if (!autoClose) engine::Application::Quit();
}

bool SDKManager::ReqShowCustomService(const StrMap& param) {
    bool shown = false;
    // The same operand order as in ReqExit: swapping it would skip the remaining adapters after
    // the first true.
    ForEach<ISDKCustomService>([&](ISDKCustomService& a) { shown = a.ShowCustomService(param) || shown; });
    return shown;
}

void SDKManager::ReqPlayAds(const StrMap& param) {
    ForEach<ISDKAds>([&](ISDKAds& a) { a.ReqPlayAds(param); });
}

bool SDKManager::IsRewardedVideoAvailable() {
    return Any<ISDKAds>([](ISDKAds& a) { return a.IsRewardedVideoAvailable(); });
}

void SDKManager::EvCreateRole(const StrMap& role) {
    ForEach<ISDKUpload>([&](ISDKUpload& a) { a.EvCreateRole(role); });
}
void SDKManager::EvLoginAccount(const StrMap& param) {
    ForEach<ISDKAccountLoginNotify>([&](ISDKAccountLoginNotify& a) { a.EvLoginAccount(param); });
}
void SDKManager::EvRoleEnterGame(const StrMap& role) {
    ForEach<ISDKUpload>([&](ISDKUpload& a) { a.EvRoleEnterGame(role); });
}
void SDKManager::EvRoleUpdate(const StrMap& role) {
    ForEach<ISDKUpload>([&](ISDKUpload& a) { a.EvRoleUpdate(role); });
}
void SDKManager::EvPaySuccess(const StrMap& role) {
    ForEach<ISDKUpload>([&](ISDKUpload& a) { a.EvPaySuccess(role); });
}
void SDKManager::EvCustom(const std::string& evName, const StrMap& param) {
    ForEach<ISDKUpload>([&](ISDKUpload& a) { a.EvCustom(evName, param); });
}

SdkValue SDKManager::GetCustomProperty(const std::string& name) {
    // A default SdkValue holds monostate, that is, none.
    SdkValue answer;
    Any<ISDKCustomProperty>([&](ISDKCustomProperty& a) {
        answer = a.GetCustomProperty(name);
        return true;  // the first one answers
    });
    return answer;
}

SdkValue SDKManager::GetCustomPropertyWithParam(const std::string& name, const StrMap& param) {
    SdkValue answer;
    const bool found = Any<ISDKCustomPropertyWithParam>([&](ISDKCustomPropertyWithParam& a) {
        answer = a.GetCustomPropertyWithParam(name, param);
        // A none answer returns false and passes the question to the next adapter, unlike in
        // GetCustomProperty, where it ends the search.
        return !std::holds_alternative<std::monostate>(answer);
    });
    return found ? answer : GetCustomProperty(name);
}

std::string SDKManager::GetFixUrl(const std::string& url) {
    std::string fixed = url;
    Any<ISDKHelper>([&](ISDKHelper& a) {
        fixed = a.GetFixUrl(url);
        return true;  // the first one answers
    });
    return fixed;
}

void SDKManager::TrackAttributeEvent(const std::string& evName, const OptText& sdkName, const StrMap& param) {
    ForEachNamed<ITrackAttributeEvent>(sdkName, [&](ITrackAttributeEvent& a) { a.TrackAttributeEvent(evName, param); });
}

void SDKManager::TrackAnalyseEventTypeless(const std::string& evName, const StrMap& param, const OptText& sdkName) {
    ForEachNamed<ITrackAnalyseEventTypeless>(sdkName,
                                             [&](ITrackAnalyseEventTypeless& a) { a.TrackAnalyseEvent(evName, param); });
}

void SDKManager::TrackAnalyseEventTyped(const std::string& evName, const ValueMap& param, const OptText& sdkName) {
    ForEachNamed<ITrackAnalyseEventTyped>(sdkName, [&](ITrackAnalyseEventTyped& a) {
        // Converted inside the callback, so a malformed key or value raises nothing when no
        // adapter matches sdkName.
        const ValueMap converted = ConvertTyped(param);
        a.TrackAnalyseEvent(evName, converted);
    });
}

void SDKManager::SetupSdkType(const OptText& sdkType, const OptText& advType, bool needValidateReceipt) {
    auto& s = State();
    // None and "" both become MANUAL_SDK_TYPE, whereas advType is replaced only when it is none.
    // After this call neither type is none.
    s.sdkType = sdkType && !sdkType->empty() ? *sdkType : std::string(MANUAL_SDK_TYPE);
    s.advType = advType ? *advType : std::string(MANUAL_ADV_TYPE);
    s.needValidateReceipt = needValidateReceipt;
}

void SDKManager::SendMsgToSDK(const std::string& msgName, const StrMap& param) {
    auto& s = State();
    if (!s.allSdkCreated) {
        s.sdkMsgQueue.emplace_back(msgName, param);
        return;
    }
    DeliverToReceivers(msgName, param);
}

// Returns a copy of the list that shares ownership: a caller holding it keeps those adapters alive
// past a Cleanup.
std::vector<std::shared_ptr<ISDKImp>> SDKManager::Sdks() { return State().sdks; }

// Assigns into the existing object, so references obtained from State() stay valid.
void SDKManager::ResetState() { State() = detail::SDKManagerState{}; }

}  // namespace SDK
