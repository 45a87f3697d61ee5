// The engine's animator component. This platform plays no animations; scenes may still place
// and wire animators, and components keep references to them.
#pragma once

#include <string>

#include "engine/core/SceneObject.h"

namespace engine {

class Animator : public Behaviour {
public:
    // The controller asset's name, as the scene sets it.
    std::string controllerName;
};

}  // namespace engine
