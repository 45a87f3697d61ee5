// Scene objects and components: the engine's object model.
//
// A SceneObject has a name, an active flag, a parent and children (through its Transform) and a
// list of components. The engine owns them; code holds Ref handles. Components get the engine's
// lifecycle callbacks:
//   Awake      inside AddComponent, before it returns (or at first activation when the object is
//              inactive at the time)
//   OnEnable   right after Awake, and whenever the component or its object becomes active
//   Start      once, at the start of the first frame in which the component is active and
//              enabled, before that frame's fixed steps
//   FixedUpdate, Update, LateUpdate   each frame (see Engine.h for the frame order)
//   OnDisable  when the component or its object stops being active, and before OnDestroy
//   OnDestroy  when the destroy is carried out (end of frame for Destroy, at once for
//              DestroyImmediate); only for components whose Awake ran
//   OnApplicationPause(bool), OnApplicationFocus(bool), OnApplicationQuit()
// A component that does not override Update, FixedUpdate or LateUpdate costs nothing per frame
// after its first frame: the base versions tell the engine to drop it from that list, so an
// override must not call the base per-frame hooks.
// An exception thrown by a callback is caught at that call, written to the console as an error,
// and the frame goes on with the next component.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "engine/core/Coroutine.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace engine {

class SceneObject;
class Transform;

class Component : public Object {
public:
    Ref<SceneObject> sceneObject() const;
    Ref<Transform> transform() const;

    template <class T>
    Ref<T> GetComponent() const;
    template <class T>
    Ref<T> GetComponentInParent() const;

protected:
    Component() = default;

private:
    friend class SceneObject;
    friend class PlayerLoop;
    friend class Behaviour;
    friend class Transform;
    std::weak_ptr<SceneObject> mSceneObject;
    bool mAwakened = false;
    // Set when the destroy hooks have run: a component can be reached twice (its own pending
    // destroy and the destroy of its object), and its hooks must run once.
    bool mDestroyHooksRan = false;
};

class Behaviour : public Component {
public:
    bool enabled() const noexcept { return mEnabled; }
    void SetEnabled(bool value);
    bool isActiveAndEnabled() const noexcept { return mActiveAndEnabled; }

protected:
    Behaviour() = default;

private:
    friend class SceneObject;
    friend class PlayerLoop;
    bool mEnabled = true;
    bool mActiveAndEnabled = false;
};

class GameComponent : public Behaviour {
public:
    ~GameComponent() override;

    // Starts a routine on this component (see Coroutine.h). On a destroyed component or one whose
    // object is inactive, the routine is not started: an error line is written and an empty
    // handle returned.
    Coroutine StartCoroutine(Routine routine);
    void StopCoroutine(const Coroutine& routine);
    void StopAllCoroutines();

protected:
    GameComponent() = default;

    virtual void Awake() {}
    virtual void Start() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void Update() { mHookUnused |= kUpdateBit; }
    virtual void FixedUpdate() { mHookUnused |= kFixedUpdateBit; }
    virtual void LateUpdate() { mHookUnused |= kLateUpdateBit; }
    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnApplicationFocus(bool /*focused*/) {}
    virtual void OnApplicationQuit() {}

private:
    friend class SceneObject;
    friend class PlayerLoop;
    static constexpr uint8_t kUpdateBit = 1, kFixedUpdateBit = 2, kLateUpdateBit = 4;
    uint8_t mHookUnused = 0;
    bool mStarted = false;
    bool mStartQueued = false;
    // Positions in the engine's per-frame lists (-1 when absent).
    int32_t mSlot[3] = {-1, -1, -1};
};

class Transform final : public Component {
public:
    Ref<Transform> parent() const;
    // Reparents the object; with worldPositionStays the world position and scale are kept.
    // A null parent makes it a root object of its scene.
    void SetParent(const Ref<Transform>& newParent, bool worldPositionStays = true);
    size_t childCount() const;
    Ref<Transform> GetChild(size_t index) const;
    Ref<Transform> Find(std::string_view childName) const;
    Ref<Transform> root() const;

    Vector3 localPosition() const noexcept { return mLocalPosition; }
    void SetLocalPosition(Vector3 v) noexcept { mLocalPosition = v; }
    Vector3 localScale() const noexcept { return mLocalScale; }
    void SetLocalScale(Vector3 v) noexcept { mLocalScale = v; }
    Vector3 position() const;
    void SetPosition(Vector3 world);
    Vector3 lossyScale() const;

private:
    friend class SceneObject;
    Vector3 mLocalPosition{};
    Vector3 mLocalScale = Vector3::one();
};

