#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "Core/Notify/NotifyMgr.h"
#include "Core/Singleton/Global.h"
#include "engine/core/Console.h"
#include "engine/core/Time.h"
#include "support/EngineTest.h"

namespace {

constexpr float kFixed = 0.02f;  // one fixed step per frame

// A plain receiver object; registrations are told apart by which one registered.
struct Owner {
    std::string name;
};

class NotifyMgrTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Global::sGlobalObj.reset();
        NotifyMgr::sInstance.reset();
        bus = NotifyMgr::GetInstance();
    }

    // A listener that records its name and the first argument's text form.
    NotifyCallback Record(std::string name) {
        return [this, name](const engine::Args& args) {
            calls.push_back(args.empty() ? name : name + ":" + engine::ToText(args[0]));
        };
    }

    std::shared_ptr<Owner> Make(std::string name) { return std::make_shared<Owner>(Owner{std::move(name)}); }

    engine::Ref<NotifyMgr> bus;
    std::vector<std::string> calls;
};

// A component that registers itself and whose callback holds only a handle to it.
class Subscriber : public engine::GameComponent {
public:
    int handled = 0, sawDead = 0;
    void Awake() override {
        engine::Ref<Subscriber> self = engine::RefTo(this);
        NotifyMgr::GetInstance()->OnMsg(
            GameEvent::LanguageChanged,
            [self](const engine::Args&) {
                if (!self) {
                    ++self.get()->sawDead;  // fields stay readable through the handle
                    return;
                }
                ++self->handled;
            },
            this);
    }
};

// Runs an action when it is destroyed: a receiver or a captured object that tidies
// up after itself.
class OnRelease {
public:
    explicit OnRelease(std::function<void()> action) : mAction(std::move(action)) {}
    OnRelease(const OnRelease&) = delete;
    OnRelease& operator=(const OnRelease&) = delete;
    ~OnRelease() { mAction(); }

private:
    std::function<void()> mAction;
};

}  // namespace

TEST_F(NotifyMgrTest, ReleasedReceiversAndCallbacksMayCallBackIntoTheBus) {
    // A receiver whose destructor removes another registration of the same id.
    auto a = Make("a"), d = Make("d");
    bus->OnMsg(GameEvent::ShowMsg, Record("a"), a);
    auto tidy = std::make_shared<OnRelease>([this, a] { bus->UnMsg(GameEvent::ShowMsg, a); });
    const Receiver tidyId = Receiver::Identity(tidy.get());
    bus->OnMsg(GameEvent::ShowMsg, Record("tidy"), tidy);
    tidy.reset();
    bus->OnMsg(GameEvent::ShowMsg, Record("d"), d);
    bus->UnMsg(GameEvent::ShowMsg, tidyId);  // the bus held the last reference
    EXPECT_EQ(bus->ListenerCount(GameEvent::ShowMsg), 1u);
    bus->SendMsg(GameEvent::ShowMsg);
    Frame(kFixed);
    EXPECT_EQ(calls, std::vector<std::string>{"d"});

    // A callback that removes itself during dispatch, and whose captured object sends at once
    // when the bus lets the callback go after the walk.
    calls.clear();
    auto self = Make("self");
    bus->OnMsg(GameEvent::ReStartApp, Record("restart"), d);
    {
        auto sendOnRelease =
            std::make_shared<OnRelease>([this] { bus->SendMsgImmediateRun(GameEvent::ReStartApp); });
        bus->OnMsg(GameEvent::UIShow, [this, self, sendOnRelease](const engine::Args&) {
            calls.push_back("once");
            bus->UnMsg(GameEvent::UIShow, self);
        }, self);
    }
    bus->SendMsg(GameEvent::UIShow);
    Frame(kFixed);
    EXPECT_EQ(calls, (std::vector<std::string>{"once", "restart"}));
    EXPECT_EQ(bus->ListenerCount(GameEvent::UIShow), 0u);
}

