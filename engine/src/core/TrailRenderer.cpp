#include "engine/core/TrailRenderer.h"

#include <algorithm>

#include "engine/core/Time.h"

namespace engine {

void TrailRenderer::LateUpdate() {
    const double now = Time::time();
    std::erase_if(mPoints, [&](const Point& p) { return now - p.born > time; });
    const Vector3 here = transform()->position();
    if (mPoints.empty() || (here - mPoints.back().position).magnitude() >= minVertexDistance)
        mPoints.push_back(Point{here, now});
}

}  // namespace engine
