// Hides a trail while its scene object is inactive and shows it again, empty, on the second
// frame after the component is enabled again, so that a re-used object does not draw a streak
// from where it was to where it reappears. mRender is the trail renderer on the object, wired by
// the scene. An engine component; main thread.
#pragma once

#include <cstdint>

#include "engine/core/SceneObject.h"
#include "engine/core/TrailRenderer.h"

class TrailController : public engine::GameComponent {
public:
    engine::Ref<engine::TrailRenderer> mRender;
    bool mCalac = false;  // a re-enable is pending
    int32_t mFrame = 0;   // frames counted since then

protected:
    void OnDisable() override;
    void Update() override;
};
