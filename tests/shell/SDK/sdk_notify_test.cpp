/*
 * Checks the way back from the SDK layer to the game logic: the Notify calls build an ordered map
 * of texts, and SDKManager passes it to the one registered callback or queues it when there is
 * none. SetCallbackFunc delivers the queue before it returns, so several tests act from inside the
 * callback to see what happens when it is cleared, replaced or throws halfway. Init success is a
 * special case, as it is held back until as many reports have come in as ReqInit created adapters.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "FakeAdapters.h"
#include "SDK/SDKManager.h"
#include "engine/core/Exceptions.h"
#include "engine/runtime/TypeRegistry.h"
#include "support/EngineTest.h"

using SDK::SDKManager;
using SDK::StrMap;
using namespace sdktest;

namespace {

class SDKNotifyTest : public FakeAdapterTest {
protected:
    std::vector<std::string> got;

    // The tag is copied into the callback, so when one callback replaces another the text shows
    // which of them got a notification. The callback refers to the fixture and must not outlive
    // it.
    SDKManager::NotifyCallback Recorder(std::string tag = "") {
        return [this, tag](const StrMap& n) { got.push_back(tag + Text(n)); };
    }
};

}  // namespace

TEST_F(SDKNotifyTest, NotificationsWaitForTheCallbackInOrder) {
    // No adapter and no ReqInit are needed: notifications work independently of them.
    SDKManager::NotifyPaySuccess();
    SDKManager::NotifyLoginFailed("bad password");
    SDKManager::SetCallbackFunc(nullptr);  // keeps them all
    EXPECT_TRUE(got.empty());
    SDKManager::SetCallbackFunc(Recorder());
    EXPECT_EQ(got, (std::vector<std::string>{"res=success,event=pay", "res=failed,msg=bad password,event=login"}));
    got.clear();
    SDKManager::NotifyPayCancel();  // now at once
    EXPECT_EQ(got, std::vector<std::string>{"res=cancel,event=pay"});

    // After Cleanup they queue again until a new callback is set.
    SDKManager::Cleanup();
    SDKManager::NotifyPayFailed();
    EXPECT_EQ(got.size(), 1u);
    SDKManager::SetCallbackFunc(Recorder());
    EXPECT_EQ(got.back(), "res=failed,event=pay");

    // A callback that clears the registration during delivery leaves the rest queued.
    SDKManager::Cleanup();
    for (const char* id : {"1", "2"}) SDKManager::NotifyResumePurchase(id);
    // Has to come before SetCallbackFunc, since the queued notifications arrive during that call.
    got.clear();
    SDKManager::SetCallbackFunc([&](const StrMap& n) {
        got.push_back(Text(n));
        // The registration is looked at again before each queued notification, so "2" is not
        // delivered to the callback that was just removed.
        SDKManager::SetCallbackFunc(nullptr);
    });
    EXPECT_EQ(got, std::vector<std::string>{"orderId=1,event=resumePurchase"});
    SDKManager::SetCallbackFunc(Recorder());
    EXPECT_EQ(got.back(), "orderId=2,event=resumePurchase");
}

TEST_F(SDKNotifyTest, DuringDeliveryANewCallbackGetsTheRestAndNewNotificationsGoFirst) {
    for (const char* id : {"1", "2", "3"}) SDKManager::NotifyResumePurchase(id);
    // Ends the recursion: the notification sent from the callback calls the same callback again,
    // which would otherwise send another one without end.
    bool sent = false;
    SDKManager::SetCallbackFunc([&](const StrMap& n) {
        got.push_back(Text(n));
        if (sent) return;
        sent = true;
        // A callback is registered, so this goes straight to it, nested inside the delivery of
        // "1". It is therefore recorded before "2", which has been waiting longer.
        SDKManager::NotifyPlayAdError();  // ahead of the queued ones
    });
    EXPECT_EQ(got, (std::vector<std::string>{"orderId=1,event=resumePurchase", "res=error,event=playAd",
                                             "orderId=2,event=resumePurchase", "orderId=3,event=resumePurchase"}));

    got.clear();
    SDKManager::Cleanup();  // drops the callback
    for (const char* id : {"4", "5", "6"}) SDKManager::NotifyResumePurchase(id);
    // Ensures that the callback registers its successor only once. From "5" on, the new one
    // receives the queue, and each notification must arrive exactly once although one registration
    // runs inside the other.
    bool replaced = false;
    SDKManager::SetCallbackFunc([&](const StrMap& n) {
        got.push_back("first:" + Text(n));
        if (replaced) return;
        replaced = true;
        SDKManager::SetCallbackFunc(Recorder("second:"));
    });
    EXPECT_EQ(got, (std::vector<std::string>{"first:orderId=4,event=resumePurchase",
                                             "second:orderId=5,event=resumePurchase",
                                             "second:orderId=6,event=resumePurchase"}));
}

TEST_F(SDKNotifyTest, ACallbackThatThrowsWhileTheQueueIsDeliveredKeepsTheRestQueued) {
    for (const char* id : {"1", "2", "3"}) SDKManager::NotifyResumePurchase(id);
    int calls = 0;
    auto throwOnce = [&](const StrMap& n) {
        // Recorded before the throw, so the text shows that the notification did reach the
        // callback.
        got.push_back(Text(n));
        if (++calls == 1) throw engine::InvalidOperationException("game logic failed");
    };
    // The exception passes through SetCallbackFunc to its caller. The notification that caused it
    // counts as delivered and is not repeated, so "2" is the next one in the queue.
    EXPECT_THROW(SDKManager::SetCallbackFunc(throwOnce), engine::InvalidOperationException);
    EXPECT_EQ(got, std::vector<std::string>{"orderId=1,event=resumePurchase"});
    // Still registered: new ones go at once; the queued ones wait for the next registration.
    SDKManager::NotifyPaySuccess();
    // Overtakes "2" and "3", which were queued earlier: having a queue does not hold back new
    // notifications while a callback is registered.
    EXPECT_EQ(got.back(), "res=success,event=pay");
    got.clear();
    SDKManager::SetCallbackFunc(Recorder());
    EXPECT_EQ(got, (std::vector<std::string>{"orderId=2,event=resumePurchase", "orderId=3,event=resumePurchase"}));
}

TEST_F(SDKNotifyTest, EachNotificationHasItsEntriesInOrderWithEventLast) {
    SDKManager::SetCallbackFunc(Recorder());
    // Each type in a list is preceded by a bar, so a and b give "|a|b", and an empty list and no
    // list both give an empty text. An absent text elsewhere stays an entry without a value. In
    // the last case "event" is already among the caller's entries: its value is replaced but its
    // place is kept, so there it comes first.
    const std::pair<std::function<void()>, std::string> cases[] = {
        {[] { SDKManager::NotifyInitFailed(); }, "res=failed,event=init"},
        {[] { SDKManager::NotifyLoginSuccess(R"({"uid":"u"})", false); }, R"(res=success,uri={"uid":"u"},isGuest=false,event=login)"},
        {[] { SDKManager::NotifyLoginSuccess(std::nullopt, true); }, "res=success,uri=null,isGuest=true,event=login"},
        {[] { SDKManager::NotifyLoginChooseType(std::vector<std::string>{"a", "b"}); }, "res=chooseType,types=|a|b,event=login"},
        {[] { SDKManager::NotifyLoginChooseType(std::vector<std::string>{}); }, "res=chooseType,types=,event=login"},
        {[] { SDKManager::NotifyLoginChooseType(std::nullopt); }, "res=chooseType,types=,event=login"},
        {[] { SDKManager::NotifySwitchAccountSuccess("j"); }, "res=success,url=j,event=switchAccount"},
        {[] { SDKManager::NotifyLogoutSuccess(true); }, "res=success,checkAutoLogin=true,event=logout"},
        {[] { SDKManager::NotifyPayReceipt(false, "r", "t"); }, "res=failed,receipt=r,tid=t,event=payReceipt"},
        {[] { SDKManager::NotifySkuDetail("p", "$1", "1", "USD", "T", std::nullopt); },
         "productId=p,priceStr=$1,priceAmount=1,currencyCode=USD,title=T,desc=null,event=skuDetail"},
        {[] { SDKManager::NotifyShowExitConfirmFailed(); }, "event=showExitConfirmFailed"},
        {[] { SDKManager::NotifyPlayAdComplete(true); }, "res=complete,event=playAd"},
        {[] { SDKManager::NotifyPlayAdComplete(false); }, "res=uncomplete,event=playAd"},
        {[] { SDKManager::NotifyLua("custom", {{"event", "old"}, {"k", "v"}}); }, "event=custom,k=v"},
    };
    for (const auto& [send, expected] : cases) {
        got.clear();
        send();
        EXPECT_EQ(got, std::vector<std::string>{expected});
    }
}

TEST_F(SDKNotifyTest, InitSuccessIsSentOnceWhenEveryAdapterHasReported) {
    RegisterFake<Alpha>();
    RegisterFake<Beta>();
    SDKManager::ReqInit();
    SDKManager::SetCallbackFunc(Recorder());

    // Two adapters were created, so the first report is only stored.
    SDKManager::NotifyInitSuccess(StrMap{{"k", "1"}, {"res", "mine"}});
    EXPECT_TRUE(got.empty());
    // Completes the count and sends the merged entries. For "k" the first report's 1 wins over 2,
    // and "m" is added. The adapters' own "res" and "event" are overruled, so a report cannot
    // change the outcome or the name of the event.
    SDKManager::NotifyInitSuccess(StrMap{{"k", "2"}, {"m", "3"}, {"event", "mine"}});
    EXPECT_EQ(got, std::vector<std::string>{"res=success,k=1,m=3,event=init"});
    SDKManager::NotifyInitSuccess(StrMap{{"late", "x"}});  // beyond the count: nothing
    EXPECT_EQ(got.size(), 1u);
    // An init failure is sent in any case.
    SDKManager::NotifyInitFailed();
    EXPECT_EQ(got.back(), "res=failed,event=init");

    // Each ReqInit counts again; parameters reported after the notification are not sent.
    got.clear();
    // Both adapters now report from inside ReqInit, so the count of two is reached there and the
    // later report is a third one that sends nothing. Had the count not restarted, these reports
    // would have been beyond the old one and nothing would have been sent.
    AnswersOf()["Alpha"].onInit = [] { SDKManager::NotifyInitSuccess(); };
    AnswersOf()["Beta"].onInit = [] { SDKManager::NotifyInitSuccess(); };
    SDKManager::ReqInit();
    SDKManager::NotifyInitSuccess();  // the SDK's own later report
    EXPECT_EQ(got, std::vector<std::string>{"res=success,event=init"});
}
