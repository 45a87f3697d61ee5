/*
 * Copies an object tree by replaying the scene description its components were read from.
 * Components created by a scene reader are recorded in one shared map with their type, fields and
 * context. Instantiate copies the objects and rectangles first, then adds the recorded components,
 * then applies their fields with references remapped into the copy, and sets the root's active
 * flag last. Component fields changed by code since loading therefore do not carry over, while
 * names, active flags, local positions, scales and rectangles are taken from their current values.
 */
#include "engine/ui/Instantiate.h"

#include <unordered_map>

#include "engine/core/Console.h"
#include "engine/core/TypeName.h"
#include "engine/ui/RectTransform.h"
#include "ui/ObjectSource.h"

namespace engine::ui {

namespace internal {

namespace {

struct Recorded {
    std::weak_ptr<Component> component;
    ComponentSource source;
};

// Keyed by address; the weak handle tells a live entry from one whose memory was reused.
struct Sources {
    std::unordered_map<const Component*, Recorded> map;
    // Number of entries that triggers the next sweep. It follows the survivors, so 300 live
    // entries move it to 600 and sweeps stay rare as the map grows.
    size_t sweepAt = 256;

    void Sweep() {
        for (auto it = map.begin(); it != map.end();) {
            auto c = it->second.component.lock();
            if (!c || c->IsDestroyed())
                it = map.erase(it);
            else
                ++it;
        }
        sweepAt = std::max<size_t>(256, map.size() * 2);
    }
};

Sources& AllSources() {
    static Sources sources;
    return sources;
}

}  // namespace

// Returns null for a component that was not recorded. Comparing the locked pointer with the
// address rejects an entry left by an earlier component at the same place. The result points into
// the map, so it is valid only as long as its entry.
const ComponentSource* SourceOf(const Component& component) {
    auto& map = AllSources().map;
    auto it = map.find(&component);
    if (it == map.end() || it->second.component.lock().get() != &component) return nullptr;
    return &it->second.source;
}

void SceneReaderAccess::RememberSources(const SceneReader& reader, const std::shared_ptr<const nlohmann::json>& document) {
    // The entries made here share this context, and it owns the document, so the JSON stays in
    // memory as long as one of them remains.
    auto context = std::make_shared<DescriptionContext>();
    context->document = document;
    context->baseFolder = reader.mBase;
    for (const auto& root : reader.mRoots) context->roots.push_back(root.shared());
    Sources& sources = AllSources();
    for (const auto& p : reader.mPending) {
        // Rectangles are copied from their current values, not from the description.
        if (!p.component || dynamic_cast<const RectTransform*>(p.component.get())) continue;
        sources.map[p.component.get()] = Recorded{p.component.shared(), ComponentSource{context, p.type, p.fields}};
    }
    if (sources.map.size() >= sources.sweepAt) sources.Sweep();
}

void SceneReaderAccess::PrepareReplay(SceneReader& reader, const DescriptionContext& context,
                                      std::function<Ref<SceneObject>(const Ref<SceneObject>&)> remap) {
    reader.mBase = context.baseFolder;
    reader.mRoots.clear();
    // A root that is gone locks to null but still takes its slot, so the roots after it keep their
    // indices.
    for (const auto& root : context.roots) reader.mRoots.emplace_back(root.lock());
    reader.mRemap = std::move(remap);
}

}  // namespace internal

namespace {

struct CopiedObject {
    Ref<SceneObject> original;
    Ref<SceneObject> copy;
};

// Copies the object and its children (no components but the rectangles). The root stays
// inactive so that no hook runs before the fields are set.
Ref<SceneObject> CopyTree(const Ref<SceneObject>& original, const Ref<Transform>& parent, bool isRoot,
                          std::vector<CopiedObject>& out) {
    auto go = SceneObject::Create(original->GetName());
    if (isRoot) go->SetActive(false);
    // The root first goes under the original's own parent, so the local values copied below
    // describe the same place.
    go->transform()->SetParent(parent, false);
    if (!isRoot) go->SetActive(original->activeSelf());
    auto from = original->transform();
    go->transform()->SetLocalPosition(from->localPosition());
    go->transform()->SetLocalScale(from->localScale());
    if (auto rt = RectTransform::Of(*original)) {
        auto copy = go->AddComponent<RectTransform>();
        copy->SetAnchorMin(rt->anchorMin());
        copy->SetAnchorMax(rt->anchorMax());
        copy->SetPivot(rt->pivot());
        copy->SetSizeDelta(rt->sizeDelta());
        copy->SetAnchoredPosition(rt->anchoredPosition());
    }
    out.push_back({original, go});
    // The loop runs over a copy of the list, so changes to the children meanwhile do not disturb
    // it.
    for (const auto& child : std::vector<std::shared_ptr<SceneObject>>(original->children()))
        if (!child->IsDestroyed()) CopyTree(Ref<SceneObject>(child), go->transform(), false, out);
    return go;
}

std::string TypeNameOf(const Component& c) { return TypeShortName(typeid(c)); }

}  // namespace

// Throws on a null original. worldPositionStays matters only when parent differs from the
// original's parent, since otherwise nothing is moved at the end.
Ref<SceneObject> Instantiate(const Ref<SceneObject>& original, const Ref<Transform>& parent, bool worldPositionStays) {
    if (!original) throw ArgumentNullException("original");
    std::vector<CopiedObject> objects;
    const auto originalParent = original->transform()->parent();
    Ref<SceneObject> root = CopyTree(original, originalParent, true, objects);

    std::unordered_map<const SceneObject*, Ref<SceneObject>> copies;
    for (const auto& o : objects) copies.emplace(o.original.get(), o.copy);

    // Components first, so that references between them resolve when the fields are set.
    struct Job {
        Ref<Component> made;
        const internal::ComponentSource* source;
    };
    std::vector<Job> jobs;
    std::string skipped;
    for (const auto& o : objects) {
        for (const auto& c : std::vector<std::shared_ptr<Component>>(o.original->components())) {
            // CopyTree has already dealt with transforms and rectangles.
            if (c->IsDestroyed() || dynamic_cast<Transform*>(c.get()) || dynamic_cast<RectTransform*>(c.get())) continue;
            const internal::ComponentSource* source = internal::SourceOf(*c);
            // Without a recorded source, or without an add function for its type, the component is
            // left out and listed in a single warning.
            if (!source || !source->type->add) {
                skipped += (skipped.empty() ? "" : ", ") + o.original->GetName() + " " + TypeNameOf(*c);
                continue;
            }
            jobs.push_back({source->type->add(o.copy), source});
        }
    }
    if (!skipped.empty())
        Debug::LogWarning("Instantiate " + original->GetName() + ": made by code, not copied: " + skipped);

    // A reference to an object inside the copied tree becomes one to its copy. A reference to an
    // object outside is kept, so original and copy share that object.
    const auto remap = [&copies](const Ref<SceneObject>& o) {
        auto it = copies.find(o.get());
        return it == copies.end() ? o : it->second;
    };
    // One reader serves each description, because base folder and roots belong to the description
    // and a tree may mix components from several.
    std::unordered_map<const internal::DescriptionContext*, std::unique_ptr<SceneReader>> readers;
    for (const auto& job : jobs) {
        auto& reader = readers[job.source->context.get()];
        if (!reader) {
            reader = std::make_unique<SceneReader>();
            internal::SceneReaderAccess::PrepareReplay(*reader, *job.source->context, remap);
        }
        const ComponentType& type = *job.source->type;
        auto owner = job.made->sceneObject();
        for (const auto& [key, value] : job.source->fields->items()) {
            if (key == "component") continue;
            // A key without a setter is passed over silently.
            const auto* setter = ComponentRegistry::FindField(type, key);
            if (!setter) continue;
            const std::string where = "Instantiate " + owner->GetName() + ": " + type.name + "." + key;
            // A field that fails is logged, and the remaining fields are still applied.
            try {
                (*setter)(*job.made, FieldValue(value, *reader, owner, where));
            } catch (const std::exception& e) {
                Debug::LogError(e.what());
            }
        }
    }

    if (!SameObject(parent, originalParent)) {
        if (auto rt = RectTransform::Of(*root))
            rt->SetParent(parent, worldPositionStays);
        else
            root->transform()->SetParent(parent, worldPositionStays);
    }
    // This comes last so that the components have their fields and the root its final parent by
    // then. An original that is itself inactive gives an inactive copy.
    root->SetActive(original->activeSelf());
    return root;
}

}  // namespace engine::ui
