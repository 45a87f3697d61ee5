// An object template (prefab) from an asset bundle: the description of a tree of scene objects
// (names, active flags, local positions and scales), kept as a flat list in which every node
// after the first names an earlier node as its parent. The template is an asset, not a scene
// object: loading it creates nothing in a scene. Created by the bundle reader on the main thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace engine {

class ObjectTemplate final : public Object {
public:
    static constexpr uint32_t kNoParent = 0xFFFFFFFFu;

    struct Node {
        std::string name;
        uint32_t parent = kNoParent;  // index of an earlier node; kNoParent for the root (node 0)
        bool active = true;
        Vector3 localPosition{};
        Vector3 localScale = Vector3::one();
    };

    ObjectTemplate(std::string name, std::vector<Node> nodes) : Object(std::move(name)), mNodes(std::move(nodes)) {}

    // Never empty: node 0 is the root.
    const std::vector<Node>& nodes() const noexcept { return mNodes; }

private:
    std::vector<Node> mNodes;
};

}  // namespace engine
