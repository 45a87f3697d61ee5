#include <gtest/gtest.h>

#include "engine/runtime/Stopwatch.h"

using namespace engine;

TEST(StopwatchTest, AddsUpRunsOnTheInjectedClockUntilReset) {
    double now = 100;
    ScopedStopwatchClock clock([&now] { return now; });
    Stopwatch watch;
    EXPECT_FALSE(watch.IsRunning());
    EXPECT_EQ(watch.ElapsedMilliseconds(), 0);
    watch.Start();
    now += 0.4;
    EXPECT_EQ(watch.ElapsedMilliseconds(), 400);  // read while running
    watch.Stop();
    now += 5;  // stopped: not counted
    watch.Start();
    watch.Start();  // a second Start changes nothing
    now = 100.7 + 5;
    watch.Stop();
    // 0.4 + 0.3 as a difference of clock readings is a hair below 0.7.
    EXPECT_EQ(watch.ElapsedMilliseconds(), 700);
    EXPECT_NEAR(watch.ElapsedSeconds(), 0.7, 1e-9);

    watch.Restart();
    now += 0.0015;
    EXPECT_EQ(watch.ElapsedMilliseconds(), 1);  // whole milliseconds, rounded down
    watch.Reset();
    EXPECT_FALSE(watch.IsRunning());
    EXPECT_EQ(watch.ElapsedSeconds(), 0);

    auto started = Stopwatch::StartNew();
    now += 2;
    EXPECT_EQ(started.ElapsedMilliseconds(), 2000);
}

TEST(StopwatchTest, WithoutAnInjectedClockItFollowsTheMonotonicClock) {
    const double a = Stopwatch::Now();
    const double b = Stopwatch::Now();
    EXPECT_GE(b, a);
    double fake = 5;
    {
        ScopedStopwatchClock clock([&fake] { return fake; });
        EXPECT_EQ(Stopwatch::Now(), 5);
    }
    EXPECT_GE(Stopwatch::Now(), b);  // the monotonic clock is back
}
