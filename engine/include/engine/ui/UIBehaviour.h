// Base of the UI's components: a game component with the UI's extra hooks. The geometry pass
// (once per frame before the first pointer event, and at every canvas update) calls
// OnRectTransformDimensionsChange when the element's rectangle changed size and
// OnTransformParentChanged when its parent changed; a RectTransform setter that changes the
// element's own size calls the first at once. Main thread only.
#pragma once

#include "engine/core/SceneObject.h"

namespace engine::ui {

class RectTransform;

class UIBehaviour : public GameComponent {
public:
    // Whether the component takes part in the UI now (active and enabled; subclasses may add
    // conditions).
    virtual bool IsActive() const { return isActiveAndEnabled(); }

protected:
    UIBehaviour() = default;
    virtual void OnRectTransformDimensionsChange() {}
    virtual void OnTransformParentChanged() {}

private:
    friend class RectTransform;
    friend struct UiAccess;
};

}  // namespace engine::ui
