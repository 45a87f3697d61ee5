// A keyframed curve: keys (time, value, in and out tangents) evaluated by cubic Hermite
// interpolation between neighbouring keys, held at the first and last key's values outside them.
// An infinite tangent makes the segment a step (it keeps the left key's value). Any thread.
#pragma once

#include <cstddef>
#include <vector>

namespace engine::ui {

struct Keyframe {
    float time = 0;
    float value = 0;
    float inTangent = 0;
    float outTangent = 0;
    constexpr Keyframe() = default;
    constexpr Keyframe(float t, float v, float in = 0, float out = 0) : time(t), value(v), inTangent(in), outTangent(out) {}
};

class AnimationCurve {
public:
    AnimationCurve() = default;
    // Keys are kept sorted by time (keys of equal time keep their order).
    explicit AnimationCurve(std::vector<Keyframe> keys);

    static AnimationCurve Constant(float timeStart, float timeEnd, float value);
    static AnimationCurve Linear(float timeStart, float valueStart, float timeEnd, float valueEnd);
    static AnimationCurve EaseInOut(float timeStart, float valueStart, float timeEnd, float valueEnd);

    int length() const noexcept { return static_cast<int>(mKeys.size()); }
    const Keyframe& operator[](int index) const { return mKeys.at(static_cast<std::size_t>(index)); }
    const std::vector<Keyframe>& keys() const noexcept { return mKeys; }
    // Returns the index the key took.
    int AddKey(Keyframe key);
    void RemoveKey(int index);

    // 0 for a curve without keys.
    float Evaluate(float time) const;

private:
    std::vector<Keyframe> mKeys;
};

}  // namespace engine::ui
