/*
 * Checks how SDKManager discovers adapters, combines their answers and passes requests and
 * messages on to them, using fakes that write each call they implement to a shared Log. A test
 * registers fake types, ReqInit creates and initialises them, and the test then compares the log
 * after each request. What a fake answers, and what it does from inside a call, is set through
 * AnswersOf() under its class name. Registration has to come before ReqInit, because that is when
 * adapters are looked up. The adapter list, the enabled flag and the message queue belong to the
 * static manager, so they carry over from one ReqInit to the next.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "SDK/SDKManager.h"
#include "engine/core/Application.h"
#include "engine/core/Exceptions.h"
#include "engine/core/TypeName.h"
#include "engine/runtime/TypeRegistry.h"
#include "support/EngineTest.h"
#include "FakeAdapters.h"

using SDK::SDKManager;
using SDK::SdkValue;
using SDK::StrMap;
using SDK::ValueMap;
using namespace sdktest;

namespace sdktest {

// Found nowhere: a public factory, a factory that gives nothing or something else, no
// ISDKImp, abstract.
class PublicFactory : public PlainFake {
public:
    // Apart from its public factory this is a normal adapter, so its absence from the list shows
    // that the factory's visibility decides.
    PublicFactory() : PlainFake("PublicFactory") {}
    static std::shared_ptr<SDK::ISDKImp> CreateInstance() { return std::make_shared<PublicFactory>(); }
};
// Passes the checks on the type and on the factory's signature, but creates nothing. Discovery
// must skip it and not put a null entry into the list.
class NullFactory : public PlainFake {
    ENGINE_TYPE_REGISTRY_ACCESS;

public:
    NullFactory() : PlainFake("NullFactory") {}

private:
    static std::shared_ptr<SDK::ISDKImp> CreateInstance() { return nullptr; }
};
// The factory gives a working adapter, but its declared result is a pointer to the class itself.
// Being convertible to the interface pointer is not enough; the declared type has to match.
class WrongResult : public PlainFake {
    ENGINE_TYPE_REGISTRY_ACCESS;

public:
    WrongResult() : PlainFake("WrongResult") {}

private:
    static std::shared_ptr<WrongResult> CreateInstance() { return std::make_shared<WrongResult>(); }
};
// Its factory has the accepted form and returns a real adapter, but the class does not derive from
// ISDKImp. If it were accepted, a second Gamma would appear among the names.
class NotAnAdapter {
    ENGINE_TYPE_REGISTRY_ACCESS;
    static std::shared_ptr<SDK::ISDKImp> CreateInstance() { return std::make_shared<Gamma>(); }
};
// Derives from the interface but cannot be instantiated itself. As above, a wrongly accepted
// factory would show up as an additional Gamma.
class AbstractAdapter : public SDK::ISDKImp {
    ENGINE_TYPE_REGISTRY_ACCESS;
    static std::shared_ptr<SDK::ISDKImp> CreateInstance() { return std::make_shared<Gamma>(); }
};
// Meets every condition for discovery, so the error only appears when ReqInit calls the factory.
class ThrowingFactory : public PlainFake {
    ENGINE_TYPE_REGISTRY_ACCESS;

public:
    ThrowingFactory() : PlainFake("ThrowingFactory") {}

private:
    static std::shared_ptr<SDK::ISDKImp> CreateInstance() { throw engine::InvalidOperationException("factory failed"); }
};

}  // namespace sdktest

namespace {

class SDKManagerTest : public FakeAdapterTest {
protected:
    static std::vector<std::string> AdapterNames() {
        std::vector<std::string> out;
        // Dereferencing inside typeid gives the class of the actual object, not of the interface.
        // The short name has no namespace.
        for (const auto& sdk : SDKManager::Sdks()) out.push_back(engine::TypeShortName(typeid(*sdk)));
        return out;
    }
};

}  // namespace

TEST_F(SDKManagerTest, DiscoveryFindsConcreteAdaptersWithANonPublicFactoryHostFirst) {
    {
        // Types registered in this block belong to a library named "second". Beta is registered
        // before all the others on purpose, so that its last place in the result comes from its
        // library and not from the order of registration.
        engine::TypeRegistry::LibraryScope library("second");
        RegisterFake<Beta>();
    }
    // The interface itself is registered too and must not be taken for one of its own
    // implementers.
    engine::TypeRegistry::Register(engine::TypeInfo::Interface<SDK::ISDKImp>());
    RegisterFake<PublicFactory>();
    RegisterFake<NullFactory>();
    RegisterFake<WrongResult>();
    engine::TypeRegistry::Register(engine::TypeInfo::Class<NotAnAdapter>());
    engine::TypeRegistry::Register(engine::TypeInfo::Class<AbstractAdapter, SDK::ISDKImp>());
    RegisterFake<Alpha>();
    RegisterFake<Gamma>();

    SDKManager::ReqInit();
    // Alpha and Gamma keep their order of registration, and Beta follows because host types come
    // first. The six other registered types leave no trace.
    EXPECT_EQ(AdapterNames(), (std::vector<std::string>{"Alpha", "Gamma", "Beta"}));
    EXPECT_EQ(Log(), (std::vector<std::string>{"Alpha.ReqInit()", "Gamma.ReqInit()", "Beta.ReqInit()"}));
    EXPECT_TRUE(SDKManager::Enabled());

    // Each ReqInit makes fresh adapters.
    const auto first = SDKManager::Sdks();
    SDKManager::ReqInit();
    ASSERT_EQ(SDKManager::Sdks().size(), 3u);
    // The copied list still holds the earlier adapters, so a new one cannot be given the same
    // address and the comparison is reliable.
    EXPECT_NE(SDKManager::Sdks()[0], first[0]);
}

TEST_F(SDKManagerTest, WithoutAnImplementerEveryRequestGivesItsDefault) {
    // Run for two situations that must look the same to the caller: no adapter at all, and one
    // that implements none of the requests. It ends by quitting the application, so it needs a
    // fresh start before it can run again.
    auto expectDefaults = [] {
        EXPECT_FALSE(SDKManager::ReqShowExitConfirm());
        EXPECT_FALSE(SDKManager::ReqShowCustomService({}));
        EXPECT_FALSE(SDKManager::IsRewardedVideoAvailable());
        EXPECT_EQ(SDKManager::GetCustomProperty("uid"), SdkValue{});
        EXPECT_EQ(SDKManager::GetCustomPropertyWithParam("uid", {}), SdkValue{});
        EXPECT_EQ(SDKManager::GetFixUrl("https://a.test/x"), "https://a.test/x");
        SDKManager::ReqLogin({});
        SDKManager::ReqPay({}, {});
        // This value would be rejected if it were converted. Without a tracking adapter the
        // conversion does not take place, so nothing is thrown.
        SDKManager::TrackAnalyseEventTyped("e", {{"t:DateTime", std::string("not a number")}}, std::nullopt);
        EXPECT_FALSE(engine::Application::isQuitRequested());
        SDKManager::ReqExit();
        EXPECT_TRUE(engine::Application::isQuitRequested());
    };
    SDKManager::ReqInit();  // nothing registered
    EXPECT_FALSE(SDKManager::Enabled());
    expectDefaults();

    // Clears the quit request left by the first round; otherwise the check before ReqExit would
    // fail.
    Restart();
    RegisterFake<Gamma>();  // an adapter that implements none of the requests
    SDKManager::ReqInit();
    EXPECT_TRUE(SDKManager::Enabled());
    expectDefaults();
    EXPECT_EQ(Log(), std::vector<std::string>{"Gamma.ReqInit()"});
}

TEST_F(SDKManagerTest, CombinationRules) {
    RegisterFake<Alpha>();
    RegisterFake<Beta>();
    SDKManager::ReqInit();
    // References to the live settings: changes made after ReqInit take effect on the next request.
    auto& a = AnswersOf()["Alpha"];
    auto& b = AnswersOf()["Beta"];
    // Clears the log first and returns a copy of it, so that each comparison sees the calls of one
    // request only.
    auto run = [](auto request) {
        Log().clear();
        request();
        return Log();
    };

    a.exitConfirm = b.exitConfirm = true;
    // The first true ends the search, so Beta is not asked although it would agree. Once Alpha
    // says false, Beta is asked as well.
    EXPECT_EQ(run([] { EXPECT_TRUE(SDKManager::ReqShowExitConfirm()); }),
              std::vector<std::string>{"Alpha.ReqShowExitConfirm()"});
    a.exitConfirm = false;
    EXPECT_EQ(run([] { EXPECT_TRUE(SDKManager::ReqShowExitConfirm()); }),
              (std::vector<std::string>{"Alpha.ReqShowExitConfirm()", "Beta.ReqShowExitConfirm()"}));
    b.rewarded = true;
    EXPECT_EQ(run([] { EXPECT_TRUE(SDKManager::IsRewardedVideoAvailable()); }),
              (std::vector<std::string>{"Alpha.IsRewardedVideoAvailable()", "Beta.IsRewardedVideoAvailable()"}));

    a.customService = true;
    // Unlike the exit confirmation, a true from Alpha does not stop the request: Beta is called
    // too, and one true is enough for the result.
    EXPECT_EQ(run([] { EXPECT_TRUE(SDKManager::ReqShowCustomService({{"k", "v"}})); }),
              (std::vector<std::string>{"Alpha.ShowCustomService(k=v)", "Beta.ShowCustomService(k=v)"}));

    // The first property adapter answers, even with none.
    b.property = std::string("beta");
    EXPECT_EQ(run([] { EXPECT_EQ(SDKManager::GetCustomProperty("p"), SdkValue{}); }),
              std::vector<std::string>{"Alpha.GetCustomProperty(p)"});
    // With a parameter: the first answer that is not none, else the plain property.
    b.propertyWithParam = int32_t{5};
    EXPECT_EQ(run([] { EXPECT_EQ(SDKManager::GetCustomPropertyWithParam("p", {}), SdkValue{int32_t{5}}); }),
              (std::vector<std::string>{"Alpha.GetCustomPropertyWithParam(p:)", "Beta.GetCustomPropertyWithParam(p:)"}));
    // Now nobody answers the form with a parameter, so the plain property is asked and its own
    // rule applies: Alpha's answer is final and Beta is not called.
    b.propertyWithParam = {};
    a.property = std::string("alpha");
    EXPECT_EQ(run([] { EXPECT_EQ(SDKManager::GetCustomPropertyWithParam("p", {}), SdkValue{std::string("alpha")}); }),
              (std::vector<std::string>{"Alpha.GetCustomPropertyWithParam(p:)", "Beta.GetCustomPropertyWithParam(p:)",
                                        "Alpha.GetCustomProperty(p)"}));
    a.fixUrl = "fixed";
    EXPECT_EQ(SDKManager::GetFixUrl("u"), "fixed");

    // Exit: every login adapter is asked and exits; the application quits only when none closes it.
    b.autoClose = true;
    EXPECT_EQ(run([] { SDKManager::ReqExit(); }),
              (std::vector<std::string>{"Alpha.WillExitAutoCloseApp()", "Alpha.ReqExit()", "Beta.WillExitAutoCloseApp()",
                                        "Beta.ReqExit()"}));
    EXPECT_FALSE(engine::Application::isQuitRequested());
    b.autoClose = false;
    SDKManager::ReqExit();
    EXPECT_TRUE(engine::Application::isQuitRequested());

    // "Each" requests reach every implementer with the same arguments.
    EXPECT_EQ(run([] { SDKManager::ReqPay({{"goodsID", "g"}}, {{"roleId", std::nullopt}}); }),
              (std::vector<std::string>{"Alpha.ReqPay(goodsID=g|roleId=null)", "Beta.ReqPay(goodsID=g|roleId=null)"}));
    EXPECT_EQ(run([] { SDKManager::EvCustom("ev", {}); }), (std::vector<std::string>{"Alpha.EvCustom(ev:)", "Beta.EvCustom(ev:)"}));
}

// An adapter that ends the SDK layer from inside a query still answers it: the manager keeps
// it alive for the call, as it does for every other request.
TEST_F(SDKManagerTest, AnAdapterMayCleanUpFromInsideAQuery) {
    RegisterFake<Alpha>();
    auto& a = AnswersOf()["Alpha"];
    a.property = std::string("alpha");
    a.fixUrl = "fixed";
    // Runs while the adapter is still answering. Cleanup empties the manager's list, so without
    // another reference held for the call the adapter would be destroyed in the middle of its own
    // method.
    a.onQuery = [] { SDKManager::Cleanup(); };
    SDKManager::ReqInit();
    EXPECT_EQ(SDKManager::GetCustomProperty("p"), SdkValue{std::string("alpha")});
    EXPECT_TRUE(SDKManager::Sdks().empty());
    // Needed because the first query emptied the list; without it the second query would find no
    // adapter and return "u" unchanged.
    SDKManager::ReqInit();
    EXPECT_EQ(SDKManager::GetFixUrl("u"), "fixed");
    EXPECT_TRUE(SDKManager::Sdks().empty());
}

TEST_F(SDKManagerTest, MessagesSentBeforeTheEndOfReqInitArriveAfterEveryInitAndBeforeEnabled) {
    RegisterFake<Alpha>();
    RegisterFake<Beta>();
    // No adapter exists yet, so the message is queued. It also comes before m2 in the expected log
    // because it was sent first.
    SDKManager::SendMsgToSDK("m1", {{"k", "1"}});
    // An adapter's own message during ReqInit waits too.
    AnswersOf()["Alpha"].onInit = [] { SDKManager::SendMsgToSDK("m2", {}); };
    // The order is fixed: all adapters are initialised, then the queue is delivered message by
    // message to each of them, and only then does Enabled become true. An adapter therefore sees
    // "not enabled" while it handles a queued message.
    SDKManager::ReqInit();
    EXPECT_EQ(Log(), (std::vector<std::string>{"Alpha.ReqInit()", "Beta.ReqInit()", "Alpha.OnMsg(m1:k=1 not enabled)",
                                               "Beta.OnMsg(m1:k=1 not enabled)", "Alpha.OnMsg(m2: not enabled)",
                                               "Beta.OnMsg(m2: not enabled)"}));
    Log().clear();
    SDKManager::SendMsgToSDK("m3", {});  // after ReqInit: at once
    EXPECT_EQ(Log(), (std::vector<std::string>{"Alpha.OnMsg(m3: enabled)", "Beta.OnMsg(m3: enabled)"}));

    // After Cleanup messages go at once to no adapter: lost, also for a later ReqInit.
    SDKManager::Cleanup();
    EXPECT_FALSE(SDKManager::Enabled());
    EXPECT_TRUE(SDKManager::Sdks().empty());
    // Cleanup does not bring the queue back, so this message is not kept for the adapters created
    // below.
    SDKManager::SendMsgToSDK("lost", {});
    // Without this the hook would send m2 again and the log would hold more than the two inits.
    AnswersOf()["Alpha"].onInit = nullptr;
    Log().clear();
    SDKManager::ReqInit();
    EXPECT_EQ(Log(), (std::vector<std::string>{"Alpha.ReqInit()", "Beta.ReqInit()"}));
}

TEST_F(SDKManagerTest, TrackingReachesTheAdaptersWhoseClassNameMatches) {
    RegisterFake<Alpha>();
    RegisterFake<Beta>();
    SDKManager::ReqInit();
    struct Case {
        SDK::OptText sdkName;
        std::vector<std::string> reached;
    };
    // No name and an empty name both reach everyone. Any other name has to equal the short class
    // name exactly, so a different case or a namespace prefix reaches nobody, and neither does an
    // adapter that was not created. None of these is an error.
    const Case cases[] = {
        {std::nullopt, {"Alpha", "Beta"}}, {"", {"Alpha", "Beta"}}, {"Beta", {"Beta"}},
        {"beta", {}},                      {"sdktest.Beta", {}},   {"Gamma", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sdkName.value_or("(none)"));
        Log().clear();
        SDKManager::TrackAttributeEvent("e", c.sdkName, {});
        SDKManager::TrackAnalyseEventTypeless("e", {}, c.sdkName);
        SDKManager::TrackAnalyseEventTyped("e", {}, c.sdkName);
        std::vector<std::string> expected;
        // The log is grouped by request and then by adapter. For "Beta" it is
        // Beta.TrackAttribute(e:), Beta.TrackTypeless(e:) and Beta.TrackTyped(e:); for "beta" it
        // is empty.
        for (const char* op : {"TrackAttribute", "TrackTypeless", "TrackTyped"})
            for (const auto& name : c.reached) expected.push_back(name + "." + op + "(e:)");
        EXPECT_EQ(Log(), expected);
    }
}

TEST_F(SDKManagerTest, TypedTrackingConvertsDateTimeKeysIntoANewMapPerAdapter) {
    RegisterFake<Alpha>();
    RegisterFake<Beta>();
    SDKManager::ReqInit();
    // The part after the first colon names the type, and a third part is ignored. DateTime values
    // are seconds since 1970, so 86400 becomes 1970-01-02. A key without a colon passes unchanged,
    // while "gold:Int" and "empty:" are left out of the result because their type is not DateTime.
    const ValueMap param{{"level", int32_t{12}},
                         {"login:DateTime", int64_t{0}},
                         {"gold:Int", int32_t{5}},
                         {"t:DateTime:ignored", int64_t{86400}},
                         {"empty:", int32_t{1}}};
    Log().clear();
    SDKManager::TrackAnalyseEventTyped("ev", param, "");
    const std::string converted = "ev:level=12,login=DateTime 1970-01-01 00:00:00,t=DateTime 1970-01-02 00:00:00";
    EXPECT_EQ(Log(), (std::vector<std::string>{"Alpha.TrackTyped(" + converted + ")", "Beta.TrackTyped(" + converted + ")"}));
    // The caller's map keeps its original keys and numbers, since the conversion writes to a new
    // one.
    EXPECT_EQ(Text(param), "level=12,login:DateTime=0L,gold:Int=5,t:DateTime:ignored=86400L,empty:=1");

    // Errors stop the request before any adapter gets it.
    const ValueMap wrong[] = {
        {{"t:DateTime", int32_t{0}}},
        {{"t:DateTime", std::string("0")}},
        {{"t:DateTime", int64_t{253402300800}}},
        {{"t:DateTime", int64_t{-62135596801}}},
        {{"t", int32_t{1}}, {"t:DateTime", int64_t{0}}},
    };
    Log().clear();
    for (const auto& bad : wrong) {
        SCOPED_TRACE(Text(bad));
        EXPECT_THROW(SDKManager::TrackAnalyseEventTyped("ev", bad, std::nullopt), engine::ArgumentException);
    }
    EXPECT_TRUE(Log().empty());
}

TEST_F(SDKManagerTest, SdkTypeAndTheLoginFlagComeFromTheAdapters) {
    RegisterFake<Alpha>();
    RegisterFake<Beta>();
    AnswersOf()["Beta"].loginBeforePlay = true;
    AnswersOf()["Alpha"].onInit = [] { SDKManager::SetupSdkType("", std::nullopt, true); };
    // Has no value until an adapter calls SetupSdkType, which happens here during ReqInit.
    EXPECT_EQ(SDKManager::SdkType(), std::nullopt);
    SDKManager::ReqInit();
    EXPECT_EQ(SDKManager::SdkType(), std::optional<std::string>("100001"));
    EXPECT_EQ(SDKManager::AdvType(), std::optional<std::string>(""));
    EXPECT_TRUE(SDKManager::NeedValidateReceipt());
    // One adapter asking for it is enough: only Beta has the flag set.
    EXPECT_TRUE(SDKManager::LoginSdkBeforePlay());

    AnswersOf()["Beta"].loginBeforePlay = false;
    // The values given to SetupSdkType are replaced on a later ReqInit, in contrast to the login
    // flag checked at the end.
    AnswersOf()["Alpha"].onInit = [] { SDKManager::SetupSdkType("channel", "ads", false); };
    SDKManager::ReqInit();
    EXPECT_EQ(SDKManager::SdkType(), std::optional<std::string>("channel"));
    EXPECT_EQ(SDKManager::AdvType(), std::optional<std::string>("ads"));
    EXPECT_FALSE(SDKManager::NeedValidateReceipt());
    EXPECT_TRUE(SDKManager::LoginSdkBeforePlay());  // never back to false
}

TEST_F(SDKManagerTest, AFailingFactoryStopsReqInitKeepingWhatWasCreated) {
    RegisterFake<Alpha>();
    SDKManager::ReqInit();
    ASSERT_TRUE(SDKManager::Enabled());
    // Registered between Alpha and Beta, so the failure comes after one adapter was created and
    // before the next one.
    RegisterFake<ThrowingFactory>();
    RegisterFake<Beta>();
    SDKManager::SendMsgToSDK("m", {});  // delivered at once: the last ReqInit ended
    Log().clear();

    EXPECT_THROW(SDKManager::ReqInit(), engine::InvalidOperationException);
    // Holds a newly created Alpha. The empty log below shows that all adapters are created before
    // the first is initialised, so this one is in the list without having had its ReqInit.
    EXPECT_EQ(AdapterNames(), std::vector<std::string>{"Alpha"});
    EXPECT_TRUE(Log().empty());           // no adapter was initialised
    EXPECT_TRUE(SDKManager::Enabled());  // keeps its earlier value
    // ReqInit turns queueing on when it starts and off when it ends. The exception skipped the
    // end, so messages wait although Enabled is still true.
    SDKManager::SendMsgToSDK("queued", {});
    EXPECT_TRUE(Log().empty());  // queues again: ReqInit did not end
}

TEST_F(SDKManagerTest, InsideTheEditorReqInitChangesNothing) {
    // Set before Restart so that the engine starts with it. Alpha is registered all the same, so
    // the empty list is due to the editor and not to a lack of adapters.
    options().isEditor = true;
    Restart();
    RegisterFake<Alpha>();
    SDKManager::ReqInit();
    EXPECT_FALSE(SDKManager::Enabled());
    EXPECT_TRUE(SDKManager::Sdks().empty());
    EXPECT_TRUE(Log().empty());
}
