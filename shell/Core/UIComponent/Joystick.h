// An on-screen floating joystick. Its element sits in a parent rectangle (the touch area): a
// press moves the joystick to the press point (plus mOffset), a drag moves the knob mHander away
// from its rest position by the pointer's offset from the press point, clamped to the radius
// mJoyMagnitude (half the diagonal of mBack's size less 15 units), and reports that offset to
// mDragAction; a release puts joystick and knob back at rest and calls mPointUpAction. Offsets
// are in the parent rectangle's local units. Pointer events whose screen point cannot be
// converted into the parent rectangle are ignored.
//
// mHander and mBack must be set when the component is created, and its parent must be a UI
// element under a canvas. The actions are cleared when the component is destroyed. Main thread
// only.
#pragma once

#include <functional>

#include "Core/Component/ScriptBehaviour.h"
#include "engine/ui/Camera.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/RectTransform.h"

class Joystick : public ScriptBehaviour,
                 public engine::ui::IDragHandler,
                 public engine::ui::IPointerUpHandler,
                 public engine::ui::IPointerDownHandler {
public:
    engine::Ref<engine::ui::RectTransform> mHander;  // the knob
    engine::Ref<engine::ui::RectTransform> mBack;    // the base; its size sets the radius
    std::function<void(engine::Vector2)> mDragAction;
    std::function<void()> mPointUpAction;

    void OnDrag(engine::ui::PointerEventData& eventData) override;
    void OnPointerUp(engine::ui::PointerEventData& eventData) override;
    void OnPointerDown(engine::ui::PointerEventData& eventData) override;

protected:
    void onAwake() override;
    void onStart() override;
    void onDestroy() override;

    engine::Ref<engine::ui::RectTransform> mTrans;  // the joystick's own rectangle
    engine::Vector2 mInitPos;       // rest anchored position of the joystick
    engine::Vector2 mCenterPos;     // rest anchored position of the knob
    float mJoyMagnitude = 1;        // the radius
    engine::Vector2 mCurCenterPos;  // the press point in the parent's local space
    engine::Ref<engine::ui::Camera> mUICamera;
    engine::Vector2 mOffset;        // added to the press point to place the joystick

private:
    bool ToParentPoint(const engine::ui::PointerEventData& eventData, engine::Vector2& point) const;
};
