// An axis-aligned box by its centre and extents (half its size), for the bounds of rectangles
// in a common local space. Any thread.
#pragma once

#include <algorithm>

#include "engine/core/Math.h"

namespace engine::ui {

struct Bounds {
    Vector3 center{};
    Vector3 extents{};

    constexpr Bounds() = default;
    constexpr Bounds(Vector3 center_, Vector3 size) : center(center_), extents(size * 0.5f) {}

    constexpr Vector3 size() const { return extents * 2.0f; }
    void SetSize(Vector3 s) { extents = s * 0.5f; }
    constexpr Vector3 min() const { return center - extents; }
    constexpr Vector3 max() const { return center + extents; }
    void SetMinMax(Vector3 lo, Vector3 hi) {
        extents = (hi - lo) * 0.5f;
        center = lo + extents;
    }
    // Grows the box to hold the point.
    void Encapsulate(Vector3 p) {
        const Vector3 lo = min(), hi = max();
        SetMinMax({std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)},
                  {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)});
    }

    friend constexpr bool operator==(const Bounds& a, const Bounds& b) { return a.center == b.center && a.extents == b.extents; }
};

}  // namespace engine::ui
