// Lets pointer input pass through its element: as a raycast filter it refuses every hit, so the
// element (and the elements below it in the hierarchy) never catch pointer events and the
// pointer reaches what lies behind. Only while the component is enabled. Main thread only.
#pragma once

#include "engine/core/SceneObject.h"
#include "engine/ui/EventHandlers.h"

class IgnoreRayCast : public engine::GameComponent, public engine::ui::ICanvasRaycastFilter {
public:
    bool IsRaycastLocationValid(engine::Vector2, const engine::Ref<engine::ui::Camera>&) override { return false; }
};
