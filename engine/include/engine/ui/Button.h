// The standard button: onClick() runs when the left button (or a finger) is pressed and released
// on it without a drag stealing the press (the event system's click). Main thread only.
#pragma once

#include "engine/ui/EventHandlers.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"

namespace engine::ui {

class Button : public Selectable, public IPointerClickHandler {
public:
    UiEvent<>& onClick() noexcept { return mOnClick; }
    void OnPointerClick(PointerEventData& eventData) override;

protected:
    void OnDestroy() override { mOnClick.Clear(); }

private:
    UiEvent<> mOnClick;
};

}  // namespace engine::ui
