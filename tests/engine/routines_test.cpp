/*
 * Checks when coroutines resume within a frame, how nested ones pass on errors, and when a stopped
 * routine's frame is destroyed. The host component logs its own Update and LateUpdate into the
 * list the routines write to, so a routine's place in the frame can be read from the order.
 * Routines run up to their first wait inside StartCoroutine, and the tests step the engine with
 * Frame from there. A count of live Tracked objects shows whether a routine's locals have been
 * released.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/AsyncOperation.h"
#include "engine/core/Console.h"
#include "engine/core/Coroutine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "support/EngineTest.h"

using namespace engine;

namespace {

struct Host : GameComponent {
    std::vector<std::string> log;
    void Update() override { log.push_back("Update"); }
    void LateUpdate() override { log.push_back("LateUpdate"); }
};

// Counts live instances, so that a test can see a routine's locals released.
struct Tracked {
    // The count is shared by all tests in the program, so a test must bring it back to zero or the
    // next one starts from a wrong value.
    static inline int live = 0;
    Tracked() { ++live; }
    ~Tracked() { --live; }
};

// Passes through three kinds of wait in turn and logs after each, so the log shows where in the
// frame each one resumes. The handle is taken by value so that it lives in the coroutine frame.
Routine Waits(Ref<Host> h) {
    h->log.push_back("begin");
    co_await NextFrame{};
    h->log.push_back("after NextFrame");
    co_await WaitForEndOfFrame{};
    h->log.push_back("after EndOfFrame");
    co_await WaitForSeconds{0.25f};
    h->log.push_back("after Seconds");
}

Routine Child(Ref<Host> h, bool fail) {
    h->log.push_back("child begin");
    co_await NextFrame{};
    // Thrown after a suspension, so the error starts in a resumed child and must still reach the
    // parent that awaits it.
    if (fail) throw InvalidOperationException("child failed");
    h->log.push_back("child end");
}

Routine Parent(Ref<Host> h, bool fail) {
    h->log.push_back("parent begin");
    try {
        // The child starts at once, within the same call that started the parent, and its error is
        // rethrown at this co_await.
        co_await Child(h, fail);
    } catch (const InvalidOperationException& e) {
        h->log.push_back(std::string("caught ") + e.what());
    }
    h->log.push_back("parent end");
}

// The two counts differ: counter goes up once per start and never down, while Tracked falls when
// the frame is destroyed. The loop has no end, so the locals go away only if the routine is
// stopped from outside.
Routine HoldsResource(std::shared_ptr<int> counter) {
    Tracked t;
    ++*counter;
    for (;;) co_await NextFrame{};
}

Routine Uncaught(Ref<Host> h) {
    co_await NextFrame{};
    h->log.push_back("about to throw");
    throw ArgumentException("routine blew up", "x");
}

Routine StopsItself(Ref<Host> h) {
    h->log.push_back("running");
    // Stops the routine that is running right now. Its code goes on until the next co_await and is
    // not resumed after that.
    h->StopAllCoroutines();
    h->log.push_back("still running until the wait");
    co_await NextFrame{};
    h->log.push_back("never");
}

Routine WaitsFor(Ref<Host> h, std::shared_ptr<AsyncOperation> op) {
    co_await WaitForAsync(op);
    h->log.push_back("op done");
}

Routine WaitsUntil(Ref<Host> h, std::shared_ptr<bool> flag) {
    // The predicate holds its own copy of the shared pointer, so the flag stays valid for as long
    // as the routine waits.
    auto ready = [flag] { return *flag; };
    co_await WaitUntil(ready);
    h->log.push_back("condition met");
}

class RoutinesTest : public testsupport::EngineTest {
protected:
    // The handle to the object is not kept; tests that need it go through sceneObject().
    Ref<Host> MakeHost() { return SceneObject::Create("H")->AddComponent<Host>(); }
};

}  // namespace

TEST_F(RoutinesTest, EveryWaitResumesAtItsPointInTheFrame) {
    auto h = MakeHost();
    h->StartCoroutine(Waits(h));
    EXPECT_EQ(h->log, (std::vector<std::string>{"begin"}));  // ran synchronously to the first wait
    Frame(0.1f);
    EXPECT_EQ(h->log, (std::vector<std::string>{"begin", "Update", "after NextFrame", "LateUpdate", "after EndOfFrame"}));
    h->log.clear();
    // The wait began at the end of the previous frame, so these two frames bring it to 0.2 s,
    // still short of 0.25.
    Frame(0.1f);
    Frame(0.1f);
    EXPECT_EQ(h->log, (std::vector<std::string>{"Update", "LateUpdate", "Update", "LateUpdate"}));
    h->log.clear();
    Frame(0.1f);  // 0.3 s of game time since the wait began
    EXPECT_EQ(h->log, (std::vector<std::string>{"Update", "after Seconds", "LateUpdate"}));
}

TEST_F(RoutinesTest, WaitForSecondsUsesScaledTime) {
    auto h = MakeHost();
    // With a time scale of zero, game time stands still while frames go on.
    Time::SetTimeScale(0);
    h->StartCoroutine(Waits(h));
    Frames(3, 0.2f);  // NextFrame and EndOfFrame pass; seconds do not advance
    EXPECT_EQ(std::count(h->log.begin(), h->log.end(), "after Seconds"), 0);
    Time::SetTimeScale(1);
    // Two frames give 0.4 s of game time, past the 0.25 s wait; one frame of 0.2 s would not be
    // enough.
    Frames(2, 0.2f);
    EXPECT_EQ(std::count(h->log.begin(), h->log.end(), "after Seconds"), 1);
}

TEST_F(RoutinesTest, WaitUntilAndAsyncOperation) {
    auto h = MakeHost();
    auto flag = std::make_shared<bool>(false);
    auto op = std::make_shared<AsyncOperation>();
    h->StartCoroutine(WaitsUntil(h, flag));
    h->StartCoroutine(WaitsFor(h, op));
    Frames(3);
    EXPECT_EQ(std::count(h->log.begin(), h->log.end(), "condition met"), 0);
    *flag = true;
    // Completing the operation does not have to resume the routine here; the test looks after the
    // next frame.
    op->Complete();
    Frame();
    EXPECT_EQ(std::count(h->log.begin(), h->log.end(), "condition met"), 1);
    EXPECT_EQ(std::count(h->log.begin(), h->log.end(), "op done"), 1);
}

TEST_F(RoutinesTest, NestedRoutineRunsToItsEndAndPropagatesErrors) {
    for (bool fail : {false, true}) {
        auto h = MakeHost();
        h->StartCoroutine(Parent(h, fail));
        Frame();
        // The first two entries come from StartCoroutine, before any frame. Child and parent then
        // both finish between Update and LateUpdate of a single frame, so the return to the parent
        // costs no extra frame.
        std::vector<std::string> expected = {"parent begin", "child begin", "Update"};
        if (fail)
            expected.insert(expected.end(), {"caught child failed", "parent end"});
        else
            expected.insert(expected.end(), {"child end", "parent end"});
        expected.push_back("LateUpdate");
        EXPECT_EQ(h->log, expected) << "fail=" << fail;
    }
}

TEST_F(RoutinesTest, UncaughtErrorEndsRoutineWithConsoleError) {
    ScopedConsoleCapture capture;
    auto h = MakeHost();
    auto co = h->StartCoroutine(Uncaught(h));
    EXPECT_TRUE(co.IsRunning());
    Frame();
    EXPECT_FALSE(co.IsRunning());
    EXPECT_TRUE(capture.Contains(LogType::Error, "ArgumentException: routine blew up"));
    Frame();  // the loop goes on
    // Two frames and two updates: the failed routine did not disable its host.
    EXPECT_EQ(std::count(h->log.begin(), h->log.end(), "Update"), 2);
}

TEST_F(RoutinesTest, StopAllAndDestroyedHostReleaseRoutineFrames) {
    auto counter = std::make_shared<int>(0);
    auto h = MakeHost();
    auto a = h->StartCoroutine(HoldsResource(counter));
    auto b = h->StartCoroutine(HoldsResource(counter));
    // Both routines have already run to their first wait, so their locals exist without a frame
    // having passed.
    EXPECT_EQ(Tracked::live, 2);
    // Stopping destroys the routine's frame at once, so the count falls without another Frame.
    h->StopCoroutine(a);
    EXPECT_FALSE(a.IsRunning());
    EXPECT_TRUE(b.IsRunning());
    EXPECT_EQ(Tracked::live, 1);
    h->StopAllCoroutines();
    EXPECT_EQ(Tracked::live, 0);

    auto h2 = MakeHost();
    auto c = h2->StartCoroutine(HoldsResource(counter));
    Frame();
    Destroy(h2->sceneObject());
    // The destroy is deferred, so it takes this frame to end the routine.
    Frame();
    EXPECT_FALSE(c.IsRunning());
    EXPECT_EQ(Tracked::live, 0);
    // One for each routine started so far: a, b and c.
    EXPECT_EQ(*counter, 3);

    auto h3 = MakeHost();
    auto d = h3->StartCoroutine(HoldsResource(counter));
    h3->sceneObject()->SetActive(false);  // deactivation stops routines too
    EXPECT_FALSE(d.IsRunning());
    EXPECT_EQ(Tracked::live, 0);
}

TEST_F(RoutinesTest, RoutineStoppingItsOwnHostEndsAtItsNextWait) {
    auto h = MakeHost();
    auto co = h->StartCoroutine(StopsItself(h));
    // The stop took effect at the first wait, which was reached inside StartCoroutine, so the
    // handle is already finished when it comes back.
    EXPECT_FALSE(co.IsRunning());
    Frame();
    EXPECT_EQ(std::count(h->log.begin(), h->log.end(), "never"), 0);
    EXPECT_EQ(h->log.front(), "running");
    EXPECT_EQ(h->log[1], "still running until the wait");
}

TEST_F(RoutinesTest, StartOnInactiveOrDestroyedHostIsRefusedWithError) {
    ScopedConsoleCapture capture;
    auto counter = std::make_shared<int>(0);
    auto h = MakeHost();
    h->sceneObject()->SetActive(false);
    // A refused routine does not run at all, not even up to its first wait, so neither counter nor
    // Tracked changes. A handle still comes back and reports that it is not running.
    EXPECT_FALSE(h->StartCoroutine(HoldsResource(counter)).IsRunning());
    auto h2 = MakeHost();
    // No frame follows, so the destroy is still pending, yet the start is refused already.
    Destroy(h2->sceneObject());
    EXPECT_FALSE(h2->StartCoroutine(HoldsResource(counter)).IsRunning());
    EXPECT_EQ(*counter, 0);
    EXPECT_EQ(Tracked::live, 0);
    EXPECT_EQ(capture.Count(LogType::Error), 2u);
}

TEST_F(RoutinesTest, ShutdownDestroysSuspendedRoutines) {
    auto counter = std::make_shared<int>(0);
    MakeHost()->StartCoroutine(HoldsResource(counter));
    EXPECT_EQ(Tracked::live, 1);
    // The engine goes down with the routine still suspended, and its locals must be destroyed with
    // it.
    Restart();
    EXPECT_EQ(Tracked::live, 0);
}
