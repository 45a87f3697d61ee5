// Forwards the clicks of the engine UI's standard button on the same object to the plain
// callback onClick, which the game logic sets after finding the component. It listens from its
// first frame; destroying it clears onClick. Main thread only.
#pragma once

#include <functional>

#include "Core/Component/ScriptBehaviour.h"

class ButtonExt2 : public ScriptBehaviour {
public:
    std::function<void()> onClick;

    // Calls onClick when it is set.
    void Click();
    // Shows or hides the component's own object (only when its state differs).
    void SetActiveSafe(bool active);

protected:
    void onStart() override;
    void onDestroy() override;
};
