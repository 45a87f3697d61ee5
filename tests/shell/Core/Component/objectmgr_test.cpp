#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Core/Component/ObjectMgr.h"
#include "Core/Notify/NotifyMgr.h"
#include "Core/Singleton/Global.h"
#include "engine/core/Console.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "support/EngineTest.h"

namespace {

// A request whose completion the test controls; it records the order of its callbacks.
class FakeRequest : public PumpedRequest {
public:
    FakeRequest(std::string name, std::vector<std::string>* log) : mName(std::move(name)), mLog(log) {}
    std::function<void()> onCallBack;
    std::string response;
    void SendCallBack() override {
        mLog->push_back(mName + (response.empty() ? "" : ":" + response));
        if (onCallBack) onCallBack();
    }

private:
    std::string mName;
    std::vector<std::string>* mLog;
};

class ObjectMgrTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        CreateMainLoop();
    }

    void CreateMainLoop() {
        ObjectMgr::sInstance.reset();
        NotifyMgr::sInstance.reset();
        Global::sGlobalObj.reset();
        engine::ScopedConsoleCapture quiet;
        mgr = engine::SceneObject::Create("Main")->AddComponent<ObjectMgr>();
    }

    std::shared_ptr<TimerEvent> Timer(float interval, int* fired) {
        auto t = std::make_shared<TimerEvent>(interval, [fired] { ++*fired; });
        mgr->AddEvent(t);
        return t;
    }

    // The frames (1-based) in which the timer fired.
    std::vector<int> FiringFrames(int frames, float dt, const int& fired) {
        std::vector<int> out;
        for (int f = 1; f <= frames; ++f) {
            const int before = fired;
            Frame(dt);
            if (fired != before) out.push_back(f);
        }
        return out;
    }

    engine::Ref<ObjectMgr> mgr;
};

}  // namespace

TEST_F(ObjectMgrTest, TimerFiresWhenAccumulatedTimeReachesIntervalAndDropsExcess) {
    struct Case {
        float interval, dt, timeScale;
        int frames;
        std::vector<int> expected;
    };
    const std::vector<Case> cases = {
        {0.5f, 0.2f, 1, 9, {3, 6, 9}},          // 0.6 s at the third frame, then every third
        {1.0f, 0.3f, 1, 12, {4, 8, 12}},        // 1.2 s, 2.4 s, 3.6 s: the excess is dropped
        {0.0f, 0.0f, 1, 3, {1, 2, 3}},          // interval 0 fires every step, even with dt 0
        {-1.0f, 0.1f, 1, 2, {1, 2}},
        {0.1f, 0.5f, 0, 4, {}},                 // frozen game time: no progress
        {0.4f, 0.1f, 2, 4, {2, 4}},             // scaled delta
    };
    for (const auto& c : cases) {
        engine::Time::SetTimeScale(c.timeScale);
        int fired = 0;
        auto t = Timer(c.interval, &fired);
        EXPECT_EQ(FiringFrames(c.frames, c.dt, fired), c.expected) << "interval " << c.interval << " dt " << c.dt;
        mgr->RemoveEvent(t);
        Frame(0);
        EXPECT_EQ(mgr->RunningTimerCount(), 0u);
    }
}

TEST_F(ObjectMgrTest, PendingChangesApplyAtNextStepRemovalsFirst) {
    int a = 0, b = 0;
    // Added and removed before the same step: it ends up running.
    auto ta = std::make_shared<TimerEvent>(0.0f, [&a] { ++a; });
    mgr->AddEvent(ta);
    mgr->RemoveEvent(ta);
    Frame();
    EXPECT_EQ(a, 1);

    // Re-adding a running timer does not reset its accumulated time, nor does a removal that
    // is followed by a re-add before the step.
    auto tb = std::make_shared<TimerEvent>(1.0f, [&b] { ++b; });
    mgr->AddEvent(tb);
    Frame(0.4f);
    mgr->AddEvent(tb);
    Frame(0.4f);
    EXPECT_FLOAT_EQ(tb->mCurTime, 0.8f);
    mgr->RemoveEvent(tb);
    mgr->AddEvent(tb);
    Frame(0.4f);
    EXPECT_EQ(b, 1);
    EXPECT_EQ(mgr->RunningTimerCount(), 2u);

    // Removed, then added back later: it resumes from its accumulated time.
    Frame(0.5f);
    mgr->RemoveEvent(tb);
    Frame(5.0f);
    EXPECT_EQ(b, 1);
    mgr->AddEvent(tb);
    Frame(0.5f);
    EXPECT_EQ(b, 2);
}

