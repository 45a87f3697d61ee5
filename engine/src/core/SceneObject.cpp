#include "engine/core/SceneObject.h"

#include <algorithm>

#include "core/EngineState.h"
#include "core/PlayerLoop.h"
#include "engine/core/Console.h"

namespace engine {

// ---- Component ----

Ref<SceneObject> Component::sceneObject() const { return Ref<SceneObject>(mSceneObject.lock()); }

Ref<Transform> Component::transform() const {
    auto go = mSceneObject.lock();
    return go ? go->transform() : Ref<Transform>();
}

void Behaviour::SetEnabled(bool value) {
    if (mEnabled == value) return;
    mEnabled = value;
    if (IsDestroyed()) return;
    auto go = mSceneObject.lock();
    if (!go || !go->activeInHierarchy() || !mAwakened) return;
    if (value)
        PlayerLoop::Enable(std::static_pointer_cast<Component>(shared_from_this()));
    else
        PlayerLoop::Disable(*this);
}

GameComponent::~GameComponent() {
    internal::StopRoutinesOf(this);
    internal::UnregisterBehaviour(this);
}

// ---- SceneObject ----

Ref<SceneObject> SceneObject::Create(std::string name) {
    internal::SceneData& scene = internal::TargetSceneForNewObject();
    std::shared_ptr<SceneObject> go(new SceneObject());
    go->SetName(std::move(name));
    go->mScene = scene.handle;
    go->mTransform = std::shared_ptr<Transform>(new Transform());
    go->mTransform->mSceneObject = go;
    go->mTransform->mAwakened = true;
    go->mComponents.push_back(go->mTransform);
    scene.roots.push_back(go);
    return Ref<SceneObject>(go);
}

namespace {
SceneObject* FindIn(const std::vector<std::shared_ptr<SceneObject>>& list, std::string_view name) {
    for (const auto& go : list) {
        if (go->IsDestroyed() || !go->activeInHierarchy()) continue;
        if (go->GetName() == name) return go.get();
        if (auto* found = FindIn(go->children(), name)) return found;
    }
    return nullptr;
}
}  // namespace

Ref<SceneObject> SceneObject::Find(std::string_view name) {
    internal::EngineState* st = internal::State();
    if (!st) return {};
    for (const auto& scene : st->scenes)
        if (auto* go = FindIn(scene->roots, name)) return RefTo(go);
    if (st->persistentScene)
        if (auto* go = FindIn(st->persistentScene->roots, name)) return RefTo(go);
    return {};
}

SceneObject::~SceneObject() = default;

void SceneObject::AttachComponent(const std::shared_ptr<Component>& component) {
    component->mSceneObject = std::static_pointer_cast<SceneObject>(shared_from_this());
    mComponents.push_back(component);
    if (auto* mb = dynamic_cast<GameComponent*>(component.get())) internal::RegisterBehaviour(mb);
    if (!dynamic_cast<Behaviour*>(component.get())) {
        component->mAwakened = true;
        return;
    }
    if (!mActiveInHierarchy) return;  // Awake waits for the first activation
    PlayerLoop::Awaken(component);
    auto* b = static_cast<Behaviour*>(component.get());
    if (!component->IsDestroyed() && b->enabled() && mActiveInHierarchy) PlayerLoop::Enable(component);
}

void SceneObject::SetActive(bool value) {
    ThrowIfDestroyed();
    if (mActiveSelf == value) return;
    mActiveSelf = value;
    auto parent = mParent.lock();
    UpdateActiveInHierarchy(parent ? parent->mActiveInHierarchy : true);
}

void SceneObject::UpdateActiveInHierarchy(bool parentActive) {
    const bool now = parentActive && mActiveSelf;
    if (now == mActiveInHierarchy) return;
    mActiveInHierarchy = now;
    // Copies, because the callbacks may add components or children.
    auto components = mComponents;
    for (const auto& c : components) {
        if (c->IsDestroyed() || !dynamic_cast<Behaviour*>(c.get())) continue;
        if (!mActiveInHierarchy) break;  // a callback deactivated us again
        auto* b = static_cast<Behaviour*>(c.get());
        if (now) {
            if (!c->mAwakened) PlayerLoop::Awaken(c);
            if (b->enabled() && !c->IsDestroyed() && mActiveInHierarchy) PlayerLoop::Enable(c);
        }
    }
    if (!now) {
        for (const auto& c : components) {
            if (c->IsDestroyed()) continue;
            if (auto* b = dynamic_cast<Behaviour*>(c.get())) {
                if (b->isActiveAndEnabled()) PlayerLoop::Disable(*b);
                if (auto* mb = dynamic_cast<GameComponent*>(b)) mb->StopAllCoroutines();
            }
        }
    }
    auto children = mChildren;
    for (const auto& child : children)
        if (!child->IsDestroyed()) child->UpdateActiveInHierarchy(mActiveInHierarchy);
}

// ---- Transform ----

Ref<Transform> Transform::parent() const {
    auto go = mSceneObject.lock();
    if (!go) return {};
    auto p = go->mParent.lock();
    return p ? p->transform() : Ref<Transform>();
}

Vector3 Transform::lossyScale() const {
    auto p = parent();
    return p ? Vector3::Scale(p->lossyScale(), mLocalScale) : mLocalScale;
}

Vector3 Transform::position() const {
    auto p = parent();
    return p ? p->position() + Vector3::Scale(p->lossyScale(), mLocalPosition) : mLocalPosition;
}

void Transform::SetPosition(Vector3 world) {
    auto p = parent();
    mLocalPosition = p ? Vector3::InverseScale(world - p->position(), p->lossyScale()) : world;
}

void Transform::SetParent(const Ref<Transform>& newParent, bool worldPositionStays) {
    ThrowIfDestroyed();
    auto go = mSceneObject.lock();
    if (!go) return;
    std::shared_ptr<SceneObject> target;
    if (newParent) {
        target = newParent->mSceneObject.lock();
        for (auto a = target; a; a = a->mParent.lock())
            if (a == go) throw InvalidOperationException("Cannot parent an object to itself or to one of its children.");
    }
    auto oldParent = go->mParent.lock();
    if (oldParent == target) return;
    const Vector3 worldPos = position(), worldScale = lossyScale();
    std::shared_ptr<SceneObject> keep = go;
    if (oldParent) {
        auto& siblings = oldParent->mChildren;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), go), siblings.end());
    } else if (auto* scene = internal::FindScene(go->mScene)) {
        scene->roots.erase(std::remove(scene->roots.begin(), scene->roots.end(), go), scene->roots.end());
    }
    if (target) {
        target->mChildren.push_back(go);
        go->mParent = target;
        go->mScene = target->mScene;
    } else {
        go->mParent.reset();
        internal::SceneData* scene = internal::FindScene(go->mScene);
        if (!scene) scene = &internal::TargetSceneForNewObject();
        go->mScene = scene->handle;
        scene->roots.push_back(go);
    }
    if (worldPositionStays) {
        SetPosition(worldPos);
        auto p = parent();
        mLocalScale = p ? Vector3::InverseScale(worldScale, p->lossyScale()) : worldScale;
    }
    go->UpdateActiveInHierarchy(target ? target->mActiveInHierarchy : true);
}

