// A press button (ButtonBase) that scales ControlRoot while it is pressed and released: the
// local scale follows (1, 1, 1) x DownCure from an accepted press and (1, 1, 1) x UpCure from
// the release, in unscaled time, so the animations play even with the time scale at 0. A new
// press or release restarts the animation from the curve's first key. A missing ControlRoot or
// a curve of fewer than 2 keys turns off that animation only; clicks work regardless.
// Disabling puts ControlRoot back to scale 1; enabling drops any animation. Main thread only.
#pragma once

#include "Core/UIComponent/ButtonBase.h"

class ButtonScale : public ButtonBase {
public:
    void OnPointerDown(engine::ui::PointerEventData& eventData) override;
    void OnPointerUp(engine::ui::PointerEventData& eventData) override;

protected:
    void onEnable() override;
    void onDisable() override;
    void HandleTask() override;
    // One frame of the press or release animation.
    virtual void HandleDownAnim();
    virtual void HandleUpAnim();

    TaskQueue<int> mTaskQueue;  // the running animation: TASK_DOWN, TASK_UP or none
    static constexpr int TASK_DOWN = 1;
    static constexpr int TASK_UP = 2;
    float ShowTime = 0;     // length of the running animation, seconds
    float mCurShowTime = 0; // time into it

private:
    void SetScale(float factor);
};
