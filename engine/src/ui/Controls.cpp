/*
 * Implements the behaviour of the button, toggle and slider controls. Pointer handlers accept the
 * left button on an interactable control and pass the input to the same setters that code uses. A
 * setter stores the value, updates the visuals and then raises the change event, so listeners see
 * the finished state; the WithoutNotify forms leave out the event.
 */
#include <algorithm>
#include <cmath>

#include "engine/ui/Button.h"
#include "engine/ui/Camera.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"

namespace engine::ui {

// ---- Button ----

void Button::OnPointerClick(PointerEventData& eventData) {
    if (eventData.button != PointerEventData::InputButton::Left || !IsInteractable()) return;
    mOnClick.Invoke();
}

// ---- Toggle ----

void Toggle::SetIsOn(bool value) {
    // Setting the same value raises no event, which also ends a loop of two toggles that set each
    // other from their listeners.
    if (mIsOn == value) return;
    mIsOn = value;
    ShowGraphic();
    mOnValueChanged.Invoke(mIsOn);
}

// Redraws even if the value is unchanged, so the graphic is brought in line in any case.
void Toggle::SetIsOnWithoutNotify(bool value) {
    mIsOn = value;
    ShowGraphic();
}

void Toggle::SetGraphic(const Ref<Graphic>& g) {
    mGraphic = g;
    ShowGraphic();
}

void Toggle::ShowGraphic() {
    if (mGraphic) mGraphic->SetEnabled(mIsOn);
}

void Toggle::Start() { ShowGraphic(); }

void Toggle::OnPointerClick(PointerEventData& eventData) {
    if (eventData.button != PointerEventData::InputButton::Left || !IsInteractable()) return;
    SetIsOn(!mIsOn);
}

// ---- Slider ----

float Slider::Constrain(float v) const {
    // The limits may be given in either order; std::clamp is undefined when its lower bound is
    // above the upper one.
    const float lo = std::min(mMin, mMax), hi = std::max(mMin, mMax);
    v = std::clamp(v, lo, hi);
    return mWholeNumbers ? std::round(v) : v;
}

void Slider::Set(float v, bool notify) {
    if (std::isnan(v)) return;  // it would pass the clamp and never equal itself again
    const float next = Constrain(v);
    // Compares after constraining: at 1 in a range of 0 to 1, setting 5 gives 1 again and sends
    // nothing.
    if (next == mValue) return;
    mValue = next;
    UpdateVisuals();
    if (notify) mOnValueChanged.Invoke(mValue);
}

void Slider::SetValue(float value) { Set(value, true); }
void Slider::SetValueWithoutNotify(float value) { Set(value, false); }

// A new range or rounding: the value is constrained again (a change is sent) and redrawn.
void Slider::Reconstrain() {
    Set(mValue, true);
    // Set returns early when the value stays the same, yet its place may have moved: 5 is at 0.5
    // in a range of 0 to 10 but at 0.25 in 0 to 20.
    UpdateVisuals();
}

void Slider::SetMinValue(float v) {
    mMin = v;
    Reconstrain();
}

void Slider::SetMaxValue(float v) {
    mMax = v;
    Reconstrain();
}

void Slider::SetWholeNumbers(bool v) {
    mWholeNumbers = v;
    Reconstrain();
}

void Slider::SetDirection(Direction d) {
    mDirection = d;
    UpdateVisuals();
}

float Slider::normalizedValue() const {
    // Equal limits would divide by zero. Swapped limits work, as both differences turn negative:
    // from 10 to 0, the value 2.5 gives -7.5 / -10 = 0.75.
    if (mMax == mMin) return 0;
    return Clamp01((mValue - mMin) / (mMax - mMin));
}

void Slider::SetNormalizedValue(float v) { SetValue(Lerp(mMin, mMax, Clamp01(v))); }

void Slider::SetFillRect(const Ref<RectTransform>& r) {
    mFillRect = r;
    UpdateVisuals();
}

void Slider::SetHandleRect(const Ref<RectTransform>& r) {
    mHandleRect = r;
    UpdateVisuals();
}

// Places the parts through their anchors on the sliding axis and leaves the other axis alone. At
// 0.3 the fill spans 0 to 0.3 and the handle sits at 0.3; reversed, the fill spans 0.7 to 1 and
// the handle sits at 0.7.
void Slider::UpdateVisuals() {
    const bool reversed = IsReversed(mDirection);
    const int axis = AxisOf(mDirection);
    const float n = normalizedValue();
    auto set = [axis](Vector2& v, float x) { (axis ? v.y : v.x) = x; };
    if (mFillRect) {
        Vector2 lo = mFillRect->anchorMin(), hi = mFillRect->anchorMax();
        set(lo, reversed ? 1 - n : 0);
        set(hi, reversed ? 1 : n);
        mFillRect->SetAnchorMin(lo);
        mFillRect->SetAnchorMax(hi);
    }
    if (mHandleRect) {
        Vector2 lo = mHandleRect->anchorMin(), hi = mHandleRect->anchorMax();
        const float at = reversed ? 1 - n : n;
        set(lo, at);
        set(hi, at);
        mHandleRect->SetAnchorMin(lo);
        mHandleRect->SetAnchorMax(hi);
    }
}

void Slider::UpdateFromPointer(const PointerEventData& eventData) {
    // The area the handle travels in: the handle's parent, else the fill's, else the slider.
    Ref<RectTransform> area;
    if (mHandleRect) area = mHandleRect->parentRect();
    if (!area && mFillRect) area = mFillRect->parentRect();
    if (!area) area = RectTransform::Of(*this);
    if (!area) return;
    Vector2 local;
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(area, eventData.position, eventData.pressEventCamera, local))
        return;
    const Rect r = area->rect();
    const bool vertical = AxisOf(mDirection) == 1;
    const bool reversed = IsReversed(mDirection);
    const float span = vertical ? r.height : r.width;
    // An area without extent has no position to read and would divide by zero.
    if (span <= 0) return;
    // With r.x = -100, a width of 200 and local.x = 50 this is 150 / 200 = 0.75; a reversed slider
    // turns it into 0.25. Outside the area the result stays at 0 or 1.
    float n = Clamp01(((vertical ? local.y - r.y : local.x - r.x)) / span);
    if (reversed) n = 1 - n;
    SetNormalizedValue(n);
}

void Slider::OnPointerDown(PointerEventData& eventData) {
    if (eventData.button != PointerEventData::InputButton::Left || !IsInteractable()) return;
    UpdateFromPointer(eventData);
}

void Slider::OnDrag(PointerEventData& eventData) {
    // Checked on each drag event, so a slider made non-interactable during a drag stops following
    // the pointer.
    if (eventData.button != PointerEventData::InputButton::Left || !IsInteractable()) return;
    UpdateFromPointer(eventData);
}

}  // namespace engine::ui
