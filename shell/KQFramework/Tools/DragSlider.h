// Tells the game logic that the engine UI slider on the same object changed its value: every
// value change calls the plain callback mAction (the new value is not passed on). It listens
// from its first frame; destroying it clears mAction. Main thread only.
#pragma once

#include <functional>

#include "Core/Component/ScriptBehaviour.h"

class DragSlider : public ScriptBehaviour {
public:
    std::function<void()> mAction;

    // The slider's value-changed listener: calls mAction when it is set.
    void ChngedValue(float value);
    // Shows or hides the component's own object (only when its state differs).
    void SetActiveSafe(bool active);

protected:
    void onStart() override;
    void onDestroy() override;
};
