/*
 * Builds scene objects from a JSON description in two passes and stops at the first error. Create
 * makes the objects and components and queues their fields in mPending; BuildInto sets those
 * fields once the whole tree exists, so a path may name an object described later. Roots stay
 * inactive until then and are activated last. A failure destroys what was built and rethrows,
 * which LoadFile turns into a log entry and an empty result. The roots stay in mRoots after a
 * successful build, so that Resolve can look up names among them.
 */
#include "engine/ui/SceneDescription.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/Console.h"
#include "engine/core/SceneManager.h"
#include "engine/ui/RectTransform.h"
#include "ui/ObjectSource.h"

namespace engine::ui {

using nlohmann::json;

SceneReader::SceneReader(std::string baseFolder) : mBase(std::move(baseFolder)) {}

namespace {

[[noreturn]] void Fail(const std::string& where, const std::string& what) { throw FormatException(where + ": " + what); }

// Asked before components are added, so that an object with a Canvas gets its RectTransform first.
bool HasCanvas(const json& node) {
    if (!node.contains("components") || !node["components"].is_array()) return false;
    for (const auto& c : node["components"])
        if (c.is_object() && c.value("component", std::string()) == "Canvas") return true;
    return false;
}

Ref<SceneObject> ChildNamed(const SceneObject& go, std::string_view name) {
    for (const auto& c : go.children())
        if (!c->IsDestroyed() && c->GetName() == name) return Ref<SceneObject>(c);
    return {};
}

}  // namespace

// `ui` passes down: once an object counts as a UI element, so do its descendants. `path` names the
// node in error texts.
Ref<SceneObject> SceneReader::Create(const json& node, const Ref<Transform>& parent, bool ui, const std::string& path) {
    if (!node.is_object()) Fail(path, "an object description {\"name\": ...} is expected");
    if (node.contains("name") && !node["name"].is_string()) Fail(path, "\"name\" must be a text");
    if (node.contains("active") && !node["active"].is_boolean()) Fail(path, "\"active\" must be true or false");
    auto go = SceneObject::Create(node.value("name", std::string()));
    if (parent) {
        go->transform()->SetParent(parent, false);
        go->SetActive(node.value("active", true));
    } else {
        mRoots.push_back(go);
        go->SetActive(false);  // no creation hook runs before the fields are set
    }
    const bool isUi = ui || node.contains("rect") || HasCanvas(node);
    if (isUi) RectTransform::GetOrAdd(go);
    // An element that gives no position sits at its anchors, wherever its parent's pivot is (a
    // new RectTransform keeps the object's local position instead).
    if (isUi && parent && !node.contains("localPosition")) RectTransform::Of(*go)->SetAnchoredPosition({0, 0});
    if (node.contains("localPosition")) {
        FieldValue v(node["localPosition"], *this, go, path + ": localPosition");
        go->transform()->SetLocalPosition(v.Vec3());
    }
    if (node.contains("localScale")) {
        FieldValue v(node["localScale"], *this, go, path + ": localScale");
        go->transform()->SetLocalScale(v.Vec3());
    }
    if (node.contains("rect")) {
        if (!node["rect"].is_object()) Fail(path, "\"rect\" must be an object of RectTransform fields");
        // The queued pointer leads into the document, which BuildInto holds until the fields are
        // set.
        mPending.push_back({RectTransform::Of(*go), ComponentRegistry::Find("RectTransform"), &node["rect"], path});
    }
    if (node.contains("components")) {
        if (!node["components"].is_array()) Fail(path, "\"components\" must be a list");
        for (const auto& entry : node["components"]) {
            if (!entry.is_object() || !entry.contains("component") || !entry["component"].is_string())
                Fail(path, "a component needs \"component\": \"TypeName\"");
            const std::string typeName = entry["component"].get<std::string>();
            const ComponentType* type = ComponentRegistry::Find(typeName);
            if (!type) Fail(path, "unknown component type \"" + typeName + "\"");
            Ref<Component> component;
            // The object may have a RectTransform already, from "rect" or as a UI element, and
            // must not get a second. Its fields are queued after those of "rect", so they win
            // where both set the same one.
            if (typeName == "RectTransform")
                component = RectTransform::GetOrAdd(go);
            else if (type->add)
                component = type->add(go);
            else
                Fail(path, "the component type \"" + typeName + "\" cannot be created");
            mPending.push_back({component, type, &entry, path});
        }
    }
    if (node.contains("children")) {
        if (!node["children"].is_array()) Fail(path, "\"children\" must be a list");
        for (const auto& child : node["children"]) {
            const std::string name = child.is_object() && child.contains("name") && child["name"].is_string()
                                         ? child["name"].get<std::string>()
                                         : std::string("?");
            Create(child, go->transform(), isUi, path + "/" + name);
        }
    }
    return go;
}

std::vector<Ref<SceneObject>> SceneReader::BuildInto(const json& input, const Ref<Transform>& parent) {
    mRoots.clear();
    mPending.clear();
    std::vector<bool> active;
    // Kept with what it builds, so that copies of the objects can be made (Instantiate.h).
    auto document = std::make_shared<const json>(input);
    // From here on the shared copy is read, not `input`: the field pointers in mPending, and those
    // in the sources remembered for copies, must stay good after the caller's JSON is gone.
    const json& description = *document;
    try {
        if (!description.is_object() || !description.contains("objects") || !description["objects"].is_array())
            Fail("description", "{\"objects\": [...]} is expected");
        for (const auto& node : description["objects"]) {
            const std::string name =
                node.is_object() && node.contains("name") && node["name"].is_string() ? node["name"].get<std::string>() : "?";
            auto go = Create(node, {}, parent && RectTransform::Of(*parent), name);
            if (parent) go->transform()->SetParent(parent, false);  // still inactive until the end
            active.push_back(node.is_object() ? node.value("active", true) : true);
        }
        // Fields are set in the order of the description: a parent's before its children's, and
        // components as listed.
        for (const auto& p : mPending) {
            for (const auto& [key, value] : p.fields->items()) {
                if (key == "component") continue;
                const auto* setter = ComponentRegistry::FindField(*p.type, key);
                if (!setter) Fail(p.where, p.type->name + " has no field \"" + key + "\"");
                (*setter)(*p.component, FieldValue(value, *this, p.component->sceneObject(), p.where + ": " + p.type->name + "." + key));
            }
        }
    } catch (...) {
        // A root is in mRoots as soon as it is created, before its children, so this also reaches
        // a tree whose Create threw halfway.
        for (const auto& go : mRoots) DestroyImmediate(go);
        mRoots.clear();
        mPending.clear();
        throw;
    }
    internal::SceneReaderAccess::RememberSources(*this, document);
    mPending.clear();
    auto roots = mRoots;
    // Activation may run hooks, so it waits until the fields are set. `active` has one entry per
    // root in the same order, and a root with "active": false stays off.
    for (size_t i = 0; i < roots.size(); ++i)
        if (roots[i]) roots[i]->SetActive(active[i]);
    return roots;
}

std::vector<Ref<SceneObject>> SceneReader::Build(const json& description) { return BuildInto(description, {}); }

std::vector<Ref<SceneObject>> SceneReader::BuildUnder(const json& description, const Ref<Transform>& parent) {
    if (!parent) throw ArgumentNullException("parent");
    return BuildInto(description, parent);
}

// "Panel/Title" takes the first root called Panel, then its child Title; "./Title" starts at
// `from` instead. An empty path or a missing name gives null, and where siblings share a name the
// first live one is taken. A trailing slash adds no part.
Ref<SceneObject> SceneReader::Resolve(const std::string& path, const Ref<SceneObject>& from) const {
    std::vector<std::string_view> parts;
    std::string_view rest(path);
    while (!rest.empty()) {
        const size_t slash = rest.find('/');
        parts.push_back(rest.substr(0, slash));
        if (slash == std::string_view::npos) break;
        rest.remove_prefix(slash + 1);
    }
    if (parts.empty()) return {};
    Ref<SceneObject> at;
    size_t i = 0;
    if (parts[0] == ".") {
        at = from;
        i = 1;
    } else {
        for (const auto& root : mRoots)
            if (root && root->GetName() == parts[0]) {
                at = root;
                break;
            }
        i = 1;
    }
    for (; at && i < parts.size(); ++i) at = ChildNamed(*at, parts[i]);
    // The remap is applied to the end result, not to the objects passed on the way.
    return mRemap && at ? mRemap(at) : at;
}

Ref<Sprite> SceneReader::LoadSprite(const std::string& path) {
    // The key is the path as written, so fields that spell it the same way share one sprite. A
    // failed load is not stored and is tried again next time.
    if (auto it = mSprites.find(path); it != mSprites.end()) return it->second;
    std::filesystem::path file(path);
    // With base folder "ui", "icons/a.png" is read from "ui/icons/a.png" and the sprite is called
    // "a"; an absolute path is used as it is.
    if (file.is_relative() && !mBase.empty()) file = std::filesystem::path(mBase) / file;
    auto image = UiImage::LoadPng(file.string());
    if (!image) return {};
    auto sprite = Sprite::Create(file.stem().string(), std::move(*image));
    mSprites.emplace(path, sprite);
    return sprite;
}

// An empty result can also come from a valid description with no objects in its list; a failure
// differs by the logged error.
std::vector<Ref<SceneObject>> SceneDescription::LoadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Debug::LogError("Scene description " + path + ": the file cannot be read");
        return {};
    }
    std::stringstream text;
    text << in.rdbuf();
    const json doc = json::parse(text.str(), nullptr, false);
    if (doc.is_discarded()) {
        Debug::LogError("Scene description " + path + ": not valid JSON");
        return {};
    }
    try {
        // Makes sprite paths relative to the folder of the description file.
        SceneReader reader(std::filesystem::path(path).parent_path().string());
        return reader.Build(doc);
    } catch (const std::exception& e) {
        Debug::LogError("Scene description " + path + ": " + e.what());
        return {};
    }
}

void SceneDescription::RegisterScene(const std::string& sceneName, const std::string& path) {
    // The file is read when the callback runs, so an error in it shows up then and not at
    // registration.
    SceneManager::RegisterScene(sceneName, [path] { LoadFile(path); });
}

}  // namespace engine::ui