TEST_F(ObjectMgrTest, CallbacksChangeTimersOnlyFromTheNextStep) {
    int selfFired = 0, childFired = 0;
    auto child = std::make_shared<TimerEvent>(0.0f, [&childFired] { ++childFired; });
    auto self = std::make_shared<TimerEvent>();
    self->mInterval = 0;
    std::weak_ptr<TimerEvent> weakSelf = self;
    self->mCallBack = [this, weakSelf, child, &selfFired] {
        ++selfFired;
        mgr->AddEvent(child);
        if (auto me = weakSelf.lock()) mgr->RemoveEvent(me);
    };
    mgr->AddEvent(self);
    Frame();
    EXPECT_EQ(selfFired, 1);
    EXPECT_EQ(childFired, 0);  // added during the step: it ticks from the next one
    Frame();
    Frame();
    EXPECT_EQ(selfFired, 1);  // removed itself before the next ticks
    EXPECT_EQ(childFired, 2);
    EXPECT_EQ(mgr->RunningTimerCount(), 1u);
}

TEST_F(ObjectMgrTest, TimerCallbackMayReplaceOrClearItsOwnCallback) {
    int first = 0, second = 0;
    auto t = std::make_shared<TimerEvent>();
    std::weak_ptr<TimerEvent> weak = t;
    t->mCallBack = [weak, &first, &second] {
        ++first;
        weak.lock()->mCallBack = [&second] { ++second; };
    };
    mgr->AddEvent(t);
    Frame();
    Frame();
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);

    // Cleared by its own callback: it stays cleared, and the next firing is the missing-callback
    // error instead of a second call.
    int cleared = 0;
    auto once = std::make_shared<TimerEvent>();
    std::weak_ptr<TimerEvent> weakOnce = once;
    once->mCallBack = [weakOnce, &cleared] {
        ++cleared;
        weakOnce.lock()->mCallBack = nullptr;
    };
    mgr->AddEvent(once);
    mgr->RemoveEvent(t);
    Frame();
    EXPECT_EQ(cleared, 1);
    EXPECT_FALSE(once->mCallBack);
    engine::ScopedConsoleCapture capture;
    Frame();
    EXPECT_EQ(cleared, 1);
    EXPECT_TRUE(capture.Contains(engine::LogType::Error, "TimerEvent.mCallBack is not set"));
}

TEST_F(ObjectMgrTest, OneShotTimerReleasedByItsRemovalMayChangeTimers) {
    // The main loop holds the last reference to a one-shot timer once it has removed itself;
    // releasing it destroys a captured object that removes another timer.
    struct OnRelease {
        std::function<void()> action;
        ~OnRelease() { action(); }
    };
    int other = 0;
    auto otherTimer = std::make_shared<TimerEvent>(0.0f, [&other] { ++other; });
    mgr->AddEvent(otherTimer);
    {
        auto once = std::make_shared<TimerEvent>();
        std::weak_ptr<TimerEvent> weakOnce = once;
        auto tidy = std::make_shared<OnRelease>();
        tidy->action = [m = mgr, otherTimer] { m->RemoveEvent(otherTimer); };
        once->mCallBack = [m = mgr, weakOnce, tidy] {
            if (auto me = weakOnce.lock()) m->RemoveEvent(me);
        };
        mgr->AddEvent(once);
    }
    Frame();  // both fire; the one-shot removes itself
    Frame();  // its removal is applied and it is released: the other timer's removal is queued
    EXPECT_EQ(mgr->RunningTimerCount(), 1u);
    Frame();
    EXPECT_EQ(mgr->RunningTimerCount(), 0u);
    EXPECT_EQ(other, 2);
}

