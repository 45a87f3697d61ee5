// A trail behind a moving scene object: while enabled it records its object's world position at
// the end of each frame (when the object moved at least minVertexDistance since the last point)
// and drops points older than `time` seconds of game time. Nothing is drawn on this platform;
// the points are what a renderer would draw. Main thread.
#pragma once

#include <cstddef>
#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/core/Math.h"

namespace engine {

class TrailRenderer : public GameComponent {
public:
    float time = 5.0f;               // seconds a point lives
    float minVertexDistance = 0.1f;  // world distance between recorded points

    size_t positionCount() const noexcept { return mPoints.size(); }
    Vector3 GetPosition(size_t index) const { return mPoints.at(index).position; }
    // Removes every point; the trail starts again from the object's next position.
    void Clear() noexcept { mPoints.clear(); }

protected:
    void LateUpdate() override;

private:
    struct Point {
        Vector3 position;
        double born;
    };
    std::vector<Point> mPoints;
};

}  // namespace engine
