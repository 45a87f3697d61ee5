// An orthographic camera for UI canvases in camera mode: it maps a world rectangle centred on its
// position, orthographicSize units from centre to top, onto the whole screen. Screen points are
// pixels with the origin at the bottom-left corner. Main thread only.
#pragma once

#include "engine/core/SceneObject.h"

namespace engine::ui {

class Camera final : public Behaviour {
public:
    float orthographicSize() const noexcept { return mOrthographicSize; }
    void SetOrthographicSize(float size) { mOrthographicSize = size; }

    // The screen the camera draws to (the engine's Screen size).
    int pixelWidth() const;
    int pixelHeight() const;
    // World units per screen pixel.
    float UnitsPerPixel() const;

    Vector3 WorldToScreenPoint(Vector3 world) const;
    // z is kept as given (the plane of an orthographic camera does not depend on it).
    Vector3 ScreenToWorldPoint(Vector3 screen) const;

private:
    float mOrthographicSize = 5;
};

}  // namespace engine::ui
