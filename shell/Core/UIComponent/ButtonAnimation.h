// Timing shared by the press and release animations of ButtonMove and ButtonScale: the
// animation queue holds at most one task, time runs in unscaled seconds (the animations play
// while the game is paused) and the last frame lands exactly on the curve's last key.
// Main thread only.
#pragma once

#include "Core/Util/TaskQueue.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/ui/AnimationCurve.h"

namespace ButtonAnimation {

// Starts the animation `task` along `curve`, interrupting any running one. False, with nothing
// changed, when that animation is off: no ControlRoot, or a curve of fewer than 2 keys.
inline bool Begin(const engine::Ref<engine::SceneObject>& controlRoot, const engine::ui::AnimationCurve& curve,
                  int task, TaskQueue<int>& queue, float& showTime, float& curShowTime) {
    if (!controlRoot || curve.length() < 2) return false;
    queue.Clear();
    queue.AppendTasks({task});
    showTime = curve[curve.length() - 1].time;
    curShowTime = 0;
    return true;
}

// One frame of the running animation; returns the time at which to apply its curve.
inline float Advance(TaskQueue<int>& queue, float showTime, float& curShowTime) {
    curShowTime += engine::Time::unscaledDeltaTime();
    if (curShowTime >= showTime) {
        curShowTime = showTime;
        queue.DoneCurrentTask();
        queue.Clear();
    }
    return curShowTime;
}

}  // namespace ButtonAnimation
