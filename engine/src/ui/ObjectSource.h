// What a scene description set on the components it built, kept so that copies of those
// objects get the same components with the same fields (Instantiate.h). Internal to engine/.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/ui/ComponentRegistry.h"
#include "engine/ui/SceneDescription.h"

namespace engine::ui::internal {

// One Build of a description: the document and what resolves its paths.
struct DescriptionContext {
    std::shared_ptr<const nlohmann::json> document;
    std::string baseFolder;
    std::vector<std::weak_ptr<SceneObject>> roots;
};

struct ComponentSource {
    std::shared_ptr<const DescriptionContext> context;
    const ComponentType* type = nullptr;
    const nlohmann::json* fields = nullptr;  // inside context->document
};

// The source of a component built by a description; null for one made by code.
const ComponentSource* SourceOf(const Component& component);

struct SceneReaderAccess {
    // Records the sources of the components a successful build made.
    static void RememberSources(const SceneReader& reader, const std::shared_ptr<const nlohmann::json>& document);
    // A reader that resolves paths as the original build did, with `remap` applied to what
    // they name, and sprites relative to the original folder.
    static void PrepareReplay(SceneReader& reader, const DescriptionContext& context,
                              std::function<Ref<SceneObject>(const Ref<SceneObject>&)> remap);
};

}  // namespace engine::ui::internal
