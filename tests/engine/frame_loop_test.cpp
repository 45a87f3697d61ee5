/*
 * Tests the frame loop: fixed steps, scaled and unscaled time, the main-thread queue and
 * application events. Tests drive time by hand through Frame(dt), so results depend on the given
 * deltas and not on the real clock. Fixed steps are paid for from scaled time that builds up
 * across frames, and posted work waits for the next Frame.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/core/MainThread.h"
#include "engine/core/Time.h"
#include "support/EngineTest.h"

using namespace engine;

namespace {

class FixedCounter : public GameComponent {
public:
    int fixed = 0;
    std::vector<float> deltas;
    void FixedUpdate() override {
        ++fixed;
        // During FixedUpdate, deltaTime is the fixed step of 0.02 whatever the frame's length or
        // time scale.
        deltas.push_back(Time::deltaTime());
    }
};

using FrameLoopTest = testsupport::EngineTest;

struct FixedCase {
    float dt;
    float timeScale;
    std::vector<int> stepsPerFrame;
};

}  // namespace

TEST_F(FrameLoopTest, FixedStepsPerFrameFollowScaledTime) {
    // At dt 0.05 the first frame runs 2 steps of 0.02 and keeps about 0.01, so the second has 0.06
    // and runs 3. At dt 1.00, 50 steps would fit but 8 run, and the next frame runs 8 again.
    const std::vector<FixedCase> cases = {
        {0.02f, 1.0f, {1, 1, 1, 1}},
        {0.05f, 1.0f, {2, 3, 2, 3}},
        {0.01f, 1.0f, {0, 1, 0, 1}},
        {0.03f, 1.0f, {1, 2, 1, 2}},
        {0.02f, 0.0f, {0, 0, 0, 0}},
        {0.02f, 2.0f, {2, 2, 2, 2}},
        {1.00f, 1.0f, {8, 8}},  // the cap; the excess is dropped, not carried over
    };
    for (const auto& c : cases) {
        // A fresh session for each case, so no leftover time or earlier time scale shifts the step
        // counts.
        Restart();
        Time::SetTimeScale(c.timeScale);
        auto fc = SceneObject::Create("F")->AddComponent<FixedCounter>();
        std::vector<int> steps;
        for (size_t i = 0; i < c.stepsPerFrame.size(); ++i) {
            const int before = fc->fixed;
            Frame(c.dt);
            steps.push_back(fc->fixed - before);
        }
        EXPECT_EQ(steps, c.stepsPerFrame) << "dt=" << c.dt << " scale=" << c.timeScale;
        for (float d : fc->deltas) EXPECT_FLOAT_EQ(d, 0.02f);
    }
}

TEST_F(FrameLoopTest, TimeAdvancesScaledAndUnscaled) {
    Time::SetTimeScale(0.5f);
    Frame(0.1f);
    Frame(0.1f);
    EXPECT_EQ(Time::frameCount(), 2);
    EXPECT_FLOAT_EQ(Time::deltaTime(), 0.05f);
    EXPECT_FLOAT_EQ(Time::unscaledDeltaTime(), 0.1f);
    // Two frames of 0.1 at half speed add up to 0.1 of scaled time, while the unscaled clocks
    // reach 0.2.
    EXPECT_NEAR(Time::time(), 0.1, 1e-6);
    EXPECT_NEAR(Time::unscaledTime(), 0.2, 1e-6);
    EXPECT_NEAR(Time::realtimeSinceStartup(), 0.2, 1e-6);
    EXPECT_THROW(Time::SetTimeScale(-1), ArgumentException);
    EXPECT_THROW(Time::SetFixedDeltaTime(0), ArgumentException);
}

TEST_F(FrameLoopTest, MainThreadQueueRunsPostsFromOtherThreadsOncePerFrame) {
    std::vector<int> ran;
    std::atomic<int> posted{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 100; ++i) {
                // `ran` needs no lock: the threads only post, and the pushes run later on the main
                // thread. `t` is copied because the thread's own copy may be gone by then.
                MainThread::Post([&ran, t] { ran.push_back(t); });
                ++posted;
            }
            EXPECT_FALSE(MainThread::IsMainThread());
        });
    for (auto& th : threads) th.join();
    EXPECT_TRUE(MainThread::IsMainThread());
    EXPECT_TRUE(ran.empty());
    // Work posted while draining waits for the next frame.
    MainThread::Post([&] { MainThread::Post([&] { ran.push_back(99); }); });
    // Runs the 400 posts and the outer task, whose inner post has to wait. The second frame adds
    // the 401st entry.
    Frame();
    EXPECT_EQ(ran.size(), 400u);
    Frame();
    ASSERT_EQ(ran.size(), 401u);
    EXPECT_EQ(ran.back(), 99);
}

TEST_F(FrameLoopTest, PauseFocusAndQuitReachEveryComponent) {
    struct AppEvents : GameComponent {
        std::vector<std::string> seen;
        void OnApplicationPause(bool p) override { seen.push_back(p ? "pause" : "resume"); }
        void OnApplicationFocus(bool f) override { seen.push_back(f ? "focus" : "blur"); }
        void OnApplicationQuit() override { seen.push_back("quit"); }
    };
    auto a = SceneObject::Create("A")->AddComponent<AppEvents>();
    Engine::SendApplicationPause(true);
    Engine::SendApplicationPause(false);
    Engine::SendApplicationFocus(false);
    Ref<AppEvents> keep = a;
    // The references held here keep the component, and so `seen`, readable after its session has
    // been shut down.
    Restart();  // shutdown sends quit
    EXPECT_EQ(keep->seen, (std::vector<std::string>{"pause", "resume", "blur", "quit"}));
}
