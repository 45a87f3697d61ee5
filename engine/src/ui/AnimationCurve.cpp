/*
 * Evaluates a curve through keyframes by cubic Hermite interpolation, holding the end values
 * outside their range. The constructor sorts the keys by time, and AddKey and RemoveKey keep that
 * order, which the binary search in Evaluate depends on.
 */
#include "engine/ui/AnimationCurve.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Exceptions.h"

namespace engine::ui {

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) : mKeys(std::move(keys)) {
    // Stable, so keys with equal times keep the order they were given in.
    std::stable_sort(mKeys.begin(), mKeys.end(), [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
}

AnimationCurve AnimationCurve::Constant(float timeStart, float timeEnd, float value) {
    return AnimationCurve({{timeStart, value}, {timeEnd, value}});
}

AnimationCurve AnimationCurve::Linear(float timeStart, float valueStart, float timeEnd, float valueEnd) {
    // With the segment's slope as both inner tangents, the cubic becomes a straight line: from (0,
    // 0) to (2, 10) the slope is 5, and time 1 gives 5. Equal times would divide by zero.
    const float slope = timeEnd == timeStart ? 0 : (valueEnd - valueStart) / (timeEnd - timeStart);
    return AnimationCurve({{timeStart, valueStart, 0, slope}, {timeEnd, valueEnd, slope, 0}});
}

AnimationCurve AnimationCurve::EaseInOut(float timeStart, float valueStart, float timeEnd, float valueEnd) {
    return AnimationCurve({{timeStart, valueStart}, {timeEnd, valueEnd}});
}

int AnimationCurve::AddKey(Keyframe key) {
    // Places the key after those with the same time: adding time 1 to keys at 0, 1, 1, 2 returns
    // index 3.
    auto at = std::upper_bound(mKeys.begin(), mKeys.end(), key.time,
                               [](float t, const Keyframe& k) { return t < k.time; });
    const auto inserted = mKeys.insert(at, key);
    return static_cast<int>(inserted - mKeys.begin());
}

void AnimationCurve::RemoveKey(int index) {
    if (index < 0 || index >= length()) throw ArgumentOutOfRangeException("index", "key index out of range");
    mKeys.erase(mKeys.begin() + index);
}

float AnimationCurve::Evaluate(float time) const {
    if (mKeys.empty()) return 0;
    // These two exits leave times strictly between the end keys, for which the search below finds
    // a key with another before it.
    if (time <= mKeys.front().time) return mKeys.front().value;
    if (time >= mKeys.back().time) return mKeys.back().value;
    // The segment [k0, k1) that holds the time.
    auto next = std::upper_bound(mKeys.begin(), mKeys.end(), time, [](float t, const Keyframe& k) { return t < k.time; });
    const Keyframe& k1 = *next;
    const Keyframe& k0 = *(next - 1);
    const float dt = k1.time - k0.time;
    if (dt <= 0) return k1.value;
    // An infinite tangent makes a step: the value holds until the next key's time. In the formula
    // it would yield infinity or NaN.
    if (std::isinf(k0.outTangent) || std::isinf(k1.inTangent)) return k0.value;
    const float t = (time - k0.time) / dt;
    const float t2 = t * t, t3 = t2 * t;
    const float h00 = 2 * t3 - 3 * t2 + 1, h10 = t3 - 2 * t2 + t, h01 = -2 * t3 + 3 * t2, h11 = t3 - t2;
    // Tangents are slopes per unit of time, while t runs from 0 to 1 across the segment; dt
    // converts between them.
    return h00 * k0.value + h10 * dt * k0.outTangent + h01 * k1.value + h11 * dt * k1.inTangent;
}

}  // namespace engine::ui
