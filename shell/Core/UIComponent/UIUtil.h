// Finds a component on a scene object or, failing that, on the nearest ancestor that has one.
// Main thread.
#pragma once

#include "engine/core/SceneObject.h"

class UIUtil {
public:
    // The T on trans's object, else on its parent, and so on up to the root; null when none has
    // one (or trans is null).
    template <class T>
    static engine::Ref<T> FindCommponentInParent(const engine::Ref<engine::Transform>& trans) {
        for (engine::Ref<engine::Transform> t = trans; t; t = t->parent())
            if (auto found = t->GetComponent<T>()) return found;
        return engine::Ref<T>();
    }
};
