#include "engine/ui/SmoothDamp.h"

#include <algorithm>
#include <cmath>

namespace engine::ui {

namespace {

constexpr float kMinSmoothTime = 0.0001f;

// Decay of the spring over one step: 1 / (1 + x + 0.48x^2 + 0.235x^3) stands for exp(-x).
float Decay(float x) { return 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x); }

}  // namespace

Vector2 SmoothDamp(Vector2 current, Vector2 target, Vector2& velocity, float smoothTime, float maxSpeed, float deltaTime) {
    if (!(deltaTime > 0)) return current;
    smoothTime = std::max(kMinSmoothTime, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float decay = Decay(omega * deltaTime);

    Vector2 change = current - target;
    const Vector2 goal = target;
    // The speed cap limits how far from the target the spring may start.
    const float maxChange = maxSpeed * smoothTime;
    const float sq = change.x * change.x + change.y * change.y;
    if (sq > maxChange * maxChange && sq > 0) change = change * (maxChange / std::sqrt(sq));
    target = current - change;

    const Vector2 temp = (velocity + change * omega) * deltaTime;
    velocity = (velocity - temp * omega) * decay;
    Vector2 out = target + (change + temp) * decay;

    // Passed the goal: stop on it.
    const Vector2 toGoal = goal - current, past = out - goal;
    if (toGoal.x * past.x + toGoal.y * past.y > 0) {
        out = goal;
        velocity = {};
    }
    return out;
}

}  // namespace engine::ui
