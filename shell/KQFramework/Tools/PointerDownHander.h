// Forwards the pointer-down events of its element to the callback mAction with the event
// record. The game logic sets mAction after finding the component; destroying it clears
// mAction. Main thread only.
#pragma once

#include <functional>

#include "Core/Component/ScriptBehaviour.h"
#include "engine/ui/EventHandlers.h"

class PointerDownHander : public ScriptBehaviour, public engine::ui::IPointerDownHandler {
public:
    std::function<void(engine::ui::PointerEventData&)> mAction;

    void OnPointerDown(engine::ui::PointerEventData& eventData) override {
        if (mAction) mAction(eventData);
    }

protected:
    void onDestroy() override { mAction = nullptr; }
};