class SceneObject final : public Object {
public:
    // Creates a root object, active, in the scene being built or else the active scene.
    static Ref<SceneObject> Create(std::string name);
    // The first active object with exactly this name, searching loaded scenes in load order,
    // depth first; null when none.
    static Ref<SceneObject> Find(std::string_view name);

    ~SceneObject() override;

    bool activeSelf() const noexcept { return mActiveSelf; }
    bool activeInHierarchy() const noexcept { return mActiveInHierarchy; }
    void SetActive(bool value);

    Ref<Transform> transform() const { return Ref<Transform>(mTransform); }
    int sceneHandle() const noexcept { return mScene; }

    template <class T, class... A>
    Ref<T> AddComponent(A&&... args) {
        static_assert(std::is_base_of_v<Component, T>, "AddComponent needs a component type");
        static_assert(!std::is_same_v<T, Transform>, "every object already has its Transform");
        ThrowIfDestroyed();
        auto component = std::make_shared<T>(std::forward<A>(args)...);
        AttachComponent(component);
        return Ref<T>(std::move(component));
    }

    template <class T>
    Ref<T> GetComponent() const {
        for (const auto& c : mComponents)
            if (!c->IsDestroyed())
                if (auto t = std::dynamic_pointer_cast<T>(c)) return Ref<T>(std::move(t));
        return Ref<T>();
    }
    template <class T>
    std::vector<Ref<T>> GetComponents() const {
        std::vector<Ref<T>> out;
        for (const auto& c : mComponents)
            if (!c->IsDestroyed())
                if (auto t = std::dynamic_pointer_cast<T>(c)) out.emplace_back(std::move(t));
        return out;
    }
    // On this object or the nearest ancestor that has one.
    template <class T>
    Ref<T> GetComponentInParent() const {
        for (const SceneObject* go = this; go; go = go->mParent.lock().get())
            if (auto r = go->GetComponent<T>()) return r;
        return Ref<T>();
    }
    template <class T>
    Ref<T> GetComponentInChildren() const {
        if (auto r = GetComponent<T>()) return r;
        for (const auto& child : mChildren)
            if (auto r = child->GetComponentInChildren<T>()) return r;
        return Ref<T>();
    }

    // Calls the method `method` with a text argument on each component of this object that takes
    // engine messages (engine::MessageReceiver, engine/core/EngineMessages.h), in component order;
    // one that throws is reported on the console and the next still runs. Returns whether some
    // component has that method; when none has, writes one warning. Main thread.
    bool SendMessage(std::string_view method, const std::string& argument);

    const std::vector<std::shared_ptr<Component>>& components() const noexcept { return mComponents; }
    Ref<SceneObject> parentObject() const { return Ref<SceneObject>(mParent.lock()); }
    const std::vector<std::shared_ptr<SceneObject>>& children() const noexcept { return mChildren; }

private:
    friend class Transform;
    friend class PlayerLoop;
    friend class SceneManager;
    friend class Component;
    friend class ObjectAccess;
    SceneObject() = default;

    void AttachComponent(const std::shared_ptr<Component>& component);
    void UpdateActiveInHierarchy(bool parentActive);

    bool mActiveSelf = true;
    bool mActiveInHierarchy = true;
    int mScene = 0;
    std::shared_ptr<Transform> mTransform;
    std::vector<std::shared_ptr<Component>> mComponents;  // the Transform first
    std::weak_ptr<SceneObject> mParent;
    std::vector<std::shared_ptr<SceneObject>> mChildren;
};

template <class T>
Ref<T> Component::GetComponent() const {
    auto go = mSceneObject.lock();
    return go ? go->GetComponent<T>() : Ref<T>();
}
template <class T>
Ref<T> Component::GetComponentInParent() const {
    auto go = mSceneObject.lock();
    return go ? go->GetComponentInParent<T>() : Ref<T>();
}

// Destroys the object at the end of the current frame; it tests as destroyed at once. Destroying
// a scene object destroys its components and children too. Destroying a Transform is refused
// with an error line. A destroyed or empty handle is a no-op.
void Destroy(const Ref<Object>& object);
// Destroys at once, running the destroy callbacks before returning.
void DestroyImmediate(const Ref<Object>& object);
// Marks a root object (and so its children) to survive single-mode scene loads. On a child
// object it writes a warning and does nothing, as the engine always has.
void KeepAcrossSceneLoads(const Ref<SceneObject>& object);
inline void KeepAcrossSceneLoads(const Ref<Component>& c) {
    if (c) KeepAcrossSceneLoads(c->sceneObject());
}

}  // namespace engine
