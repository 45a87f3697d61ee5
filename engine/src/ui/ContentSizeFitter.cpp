/*
 * Sizes a RectTransform to the minimum or preferred size of its content, one axis at a time, when
 * the layout pass calls it. Changes to the settings only mark the layout for a rebuild.
 */
#include "engine/ui/ContentSizeFitter.h"

#include "engine/ui/LayoutRebuilder.h"

namespace engine::ui {

void ContentSizeFitter::SetHorizontalFit(FitMode mode) {
    if (mode == mHorizontalFit) return;
    mHorizontalFit = mode;
    SetDirty();
}

void ContentSizeFitter::SetVerticalFit(FitMode mode) {
    if (mode == mVerticalFit) return;
    mVerticalFit = mode;
    SetDirty();
}

void ContentSizeFitter::OnEnable() { SetDirty(); }

// Marks the layout directly, since SetDirty does nothing when the component is not active.
void ContentSizeFitter::OnDisable() {
    mTracker.Clear();
    LayoutRebuilder::MarkLayoutForRebuild(RectTransform::Of(*this));
}

void ContentSizeFitter::OnRectTransformDimensionsChange() {
    // Its own sizing during the pass is no reason for another pass.
    if (!CanvasUpdateRegistry::IsRebuildingLayout()) SetDirty();
}

void ContentSizeFitter::SetDirty() {
    if (IsActive()) LayoutRebuilder::MarkLayoutForRebuild(RectTransform::Of(*this));
}

void ContentSizeFitter::Fit(RectTransform::Axis axis, FitMode mode) {
    auto rt = RectTransform::Of(*this);
    // An unconstrained axis is neither tracked nor resized.
    if (!rt || mode == FitMode::Unconstrained) return;
    const bool horizontal = axis == RectTransform::Axis::Horizontal;
    mTracker.Add(RefTo<Object>(this), rt,
                 horizontal ? DrivenTransformProperties::SizeDeltaX : DrivenTransformProperties::SizeDeltaY);
    const float size = mode == FitMode::MinSize ? LayoutUtility::GetMinSize(rt, axis) : LayoutUtility::GetPreferredSize(rt, axis);
    rt->SetSizeWithCurrentAnchors(axis, size);
}

// Clears the tracker for both axes, so it must run before SetLayoutVertical, which only adds to
// it.
void ContentSizeFitter::SetLayoutHorizontal() {
    mTracker.Clear();
    Fit(RectTransform::Axis::Horizontal, mHorizontalFit);
}

void ContentSizeFitter::SetLayoutVertical() { Fit(RectTransform::Axis::Vertical, mVerticalFit); }

}  // namespace engine::ui
