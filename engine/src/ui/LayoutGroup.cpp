/*
 * Stacks child rectangles along one axis with padding and spacing, and works out the total size
 * they need. A rebuild calculates and places horizontally, then does the same vertically. The
 * horizontal calculation collects the children and the later steps reuse that list, so it has to
 * run first. Changed settings only queue a rebuild.
 */
#include "engine/ui/LayoutGroup.h"

#include <algorithm>

#include "engine/ui/LayoutRebuilder.h"

namespace engine::ui {

namespace {
RectTransform::Axis AxisOf(int axis) { return axis == 0 ? RectTransform::Axis::Horizontal : RectTransform::Axis::Vertical; }
float Of(Vector2 v, int axis) { return axis == 0 ? v.x : v.y; }
}  // namespace

void LayoutGroup::SetPadding(const RectOffset& padding) {
    if (padding == mPadding) return;
    mPadding = padding;
    SetDirty();
}

void LayoutGroup::SetSpacing(float spacing) {
    if (spacing == mSpacing) return;
    mSpacing = spacing;
    SetDirty();
}

void LayoutGroup::OnEnable() { SetDirty(); }

void LayoutGroup::OnDisable() {
    mTracker.Clear();
    mChildren.clear();
    // Calls the rebuilder directly, because SetDirty does nothing when the component is not
    // active.
    LayoutRebuilder::MarkLayoutForRebuild(RectTransform::Of(*this));
}

void LayoutGroup::OnRectTransformDimensionsChange() {
    // Size changes that happen while layout is being rebuilt must not queue yet another rebuild.
    if (!CanvasUpdateRegistry::IsRebuildingLayout()) SetDirty();
}

void LayoutGroup::SetDirty() {
    if (IsActive()) LayoutRebuilder::MarkLayoutForRebuild(RectTransform::Of(*this));
}

void LayoutGroup::CollectChildren() {
    mChildren.clear();
    auto go = sceneObject();
    if (!go) return;
    for (const auto& child : go->children()) {
        if (child->IsDestroyed() || !child->activeInHierarchy()) continue;
        if (auto rt = RectTransform::Of(*child)) mChildren.push_back(std::move(rt));
    }
}

// A child without a positive preferred size counts with its current rectangle.
float LayoutGroup::ChildSize(const Ref<RectTransform>& child, int axis) const {
    const float preferred = LayoutUtility::GetPreferredSize(child, AxisOf(axis));
    return preferred > 0 ? preferred : Of(child->rect().size(), axis);
}

// Sizes add up along the stack, and across it the largest one counts. In a vertical group with
// spacing 5 and a vertical padding of 20, heights 20 and 30 give 50 + 5 + 20 = 75. Widths 80 and
// 100 with a horizontal padding of 20 give 120.
void LayoutGroup::Calculate(int axis) {
    const bool alongStack = (axis == 1) == mVertical;
    float total = 0;
    for (const auto& child : mChildren) {
        const float size = ChildSize(child, axis);
        total = alongStack ? total + size : std::max(total, size);
    }
    // With no children, size() - 1 would wrap around to a huge unsigned number.
    if (alongStack && !mChildren.empty()) total += mSpacing * static_cast<float>(mChildren.size() - 1);
    mTotal[axis] = total + static_cast<float>(axis == 0 ? mPadding.horizontal() : mPadding.vertical());
}

void LayoutGroup::CalculateLayoutInputHorizontal() {
    CollectChildren();
    Calculate(0);
}

void LayoutGroup::CalculateLayoutInputVertical() { Calculate(1); }

// Writes anchors and position but sets no size. With `at` 10, size 40 and pivot 0.5, the child
// gets x = 10 + 20 = 30, or y = -30 because vertical offsets run down from the top anchor. Along
// the stack, spacing 5 then moves `at` to 55.
void LayoutGroup::Place(int axis) {
    const bool alongStack = (axis == 1) == mVertical;
    float at = static_cast<float>(axis == 0 ? mPadding.left : mPadding.top);
    const auto driven = axis == 0 ? DrivenTransformProperties::AnchorMinX | DrivenTransformProperties::AnchorMaxX |
                                        DrivenTransformProperties::AnchoredPositionX
                                  : DrivenTransformProperties::AnchorMinY | DrivenTransformProperties::AnchorMaxY |
                                        DrivenTransformProperties::AnchoredPositionY;
    for (const auto& child : mChildren) {
        if (!child) continue;
        mTracker.Add(RefTo<Object>(this), child, driven);
        const float size = ChildSize(child, axis);
        // The child's edge nearest the group's top-left corner goes to `at`.
        Vector2 anchorMin = child->anchorMin(), anchorMax = child->anchorMax(), position = child->anchoredPosition();
        const Vector2 pivot = child->pivot();
        if (axis == 0) {
            anchorMin.x = anchorMax.x = 0;
            position.x = at + pivot.x * size;
        } else {
            anchorMin.y = anchorMax.y = 1;
            position.y = -(at + (1 - pivot.y) * size);
        }
        child->SetAnchorMin(anchorMin);
        child->SetAnchorMax(anchorMax);
        child->SetAnchoredPosition(position);
        if (alongStack) at += size + mSpacing;
    }
}

void LayoutGroup::SetLayoutHorizontal() {
    // Cleared only here, because the vertical pass adds to the same tracker and clearing there
    // would drop the horizontal entries.
    mTracker.Clear();
    Place(0);
}

void LayoutGroup::SetLayoutVertical() { Place(1); }

}  // namespace engine::ui
