#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/ui/SmoothDamp.h"

using engine::Vector2;
using engine::ui::SmoothDamp;

namespace {
constexpr float kInf = std::numeric_limits<float>::infinity();

// Runs the spring from 0 towards (100, 50) for `seconds` at `fps`; returns the last position and
// checks on the way that it never passes the target.
Vector2 Spring(float smoothTime, float seconds, int fps, Vector2& velocity) {
    Vector2 p{};
    velocity = {};
    const float dt = 1.0f / static_cast<float>(fps);
    for (int i = 0; i < static_cast<int>(std::lround(seconds * fps)); ++i) {
        p = SmoothDamp(p, {100, 50}, velocity, smoothTime, kInf, dt);
        EXPECT_LE(p.x, 100.0f);
        EXPECT_NEAR(p.y, p.x / 2, 1e-3f);  // the whole vector moves: it stays on the line
    }
    return p;
}
}  // namespace

TEST(SmoothDampTest, FollowsTheCriticallyDampedCurveWithoutOvershootAtAnyFrameRate) {
    for (float smoothTime : {0.1f, 0.5f}) {
        Vector2 v;
        // Critically damped with omega = 2 / smoothTime: after smoothTime, 1 - 3e^-2 of the way.
        const float expected = 100 * (1 - 3 * std::exp(-2.0f));
        EXPECT_NEAR(Spring(smoothTime, smoothTime, 60, v).x, expected, 2.0f) << smoothTime;
        EXPECT_GT(v.x, 0);
        EXPECT_NEAR(Spring(smoothTime, smoothTime, 240, v).x, Spring(smoothTime, smoothTime, 30, v).x, 1.5f) << smoothTime;
        EXPECT_GT(Spring(smoothTime, 5 * smoothTime, 60, v).x, 99.5f) << smoothTime;
        EXPECT_LT(Spring(smoothTime, smoothTime / 4, 60, v).x, 50.0f) << smoothTime;
    }
}

TEST(SmoothDampTest, ZeroStepChangesNothingAndTheSpeedCapHolds) {
    Vector2 v{3, 4};
    const Vector2 p = SmoothDamp({1, 2}, {100, 100}, v, 0.1f, kInf, 0);
    EXPECT_EQ(p, (Vector2{1, 2}));
    EXPECT_EQ(v, (Vector2{3, 4}));

    Vector2 q{};
    v = {};
    for (int i = 0; i < 60; ++i) q = SmoothDamp(q, {1000, 0}, v, 0.1f, 10, 1.0f / 60);
    EXPECT_GT(q.x, 8.0f);
    EXPECT_LT(q.x, 10.5f);
    EXPECT_LE(v.magnitude(), 10.5f);
}
