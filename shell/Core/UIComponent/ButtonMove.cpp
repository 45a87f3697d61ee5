/*
 * Slides ControlRoot along a curve on press and release, on top of the base class's click
 * handling. The pointer handlers start an animation in mTaskQueue and set its first position;
 * Update then advances it frame by frame.
 */
#include "Core/UIComponent/ButtonMove.h"

#include "Core/UIComponent/ButtonAnimation.h"
#include "engine/ui/RectTransform.h"

void ButtonMove::OnPointerDown(engine::ui::PointerEventData& eventData) {
    ButtonBase::OnPointerDown(eventData);
    if (bOnPress && ButtonAnimation::Begin(ControlRoot, DownCure, TASK_DOWN, mTaskQueue, ShowTime, mCurShowTime))
        SetPosition(OriginPos);
}

void ButtonMove::OnPointerUp(engine::ui::PointerEventData& eventData) {
    // Tested before the base call, which clears bOnPress.
    if (!bOnPress) return;
    ButtonBase::OnPointerUp(eventData);
    if (ButtonAnimation::Begin(ControlRoot, UpCure, TASK_UP, mTaskQueue, ShowTime, mCurShowTime))
        SetPosition(DownTargetPos);
}

void ButtonMove::onAwake() {
    // A UI element's local position follows its parent's rectangle only when read through its
    // rectangle: the Transform alone may still hold where it sat while its scene was built.
    const auto transform = ControlRoot->transform();
    const auto rect = engine::ui::RectTransform::Of(*transform);
    OriginPos = rect ? rect->localPosition() : transform->localPosition();
}

void ButtonMove::onEnable() {
    mTaskQueue.Clear();
    ButtonBase::onEnable();
}

void ButtonMove::onDisable() {
    if (ControlRoot) ControlRoot->transform()->SetLocalPosition(OriginPos);
    mTaskQueue.Clear();
}

void ButtonMove::Update() {
    HandleTask();
    // The curve scales the whole position, not an offset from OriginPos: a target of (0, -10, 0)
    // at curve value 0.5 gives (0, -5, 0). In the last frame Advance empties the queue, yet the
    // end time it returns is still applied here.
    if (mTaskQueue.currentTask() == TASK_DOWN)
        SetPosition(DownTargetPos * DownCure.Evaluate(ButtonAnimation::Advance(mTaskQueue, ShowTime, mCurShowTime)));
    if (mTaskQueue.currentTask() == TASK_UP)
        SetPosition(OriginPos * UpCure.Evaluate(ButtonAnimation::Advance(mTaskQueue, ShowTime, mCurShowTime)));
}

void ButtonMove::SetPosition(engine::Vector3 position) {
    if (ControlRoot) ControlRoot->transform()->SetLocalPosition(position);
}
