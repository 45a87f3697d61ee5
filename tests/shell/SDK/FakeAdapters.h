// Adapters for the SDK manager's tests: FullFake implements every capability interface, writes
// each call it gets to a shared log as "Name.Operation(argument)" and answers from a per-name
// Answers record; PlainFake implements ISDKImp only. FAKE_ADAPTER defines a named adapter class
// with a private factory; RegisterFake registers it (with all its interfaces) in the current
// type registry; FakeAdapterTest holds an empty ScopedTypeRegistry, so that a test registers
// exactly the adapters it needs.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "SDK/SDKInterfaces.h"
#include "SDK/SDKManager.h"
#include "engine/core/TypeName.h"
#include "engine/runtime/DateTime.h"
#include "engine/runtime/TypeRegistry.h"
#include "support/EngineTest.h"

namespace sdktest {

// A default record describes an adapter that says no to everything: false flags, empty values and
// no hooks. Tests set just the fields they care about.
struct Answers {
    bool exitConfirm = false;
    bool autoClose = false;
    bool customService = false;
    bool rewarded = false;
    SDK::SdkValue property;
    SDK::SdkValue propertyWithParam;
    std::string fixUrl;
    bool loginBeforePlay = false;
    // Run inside the adapter's ReqInit (to report init results or send messages from there).
    std::function<void()> onInit;
    // Run inside GetCustomProperty and GetFixUrl before they answer (to clean up from there).
    std::function<void()> onQuery;
};

// A static inside an inline function is one object for the whole program, so adapters and tests in
// different source files share the same log. Entries stand in call order across all adapters.
inline std::vector<std::string>& Log() {
    static std::vector<std::string> log;
    return log;
}
inline std::map<std::string, Answers>& AnswersOf() {
    static std::map<std::string, Answers> answers;
    return answers;
}

inline std::string Text(const SDK::StrMap& m) {
    std::string out;
    // Gives for example "a=1,b=null", where b has no value.
    for (const auto& [k, v] : m) out += (out.empty() ? "" : ",") + k + "=" + v.value_or("null");
    return out;
}
inline std::string Text(const SDK::ValueMap& m) {
    std::string out;
    for (const auto& [k, v] : m) {
        // Stays in place for a value of a type not handled below, so that it shows up in the log
        // instead of vanishing.
        std::string value = "?";
        // The pointer form of any_cast gives null unless the stored type matches exactly. The L
        // suffix keeps the integer widths apart: a 32-bit 5 reads "5", a 64-bit one "5L".
        if (auto* d = std::any_cast<engine::DateTime>(&v)) value = "DateTime " + d->ToString();
        if (auto* i = std::any_cast<int32_t>(&v)) value = std::to_string(*i);
        if (auto* l = std::any_cast<int64_t>(&v)) value = std::to_string(*l) + "L";
        out += (out.empty() ? "" : ",") + k + "=" + value;
    }
    return out;
}

// Operations log their arguments; questions log first and then answer from the record for this
// name. ISDKImp is a virtual base, so any interface that inherits it virtually as well shares one
// base object with it.
class FullFake : public SDK::ISDKLogin,
                 public virtual SDK::ISDKImp,
                 public SDK::ISDKPay,
                 public SDK::ISDKUpload,
                 public SDK::ISDKAccountLoginNotify,
                 public SDK::ITrackAttributeEvent,
                 public SDK::ITrackAnalyseEventTyped,
                 public SDK::ITrackAnalyseEventTypeless,
                 public SDK::ISDKAds,
                 public SDK::ISDKMsgReceiver,
                 public SDK::ISDKCustomService,
                 public SDK::ISDKHelper,
                 public SDK::ISDKCustomProperty,
                 public SDK::ISDKCustomPropertyWithParam {
public:
    explicit FullFake(std::string name) : mName(std::move(name)) {}

    void ReqInit() override {
        Note("ReqInit", "");
        // Runs after the log entry, so whatever the hook causes to be logged comes after
        // "ReqInit".
        if (A().onInit) A().onInit();
    }
    // Logs the number of products, not their names.
    void InitPurchasing(const std::vector<std::string>& list) override { Note("InitPurchasing", std::to_string(list.size())); }
    void ReqPay(const SDK::StrMap& order, const SDK::StrMap& role) override { Note("ReqPay", Text(order) + "|" + Text(role)); }
    void CheckUnconsumed(const SDK::StrMap& p) override { Note("CheckUnconsumed", Text(p)); }
    // Not logged, so a test that compares the whole log won't see this question being asked.
    bool LoginSdkBeforePlay() override { return A().loginBeforePlay; }
    void ReqLogin(const SDK::StrMap& p) override { Note("ReqLogin", Text(p)); }
    void ReqLogout(const SDK::StrMap& p) override { Note("ReqLogout", Text(p)); }
    // The comma operator logs first and then yields the answer; the other questions below use the
    // same form.
    bool ReqShowExitConfirm() override { return Note("ReqShowExitConfirm", ""), A().exitConfirm; }
    void ReqExit() override { Note("ReqExit", ""); }
    bool WillExitAutoCloseApp() override { return Note("WillExitAutoCloseApp", ""), A().autoClose; }
    void EvCreateRole(const SDK::StrMap& p) override { Note("EvCreateRole", Text(p)); }
    void EvRoleEnterGame(const SDK::StrMap& p) override { Note("EvRoleEnterGame", Text(p)); }
    void EvRoleUpdate(const SDK::StrMap& p) override { Note("EvRoleUpdate", Text(p)); }
    void EvPaySuccess(const SDK::StrMap& p) override { Note("EvPaySuccess", Text(p)); }
    void EvCustom(const std::string& ev, const SDK::StrMap& p) override { Note("EvCustom", ev + ":" + Text(p)); }
    void EvLoginAccount(const SDK::StrMap& p) override { Note("EvLoginAccount", Text(p)); }
    void TrackAttributeEvent(const std::string& ev, const SDK::StrMap& p) override { Note("TrackAttribute", ev + ":" + Text(p)); }
    // The two overloads differ in their map type alone, so they log under different names to show
    // which one was called.
    void TrackAnalyseEvent(const std::string& ev, const SDK::ValueMap& p) override { Note("TrackTyped", ev + ":" + Text(p)); }
    void TrackAnalyseEvent(const std::string& ev, const SDK::StrMap& p) override { Note("TrackTypeless", ev + ":" + Text(p)); }
    void ReqPlayAds(const SDK::StrMap& p) override { Note("ReqPlayAds", Text(p)); }
    bool IsRewardedVideoAvailable() override { return Note("IsRewardedVideoAvailable", ""), A().rewarded; }
    void OnMsgReceiveFromSDK(const std::string& msg, const SDK::StrMap& p) override {
        // The suffix records the manager's state at the moment of delivery, which a test could not
        // find out afterwards.
        Note("OnMsg", msg + ":" + Text(p) + (SDK::SDKManager::Enabled() ? " enabled" : " not enabled"));
    }
    bool ShowCustomService(const SDK::StrMap& p) override { return Note("ShowCustomService", Text(p)), A().customService; }
    // The answer is looked up after the hook has run, so a hook that clears the records gets the
    // default, here an empty address.
    std::string GetFixUrl(const std::string& url) override { return Note("GetFixUrl", url), Query(), A().fixUrl; }
    SDK::SdkValue GetCustomProperty(const std::string& name) override {
        return Note("GetCustomProperty", name), Query(), A().property;
    }
    SDK::SdkValue GetCustomPropertyWithParam(const std::string& name, const SDK::StrMap& p) override {
        // Runs no hook, unlike the two queries above.
        return Note("GetCustomPropertyWithParam", name + ":" + Text(p)), A().propertyWithParam;
    }

private:
    // Creates a default record when the name has none, so an adapter works without any setup and
    // also after ResetFakes. Looked up on every use, because a stored reference would dangle once
    // the map is cleared.
    Answers& A() { return AnswersOf()[mName]; }
    void Query() {
        // Calls a copy: the hook may clear the answers, which would destroy the stored function
        // while it is still running.
        if (auto hook = A().onQuery) hook();
    }
    void Note(const char* op, const std::string& arg) { Log().push_back(mName + "." + op + "(" + arg + ")"); }
    std::string mName;
};

// Lacks the optional interfaces, so it stands for an adapter that can be started and nothing more.
// Its entry has the same form as the full fake's, for example "Gamma.ReqInit()".
class PlainFake : public SDK::ISDKImp {
public:
    explicit PlainFake(std::string name) : mName(std::move(name)) {}
    void ReqInit() override { Log().push_back(mName + ".ReqInit()"); }

private:
    std::string mName;
};

// The class name doubles as log prefix and answer key. The constructor must be public because
// make_shared constructs the object from outside the class, while the factory stays private and is
// opened to the registry by the access macro. The closing semicolon is left to the place of use.
#define FAKE_ADAPTER(Name, Base)                                                                 \
    class Name : public Base {                                                                   \
        ENGINE_TYPE_REGISTRY_ACCESS;                                                             \
                                                                                                 \
    public:                                                                                      \
        Name() : Base(#Name) {}                                                                  \
                                                                                                 \
    private:                                                                                     \
        static std::shared_ptr<SDK::ISDKImp> CreateInstance() { return std::make_shared<Name>(); } \
    }

FAKE_ADAPTER(Alpha, FullFake);
FAKE_ADAPTER(Beta, FullFake);
FAKE_ADAPTER(Gamma, PlainFake);

template <class T>
void RegisterFake() {
    using namespace SDK;
    // The branch is chosen at compile time, from the base class. The list must be kept in step
    // with the bases of FullFake by hand: an interface missing here is not declared to the
    // registry.
    if constexpr (std::is_base_of_v<FullFake, T>)
        engine::TypeRegistry::Register(
            engine::TypeInfo::Class<T, ISDKLogin, ISDKImp, ISDKPay, ISDKUpload, ISDKAccountLoginNotify, ITrackAttributeEvent,
                                    ITrackAnalyseEventTyped, ITrackAnalyseEventTypeless, ISDKAds, ISDKMsgReceiver,
                                    ISDKCustomService, ISDKHelper, ISDKCustomProperty, ISDKCustomPropertyWithParam>());
    else
        engine::TypeRegistry::Register(engine::TypeInfo::Class<T, ISDKImp>());
}

// Clears the log and the answers.
inline void ResetFakes() {
    Log().clear();
    AnswersOf().clear();
}

class FakeAdapterTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        SDK::SDKManager::ResetState();
        ResetFakes();
        EngineTest::SetUp();
        // Comes last, so that registrations made in a test body go into this registry and not into
        // the one with the host's types.
        mRegistry = std::make_unique<engine::ScopedTypeRegistry>();
    }
    void TearDown() override {
        // Undoes SetUp in reverse: the scoped registry goes before the engine it was created
        // under.
        mRegistry.reset();
        EngineTest::TearDown();
        SDK::SDKManager::ResetState();
        // Comes after the manager's reset, so that anything an adapter still logs during it is
        // cleared as well.
        ResetFakes();
    }

private:
    std::unique_ptr<engine::ScopedTypeRegistry> mRegistry;
};

}  // namespace sdktest
