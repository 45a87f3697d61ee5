// The launch component of the launch scene. Only its code-updated flag exists so far: the hot
// update's list checks raise it when a code package ("hotfix.ab", "base.ab") is among the files
// to download, and the start-up sequence reads it when the update is over (a code package
// replaced while the game returns to the launcher needs an app restart). Never cleared.
// Main thread only.
#pragma once

#include "engine/core/SceneObject.h"

class LaunchApp : public engine::GameComponent {
public:
    static inline bool sCodeUpdated = false;
};
