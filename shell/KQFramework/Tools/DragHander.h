// Forwards the drags of its element to the callback mAction with the event record and the
// phase: 0 at the begin, 1 on every drag event, 2 at the end. The game logic sets mAction after
// finding the component; destroying it clears mAction. Main thread only.
#pragma once

#include <functional>

#include "Core/Component/ScriptBehaviour.h"
#include "engine/ui/EventHandlers.h"

class DragHander : public ScriptBehaviour,
                   public engine::ui::IBeginDragHandler,
                   public engine::ui::IDragHandler,
                   public engine::ui::IEndDragHandler {
public:
    static constexpr int kBeginDrag = 0, kDrag = 1, kEndDrag = 2;

    std::function<void(engine::ui::PointerEventData&, int)> mAction;

    void OnBeginDrag(engine::ui::PointerEventData& eventData) override { Forward(eventData, kBeginDrag); }
    void OnDrag(engine::ui::PointerEventData& eventData) override { Forward(eventData, kDrag); }
    void OnEndDrag(engine::ui::PointerEventData& eventData) override { Forward(eventData, kEndDrag); }

protected:
    void onDestroy() override { mAction = nullptr; }

private:
    void Forward(engine::ui::PointerEventData& eventData, int phase) {
        if (mAction) mAction(eventData, phase);
    }
};
