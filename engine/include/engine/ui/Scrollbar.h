// The standard scrollbar: a handle of `size` (the visible fraction, 0..1) that slides along the
// bar to `value` (0..1; with numberOfSteps > 1 rounded to that many evenly spaced values).
// Dragging the handle moves it with the pointer; pressing the bar beside the handle moves the
// value one page (one handle size) towards the pointer. Every change of the value sends
// onValueChanged(value). The handle's anchors cover its part of its parent (the sliding area)
// along the bar, and the whole thickness across it. Main thread only.
#pragma once

#include "engine/ui/EventHandlers.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"

namespace engine::ui {

class Scrollbar : public Selectable,
                  public IPointerDownHandler,
                  public IBeginDragHandler,
                  public IDragHandler,
                  public IInitializePotentialDragHandler {
public:
    using Direction = SlideDirection;

    float value() const noexcept;
    void SetValue(float value);
    void SetValueWithoutNotify(float value);
    float size() const noexcept { return mSize; }
    void SetSize(float size);  // clamped to 0..1
    int numberOfSteps() const noexcept { return mSteps; }
    void SetNumberOfSteps(int steps);
    Direction direction() const noexcept { return mDirection; }
    void SetDirection(Direction d);
    Ref<RectTransform> handleRect() const { return mHandleRect; }
    void SetHandleRect(const Ref<RectTransform>& r);

    UiEvent<float>& onValueChanged() noexcept { return mOnValueChanged; }

    void OnPointerDown(PointerEventData& eventData) override;
    void OnInitializePotentialDrag(PointerEventData& eventData) override { eventData.useDragThreshold = false; }
    void OnBeginDrag(PointerEventData& eventData) override;
    void OnDrag(PointerEventData& eventData) override;

protected:
    void OnDestroy() override { mOnValueChanged.Clear(); }

private:
    int axis() const noexcept { return AxisOf(mDirection); }
    bool reversed() const noexcept { return IsReversed(mDirection); }
    void Set(float v, bool notify);
    void UpdateVisuals();
    Ref<RectTransform> Area() const;
    bool LocalPoint(const PointerEventData& e, Vector2 screen, Vector2& local) const;
    bool OnHandle(const PointerEventData& e, Vector2 screen) const;

    float mValue = 0, mSize = 0.2f;
    int mSteps = 0;
    Direction mDirection = Direction::LeftToRight;
    Ref<RectTransform> mHandleRect;
    Vector2 mDragOffset;  // pointer to handle centre at the drag's start, in the area's space
    UiEvent<float> mOnValueChanged;
};

}  // namespace engine::ui
