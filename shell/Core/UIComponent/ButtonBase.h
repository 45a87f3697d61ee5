// The base of the press buttons that the game logic's UI puts on its elements. A press and a
// release of the pointer whose squared distance is below MaxClickDisSqr screen pixels (about
// 34.6 pixels) is a click: with ClickImmediate the click listeners run inside the release
// handling; otherwise the click waits ResponseTime seconds of game time (it follows the time
// scale) in the per-frame step, and presses during the wait are ignored. The engine's own click
// event never clicks these buttons.
//
// Subclasses (ButtonMove, ButtonScale, ButtonScaleAlpha) animate ControlRoot along DownCure and
// UpCure. Enabling drops a pending click and the press state. Main thread only: pointer events,
// the per-frame step and the hooks all come from the engine.
#pragma once

#include "Core/Component/ScriptBehaviour.h"
#include "Core/Util/TaskQueue.h"
#include "engine/ui/AnimationCurve.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/UiEvent.h"

class ButtonBase : public ScriptBehaviour,
                   public engine::ui::IPointerDownHandler,
                   public engine::ui::IPointerUpHandler,
                   public engine::ui::IPointerClickHandler {
public:
    engine::ui::AnimationCurve DownCure;     // press curve, used by the subclasses
    engine::ui::AnimationCurve UpCure;       // release curve, used by the subclasses
    engine::Ref<engine::SceneObject> ControlRoot;  // what the subclasses move or scale
    engine::ui::UiEvent<> OnClickEvent;
    bool ClickImmediate = true;
    float ResponseTime = 0.2f;  // seconds of game time before a delayed click fires

    // Squared screen pixels: a press and release closer than this (strictly) make a click.
    static inline float MaxClickDisSqr = 1200;

    void OnPointerDown(engine::ui::PointerEventData& eventData) override;
    // Does nothing: the release handling decides about clicks.
    void OnPointerClick(engine::ui::PointerEventData& eventData) override;
    void OnPointerUp(engine::ui::PointerEventData& eventData) override;

protected:
    void onEnable() override;
    // Drops the click listeners, as the engine's controls do, so that a listener holding this
    // button cannot keep it alive after it is gone.
    void onDestroy() override;
    void Update() override;

    // One frame of the button's queued work: the pending delayed click.
    virtual void HandleTask();
    // One frame of the pending delayed click; true in the frame in which it fires.
    virtual bool HandleClickTask();
    // Queues the delayed click; false when one is already pending.
    virtual bool BeginClickTask();

    float mClickCurTime = 0;  // game time accumulated by the pending delayed click
    int ClickTask = 100;
    TaskQueue<int> mClickTaskQueue;
    engine::Vector2 downPos;  // screen position of the last accepted press
    bool bOnPress = false;    // a press was accepted and not yet released
};