TEST_F(NotifyMgrTest, QueuedMessagesArriveOnlyInFixedSteps) {
    auto owner = Make("o");
    bus->OnMsg(GameEvent::HotUpdateRemote, Record("remote"), owner);
    bus->OnMsg(GameEvent::HotUpdateOver, [&](const engine::Args& args) {
        calls.push_back("over" + std::to_string(args.size()));
        bus->SendMsg(GameEvent::HotUpdateRemote, {2.5});  // joins the queue, not this batch
    }, owner);

    bus->SendMsg(GameEvent::HotUpdateRemote, {1.5, 10.0});
    bus->SendMsg(GameEvent::HotUpdateOver);
    bus->SendMsg(GameEvent::NetError);  // no listener: nothing happens
    EXPECT_TRUE(calls.empty());

    Frame(0.01f);  // no fixed step yet
    EXPECT_TRUE(calls.empty());
    engine::Time::SetTimeScale(0);
    Frame(kFixed);  // game time frozen: no fixed step, the messages wait
    EXPECT_TRUE(calls.empty());
    engine::Time::SetTimeScale(1);
    Frame(0.01f);
    EXPECT_EQ(calls, (std::vector<std::string>{"remote:1.5", "over0"}));
    Frame(kFixed);
    EXPECT_EQ(calls.back(), "remote:2.5");
    EXPECT_EQ(calls.size(), 3u);
}

TEST_F(NotifyMgrTest, LastRegisteredIsCalledFirstAndSameReceiverIsRegisteredOnce) {
    auto a = Make("a"), b = Make("b");
    bus->OnMsg(GameEvent::ShowMsg, Record("a1"), a);
    bus->OnMsg(GameEvent::ShowMsg, Record("a2"), a);  // same receiver: ignored
    bus->OnMsg(GameEvent::ShowMsg, Record("b"), engine::Ref<engine::Object>());
    bus->OnMsg(GameEvent::ShowMsg, Record("c"), b);
    EXPECT_EQ(bus->ListenerCount(GameEvent::ShowMsg), 3u);
    bus->SendMsg(GameEvent::ShowMsg);
    Frame(kFixed);
    EXPECT_EQ(calls, (std::vector<std::string>{"c", "b", "a1"}));
}

TEST_F(NotifyMgrTest, UnMsgRemovesOneRegistrationOfTheGivenIdByIdentity) {
    auto a = Make("a"), twin = Make("a");
    bus->OnMsg(GameEvent::ShowMsg, Record("show"), a);
    bus->OnMsg(GameEvent::ShowReward, Record("reward"), a);
    bus->UnMsg(GameEvent::ShowMsg, twin);  // equal contents, other object: no match
    bus->UnMsg(GameEvent::NetError, a);    // id never registered
    EXPECT_EQ(bus->ListenerCount(GameEvent::ShowMsg), 1u);

    bus->UnMsg(GameEvent::ShowMsg, a);
    EXPECT_EQ(bus->ListenerCount(GameEvent::ShowMsg), 0u);
    EXPECT_EQ(bus->ListenerCount(GameEvent::ShowReward), 1u);
    bus->SendMsg(GameEvent::ShowMsg);
    bus->SendMsg(GameEvent::ShowReward);
    Frame(kFixed);
    EXPECT_EQ(calls, std::vector<std::string>{"reward"});
}

