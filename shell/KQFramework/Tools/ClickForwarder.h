// What ButtonExt and ButtonExt2 share: forwarding the clicks of a partner button on the same
// object to the plain callback onClick, which the game logic sets after finding the component.
// The subclass names the partner on its first frame; destroying the component clears onClick,
// so later clicks call nothing. Main thread only.
#pragma once

#include <functional>

#include "Core/Component/ScriptBehaviour.h"
#include "engine/ui/UiEvent.h"

class ClickForwarder : public ScriptBehaviour {
public:
    std::function<void()> onClick;

    // Calls onClick when it is set.
    void Click();
    // Shows or hides the component's own object (only when its state differs).
    void SetActiveSafe(bool active);

protected:
    void onDestroy() override;
    // Calls Click on every click of `clicks` from now on.
    void ForwardClicks(engine::ui::UiEvent<>& clicks);
};
