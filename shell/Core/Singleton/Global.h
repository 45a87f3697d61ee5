// The persistent host scene object named "Global" that carries the component singletons.
// Main thread only.
#pragma once

#include "engine/core/SceneObject.h"

class Global {
public:
    static inline engine::Ref<engine::SceneObject> sGlobalObj;

    // The host; created (and marked to survive scene loads) on first use and whenever the stored
    // one has been destroyed. A failure while creating it is dropped: the accessor then returns
    // what the field holds (null).
    static engine::Ref<engine::SceneObject> GlobalObj();
    // Destroys the host, and with it every component singleton on it, and clears the field.
    static void DestroyInstance();
};
