// Base class of the framework's components: turns the engine's lifecycle callbacks into five
// protected virtual hooks, in this slot order: onAwake (creation), onStart (first frame, before
// the first per-frame step), onEnable, onDisable, onDestroy. Subclasses override the hooks and
// never take the engine callbacks themselves. Main thread only.
#pragma once

#include "engine/core/SceneObject.h"

class ScriptBehaviour : public engine::GameComponent {
protected:
    virtual void onAwake() {}
    virtual void onStart() {}
    virtual void onEnable() {}
    virtual void onDisable() {}
    virtual void onDestroy() {}

private:
    void Awake() final { onAwake(); }
    void Start() final { onStart(); }
    void OnEnable() final { onEnable(); }
    void OnDisable() final { onDisable(); }
    void OnDestroy() final { onDestroy(); }
};
