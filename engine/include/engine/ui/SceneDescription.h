// Scene descriptions: JSON that builds a hierarchy of scene objects with components and wires
// their references by path, so that a screen (the launch scene's loading screen and its pages)
// is data. Main thread only.
//
//   {"objects": [
//     {"name": "Canvas", "components": [{"component": "Canvas", "referenceResolution": [1280, 720]}],
//      "children": [
//        {"name": "Bar", "rect": {"anchorMin": [0.1, 0.1], "anchorMax": [0.9, 0.1], "sizeDelta": [0, 24]},
//         "components": [{"component": "Image", "color": "#3080FF", "type": "Filled", "fillAmount": 0.5}]},
//        {"name": "Privacy", "active": false, "rect": {...}, "children": [...]},
//        {"name": "Screen", "components": [{"component": "LoadView", "mPrivacyPage": {"ref": "Canvas/Privacy"}}]}]}]}
//
// Objects: "name", "active" (default true), "rect" (the RectTransform's fields), "localPosition",
// "localScale", "components" (each {"component": registered type name, field: value, ...}),
// "children". An object with "rect" or a Canvas, and every object below such an object, is a UI
// element and gets a RectTransform.
//
// Order: every object and component is created first (with the roots inactive, so that no
// creation hook runs), then the fields are set in document order with all references
// resolvable, then each root takes its "active" flag, which runs the creation and enable hooks
// with the fields in place, as a scene does when it loads. A bad description (unknown type or
// field, a wrong value, a path that names nothing) throws FormatException naming the object and
// field, and nothing it had created is left behind.
#pragma once

#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/SceneObject.h"
#include "engine/ui/ComponentRegistry.h"

namespace engine::ui {

namespace internal {
struct SceneReaderAccess;
}

class SceneReader {
public:
    // `baseFolder` resolves relative sprite paths (the description's folder for files).
    explicit SceneReader(std::string baseFolder = {});

    // Builds the description into the scene being built (or the active one); returns its roots.
    std::vector<Ref<SceneObject>> Build(const nlohmann::json& description);
    // Below an existing object instead of at the root of the scene (templates, item views).
    std::vector<Ref<SceneObject>> BuildUnder(const nlohmann::json& description, const Ref<Transform>& parent);

    // For FieldValue: objects by path and sprites by file.
    Ref<SceneObject> Resolve(const std::string& path, const Ref<SceneObject>& from) const;
    Ref<Sprite> LoadSprite(const std::string& path);

private:
    struct Pending {
        Ref<Component> component;
        const ComponentType* type;
        const nlohmann::json* fields;
        std::string where;
    };
    Ref<SceneObject> Create(const nlohmann::json& node, const Ref<Transform>& parent, bool ui, const std::string& path);
    std::vector<Ref<SceneObject>> BuildInto(const nlohmann::json& description, const Ref<Transform>& parent);

    friend struct internal::SceneReaderAccess;  // copies of built objects (Instantiate.h)

    std::string mBase;
    std::vector<Ref<SceneObject>> mRoots;
    // While a copy of built objects is made: maps an object a path names to its copy.
    std::function<Ref<SceneObject>(const Ref<SceneObject>&)> mRemap;
    std::vector<Pending> mPending;
    std::map<std::string, Ref<Sprite>> mSprites;
};

class SceneDescription {
public:
    // Reads and builds a description file. On any error: one console error line, nothing built,
    // an empty result.
    static std::vector<Ref<SceneObject>> LoadFile(const std::string& path);
    // Registers a scene whose builder loads the description file (SceneManager::RegisterScene).
    static void RegisterScene(const std::string& sceneName, const std::string& path);
};

}  // namespace engine::ui
