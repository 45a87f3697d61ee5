#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/ui/AnimationCurve.h"

using engine::ui::AnimationCurve;
using engine::ui::Keyframe;

TEST(AnimationCurveTest, HermiteAtKeysBetweenKeysAndClampedOutside) {
    // Keys given out of order are sorted by time.
    const AnimationCurve curve({{1, 2, 0, 0}, {0, 0, 0, 4}, {3, 0, -1, 0}});
    EXPECT_EQ(curve.length(), 3);
    EXPECT_EQ(curve[0].time, 0);
    EXPECT_EQ(curve[2].time, 3);
    const struct {
        float time, value;
    } cases[] = {
        {0, 0}, {1, 2}, {3, 0},            // at the keys
        {-5, 0}, {10, 0},                  // held outside
        // Segment 0..1, t = 0.5: h10 * 1 * 4 + h01 * 2 = 0.125 * 4 + 0.5 * 2
        {0.5f, 1.5f},
        // Segment 1..3 (dt 2), t = 0.25: h00 * 2 + h11 * 2 * (-1) = 0.84375 * 2 - (-0.046875) * 2
        {1.5f, 1.78125f},
    };
    for (const auto& c : cases) EXPECT_NEAR(curve.Evaluate(c.time), c.value, 1e-5f) << "t=" << c.time;
}

TEST(AnimationCurveTest, EdgeShapes) {
    EXPECT_EQ(AnimationCurve().Evaluate(1), 0);
    EXPECT_EQ(AnimationCurve({{2, 7}}).Evaluate(0), 7);
    const auto linear = AnimationCurve::Linear(0, 1, 1, 0.5f);
    EXPECT_NEAR(linear.Evaluate(0.5f), 0.75f, 1e-6f);
    EXPECT_NEAR(linear.Evaluate(0.25f), 0.875f, 1e-6f);
    // Flat tangents: the default scale curve of a list, (0, 1) to (1, 0.5).
    const AnimationCurve flat({{0, 1}, {1, 0.5f}});
    EXPECT_NEAR(flat.Evaluate(0.5f), 0.75f, 1e-6f);
    EXPECT_NEAR(flat.Evaluate(0.25f), 1 - 0.5f * 0.15625f, 1e-6f);
    // An infinite tangent holds the left key's value.
    const float inf = std::numeric_limits<float>::infinity();
    const AnimationCurve step({{0, 1, 0, inf}, {1, 5, 0, 0}});
    EXPECT_EQ(step.Evaluate(0.99f), 1);
    EXPECT_EQ(step.Evaluate(1), 5);
    AnimationCurve built;
    EXPECT_EQ(built.AddKey({1, 1}), 0);
    EXPECT_EQ(built.AddKey({0, 0}), 0);
    EXPECT_EQ(built[built.length() - 1].time, 1);
}
