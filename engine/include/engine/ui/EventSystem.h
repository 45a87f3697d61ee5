// The pointer event system: turns the input sources' pointer events into UI events for the
// topmost element under each pointer. Main thread only.
//
// Where it runs: the current event system (the first one enabled) handles input in its Update,
// that is in step 7 of the engine's frame (see engine/core/Engine.h), in the order components
// were added. Handlers therefore run after the fixed steps and before routines and LateUpdate.
// The UI geometry is brought up to date before the first hit test of a frame.
//
// Hit testing: the graphics of all canvases, topmost first (the reverse draw order), that are
// active, enabled, raycast targets and contain the point, and whose raycast filters accept the
// point. The hit object is the graphic's object; each event then goes to the first object from
// it up through its parents that handles it (ExecuteEvents).
//
// Events of one pointer (PointerEventData keeps its state between events):
//   press    pointer-down to the hit object's down handler; the pressed object is that handler,
//            or else the hit's click handler. The drag object is the hit's drag handler, which
//            gets initialize-potential-drag at once.
//   move     when the pointer has moved at least pixelDragThreshold() pixels from its press
//            position (or the potential-drag handler cleared useDragThreshold): begin-drag, once;
//            then drag on every move. When dragging starts on an object other than the pressed
//            one, the pressed object gets pointer-up then and can no longer click.
//   release  pointer-up to the pressed object; pointer-click when the hit's click handler at the
//            release is the pressed object and it can still click (so an object that handles both
//            drags and clicks also clicks after a drag that stayed on it); end-drag when dragging.
//            The release's position is not a move: send a move first to drag to it.
//   scroll   scroll to the hit object's scroll handler.
// An exception from a handler is written to the console as an error; the event goes on to the
// next component.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "engine/ui/ComponentSnapshot.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/PointerInput.h"
#include "engine/ui/UIBehaviour.h"

namespace engine::ui {

class EventSystem : public UIBehaviour {
public:
    static Ref<EventSystem> current();

    // Pixels a pointer must move from its press position before a drag begins (default 10).
    int pixelDragThreshold() const noexcept { return mDragThreshold; }
    void SetPixelDragThreshold(int pixels) { mDragThreshold = pixels < 0 ? 0 : pixels; }

    void AddInputSource(std::shared_ptr<PointerInputSource> source);
    void RemoveInputSource(const std::shared_ptr<PointerInputSource>& source);

    // Everything under the screen point that takes hits, topmost first.
    void RaycastAll(Vector2 screenPosition, std::vector<RaycastResult>& results) const;
    // The topmost hit; false when nothing takes the point.
    bool Raycast(Vector2 screenPosition, RaycastResult& result) const;

    // Handles one pointer event now (Update does this for the sources' events).
    void ProcessEvent(const PointerInputEvent& event);
    // The record of a pointer that is tracked (null when none).
    const PointerEventData* GetPointerEventData(int pointerId) const;

    // Sees each pointer event before the UI does and takes it by returning true: the
    // immediate-mode GUI (engine/gui) installs it. One for the process; empty for none.
    static void SetPointerEventFilter(std::function<bool(const PointerInputEvent&)> filter);

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    PointerEventData& Data(int pointerId);
    Ref<SceneObject> HitUnder(PointerEventData& data) const;
    void Press(PointerEventData& data, Vector2 position);
    void Move(PointerEventData& data, Vector2 position);
    void Release(PointerEventData& data, Vector2 position);
    void Scroll(Vector2 position, Vector2 delta);
    void ProcessDrag(PointerEventData& data);
    void ForgetPointers();

    int mDragThreshold = 10;
    std::vector<std::shared_ptr<PointerInputSource>> mSources;
    std::map<int, PointerEventData> mPointers;
    std::map<int, bool> mPressed;
    std::vector<PointerInputEvent> mScratch;   // filled by the sources
    std::vector<PointerInputEvent> mHandling;  // the frame's events while they are handled
    // Events being handled (a handler may send more), and whether the pointer records are to be
    // forgotten once they are done: a handler that turns the system off uses its record still.
    int mDispatching = 0;
    bool mForgetPending = false;
};

// Sends events to components (see EventHandlers.h for the handler interfaces).
class ExecuteEvents {
public:
    // Calls `fn` on every enabled component of `target` that implements H. True when one did.
    template <class H>
    static bool Execute(const Ref<SceneObject>& target, PointerEventData& data, void (H::*fn)(PointerEventData&));
    // The first object from `root` up through its parents that can handle H (null when none).
    template <class H>
    static Ref<SceneObject> GetEventHandler(const Ref<SceneObject>& root);
    // Execute on GetEventHandler(root); returns the object that handled it.
    template <class H>
    static Ref<SceneObject> ExecuteHierarchy(const Ref<SceneObject>& root, PointerEventData& data,
                                             void (H::*fn)(PointerEventData&)) {
        auto target = GetEventHandler<H>(root);
        if (target) Execute<H>(target, data, fn);
        return target;
    }
    template <class H>
    static bool CanHandle(const SceneObject& object);

private:
    static bool Eligible(const Component& c);
    static void Report(const std::exception& e);
};

template <class H>
bool ExecuteEvents::CanHandle(const SceneObject& object) {
    for (const auto& c : object.components())
        if (!c->IsDestroyed() && dynamic_cast<H*>(c.get()) && Eligible(*c)) return true;
    return false;
}

template <class H>
Ref<SceneObject> ExecuteEvents::GetEventHandler(const Ref<SceneObject>& root) {
    for (auto go = root; go; go = go->parentObject())
        if (CanHandle<H>(*go)) return go;
    return {};
}

template <class H>
bool ExecuteEvents::Execute(const Ref<SceneObject>& target, PointerEventData& data, void (H::*fn)(PointerEventData&)) {
    if (!target) return false;
    bool handled = false;
    // A copy: handlers may add or remove components.
    for (const auto& c : ComponentSnapshot(*target)) {
        if (c->IsDestroyed() || !Eligible(*c)) continue;
        if (auto* h = dynamic_cast<H*>(c.get())) {
            handled = true;
            try {
                (h->*fn)(data);
            } catch (const std::exception& e) {
                Report(e);
            }
        }
    }
    return handled;
}

}  // namespace engine::ui
