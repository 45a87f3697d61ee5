/*
 * Scales ControlRoot along a curve on press and release, on top of the base class's click
 * handling. The pointer handlers queue an animation and apply its first key; the inherited Update
 * reaches the running one through HandleTask.
 */
#include "Core/UIComponent/ButtonScale.h"

#include "Core/UIComponent/ButtonAnimation.h"

void ButtonScale::OnPointerDown(engine::ui::PointerEventData& eventData) {
    ButtonBase::OnPointerDown(eventData);
    if (bOnPress && ButtonAnimation::Begin(ControlRoot, DownCure, TASK_DOWN, mTaskQueue, ShowTime, mCurShowTime))
        SetScale(DownCure.Evaluate(DownCure[0].time));
}

void ButtonScale::OnPointerUp(engine::ui::PointerEventData& eventData) {
    if (!bOnPress) return;
    ButtonBase::OnPointerUp(eventData);
    // The release animation plays whether or not the release made a click.
    if (ButtonAnimation::Begin(ControlRoot, UpCure, TASK_UP, mTaskQueue, ShowTime, mCurShowTime))
        SetScale(UpCure.Evaluate(UpCure[0].time));
}

void ButtonScale::onEnable() {
    mTaskQueue.Clear();
    ButtonBase::onEnable();
}

void ButtonScale::onDisable() {
    // The rest scale is fixed at 1, not remembered: a ControlRoot set up at scale 2 ends at 1.
    if (ControlRoot) ControlRoot->transform()->SetLocalScale(engine::Vector3::one());
    mTaskQueue.Clear();
}

void ButtonScale::HandleTask() {
    ButtonBase::HandleTask();
    // Read after the base step, whose click listeners may have run, so it reflects the queue as
    // they left it.
    const int task = mTaskQueue.currentTask();
    if (task == TASK_DOWN)
        HandleDownAnim();
    else if (task == TASK_UP)
        HandleUpAnim();
}

// At 0.15 s of a 0.2 s curve, a 0.1 s frame is cut back to 0.2 s and ends the animation.
void ButtonScale::HandleDownAnim() { SetScale(DownCure.Evaluate(ButtonAnimation::Advance(mTaskQueue, ShowTime, mCurShowTime))); }

void ButtonScale::HandleUpAnim() { SetScale(UpCure.Evaluate(ButtonAnimation::Advance(mTaskQueue, ShowTime, mCurShowTime))); }

void ButtonScale::SetScale(float factor) {
    if (ControlRoot) ControlRoot->transform()->SetLocalScale(engine::Vector3::one() * factor);
}
