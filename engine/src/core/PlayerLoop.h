// The engine's lifecycle driver: calls the components' callbacks with the engine's exception
// guard, keeps the per-frame lists and runs the frame. Internal to engine/.
#pragma once

#include <memory>

#include "core/EngineState.h"
#include "engine/core/Console.h"
#include "engine/core/SceneObject.h"

namespace engine {

class ObjectAccess {
public:
    static void Mark(Object& o) noexcept { o.MarkDestroyed(); }
    static void SetScene(SceneObject& g, int handle) noexcept { g.mScene = handle; }
};

class PlayerLoop {
public:
    // Lifecycle of one component as its object or its enabled flag changes.
    static void Awaken(const std::shared_ptr<Component>& c);
    static void Enable(const std::shared_ptr<Component>& c);
    static void Disable(Component& c);
    static void RunDestroyHooks(Component& c);

    // Marks a scene object, its components and its children destroyed.
    static void MarkTree(SceneObject& go);
    // Carries out a destroy: hooks, detaching, releasing (memory goes to the graveyard).
    static void DestroyNow(const std::shared_ptr<Object>& obj);

    static void Register(GameComponent* mb);
    static void Unregister(GameComponent* mb);

    static void Step(float unscaledDt);
    static void RunStarts();
    static void SendPause(bool paused);
    static void SendFocus(bool focused);
    static void SendQuit();
    static void DestroyEverything();

    template <class F>
    static void Guarded(F&& f) {
        try {
            f();
        } catch (const std::exception& e) {
            Debug::LogException(e);
        } catch (...) {
            Debug::LogError("Exception: unknown exception");
        }
    }

private:
    static void RunList(int which);
    static void ResumeDue(bool endOfFrame, bool fixedUpdate);
    static void ForEachBehaviour(const std::function<void(GameComponent&)>& fn);
};

}  // namespace engine