TEST_F(NotifyMgrTest, ScriptRegistrationsMatchByValueOnUnLuaMsg) {
    // OnLuaMsg skips the duplicate test; UnLuaMsg takes the most recent match only.
    bus->OnLuaMsg(GameEvent::NetConnect, Record("lua1"), Receiver::Value(std::string("tbl")));
    bus->OnLuaMsg(GameEvent::NetConnect, Record("lua2"), Receiver::Value(std::string("tbl")));
    bus->UnMsg(GameEvent::NetConnect, Receiver::Value(std::string("tbl")));  // identity: no match
    EXPECT_EQ(bus->ListenerCount(GameEvent::NetConnect), 2u);
    bus->UnLuaMsg(GameEvent::NetConnect, Receiver::Value(std::string("other")));
    bus->UnLuaMsg(GameEvent::NetConnect, Receiver::Value(42));  // another type never matches
    EXPECT_EQ(bus->ListenerCount(GameEvent::NetConnect), 2u);
    bus->UnLuaMsg(GameEvent::NetConnect, Receiver::Value(std::string("tbl")));
    bus->SendMsg(GameEvent::NetConnect);
    Frame(kFixed);
    EXPECT_EQ(calls, std::vector<std::string>{"lua1"});

    // OnMsg with the flag keeps it, on a fresh id and on one that already has listeners.
    auto plain = Make("p");
    for (GameEvent id : {GameEvent::NetClosed, GameEvent::NetConnect}) {
        bus->OnMsg(id, Record("flagged"), Receiver::Value(7), true);
        bus->UnLuaMsg(id, Receiver::Value(7));
        EXPECT_EQ(bus->ListenerCount(id), id == GameEvent::NetConnect ? 1u : 0u);
    }
    // Unflagged registrations match UnLuaMsg by reference only, even with a value receiver.
    const Receiver unflaggedValue = Receiver::Value(8);
    bus->OnMsg(GameEvent::NetClosed, Record("value"), unflaggedValue);
    bus->OnMsg(GameEvent::NetClosed, Record("plain"), plain);
    bus->UnLuaMsg(GameEvent::NetClosed, Make("p"));
    bus->UnLuaMsg(GameEvent::NetClosed, Receiver::Value(8));
    EXPECT_EQ(bus->ListenerCount(GameEvent::NetClosed), 2u);
    bus->UnLuaMsg(GameEvent::NetClosed, plain);
    bus->UnLuaMsg(GameEvent::NetClosed, unflaggedValue);
    EXPECT_EQ(bus->ListenerCount(GameEvent::NetClosed), 0u);
}

TEST_F(NotifyMgrTest, ListenersMayRemoveThemselvesAndRegisterOthersDuringDispatch) {
    auto a = Make("a"), b = Make("b"), c = Make("c"), late = Make("late");
    bus->OnMsg(GameEvent::UIShow, Record("a"), a);
    bus->OnMsg(GameEvent::UIShow, Record("b"), b);
    bus->OnMsg(GameEvent::UIShow, [&](const engine::Args&) {
        calls.push_back("c");
        bus->UnMsg(GameEvent::UIShow, c);
        bus->OnMsg(GameEvent::UIShow, Record("late"), late);
    }, c);
    bus->SendMsg(GameEvent::UIShow);
    Frame(kFixed);
    EXPECT_EQ(calls, (std::vector<std::string>{"c", "b", "a"}));  // "late" not called for it
    calls.clear();
    bus->SendMsg(GameEvent::UIShow);
    Frame(kFixed);
    EXPECT_EQ(calls, (std::vector<std::string>{"late", "b", "a"}));

    // A listener that removes several registrations below it leaves the walk index past the
    // live list: the walk skips those slots and the batch goes on.
    calls.clear();
    bus->OnMsg(GameEvent::ShowNetMsg, Record("x"), a);
    bus->OnMsg(GameEvent::ShowNetMsg, Record("y"), b);
    bus->OnMsg(GameEvent::ShowNetMsg, [&](const engine::Args&) {
        calls.push_back("z");
        bus->UnMsg(GameEvent::ShowNetMsg, a);
        bus->UnMsg(GameEvent::ShowNetMsg, b);
    }, c);
    bus->SendMsg(GameEvent::ShowNetMsg);
    bus->SendMsg(GameEvent::ShowReward, {1});
    bus->OnMsg(GameEvent::ShowReward, Record("reward"), a);
    engine::ScopedConsoleCapture capture;
    Frame(kFixed);
    EXPECT_EQ(capture.Count(engine::LogType::Error), 0u);
    EXPECT_EQ(calls.front(), "z");
    EXPECT_EQ(calls.back(), "reward:1");
}

