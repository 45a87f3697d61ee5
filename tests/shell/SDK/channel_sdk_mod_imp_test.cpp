/*
 * Drives the channel adapter through the static SDKManager calls and checks both ends of the path.
 * Requests go from SDKManager through ChannelSDKModImp to ChannelSdkDesktop, which records each
 * operation and replies as its Answers say. Replies come back as plugin callbacks, and the adapter
 * turns them into notifications for the game logic, which the fixture keeps as text. The tests
 * that send requests begin with StartUp, and many then call ClearCalls so that the start-up
 * operations stay out of the expected lists. A reply is checked only after Frame.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ChannelSdkFixture.h"
#include "Core/Config/AppConfig.h"
#include "SDK/ChannelSDKModImp.h"
#include "SDK/SDKManager.h"
#include "engine/core/Application.h"
#include "engine/core/Console.h"
#include "engine/core/Exceptions.h"
#include "engine/core/SceneManager.h"
#include "engine/core/SceneObject.h"
#include "engine/sdk/ChannelSdk.h"
#include "engine/sdk/ChannelSdkDesktop.h"
#include "support/DecimalCommaLocale.h"
#include "support/EngineTest.h"

using engine::ChannelSdkAnswer;
using engine::ChannelSdkDesktop;
using SDK::SDKManager;
using SDK::SdkValue;
using SDK::StrMap;

namespace {

// Joins the entries in the map's own order, so a comparison also checks the order in which they
// were set. An entry with no value prints as null and cannot be told from the text "null".
std::string Text(const StrMap& m) {
    std::string out;
    for (const auto& [k, v] : m) out += (out.empty() ? "" : ",") + k + "=" + v.value_or("null");
    return out;
}

// A complete order: the numbers are texts because the adapter parses them itself. Tests copy this
// map and change one entry, so a failure can only come from that entry.
const StrMap kOrder{{"goodsID", "g1"},        {"goodsName", "Gems"}, {"amount", "6.99"},   {"count", "3"},
                    {"cpOrderID", "cp-1"},    {"extrasParams", "x"}, {"price", "0.5"},     {"quantifier", "pcs"},
                    {"goodsDesc", "60 gems"}};

// The callback registered by StartUp captures this fixture, so it must not be called once the test
// object is gone.
class ChannelSDKModImpTest : public sdktest::ChannelSdkFixture {
protected:
    // Notifications received since the last clear, oldest first. The init success is already in it
    // when StartUp returns.
    std::vector<std::string> got;

    // The start-up's ReqInit, then the game logic's callback.
    engine::Ref<ChannelSDKModImp> StartUp() {
        // No callback is registered while ReqInit runs, so the init success waits in the manager
        // and is delivered from inside SetCallbackFunc. In the other order it would arrive during
        // ReqInit.
        SDKManager::ReqInit();
        SDKManager::SetCallbackFunc([this](const StrMap& n) { got.push_back(Text(n)); });
        auto host = engine::SceneObject::Find("SDKAdapter");
        // Gives an empty reference when the object is absent, so that a test can assert on it
        // instead of dereferencing nothing.
        return host ? host->GetComponent<ChannelSDKModImp>() : engine::Ref<ChannelSDKModImp>();
    }
    // Keeps only the names, in call order. Arguments are checked separately through Calls().
    std::vector<std::string> Operations() {
        std::vector<std::string> ops;
        for (const auto& c : ChannelSdkDesktop::Calls()) ops.push_back(c.operation);
        return ops;
    }
};

}  // namespace

TEST_F(ChannelSDKModImpTest, ReqInitFindsTheAdapterAndSendsInitSuccessOnce) {
    // Set before StartUp because the adapter asks for the channel type during its init and keeps
    // the answer.
    ChannelSdkDesktop::Answers().channelType = 7;
    auto adapter = StartUp();
    ASSERT_TRUE(adapter);
    ASSERT_EQ(SDKManager::Sdks().size(), 1u);
    // Compares addresses: the manager must hold the very component that sits on the scene object,
    // not a second instance.
    EXPECT_EQ(dynamic_cast<ChannelSDKModImp*>(SDKManager::Sdks()[0].get()), adapter.get());
    EXPECT_EQ(Operations(), (std::vector<std::string>{"SetListener", "Init", "GetChannelType"}));
    EXPECT_EQ(ChannelSdkDesktop::Calls()[0].listener, "SDKAdapter");
    EXPECT_EQ(adapter->channelType(), 7);
    EXPECT_EQ(AppConfig::sAdChannel(), "7");
    EXPECT_EQ(SDKManager::SdkType(), std::optional<std::string>(kSdkType));
    EXPECT_EQ(SDKManager::AdvType(), std::optional<std::string>(""));
    EXPECT_FALSE(SDKManager::NeedValidateReceipt());
    EXPECT_TRUE(SDKManager::LoginSdkBeforePlay());
    EXPECT_TRUE(SDKManager::Enabled());
    // No frame has run yet, so this success was sent during ReqInit and does not come from the
    // plugin's own callback.
    EXPECT_EQ(got, std::vector<std::string>{"res=success,event=init"});

    // The plugin's own init success arrives a frame later and only raises the count.
    Frame();
    // With one adapter the manager waits for one report, so the plugin's report is number two and
    // sends nothing.
    EXPECT_EQ(got.size(), 1u);
    // A failure report is passed on even after the success.
    ChannelSdkDesktop::Raise("onInitFailed", R"({"msg":"lost"})");
    Frame();
    EXPECT_EQ(got.back(), "res=failed,event=init");

    // The adapter's object survives scene loads; a second ReqInit adds one more adapter to it.
    engine::SceneManager::RegisterScene("Other", [] { engine::SceneObject::Create("x"); });
    engine::SceneManager::LoadScene("Other");
    Frame();
    SDKManager::ReqInit();
    EXPECT_EQ(engine::SceneObject::Find("SDKAdapter")->GetComponents<ChannelSDKModImp>().size(), 2u);
}

TEST_F(ChannelSDKModImpTest, PluginResultsBecomeNotifications) {
    auto adapter = StartUp();
    // Drops the init success that StartUp left behind.
    got.clear();
    struct Case {
        const char* callback;
        const char* argument;
        // Null means that the callback must produce no notification at all, which differs from one
        // with empty entries.
        const char* notification;
    };
    // Login results are reduced to uid and token: userName in the first case disappears, and the
    // missing token in the second becomes a JSON null. Login carries the account under "uri", but
    // an account switch carries it under "url", and the game logic sees exactly these keys. For
    // onSucceed the plugin's plain text becomes the value of "res".
    const Case cases[] = {
        {"onLoginSuccess", R"({"uid":"u1","userName":"n","token":"t1"})",
         R"(res=success,uri={"uid":"u1","token":"t1"},isGuest=false,event=login)"},
        {"onSwitchAccountSuccess", R"({"uid":"u2"})", R"(res=success,url={"uid":"u2","token":null},event=switchAccount)"},
        {"onLoginFailed", R"({"msg":"wrong password"})", "res=failed,msg=wrong password,event=login"},
        {"onLogoutSuccess", "", "res=success,checkAutoLogin=true,event=logout"},
        {"onPaySuccess", R"({"orderId":"o"})", "res=success,event=pay"},
        {"onPayFailed", "{}", "res=failed,event=pay"},
        {"onPayCancel", "{}", "res=cancel,event=pay"},
        {"onSucceed", "function done", "res=function done,event=qkFunctionEvent"},
        {"onPrivaceAgree", "", nullptr},
        {"onCallbackSuccess", "m", nullptr},
        {"onCallbackFaild", "m", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.callback);
        got.clear();
        ChannelSdkDesktop::Raise(c.callback, c.argument);
        // The frame gives the raised callback time to reach the adapter. For the null cases it
        // also makes the empty result meaningful, since a late notification would show up here.
        Frame();
        EXPECT_EQ(got, c.notification ? std::vector<std::string>{c.notification} : std::vector<std::string>{});
    }

    // Opened after the loop so that log output of the earlier callbacks is not captured. The
    // comparison is with the whole list, so any additional log message fails it.
    engine::ScopedConsoleCapture capture;
    ChannelSdkDesktop::Raise("onFailed", "general failure");
    Frame();
    EXPECT_EQ(capture.Messages(engine::LogType::Log), std::vector<std::string>{"general failure"});
    // Checked before the refusal is raised, so that the quit request below can only come from
    // onPrivaceRefuse.
    EXPECT_FALSE(engine::Application::isQuitRequested());
    ChannelSdkDesktop::Raise("onPrivaceRefuse");
    Frame();
    EXPECT_TRUE(engine::Application::isQuitRequested());
}

TEST_F(ChannelSDKModImpTest, TheAccountIsRememberedAcrossLogoutAndReplacedBySwitch) {
    auto& answers = ChannelSdkDesktop::Answers();
    StartUp();
    // Before the first login the property is none, which is not the same as an empty text.
    EXPECT_EQ(SDKManager::GetCustomProperty("uid"), SdkValue{});
    answers.login = ChannelSdkAnswer::Success;
    // The fields are filled by position: uid comes first and token third.
    answers.account = {"u1", "name", "t1", {}};
    SDKManager::ReqLogin({});
    Frame();
    EXPECT_EQ(SDKManager::GetCustomProperty("uid"), SdkValue{std::string("u1")});
    EXPECT_EQ(SDKManager::GetCustomProperty("token"), SdkValue{std::string("t1")});
    SDKManager::ReqLogout({});
    Frame();
    EXPECT_EQ(got.back(), "res=success,checkAutoLogin=true,event=logout");
    // Logout reports success but does not clear the account, so the uid can still be read between
    // logout and the next login.
    EXPECT_EQ(SDKManager::GetCustomProperty("uid"), SdkValue{std::string("u1")});
    // The plugin answers this login request with an account switch, so the new account arrives
    // through the switch callback and not the login one.
    answers.login = ChannelSdkAnswer::SwitchAccount;
    answers.account = {"u2", "name", std::nullopt, {}};
    SDKManager::ReqLogin({});
    Frame();
    EXPECT_EQ(SDKManager::GetCustomProperty("uid"), SdkValue{std::string("u2")});
    // The account is replaced as a whole. The second one has no token, so the result is none and
    // the first account's "t1" must not survive.
    EXPECT_EQ(SDKManager::GetCustomProperty("token"), SdkValue{});
}

TEST_F(ChannelSDKModImpTest, AccountJsonEscapes) {
    // Control characters without a short escape become four hex digits, and so does 0x7f, while
    // the slash stays as it is. Text beyond ASCII is written as UTF-16 units: the bytes f0 9f 98
    // 80 are U+1F600, which gives d83d and de00. A byte that is not valid UTF-8 becomes fffd. The
    // length 3 on the last token keeps its embedded zero, at which a plain literal would end.
    const std::pair<engine::ChannelSdkUserInfo, std::string> cases[] = {
        {{"u", {}, "t", {}}, R"({"uid":"u","token":"t"})"},
        {{std::nullopt, {}, std::nullopt, {}}, R"({"uid":null,"token":null})"},
        {{"a\"b\\c/d", {}, "\b\f\n\r\t", {}}, R"({"uid":"a\"b\\c/d","token":"\b\f\n\r\t"})"},
        {{std::string("\x01\x1f\x7f ~", 5), {}, "", {}}, R"({"uid":"\u0001\u001f\u007f ~","token":""})"},
        {{"\xc3\xa9\xe4\xbd\xa0", {}, "\xf0\x9f\x98\x80", {}}, R"({"uid":"\u00e9\u4f60","token":"\ud83d\ude00"})"},
        {{"\xff", {}, std::string("a\0b", 3), {}}, R"({"uid":"\ufffd","token":"a\u0000b"})"},
    };
    for (const auto& [account, json] : cases) EXPECT_EQ(ChannelSDKModImp::AccountJson(account), json);
}

TEST_F(ChannelSDKModImpTest, RoleReportsCarryTheRoleRecordWithItsDefaults) {
    StartUp();
    ChannelSdkDesktop::ClearCalls();
    // An empty map must still produce a complete record, which is compared with the defaults
    // below.
    SDKManager::EvCreateRole({});
    // Covers three kinds of entry at once: keys with a value, a key that is present without one,
    // and a key the record does not know. The unknown one has no effect, since the expected record
    // differs from the defaults in three fields only.
    SDKManager::EvRoleEnterGame({{"roleId", "42"}, {"level", "9"}, {"serverName", std::nullopt}, {"other", "x"}});
    SDKManager::EvRoleUpdate({{"friendlist", "a,b"}});
    ASSERT_EQ(Operations(), (std::vector<std::string>{"CreateRole", "EnterGame", "UpdateRole"}));

    // Whole records are compared, so a field not set here must also be unset in the role that the
    // adapter builds.
    engine::ChannelSdkRoleInfo defaults;
    defaults.roleBalance = defaults.roleId = defaults.serverId = defaults.vipLevel = defaults.roleCreateTime =
        defaults.roleGender = defaults.rolePower = defaults.partyId = defaults.professionId = defaults.profession =
            defaults.partyRoleId = "0";
    defaults.roleLevel = "1";
    defaults.roleName = defaults.partyName = defaults.serverName = defaults.partyRoleName = "unknown";
    defaults.friendlist = "none";
    EXPECT_EQ(ChannelSdkDesktop::Calls()[0].role, defaults);

    auto entered = defaults;
    entered.roleId = "42";
    entered.roleLevel = "9";
    entered.serverName = std::nullopt;  // present with no value: no value, not the default
    EXPECT_EQ(ChannelSdkDesktop::Calls()[1].role, entered);
    EXPECT_EQ(ChannelSdkDesktop::Calls()[2].role->friendlist, std::optional<std::string>("a,b"));

    // The customer-service centre opens once with the role; the answer is none.
    ChannelSdkDesktop::ClearCalls();
    // The manager falls back to the plain property when no adapter answers the form with a
    // parameter. The single recorded operation shows that this fallback does not open the centre a
    // second time.
    EXPECT_EQ(SDKManager::GetCustomPropertyWithParam("customerService", {{"roleId", "7"}}), SdkValue{});
    ASSERT_EQ(Operations(), std::vector<std::string>{"CustomerServiceCenter"});
    EXPECT_EQ(ChannelSdkDesktop::Calls()[0].role->roleId, std::optional<std::string>("7"));
}

TEST_F(ChannelSDKModImpTest, PayFillsTheOrderRecordOrFailsBeforeThePluginIsCalled) {
    StartUp();
    ChannelSdkDesktop::ClearCalls();
    SDKManager::ReqPay(kOrder, {{"roleId", "r"}});
    ASSERT_EQ(Operations(), std::vector<std::string>{"Pay"});
    const auto& order = *ChannelSdkDesktop::Calls()[0].order;
    engine::ChannelSdkOrderInfo expected;
    expected.goodsID = "g1";
    expected.goodsName = "Gems";
    expected.goodsDesc = "60 gems";
    expected.quantifier = "pcs";
    expected.cpOrderID = "cp-1";
    expected.extrasParams = "x";
    // Exact equality holds because the text "6.99" and this literal round to the same double.
    expected.amount = 6.99;
    expected.price = 0.5;
    expected.count = 3;
    EXPECT_EQ(order, expected);  // the callback URL stays unset
    EXPECT_EQ(ChannelSdkDesktop::Calls()[0].role->roleId, std::optional<std::string>("r"));
    Frame();
    EXPECT_EQ(got.back(), "res=failed,event=pay");  // the desktop channel refuses by default

    // Present with no value: 0.
    StrMap noValues = kOrder;
    noValues.Set("amount", std::nullopt);
    noValues.Set("count", std::nullopt);
    SDKManager::ReqPay(noValues, {});
    EXPECT_EQ(ChannelSdkDesktop::Calls().back().order->amount, 0.0);
    EXPECT_EQ(ChannelSdkDesktop::Calls().back().order->count, 0);

    ChannelSdkDesktop::ClearCalls();
    // Built by copying all entries but one. A key that is absent throws, unlike the keys without a
    // value above, which are read as 0.
    StrMap missing;
    for (const auto& [k, v] : kOrder)
        if (k != "goodsDesc") missing.Set(k, v);
    EXPECT_THROW(SDKManager::ReqPay(missing, {}), engine::KeyNotFoundException);
    // Each text breaks one field: no number at all, a comma as the decimal sign, and a fraction
    // where a whole number is needed. The comma is neither taken as a decimal point nor skipped as
    // a separator.
    for (const auto& [key, text] : std::vector<std::pair<std::string, std::string>>{
             {"amount", "abc"}, {"price", "6,99"}, {"count", "1.5"}}) {
        StrMap bad = kOrder;
        bad.Set(key, text);
        EXPECT_THROW(SDKManager::ReqPay(bad, {}), engine::FormatException) << key;
    }
    // The whole order is parsed before the plugin is called, so a bad order never starts a
    // payment.
    EXPECT_TRUE(ChannelSdkDesktop::Calls().empty());
}

TEST_F(ChannelSDKModImpTest, PricesAreReadTheSameUnderADecimalCommaLocale) {
    StartUp();
    // Stays in force until the end of the test. Under such a locale a parser that follows the
    // locale would stop at the point and read "6.99" as 6.
    testsupport::DecimalCommaLocale locale;
    // A machine may not have a suitable locale; the test is then skipped with the reason instead
    // of passing without having checked anything.
    if (!locale.active()) GTEST_SKIP() << locale.why();
    ChannelSdkDesktop::ClearCalls();
    SDKManager::ReqPay(kOrder, {});
    ASSERT_EQ(ChannelSdkDesktop::Calls().size(), 1u);
    EXPECT_EQ(ChannelSdkDesktop::Calls()[0].order->amount, 6.99);
    EXPECT_EQ(ChannelSdkDesktop::Calls()[0].order->price, 0.5);
}

TEST_F(ChannelSDKModImpTest, ExitLeavesClosingTheApplicationToThePlugin) {
    StartUp();
    ChannelSdkDesktop::ClearCalls();
    // No exit dialog of its own: false, and no exit flow.
    EXPECT_FALSE(SDKManager::ReqShowExitConfirm());
    EXPECT_EQ(Operations(), std::vector<std::string>{"IsExitDialog"});
    // The manager quits only if no login adapter says that it closes the application itself. This
    // one leaves that to the plugin, so the quit comes with the plugin's ExitGame a frame later.
    SDKManager::ReqExit();
    EXPECT_EQ(Operations(), (std::vector<std::string>{"IsExitDialog", "Exit"}));
    EXPECT_FALSE(engine::Application::isQuitRequested());  // the manager does not quit
    Frame();                                               // the channel's exit flow confirms
    EXPECT_EQ(Operations().back(), "ExitGame");
    EXPECT_TRUE(engine::Application::isQuitRequested());

    ChannelSdkDesktop::ClearCalls();
    ChannelSdkDesktop::Answers().hasExitDialog = true;
    // The plugin stays silent, so no ExitGame follows. With a dialog of its own, the confirm
    // request itself starts the exit flow and returns true.
    ChannelSdkDesktop::Answers().exit = ChannelSdkAnswer::None;
    EXPECT_TRUE(SDKManager::ReqShowExitConfirm());
    EXPECT_EQ(Operations(), (std::vector<std::string>{"IsExitDialog", "Exit"}));
}

TEST_F(ChannelSDKModImpTest, PropertiesAskThePlugin) {
    auto& answers = ChannelSdkDesktop::Answers();
    answers.channelType = 3;
    auto adapter = StartUp();
    answers.channelType = 4;  // asked anew
    answers.channelName = "store";
    answers.showToolBarResult = "shown";
    answers.hideToolBarResult = "hidden";
    ChannelSdkDesktop::ClearCalls();
    EXPECT_EQ(SDKManager::GetCustomProperty("channelType"), SdkValue{int32_t{4}});
    // The property above gives the plugin's present answer, 4, while the adapter's own field keeps
    // the 3 it read during init.
    EXPECT_EQ(adapter->channelType(), 3);
    EXPECT_EQ(SDKManager::GetCustomProperty("channelName"), SdkValue{std::string("store")});
    EXPECT_EQ(SDKManager::GetCustomProperty("showToolBar"), SdkValue{std::string("shown")});
    EXPECT_EQ(SDKManager::GetCustomProperty("hideToolBar"), SdkValue{std::string("hidden")});
    // Names are matched with their case, and an unknown name gives none instead of an error.
    EXPECT_EQ(SDKManager::GetCustomProperty("ChannelType"), SdkValue{});
    EXPECT_EQ(SDKManager::GetCustomPropertyWithParam("channelName", {}), SdkValue{std::string("store")});
    // Reading the showToolBar property is an action as well: it opens the tool bar, and the place
    // is chosen by the adapter, not by the caller.
    EXPECT_EQ(ChannelSdkDesktop::CallsOf("ShowToolBar").at(0).place, engine::ChannelSdkToolBarPlace::MiddleRight);
    EXPECT_TRUE(SDKManager::IsRewardedVideoAvailable());
}