TEST_F(ObjectMgrTest, ThrowingTimerEndsThatStepOnly) {
    std::vector<std::string> log;
    bool thrown = false;
    auto bad = std::make_shared<TimerEvent>(0.5f, [&thrown] {
        if (!thrown) {
            thrown = true;
            throw engine::InvalidOperationException("timer broke");
        }
    });
    mgr->AddEvent(bad);
    auto request = std::make_shared<FakeRequest>("r", &log);
    mgr->AddSystemRequest(request);
    request->SetResult();
    auto noCallback = std::make_shared<TimerEvent>();
    noCallback->mInterval = 100;
    mgr->AddEvent(noCallback);

    engine::ScopedConsoleCapture capture;
    Frame(0.5f);
    EXPECT_TRUE(capture.Contains(engine::LogType::Error, "InvalidOperationException: timer broke"));
    EXPECT_TRUE(log.empty());                 // the pump did not run in that step
    EXPECT_FLOAT_EQ(bad->mCurTime, 0.0f);     // reset before its callback ran
    EXPECT_TRUE(bad->mCallBack);              // kept through the throw
    Frame(0.1f);
    EXPECT_EQ(log, std::vector<std::string>{"r"});

    // A timer without a callback is a clear error when it fires, and again each time.
    mgr->RemoveEvent(bad);
    capture.Clear();
    Frame(100);
    EXPECT_TRUE(capture.Contains(engine::LogType::Error, "TimerEvent.mCallBack is not set"));
}

TEST_F(ObjectMgrTest, RequestPumpHandsOverNewestFirstOnce) {
    std::vector<std::string> log;
    auto r1 = std::make_shared<FakeRequest>("r1", &log);
    auto r2 = std::make_shared<FakeRequest>("r2", &log);
    auto r3 = std::make_shared<FakeRequest>("r3", &log);
    auto late = std::make_shared<FakeRequest>("late", &log);
    for (auto& r : {r1, r2, r3}) mgr->AddSystemRequest(r);

    engine::ScopedConsoleCapture capture;
    Frame();
    EXPECT_TRUE(log.empty());  // nothing done: only flag tests
    EXPECT_EQ(mgr->PendingRequestCount(), 3u);

    // r3's callback completes r1 (below it, served this step) and registers a new, finished
    // request (above the walk, served next step).
    r3->onCallBack = [&] {
        r1->SetResult();
        mgr->AddSystemRequest(late);
        late->SetResult();
    };
    r3->SetResult();
    Frame();
    EXPECT_EQ(log, (std::vector<std::string>{"r3", "r1"}));
    EXPECT_EQ(capture.Messages(engine::LogType::Log), (std::vector<std::string>{"判断消息收到了", "判断消息收到了"}));
    Frame();
    EXPECT_EQ(log, (std::vector<std::string>{"r3", "r1", "late"}));
    Frame();
    EXPECT_EQ(log.size(), 3u);  // each callback runs once
    EXPECT_EQ(mgr->PendingRequestCount(), 1u);

    // Completed on another thread: the record written before the flag is seen with it.
    std::thread worker([&] {
        r2->response = "body";
        r2->SetResult();
    });
    worker.join();
    Frame();
    EXPECT_EQ(log.back(), "r2:body");
    EXPECT_EQ(mgr->PendingRequestCount(), 0u);
}

TEST_F(ObjectMgrTest, NullArgumentsAreRefused) {
    EXPECT_THROW(mgr->AddEvent(nullptr), engine::ArgumentNullException);
    EXPECT_THROW(mgr->RemoveEvent(nullptr), engine::ArgumentNullException);
    EXPECT_THROW(mgr->AddSystemRequest(nullptr), engine::ArgumentNullException);
    Frame();
    EXPECT_EQ(mgr->RunningTimerCount(), 0u);
}

