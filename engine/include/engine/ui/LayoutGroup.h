// Layout groups: place their active child elements one after another, in hierarchy order,
// inside the padding, with `spacing` between them, starting at the top-left corner (top to
// bottom for the vertical group, left to right for the horizontal one). Each child keeps its
// size: its preferred size where it has layout elements, else its rectangle's size. A group
// drives its children's anchors (top-left) and anchored positions, and reports as a layout
// element the size its children take, so that a ContentSizeFitter next to it sizes the group
// around them. Main thread only.
#pragma once

#include <vector>

#include "engine/ui/LayoutInterfaces.h"
#include "engine/ui/UIBehaviour.h"

namespace engine::ui {

class LayoutGroup : public UIBehaviour, public ILayoutElement, public ILayoutGroup {
public:
    const RectOffset& padding() const noexcept { return mPadding; }
    void SetPadding(const RectOffset& padding);
    float spacing() const noexcept { return mSpacing; }
    void SetSpacing(float spacing);

    void CalculateLayoutInputHorizontal() override;
    void CalculateLayoutInputVertical() override;
    float minWidth() const override { return mTotal[0]; }
    float preferredWidth() const override { return mTotal[0]; }
    float minHeight() const override { return mTotal[1]; }
    float preferredHeight() const override { return mTotal[1]; }
    int layoutPriority() const override { return 0; }

    void SetLayoutHorizontal() override;
    void SetLayoutVertical() override;

protected:
    explicit LayoutGroup(bool vertical) : mVertical(vertical) {}
    void OnEnable() override;
    void OnDisable() override;
    void OnRectTransformDimensionsChange() override;

private:
    void CollectChildren();
    float ChildSize(const Ref<RectTransform>& child, int axis) const;
    void Calculate(int axis);
    void Place(int axis);
    void SetDirty();

    bool mVertical;
    RectOffset mPadding;
    float mSpacing = 0;
    float mTotal[2] = {0, 0};
    std::vector<Ref<RectTransform>> mChildren;  // kept for its capacity
    DrivenRectTransformTracker mTracker;
};

class VerticalLayoutGroup final : public LayoutGroup {
public:
    VerticalLayoutGroup() : LayoutGroup(true) {}
};

class HorizontalLayoutGroup final : public LayoutGroup {
public:
    HorizontalLayoutGroup() : LayoutGroup(false) {}
};

}  // namespace engine::ui
