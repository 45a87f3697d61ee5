// Base of the standard controls: an interactable flag and an optional target graphic. Controls
// act only while they are active, enabled and interactable. Main thread only.
#pragma once

#include "engine/ui/Graphic.h"
#include "engine/ui/UIBehaviour.h"

namespace engine::ui {

class Selectable : public UIBehaviour {
public:
    bool interactable() const noexcept { return mInteractable; }
    void SetInteractable(bool value) { mInteractable = value; }
    Ref<Graphic> targetGraphic() const { return mTargetGraphic; }
    void SetTargetGraphic(const Ref<Graphic>& g) { mTargetGraphic = g; }

    bool IsInteractable() const { return mInteractable && IsActive(); }

protected:
    Selectable() = default;

private:
    bool mInteractable = true;
    Ref<Graphic> mTargetGraphic;
};

}  // namespace engine::ui
