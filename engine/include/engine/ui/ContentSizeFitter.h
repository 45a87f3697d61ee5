// Sizes its own rectangle to what the layout elements on its object ask for (a layout group's
// content, a label's text), per axis, in the layout pass. The size it drives is recorded as
// driven. Disabling it leaves the rectangle as it was last sized. Main thread only.
#pragma once

#include "engine/ui/LayoutInterfaces.h"
#include "engine/ui/UIBehaviour.h"

namespace engine::ui {

class ContentSizeFitter final : public UIBehaviour, public ILayoutSelfController {
public:
    enum class FitMode { Unconstrained = 0, MinSize = 1, PreferredSize = 2 };

    FitMode horizontalFit() const noexcept { return mHorizontalFit; }
    void SetHorizontalFit(FitMode mode);
    FitMode verticalFit() const noexcept { return mVerticalFit; }
    void SetVerticalFit(FitMode mode);

    void SetLayoutHorizontal() override;
    void SetLayoutVertical() override;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnRectTransformDimensionsChange() override;

private:
    void Fit(RectTransform::Axis axis, FitMode mode);
    void SetDirty();

    FitMode mHorizontalFit = FitMode::Unconstrained;
    FitMode mVerticalFit = FitMode::Unconstrained;
    DrivenRectTransformTracker mTracker;
};

}  // namespace engine::ui
