// A critically damped spring towards a target (the engine's smooth-damp): moves `current`
// towards `target` in `deltaTime` seconds so that it would arrive in about `smoothTime`, never
// overshooting, and keeps the motion in `velocity` between calls. The step is the usual
// closed-form approximation of the critically damped oscillator (exp(-x) by its Pade-like
// polynomial), so frame rate changes keep the motion smooth. A non-positive deltaTime leaves
// both unchanged. Any thread.
#pragma once

#include "engine/core/Math.h"

namespace engine::ui {

// smoothTime is raised to 0.0001; maxSpeed caps the speed (infinity: no cap).
Vector2 SmoothDamp(Vector2 current, Vector2 target, Vector2& velocity, float smoothTime,
                   float maxSpeed, float deltaTime);

}  // namespace engine::ui
