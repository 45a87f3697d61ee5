#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Console.h"
#include "engine/core/SceneObject.h"
#include "engine/sdk/ChannelSdk.h"
#include "engine/sdk/ChannelSdkDesktop.h"
#include "support/EngineTest.h"

using namespace engine;

namespace {

// Writes each callback as "name(argument)".
class RecordingListener : public ChannelSdkListener {
public:
    // Holds callbacks in arrival order, so one vector comparison checks names, arguments, order
    // and count together.
    std::vector<std::string> got;

    void onInitSuccess() override { got.push_back("onInitSuccess()"); }
    // An absent message is written as "null", which keeps it distinct from a message that is
    // present but empty.
    void onInitFailed(const ChannelSdkError& e) override { got.push_back("onInitFailed(" + e.msg.value_or("null") + ")"); }
    void onLoginSuccess(const ChannelSdkUserInfo& u) override { got.push_back("onLoginSuccess(" + Text(u) + ")"); }
    void onSwitchAccountSuccess(const ChannelSdkUserInfo& u) override {
        got.push_back("onSwitchAccountSuccess(" + Text(u) + ")");
    }
    void onLoginFailed(const ChannelSdkError& e) override { got.push_back("onLoginFailed(" + e.msg.value_or("null") + ")"); }
    void onLogoutSuccess() override { got.push_back("onLogoutSuccess()"); }
    void onSucceed(const std::string& s) override { got.push_back("onSucceed(" + s + ")"); }
    void onPaySuccess(const ChannelSdkPayResult& r) override { got.push_back("onPaySuccess(" + Text(r) + ")"); }
    void onPayFailed(const ChannelSdkPayResult& r) override { got.push_back("onPayFailed(" + Text(r) + ")"); }
    void onPayCancel(const ChannelSdkPayResult& r) override { got.push_back("onPayCancel(" + Text(r) + ")"); }
    void onExitSuccess() override { got.push_back("onExitSuccess()"); }
    void onPrivaceRefuse() override { got.push_back("onPrivaceRefuse()"); }

private:
    // An account with just a uid of "u1" becomes "u1,null", so a missing token stays visible in
    // the expected strings.
    static std::string Text(const ChannelSdkUserInfo& u) { return u.uid.value_or("null") + "," + u.token.value_or("null"); }
    static std::string Text(const ChannelSdkPayResult& r) { return r.orderId.value_or("null"); }
};

class ChannelSdkTest : public testsupport::EngineTest {
protected:
    Ref<RecordingListener> listener;

    void SetUp() override {
        // The reset comes before the base set-up and again after the base tear-down, so answers or
        // calls left by one test cannot reach the next.
        ChannelSdkDesktop::Reset();
        EngineTest::SetUp();
        listener = SceneObject::Create("SDKAdapter")->AddComponent<RecordingListener>();
        ChannelSdk::Instance().SetListener(listener);
    }
    void TearDown() override {
        EngineTest::TearDown();
        ChannelSdkDesktop::Reset();
    }
};

}  // namespace

TEST_F(ChannelSdkTest, AnswersAsConfiguredThroughTheListenerAtTheNextFrame) {
    struct Case {
        // A plain function pointer works because the lambdas capture nothing. It also fixes the
        // parameter type of the generic ones, so auto& becomes ChannelSdkDesktopAnswers&.
        void (*configure)(ChannelSdkDesktopAnswers&);
        void (*call)();
        std::vector<std::string> expected;
    };
    // Cases with an empty configure step pin the default answers: Init, Logout and Exit succeed,
    // while Login and Pay fail.
    const Case cases[] = {
        {[](auto&) {}, [] { ChannelSdk::Instance().Init(); }, {"onInitSuccess()"}},
        {[](auto& a) { a.init = ChannelSdkAnswer::Failure, a.initError = "no network"; },
         [] { ChannelSdk::Instance().Init(); }, {"onInitFailed(no network)"}},
        {[](auto&) {}, [] { ChannelSdk::Instance().Login(); },
         {"onLoginFailed(no account is configured for the desktop channel)"}},
        {[](auto& a) { a.login = ChannelSdkAnswer::Success, a.account.uid = "u1"; },
         [] { ChannelSdk::Instance().Login(); }, {"onLoginSuccess(u1,null)"}},
        {[](auto& a) { a.login = ChannelSdkAnswer::SwitchAccount, a.account = {"u2", "n", "t2", {}}; },
         [] { ChannelSdk::Instance().Login(); }, {"onSwitchAccountSuccess(u2,t2)"}},
        {[](auto&) {}, [] { ChannelSdk::Instance().Logout(); }, {"onLogoutSuccess()"}},
        {[](auto& a) { a.pay = ChannelSdkAnswer::Success, a.payResult.orderId = "o1"; },
         [] { ChannelSdk::Instance().Pay({}, {}); }, {"onPaySuccess(o1)"}},
        {[](auto&) {}, [] { ChannelSdk::Instance().Pay({}, {}); }, {"onPayFailed(null)"}},
        {[](auto& a) { a.pay = ChannelSdkAnswer::Cancel; }, [] { ChannelSdk::Instance().Pay({}, {}); },
         {"onPayCancel(null)"}},
        {[](auto&) {}, [] { ChannelSdk::Instance().Exit(); }, {"onExitSuccess()"}},
        {[](auto& a) { a.init = a.login = a.logout = a.pay = a.exit = ChannelSdkAnswer::None; },
         [] {
             // With each answer set to None, five calls in a row must produce no callback at all,
             // hence the empty expected list.
             auto& s = ChannelSdk::Instance();
             s.Init(), s.Login(), s.Logout(), s.Pay({}, {}), s.Exit();
         },
         {}},
        {[](auto&) {}, [] { ChannelSdkDesktop::Raise("onSucceed", "done"), ChannelSdkDesktop::Raise("onPrivaceRefuse"); },
         {"onSucceed(done)", "onPrivaceRefuse()"}},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        // A fresh object for each case restores the defaults, so a failure set for Init in one
        // case does not carry over into later ones.
        ChannelSdkDesktopAnswers answers;
        cases[i].configure(answers);
        ChannelSdkDesktop::SetAnswers(answers);
        listener->got.clear();
        cases[i].call();
        EXPECT_TRUE(listener->got.empty());  // later, not inside the call
        Frame();
        EXPECT_EQ(listener->got, cases[i].expected);
    }
}

