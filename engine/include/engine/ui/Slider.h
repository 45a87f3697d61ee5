// The standard slider: a value between minValue and maxValue (whole numbers optionally), set by
// code or by pressing and dragging on the slider; every change sends onValueChanged(value). The
// fill rectangle's anchors cover the filled part and the handle's anchors sit at the value.
// Main thread only.
#pragma once

#include "engine/ui/EventHandlers.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"

namespace engine::ui {

class Slider : public Selectable,
               public IPointerDownHandler,
               public IDragHandler,
               public IInitializePotentialDragHandler {
public:
    using Direction = SlideDirection;

    float value() const noexcept { return mValue; }
    void SetValue(float value);
    void SetValueWithoutNotify(float value);
    float minValue() const noexcept { return mMin; }
    void SetMinValue(float v);
    float maxValue() const noexcept { return mMax; }
    void SetMaxValue(float v);
    bool wholeNumbers() const noexcept { return mWholeNumbers; }
    void SetWholeNumbers(bool v);
    Direction direction() const noexcept { return mDirection; }
    void SetDirection(Direction d);
    float normalizedValue() const;
    void SetNormalizedValue(float v);

    Ref<RectTransform> fillRect() const { return mFillRect; }
    void SetFillRect(const Ref<RectTransform>& r);
    Ref<RectTransform> handleRect() const { return mHandleRect; }
    void SetHandleRect(const Ref<RectTransform>& r);

    UiEvent<float>& onValueChanged() noexcept { return mOnValueChanged; }

    void OnPointerDown(PointerEventData& eventData) override;
    void OnDrag(PointerEventData& eventData) override;
    void OnInitializePotentialDrag(PointerEventData& eventData) override { eventData.useDragThreshold = false; }

protected:
    void OnDestroy() override { mOnValueChanged.Clear(); }

private:
    float Constrain(float v) const;
    void Set(float v, bool notify);
    void Reconstrain();
    void UpdateVisuals();
    void UpdateFromPointer(const PointerEventData& eventData);

    float mValue = 0, mMin = 0, mMax = 1;
    bool mWholeNumbers = false;
    Direction mDirection = Direction::LeftToRight;
    Ref<RectTransform> mFillRect, mHandleRect;
    UiEvent<float> mOnValueChanged;
};

}  // namespace engine::ui
