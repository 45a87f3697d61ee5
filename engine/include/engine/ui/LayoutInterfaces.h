// What takes part in the layout pass's Layout stage (CanvasUpdateRegistry.h, LayoutRebuilder.h):
// layout elements report the size they want, layout controllers set rectangles from them.
// Components implement these next to their component base. Main thread only.
//
// A rebuild of a layout root runs, per axis (horizontal first, then vertical):
//   1. CalculateLayoutInput* on every layout element, children before parents, descending only
//      into children of objects that have an enabled layout group (only groups read them)
//   2. SetLayout* on every layout controller, parents before children, and on one object the
//      self controllers (ILayoutSelfController, such as a size fitter) before the others.
// Controllers record what they drive in a DrivenRectTransformTracker (RectTransform.h).
#pragma once

#include "engine/ui/RectTransform.h"

namespace engine::ui {

class FieldValue;

// Space inside a rectangle's edges, in whole units.
struct RectOffset {
    int left = 0, right = 0, top = 0, bottom = 0;
    constexpr int horizontal() const noexcept { return left + right; }
    constexpr int vertical() const noexcept { return top + bottom; }
    friend constexpr bool operator==(const RectOffset&, const RectOffset&) = default;
};

// A RectOffset in a scene description: [left, right, top, bottom] or an object with those keys
// (missing keys are 0). Throws FormatException naming the field otherwise.
RectOffset RectOffsetFrom(const FieldValue& value);

class ILayoutElement {
public:
    virtual ~ILayoutElement() = default;
    virtual void CalculateLayoutInputHorizontal() = 0;
    virtual void CalculateLayoutInputVertical() = 0;
    // Negative: no opinion on that value.
    virtual float minWidth() const = 0;
    virtual float preferredWidth() const = 0;
    virtual float minHeight() const = 0;
    virtual float preferredHeight() const = 0;
    // Among the elements of one object, those of the highest priority decide.
    virtual int layoutPriority() const { return 1; }
};

class ILayoutController {
public:
    virtual ~ILayoutController() = default;
    virtual void SetLayoutHorizontal() = 0;
    virtual void SetLayoutVertical() = 0;
};

// Drives its own rectangle (a size fitter).
class ILayoutSelfController : public ILayoutController {};
// Drives its children's rectangles (a layout group); its children are laid out as its parts.
class ILayoutGroup : public ILayoutController {};

class LayoutUtility {
public:
    // Of the enabled layout elements on the rectangle's object (a label counts as one with its
    // preferred text size, priority 0); 0 when none has an opinion.
    static float GetMinSize(const Ref<RectTransform>& rect, RectTransform::Axis axis);
    // At least the minimum size.
    static float GetPreferredSize(const Ref<RectTransform>& rect, RectTransform::Axis axis);
    // Whether the object has an enabled layout group.
    static bool HasLayoutGroup(const SceneObject& object);
};

}  // namespace engine::ui