TEST_F(NotifyMgrTest, ListenerThatThrowsDropsRestOfBatchOnly) {
    auto a = Make("a"), b = Make("b");
    bus->OnMsg(GameEvent::ShowMsg, Record("first"), a);
    bool thrown = false;
    bus->OnMsg(GameEvent::ShowMsg, [&](const engine::Args&) {
        if (thrown) return;
        thrown = true;
        bus->SendMsg(GameEvent::ShowReward, {3});  // queued meanwhile: not affected
        throw engine::InvalidOperationException("boom");
    }, b);
    bus->OnMsg(GameEvent::ShowReward, Record("reward"), a);
    bus->SendMsg(GameEvent::ShowMsg);
    bus->SendMsg(GameEvent::ShowReward, {2});

    engine::ScopedConsoleCapture capture;
    Frame(kFixed);
    EXPECT_TRUE(calls.empty());  // "first" and the reward message of the batch were dropped
    const auto errors = capture.Messages(engine::LogType::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].rfind("notify e=", 0), 0u) << errors[0];
    EXPECT_TRUE(errors[0].ends_with(" error=boom")) << errors[0];
    EXPECT_NE(errors[0].find("  at "), std::string::npos) << "a stack trace between the two parts: " << errors[0];

    Frame(kFixed);
    EXPECT_EQ(calls, std::vector<std::string>{"reward:3"});
    bus->SendMsg(GameEvent::ShowMsg);
    Frame(kFixed);
    EXPECT_EQ(calls.back(), "first");
}

TEST_F(NotifyMgrTest, ErrorLineCarriesTheTraceOfWhereTheExceptionWasMade) {
    std::string madeTrace;
    bus->OnMsg(GameEvent::ShowMsg, [&](const engine::Args&) {
        engine::FormatException e("bad number");
        madeTrace = e.StackTrace();
        throw e;
    }, Make("a"));
    bus->OnMsg(GameEvent::ShowReward, [](const engine::Args&) { throw std::runtime_error("plain"); }, Make("b"));
    engine::ScopedConsoleCapture capture;
    bus->SendMsg(GameEvent::ShowMsg);
    Frame(kFixed);
    bus->SendMsg(GameEvent::ShowReward);
    Frame(kFixed);
    const auto errors = capture.Messages(engine::LogType::Error);
    ASSERT_EQ(errors.size(), 2u);
    ASSERT_FALSE(madeTrace.empty());
    EXPECT_EQ(errors[0], "notify e=" + madeTrace + " error=bad number");
    // Other exceptions carry no trace of their own: the guard's is written instead.
    EXPECT_EQ(errors[1].rfind("notify e=  at ", 0), 0u) << errors[1];
    EXPECT_TRUE(errors[1].ends_with(" error=plain")) << errors[1];
}

TEST_F(NotifyMgrTest, MessagesFromSeveralThreadsAllArriveInEachSendersOrder) {
    constexpr int kThreads = 4, kPerThread = 2000;
    std::vector<std::vector<int>> seen(kThreads);
    bus->OnMsg(GameEvent::ONMsg, [&](const engine::Args& args) {
        seen[engine::ArgAs<int>(args, 0)].push_back(engine::ArgAs<int>(args, 1));
    }, Make("o"));
    std::vector<std::thread> senders;
    for (int t = 0; t < kThreads; ++t)
        senders.emplace_back([t, target = bus] {
            for (int i = 0; i < kPerThread; ++i) target->SendMsg(GameEvent::ONMsg, {t, i});
        });
    for (auto& s : senders) s.join();
    Frame(kFixed);
    for (int t = 0; t < kThreads; ++t) {
        ASSERT_EQ(seen[t].size(), static_cast<size_t>(kPerThread)) << "thread " << t;
        for (int i = 0; i < kPerThread; ++i) ASSERT_EQ(seen[t][i], i);
    }
}

