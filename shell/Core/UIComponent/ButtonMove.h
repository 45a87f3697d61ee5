// A press button (ButtonBase) that moves ControlRoot while it is pressed and released: from an
// accepted press its local position is DownTargetPos x DownCure(t), starting at OriginPos (the
// position it had at creation); from the release it is OriginPos x UpCure(t), starting at
// DownTargetPos. Time is unscaled, so the animations play with the time scale at 0. A missing
// ControlRoot or a curve of fewer than 2 keys turns off that animation only. Disabling puts
// ControlRoot back at OriginPos; enabling drops any animation. ControlRoot must be set when the
// component is created (OriginPos is read then). Main thread only.
#pragma once

#include "Core/UIComponent/ButtonBase.h"

class ButtonMove : public ButtonBase {
public:
    engine::Vector3 DownTargetPos{0, -10, 0};

    void OnPointerDown(engine::ui::PointerEventData& eventData) override;
    void OnPointerUp(engine::ui::PointerEventData& eventData) override;

protected:
    void onAwake() override;
    void onEnable() override;
    void onDisable() override;
    // The delayed click, then the press step, then the release step.
    void Update() override;

    TaskQueue<int> mTaskQueue;  // the running animation: TASK_DOWN, TASK_UP or none
    static constexpr int TASK_DOWN = 1;
    static constexpr int TASK_UP = 2;
    float ShowTime = 0;      // length of the running animation, seconds
    float mCurShowTime = 0;  // time into it
    engine::Vector3 OriginPos;  // ControlRoot's rest position

private:
    void SetPosition(engine::Vector3 position);
};
