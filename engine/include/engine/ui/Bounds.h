// An axis-aligned box, for the bounds of rectangles in a common local space. Any thread.
//
// It keeps its corners rather than its centre and extents: the edge of a long list's content
// that is in view stays exact when the far edge is a million units away, where a centre and
// extents of that size would round the near edge to whole units.
#pragma once

#include <algorithm>

#include "engine/core/Math.h"

namespace engine::ui {

class Bounds {
public:
    constexpr Bounds() = default;
    constexpr Bounds(Vector3 center, Vector3 size) : mMin(center - size * 0.5f), mMax(center + size * 0.5f) {}
    static constexpr Bounds MinMax(Vector3 lo, Vector3 hi) {
        Bounds b;
        b.mMin = lo;
        b.mMax = hi;
        return b;
    }

    constexpr Vector3 min() const { return mMin; }
    constexpr Vector3 max() const { return mMax; }
    constexpr Vector3 size() const { return mMax - mMin; }
    constexpr Vector3 extents() const { return size() * 0.5f; }
    constexpr Vector3 center() const { return (mMin + mMax) * 0.5f; }

    // Grows the box to hold the point.
    void Encapsulate(Vector3 p) {
        mMin = {std::min(mMin.x, p.x), std::min(mMin.y, p.y), std::min(mMin.z, p.z)};
        mMax = {std::max(mMax.x, p.x), std::max(mMax.y, p.y), std::max(mMax.z, p.z)};
    }

    friend constexpr bool operator==(const Bounds& a, const Bounds& b) { return a.mMin == b.mMin && a.mMax == b.mMax; }

private:
    Vector3 mMin{};
    Vector3 mMax{};
};

}  // namespace engine::ui
