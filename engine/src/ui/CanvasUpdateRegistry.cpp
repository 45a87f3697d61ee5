/*
 * Gathers the UI elements that ask for a rebuild and rebuilds them when the canvas raises its
 * event before rendering. Registration puts an element in a layout or a graphics queue, and the
 * first registration also hooks the update to that event. An update runs the whole layout pass
 * before the graphics pass, so a graphic queued by a layout step is still handled in the same
 * update, while a layout queued by a graphic waits for the next one. The state is one shared
 * static without a lock, so the calls have to come from one thread.
 */
#include "engine/ui/CanvasUpdateRegistry.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Console.h"
#include "engine/ui/Canvas.h"

namespace engine::ui {

namespace {

// An expired weak handle looks the same as one never set, so `isObject` tells a freed engine
// object from an element that never was one.
struct Entry {
    ICanvasElement* element = nullptr;  // null once unregistered during a pass
    std::weak_ptr<Object> object;       // set when the element is an engine object
    bool isObject = false;
    int depth = 0;
    uint64_t order = 0;
};

// Tests the weak handle before touching the raw pointer, which may dangle once the object is
// freed. An element that is not an engine object has only the raw pointer, so it must unregister
// before it is freed.
bool Alive(const Entry& e) {
    if (!e.element) return false;
    if (e.isObject) {
        auto o = e.object.lock();
        if (!o || o->IsDestroyed()) return false;
    }
    return !e.element->IsDestroyed();
}

// Counts the ancestors: a root gives 0, its grandchild 2. An element without a transform also
// gives 0.
int DepthOf(const ICanvasElement& element) {
    int depth = 0;
    auto t = element.transform();
    for (auto p = t ? t->parent() : Ref<Transform>(); p; p = p->parent()) ++depth;
    return depth;
}

// One kind of queue (layout or graphics). `queued` collects registrations; a pass swaps it into
// `running`, so that registrations made by the elements it calls wait for the next pass. Both
// keep their capacity, so that a pass allocates nothing once the queues have grown.
struct Queue {
    std::vector<Entry> queued;
    std::vector<Entry> running;
    // True only during the Rebuild stages, not during the completion calls that follow them.
    bool passRunning = false;

    bool Contains(const std::vector<Entry>& list, const ICanvasElement* element) const {
        return std::any_of(list.begin(), list.end(), [element](const Entry& e) { return e.element == element; });
    }

    // Looks for duplicates in `queued` only, so an element can ask for another rebuild while the
    // running pass still holds it. Null and duplicates give false.
    bool Add(ICanvasElement* element, uint64_t order) {
        if (!element || Contains(queued, element)) return false;
        Entry e;
        e.element = element;
        if (auto* o = dynamic_cast<Object*>(element)) {
            e.object = o->weak_from_this();
            e.isObject = !e.object.expired();
        }
        e.order = order;
        queued.push_back(std::move(e));
        return true;
    }

    void Remove(ICanvasElement* element) {
        queued.erase(std::remove_if(queued.begin(), queued.end(), [element](const Entry& e) { return e.element == element; }),
                     queued.end());
        // The entry is nulled, not erased: ForEach may be walking this list, and a shift would
        // make it skip an element.
        for (auto& e : running)
            if (e.element == element) e.element = nullptr;
    }

    // Moves the queue into `running`, drops what is gone and orders the rest outer first.
    void Begin() {
        running.swap(queued);
        queued.clear();
        running.erase(std::remove_if(running.begin(), running.end(), [](const Entry& e) { return !Alive(e); }),
                      running.end());
        // Depth is read at the start of the pass, since an element may have been moved to another
        // parent after it registered. Depth 1 with order 7 then runs before depth 2 with order 3;
        // equal depths keep the order of registration.
        for (auto& e : running) e.depth = DepthOf(*e.element);
        std::sort(running.begin(), running.end(),
                  [](const Entry& a, const Entry& b) { return a.depth != b.depth ? a.depth < b.depth : a.order < b.order; });
    }

    template <class F>
    void ForEach(F&& f) {
        // By index: an element may unregister others (their entries turn null) while it runs.
        for (size_t i = 0; i < running.size(); ++i) {
            Entry& e = running[i];
            if (!Alive(e)) continue;
            // One element's exception is logged and the others still run, which also lets
            // PerformUpdate reach the lines that reset its state.
            try {
                f(*e.element);
            } catch (const std::exception& ex) {
                Debug::LogException(ex);
            }
        }
    }
};

struct Registry {
    Queue layout;
    Queue graphics;
    // Grows even when Add refuses the element. The gaps do no harm, as the numbers are only
    // compared.
    uint64_t nextOrder = 0;
    bool hooked = false;
};

Registry& Get() {
    static Registry registry;
    return registry;
}

// Each stage visits all elements of the pass before the next stage begins, so a later stage can
// rely on what the earlier one did to parents and children alike.
void PerformUpdate() {
    Registry& r = Get();
    if (!r.layout.queued.empty()) {
        r.layout.Begin();
        r.layout.passRunning = true;
        for (CanvasUpdate stage : {CanvasUpdate::Prelayout, CanvasUpdate::Layout, CanvasUpdate::PostLayout})
            r.layout.ForEach([stage](ICanvasElement& e) { e.Rebuild(stage); });
        // Reset before the completion calls, so IsRebuildingLayout already answers false inside
        // LayoutComplete.
        r.layout.passRunning = false;
        r.layout.ForEach([](ICanvasElement& e) { e.LayoutComplete(); });
        r.layout.running.clear();
    }
    if (!r.graphics.queued.empty()) {
        r.graphics.Begin();
        r.graphics.passRunning = true;
        for (CanvasUpdate stage : {CanvasUpdate::PreRender, CanvasUpdate::LatePreRender})
            r.graphics.ForEach([stage](ICanvasElement& e) { e.Rebuild(stage); });
        r.graphics.passRunning = false;
        r.graphics.ForEach([](ICanvasElement& e) { e.GraphicUpdateComplete(); });
        r.graphics.running.clear();
    }
}

Registry& Hooked() {
    Registry& r = Get();
    // The listener is added once; a second one would run the update twice per event.
    if (!r.hooked) {
        r.hooked = true;
        Canvas::willRenderCanvases().AddListener([] { PerformUpdate(); });
    }
    return r;
}

}  // namespace

bool CanvasUpdateRegistry::RegisterCanvasElementForLayoutRebuild(ICanvasElement* element) {
    Registry& r = Hooked();
    return r.layout.Add(element, r.nextOrder++);
}

bool CanvasUpdateRegistry::RegisterCanvasElementForGraphicRebuild(ICanvasElement* element) {
    Registry& r = Hooked();
    return r.graphics.Add(element, r.nextOrder++);
}

// May be called from inside a rebuild: a waiting entry is removed, and one in the running pass is
// skipped from then on.
void CanvasUpdateRegistry::UnRegisterCanvasElementForRebuild(ICanvasElement* element) {
    Registry& r = Get();
    r.layout.Remove(element);
    r.graphics.Remove(element);
}

bool CanvasUpdateRegistry::IsRebuildingLayout() { return Get().layout.passRunning; }
bool CanvasUpdateRegistry::IsRebuildingGraphics() { return Get().graphics.passRunning; }

// Looks at waiting entries only. An element in the running pass counts only if it has registered
// again.
bool CanvasUpdateRegistry::IsQueuedForLayout(const ICanvasElement* element) {
    const Queue& q = Get().layout;
    return q.Contains(q.queued, element);
}

}  // namespace engine::ui
