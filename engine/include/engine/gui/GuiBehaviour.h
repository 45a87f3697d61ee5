// A game component with an immediate-mode GUI: the engine calls its OnGUI once per GUI pass
// (GUI.h) while it is active and enabled, in the order the components were created for drawing
// (later ones on top) and in the reverse order for pointer events (the topmost first, until one
// uses the event). Its creation registers it and its destruction drops it, so a subclass may
// override every hook of GameComponent freely. Main thread only.
#pragma once

#include "engine/core/SceneObject.h"

namespace engine::gui {

class GuiBehaviour : public GameComponent {
public:
    ~GuiBehaviour() override;
    // Called by the GUI passes; a throw is written to the console and the pass goes on.
    virtual void OnGUI() = 0;

protected:
    GuiBehaviour();
};

}  // namespace engine::gui
