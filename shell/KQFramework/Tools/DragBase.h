// A base for components that react to drags of their element: the engine UI's begin-drag, drag
// and end-drag events arrive at the three virtual operations below, which do nothing here.
// Main thread only.
#pragma once

#include "Core/Component/ScriptBehaviour.h"
#include "engine/ui/EventHandlers.h"

class DragBase : public ScriptBehaviour,
                 public engine::ui::IBeginDragHandler,
                 public engine::ui::IDragHandler,
                 public engine::ui::IEndDragHandler {
public:
    void OnBeginDrag(engine::ui::PointerEventData&) override {}
    void OnDrag(engine::ui::PointerEventData&) override {}
    void OnEndDrag(engine::ui::PointerEventData&) override {}
};
