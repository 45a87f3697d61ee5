// Base of the standard controls: an interactable flag and an optional target graphic. Controls
// act only while they are active, enabled and interactable. Main thread only.
#pragma once

#include "engine/ui/Graphic.h"
#include "engine/ui/UIBehaviour.h"

namespace engine::ui {

// The way a slider's or a scrollbar's value grows along the control.
enum class SlideDirection { LeftToRight = 0, RightToLeft = 1, BottomToTop = 2, TopToBottom = 3 };
// 0 along x, 1 along y.
constexpr int AxisOf(SlideDirection d) noexcept {
    return d == SlideDirection::BottomToTop || d == SlideDirection::TopToBottom ? 1 : 0;
}
// True when the value grows towards the lower coordinates of its axis.
constexpr bool IsReversed(SlideDirection d) noexcept {
    return d == SlideDirection::RightToLeft || d == SlideDirection::TopToBottom;
}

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
