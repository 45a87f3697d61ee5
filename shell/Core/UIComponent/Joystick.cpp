/*
 * Moves a joystick pad to the point of touch, drags its handle within a limited radius and reports
 * the handle's offset through callbacks. Pointer positions are all converted to the parent
 * rectangle's local space, so a press and later drags can be subtracted directly.
 */
#include "Core/UIComponent/Joystick.h"

#include <cmath>

#include "Core/UIComponent/UIUtil.h"
#include "engine/ui/Canvas.h"

void Joystick::onAwake() {
    mTrans = engine::ui::RectTransform::Of(*this);
    mInitPos = mTrans->anchoredPosition();
    mCenterPos = mHander->anchoredPosition();
    const engine::Vector2 size = mBack->sizeDelta();
    // Half the diagonal of mBack less a margin of 15: a 60 x 80 size gives 50 - 15 = 35.
    mJoyMagnitude = 0.5f * std::sqrt(size.x * size.x + size.y * size.y) - 15;
}

void Joystick::onStart() {
    mUICamera = UIUtil::FindCommponentInParent<engine::ui::Canvas>(transform())->worldCamera();
    mOffset.x = -0.5f * mTrans->parentRect()->sizeDelta().x;
}

void Joystick::onDestroy() {
    mDragAction = nullptr;
    mPointUpAction = nullptr;
}

bool Joystick::ToParentPoint(const engine::ui::PointerEventData& eventData, engine::Vector2& point) const {
    return engine::ui::RectTransformUtility::ScreenPointToLocalPointInRectangle(mTrans->parentRect(), eventData.position,
                                                                               mUICamera, point);
}

void Joystick::OnPointerDown(engine::ui::PointerEventData& eventData) {
    engine::Vector2 p;
    if (!ToParentPoint(eventData, p)) return;
    // Kept without mOffset, because OnDrag compares it with raw parent-space points.
    mCurCenterPos = p;
    mTrans->SetAnchoredPosition(p + mOffset);
}

void Joystick::OnDrag(engine::ui::PointerEventData& eventData) {
    engine::Vector2 p;
    if (!ToParentPoint(eventData, p)) return;
    engine::Vector2 d = p - mCurCenterPos;
    const float length = d.magnitude();
    if (length > mJoyMagnitude) {
        // With a limit of 35, a drag of (60, 80) has length 100 and becomes (21, 28). The length
        // check prevents a division by zero.
        const engine::Vector2 direction = length > 1e-5f ? engine::Vector2{d.x / length, d.y / length} : engine::Vector2{};
        d = direction * mJoyMagnitude;
    }
    mHander->SetAnchoredPosition(mCenterPos + d);
    if (mDragAction) mDragAction(d);
}

void Joystick::OnPointerUp(engine::ui::PointerEventData&) {
    mTrans->SetAnchoredPosition(mInitPos);
    mHander->SetAnchoredPosition(mCenterPos);
    // Called after the pad and handle are back at rest.
    if (mPointUpAction) mPointUpAction();
}