size_t Transform::childCount() const {
    auto go = mSceneObject.lock();
    return go ? go->mChildren.size() : 0;
}

Ref<Transform> Transform::GetChild(size_t index) const {
    auto go = mSceneObject.lock();
    if (!go || index >= go->mChildren.size())
        throw ArgumentOutOfRangeException("index", "Transform child out of bounds");
    return go->mChildren[index]->transform();
}

Ref<Transform> Transform::Find(std::string_view childName) const {
    auto go = mSceneObject.lock();
    if (!go) return {};
    for (const auto& c : go->mChildren)
        if (!c->IsDestroyed() && c->GetName() == childName) return c->transform();
    return {};
}

Ref<Transform> Transform::root() const {
    auto go = mSceneObject.lock();
    if (!go) return {};
    while (auto p = go->mParent.lock()) go = p;
    return go->transform();
}

// ---- destroy and persistence ----

void Destroy(const Ref<Object>& object) {
    if (!object) return;
    if (dynamic_cast<Transform*>(object.get())) {
        Debug::LogError("Destroying the transform component is not permitted. Destroy the SceneObject instead.");
        return;
    }
    internal::EngineState* st = internal::State();
    if (auto* go = dynamic_cast<SceneObject*>(object.get()))
        PlayerLoop::MarkTree(*go);
    else
        ObjectAccess::Mark(*object.get());
    if (st)
        st->pendingDestroy.push_back(object.shared());
    else
        PlayerLoop::DestroyNow(object.shared());
}

void DestroyImmediate(const Ref<Object>& object) {
    if (!object) return;
    if (dynamic_cast<Transform*>(object.get())) {
        Debug::LogError("Destroying the transform component is not permitted. Destroy the SceneObject instead.");
        return;
    }
    if (auto* go = dynamic_cast<SceneObject*>(object.get()))
        PlayerLoop::MarkTree(*go);
    else
        ObjectAccess::Mark(*object.get());
    PlayerLoop::DestroyNow(object.shared());
}

void KeepAcrossSceneLoads(const Ref<SceneObject>& object) {
    if (!object) return;
    internal::EngineState& st = internal::RequireState();
    SceneObject* go = object.get();
    if (go->parentObject().IsSet()) {
        Debug::LogWarning("KeepAcrossSceneLoads works only for root scene objects and components on root scene objects.");
        return;
    }
    if (go->sceneHandle() == st.persistentScene->handle) return;
    internal::SceneData* from = internal::FindScene(go->sceneHandle());
    std::shared_ptr<SceneObject> keep = object.shared();
    if (from) from->roots.erase(std::remove(from->roots.begin(), from->roots.end(), keep), from->roots.end());
    st.persistentScene->roots.push_back(keep);
    std::function<void(SceneObject&)> setScene = [&](SceneObject& g) {
        ObjectAccess::SetScene(g, st.persistentScene->handle);
        for (const auto& c : g.children()) setScene(*c);
    };
    setScene(*go);
}

}  // namespace engine
