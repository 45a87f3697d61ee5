/*
 * Turns clicks and drags into a value from 0 to 1 and shows it through the anchors of a handle.
 * Changes of the value go through Set, which clamps, compares and may notify; UpdateVisuals
 * derives the anchors from value, size and direction. Pointer code works in the local space of
 * Area() and joins the same path through SetValue.
 */
#include "engine/ui/Scrollbar.h"

#include <cmath>

namespace engine::ui {

namespace {
float& On(Vector2& v, int axis) { return axis == 0 ? v.x : v.y; }
float Of(Vector2 v, int axis) { return axis == 0 ? v.x : v.y; }
}  // namespace

float Scrollbar::value() const noexcept {
    // mValue keeps the unrounded number: with 5 steps, 0.6 reads as 0.5 (2.4 rounds to 2, out of
    // 4). With 0 or 1 steps nothing is rounded.
    float v = mValue;
    if (mSteps > 1) v = std::round(v * static_cast<float>(mSteps - 1)) / static_cast<float>(mSteps - 1);
    return v;
}

void Scrollbar::Set(float v, bool notify) {
    v = Clamp01(v);
    if (std::isnan(v)) return;
    const float before = value();
    mValue = v;
    // Compares the rounded values, so a move within one step is stored but neither redraws nor
    // notifies.
    if (value() == before) return;
    UpdateVisuals();
    if (notify) mOnValueChanged.Invoke(value());
}

void Scrollbar::SetValue(float v) { Set(v, true); }
void Scrollbar::SetValueWithoutNotify(float v) { Set(v, false); }

void Scrollbar::SetSize(float size) {
    if (std::isnan(size)) return;
    mSize = Clamp01(size);
    UpdateVisuals();
}

void Scrollbar::SetNumberOfSteps(int steps) {
    mSteps = steps < 0 ? 0 : steps;
    Set(mValue, true);
    UpdateVisuals();
}

void Scrollbar::SetDirection(Direction d) {
    mDirection = d;
    UpdateVisuals();
}

void Scrollbar::SetHandleRect(const Ref<RectTransform>& r) {
    mHandleRect = r;
    UpdateVisuals();
}

void Scrollbar::UpdateVisuals() {
    if (!mHandleRect) return;
    const int a = axis();
    // With value 0.5 and size 0.2 the handle runs from 0.4 to 0.6 along the bar. Across the bar it
    // fills the area.
    const float start = value() * (1 - mSize);
    Vector2 lo{0, 0}, hi{1, 1};
    On(lo, a) = reversed() ? 1 - start - mSize : start;
    On(hi, a) = On(lo, a) + mSize;
    mHandleRect->SetAnchorMin(lo);
    mHandleRect->SetAnchorMax(hi);
}

// The area the handle slides in: the handle's parent, else the bar itself.
Ref<RectTransform> Scrollbar::Area() const {
    Ref<RectTransform> area = mHandleRect ? mHandleRect->parentRect() : Ref<RectTransform>();
    return area ? area : RectTransform::Of(*this);
}

bool Scrollbar::LocalPoint(const PointerEventData& e, Vector2 screen, Vector2& local) const {
    return RectTransformUtility::ScreenPointToLocalPointInRectangle(Area(), screen, e.pressEventCamera, local);
}

bool Scrollbar::OnHandle(const PointerEventData& e, Vector2 screen) const {
    return mHandleRect && RectTransformUtility::RectangleContainsScreenPoint(mHandleRect, screen, e.pressEventCamera);
}

void Scrollbar::OnPointerDown(PointerEventData& e) {
    if (e.button != PointerEventData::InputButton::Left || !IsInteractable() || !mHandleRect || OnHandle(e, e.position))
        return;
    Vector2 local;
    if (!LocalPoint(e, e.position, local)) return;
    // One page towards the pointer: compare it with the handle's centre along the bar.
    const Rect area = Area()->rect();
    const int a = axis();
    const float length = Of(area.size(), a);
    if (length <= 0) return;
    const float pointer = (Of(local, a) - Of(area.min(), a)) / length;
    const float centre = (Of(mHandleRect->anchorMin(), a) + Of(mHandleRect->anchorMax(), a)) / 2;
    const bool towardsEnd = reversed() ? pointer < centre : pointer > centre;
    // A handle of size 0 would give no movement, so a page is then a tenth of the range.
    const float page = mSize > 0 ? mSize : 0.1f;
    SetValue(value() + (towardsEnd ? page : -page));
}

void Scrollbar::OnBeginDrag(PointerEventData& e) {
    mDragOffset = {};
    if (e.button != PointerEventData::InputButton::Left || !IsInteractable() || !mHandleRect) return;
    // Where the handle was grabbed: the drag begins some pixels later.
    Vector2 local;
    // A press outside the handle leaves the offset at zero, so the drag aims the handle's centre
    // at the pointer.
    if (!OnHandle(e, e.pressPosition) || !LocalPoint(e, e.pressPosition, local)) return;
    const Rect handle = mHandleRect->rect();
    const Vector3 centre = Area()->InverseTransformPoint(mHandleRect->TransformPoint({handle.center().x, handle.center().y, 0}));
    mDragOffset = local - Vector2{centre.x, centre.y};
}

void Scrollbar::OnDrag(PointerEventData& e) {
    if (e.button != PointerEventData::InputButton::Left || !IsInteractable() || !mHandleRect) return;
    Vector2 local;
    if (!LocalPoint(e, e.position, local)) return;
    const Rect area = Area()->rect();
    const int a = axis();
    const float travel = Of(area.size(), a) * (1 - mSize);
    // A handle that fills the area cannot move, and the division below needs a positive length.
    if (travel <= 0) return;
    // Where the handle's lower edge goes, as a fraction of the way it can travel.
    const float handleLength = Of(area.size(), a) * mSize;
    const float lowerEdge = Of(local - mDragOffset, a) - Of(area.min(), a) - handleLength / 2;
    // In an area 200 long with size 0.2, a point 120 from its start puts the lower edge at 100 of
    // 160, which is 0.625. Results past the ends are clamped by Set.
    const float v = lowerEdge / travel;
    SetValue(reversed() ? 1 - v : v);
}

}  // namespace engine::ui
