/*
 * Turns a pointer press and release into a click, fired at once or after a wait. The release
 * handler either invokes the listeners or queues ClickTask, which Update then advances through the
 * virtual HandleTask and HandleClickTask. bOnPress links the two pointer events, so a release
 * without an accepted press does nothing.
 */
#include "Core/UIComponent/ButtonBase.h"

#include "engine/core/Time.h"

void ButtonBase::OnPointerDown(engine::ui::PointerEventData& eventData) {
    if (!ClickImmediate && mClickTaskQueue.currentTask() != TaskQueue<int>::TASK_NONE) return;
    downPos = eventData.position;
    bOnPress = true;
}

void ButtonBase::OnPointerClick(engine::ui::PointerEventData&) {}

void ButtonBase::OnPointerUp(engine::ui::PointerEventData& eventData) {
    if (!bOnPress) return;
    bOnPress = false;
    const float dx = eventData.position.x - downPos.x;
    const float dy = eventData.position.y - downPos.y;
    // With the limit at 1200, a move of (20, 20) gives 800 and clicks; (30, 20) gives 1300 and
    // does not.
    if (dx * dx + dy * dy >= MaxClickDisSqr) return;
    if (ClickImmediate)
        OnClickEvent.Invoke();
    else
        BeginClickTask();
}

void ButtonBase::onEnable() {
    mClickTaskQueue.Clear();
    bOnPress = false;
}

void ButtonBase::onDestroy() { OnClickEvent.Clear(); }

void ButtonBase::Update() { HandleTask(); }

void ButtonBase::HandleTask() {
    if (mClickTaskQueue.currentTask() != TaskQueue<int>::TASK_NONE) HandleClickTask();
}

bool ButtonBase::HandleClickTask() {
    // Compare first, then advance: the click fires in the first frame that begins with at least
    // ResponseTime accumulated.
    if (mClickCurTime >= ResponseTime) {
        mClickCurTime = 0;
        mClickTaskQueue.DoneCurrentTask();
        OnClickEvent.Invoke();
        return true;
    }
    // With 0.1 s frames and a 0.2 s wait, the click fires in the third frame.
    mClickCurTime += engine::Time::deltaTime();
    return false;
}

bool ButtonBase::BeginClickTask() {
    if (mClickTaskQueue.currentTask() != TaskQueue<int>::TASK_NONE) return false;
    mClickCurTime = 0;
    mClickTaskQueue.Clear();
    mClickTaskQueue.AppendTasks({ClickTask});
    return true;
}