TEST_F(ObjectMgrTest, InstanceSurvivesSceneLoadsAndHostsRoutines) {
    EXPECT_TRUE(ObjectMgr::GetInstance() == mgr);
    engine::SceneManager::RegisterScene("Launch", [] { engine::SceneObject::Create("Main")->AddComponent<ObjectMgr>(); });
    engine::SceneManager::RegisterScene("Game", [] {});

    static int steps = 0;
    steps = 0;
    struct R {
        static engine::Routine Count() {
            for (;;) {
                ++steps;
                co_await engine::NextFrame{};
            }
        }
    };
    mgr->StartCoroutine(R::Count());
    engine::SceneManager::LoadScene("Game");
    Frame();
    Frame();
    EXPECT_TRUE(mgr);
    EXPECT_EQ(steps, 3);

    // The launch scene loaded again: the new instance takes over, the old one keeps its timers.
    int oldFired = 0;
    Timer(0, &oldFired);
    engine::ScopedConsoleCapture capture;
    engine::SceneManager::LoadScene("Launch");
    Frame();
    auto second = ObjectMgr::GetInstance();
    ASSERT_TRUE(second);
    EXPECT_FALSE(engine::SameObject(second, mgr));
    EXPECT_TRUE(capture.Contains(engine::LogType::Log, "ObjectMgr onAwake"));
    EXPECT_EQ(oldFired, 1);

    // Destroying the earlier one leaves its successor recorded; destroying the successor
    // clears the record.
    engine::DestroyImmediate(mgr->sceneObject());
    EXPECT_TRUE(capture.Contains(engine::LogType::Log, "ObjectMgr onDestroy"));
    EXPECT_TRUE(ObjectMgr::GetInstance() == second);
    engine::DestroyImmediate(second);
    EXPECT_FALSE(ObjectMgr::GetInstance());
}

TEST_F(ObjectMgrTest, PauseIsAlwaysQueuedAndFocusOnlyOnWindows) {
    struct Case {
        engine::RuntimePlatform platform;
        bool focusSent;
    };
    const std::vector<Case> cases = {
        {engine::RuntimePlatform::Android, false},
        {engine::RuntimePlatform::LinuxPlayer, false},
        {engine::RuntimePlatform::WindowsPlayer, true},
        {engine::RuntimePlatform::WindowsEditor, true},
    };
    for (const auto& c : cases) {
        options().platform = c.platform;
        Restart();
        CreateMainLoop();
        std::vector<std::string> got;
        auto bus = NotifyMgr::GetInstance();
        auto owner = std::make_shared<int>(0);
        bus->OnMsg(GameEvent::ApplicationPause, [&got](const engine::Args& args) {
            got.push_back(std::string("pause:") + (engine::ArgAs<bool>(args, 0) ? "true" : "false"));
        }, owner);
        bus->OnMsg(GameEvent::ApplicationFocus, [&got](const engine::Args& args) {
            got.push_back(std::string("focus:") + (engine::ArgAs<bool>(args, 0) ? "true" : "false"));
        }, owner);

        engine::Engine::SendApplicationPause(true);
        engine::Engine::SendApplicationFocus(false);
        EXPECT_TRUE(got.empty());  // dispatched at the next fixed step
        Frame(0.02f);
        engine::Engine::SendApplicationFocus(true);
        engine::Engine::SendApplicationPause(false);
        Frame(0.02f);
        const std::vector<std::string> expected =
            c.focusSent ? std::vector<std::string>{"pause:true", "focus:false", "focus:true", "pause:false"}
                        : std::vector<std::string>{"pause:true", "pause:false"};
        EXPECT_EQ(got, expected) << engine::RuntimePlatformName(c.platform);
    }
}