TEST_F(ChannelSdkTest, RecordsEveryCallWithItsRecordsAndAnswersTheQueries) {
    // This is a reference to the live answers, so the assignments below take effect without a
    // SetAnswers call.
    auto& a = ChannelSdkDesktop::Answers();
    a.channelType = 7;
    a.channelName = "store";
    a.hasExitDialog = true;
    a.showToolBarResult = "shown";
    a.hideToolBarResult = "hidden";
    // The fixture's SetListener call is recorded too. Without clearing it, the list of operations
    // would not start with Pay and the lookup of Calls()[0] would find the wrong record.
    ChannelSdkDesktop::ClearCalls();

    auto& sdk = ChannelSdk::Instance();
    ChannelSdkOrderInfo order;
    order.goodsID = "g1";
    order.price = 6.99;
    order.count = 2;
    ChannelSdkRoleInfo role;
    role.roleId = "r1";
    // An absent field has to survive recording as absent, since the recorded role is later
    // compared with this one as a whole.
    role.serverName = std::nullopt;
    sdk.Pay(order, role);
    sdk.CreateRole(role);
    sdk.EnterGame(role);
    sdk.UpdateRole(role);
    sdk.CustomerServiceCenter(role);
    // Queries return their configured answer directly, so unlike the callbacks they need no frame.
    EXPECT_EQ(sdk.GetChannelType(), 7);
    EXPECT_EQ(sdk.GetChannelName(), "store");
    EXPECT_EQ(sdk.ShowToolBar(ChannelSdkToolBarPlace::MiddleRight), "shown");
    EXPECT_EQ(sdk.HideToolBar(), "hidden");
    EXPECT_TRUE(sdk.IsExitDialog());
    // Checked just before ExitGame as well as after it, which shows that this call, and none of
    // the earlier ones, requests the quit.
    EXPECT_FALSE(Application::isQuitRequested());
    sdk.ExitGame();
    EXPECT_TRUE(Application::isQuitRequested());

    std::vector<std::string> ops;
    for (const auto& c : ChannelSdkDesktop::Calls()) ops.push_back(c.operation);
    // Queries are logged alongside actions, in call order, so adding any SDK call above means
    // adding its name here.
    EXPECT_EQ(ops, (std::vector<std::string>{"Pay", "CreateRole", "EnterGame", "UpdateRole", "CustomerServiceCenter",
                                             "GetChannelType", "GetChannelName", "ShowToolBar", "HideToolBar",
                                             "IsExitDialog", "ExitGame"}));
    const auto& pay = ChannelSdkDesktop::Calls()[0];
    EXPECT_EQ(pay.order, order);
    EXPECT_EQ(pay.role, role);
    for (const char* op : {"CreateRole", "EnterGame", "UpdateRole", "CustomerServiceCenter"})
        EXPECT_EQ(ChannelSdkDesktop::CallsOf(op).at(0).role, role) << op;
    EXPECT_EQ(ChannelSdkDesktop::CallsOf("ShowToolBar").at(0).place, ChannelSdkToolBarPlace::MiddleRight);
}

TEST_F(ChannelSdkTest, ResultsWithoutAListenerOrWithABadRecordReachNoCallback) {
    ScopedConsoleCapture capture;
    // The payload is cut off and cannot be parsed as a user record. The failure is reported as a
    // console error during the frame, and the listener is not called with a half-filled record.
    ChannelSdkDesktop::Raise("onLoginSuccess", "{not json");
    Frame();
    EXPECT_TRUE(listener->got.empty());
    EXPECT_TRUE(capture.Contains(LogType::Error, "JSON")) << capture.Lines().size();

    ChannelSdk::Instance().SetListener(nullptr);
    EXPECT_EQ(ChannelSdkDesktop::CallsOf("SetListener").back().listener, "");
    // Drops the JSON error and anything logged since, so the exact comparison below sees just the
    // messages that follow from Init.
    capture.Clear();
    // Init succeeds by default, so the callback that finds no listener is onInitSuccess, the name
    // the warning has to carry.
    ChannelSdk::Instance().Init();
    Frame();
    // The old listener component still exists but is detached, so an empty list shows that the
    // result was not sent to it.
    EXPECT_TRUE(listener->got.empty());
    EXPECT_EQ(capture.Messages(LogType::Warning),
              std::vector<std::string>{"ChannelSdk: no listener is set; onInitSuccess is dropped"});
}