TEST_F(NotifyMgrTest, ImmediateSendCallsListenersBeforeReturningWithoutGuard) {
    auto a = Make("a"), b = Make("b");
    bus->SendMsgImmediateRun(GameEvent::ReStartApp);  // no listener: nothing
    bus->OnMsg(GameEvent::ReStartApp, Record("restart"), a);
    bus->SendMsgImmediateRun(GameEvent::ReStartApp);
    EXPECT_EQ(calls, std::vector<std::string>{"restart"});
    bus->SendMsg(GameEvent::ReStartApp);
    EXPECT_EQ(calls.size(), 1u);
    Frame(kFixed);
    EXPECT_EQ(calls.size(), 2u);

    bus->OnMsg(GameEvent::ReStartApp, [](const engine::Args&) { throw engine::InvalidOperationException("x"); }, b);
    calls.clear();
    EXPECT_THROW(bus->SendMsgImmediateRun(GameEvent::ReStartApp), engine::InvalidOperationException);
    EXPECT_TRUE(calls.empty());  // the earlier registration was not reached
}

TEST_F(NotifyMgrTest, DestroyClearsRegistrationsAndIsSafeDuringDispatch) {
    auto owner = Make("o");
    std::weak_ptr<Owner> watch = owner;
    bus->OnMsg(GameEvent::ShowMsg, Record("kept-until-destroy"), owner);
    owner.reset();
    EXPECT_FALSE(watch.expired());  // the bus keeps its receivers while registered

    // The second-called listener destroys the bus at once; the first-registered one is not
    // reached and nothing touches the emptied map.
    auto killer = Make("k");
    bus->OnMsg(GameEvent::ShowMsg, [&](const engine::Args&) {
        calls.push_back("killer");
        engine::DestroyImmediate(bus);
    }, killer);
    bus->SendMsg(GameEvent::ShowMsg);
    bus->SendMsg(GameEvent::ShowMsg);
    engine::ScopedConsoleCapture capture;
    Frame(kFixed);
    EXPECT_EQ(calls, std::vector<std::string>{"killer"});
    EXPECT_TRUE(capture.Contains(engine::LogType::Log, "NotifyMgr onDestroy"));
    EXPECT_TRUE(watch.expired());
    EXPECT_FALSE(NotifyMgr::TryGetInstance());

    auto fresh = NotifyMgr::GetInstance();
    EXPECT_FALSE(engine::SameObject(fresh, bus));
    EXPECT_EQ(fresh->ListenerCount(GameEvent::ShowMsg), 0u);
}

TEST_F(NotifyMgrTest, RegistrationLeftByADestroyedComponentIsASafeCall) {
    auto sub = engine::SceneObject::Create("Label")->AddComponent<Subscriber>();
    bus->SendMsg(GameEvent::LanguageChanged);
    Frame(kFixed);
    EXPECT_EQ(sub->handled, 1);
    engine::Destroy(sub->sceneObject());  // never unregisters
    Frame(kFixed);
    bus->SendMsg(GameEvent::LanguageChanged);
    Frame(kFixed);
    EXPECT_EQ(sub->handled, 1);
    EXPECT_EQ(sub->sawDead, 1);
}

TEST(EnumComparerGameEventTest, ComparesAndHashesAsPlainIntegers) {
    EnumComparerGameEvent cmp;
    EXPECT_TRUE(cmp.Equals(GameEvent::ApplicationPause, static_cast<GameEvent>(272)));
    EXPECT_FALSE(cmp.Equals(GameEvent::ApplicationPause, GameEvent::ApplicationFocus));
    EXPECT_EQ(cmp.GetHashCode(GameEvent::RequestServerLst), 388);
    EXPECT_EQ(cmp.GetHashCode(GameEvent::ReLoadRewardAd), 333);
    EXPECT_EQ(cmp.GetHashCode(GameEvent::BattleNetConnect), 335);
}
