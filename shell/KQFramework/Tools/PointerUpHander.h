// Forwards the pointer-up events of its element to the callback mAction with the event record.
// The event system sends a pointer-up to the object that took the press (the one with a
// pointer-down or click handler), so the element needs one of those too, for instance a
// PointerDownHander or a button. The game logic sets mAction after finding the component;
// destroying it clears mAction. Main thread only.
#pragma once

#include <functional>

#include "Core/Component/ScriptBehaviour.h"
#include "engine/ui/EventHandlers.h"

class PointerUpHander : public ScriptBehaviour, public engine::ui::IPointerUpHandler {
public:
    std::function<void(engine::ui::PointerEventData&)> mAction;

    void OnPointerUp(engine::ui::PointerEventData& eventData) override {
        if (mAction) mAction(eventData);
    }

protected:
    void onDestroy() override { mAction = nullptr; }
};
