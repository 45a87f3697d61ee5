// A material asset: the shader it names and nothing more, since this platform renders nothing.
// Scenes wire material references into components (the main loop's blur material); code keeps
// Ref handles to it like to any other asset. Main thread only.
#pragma once

#include <string>

#include "engine/core/Object.h"

namespace engine {

class Material : public Object {
public:
    Material(std::string name, std::string shader) : Object(std::move(name)), shaderName(std::move(shader)) {}
    static Ref<Material> Create(std::string name, std::string shader = {}) {
        return Ref<Material>(std::make_shared<Material>(std::move(name), std::move(shader)));
    }

    std::string shaderName;
};

}  // namespace engine
