// The UI layout pass: elements that asked to be rebuilt are called in stages at the next canvas
// update (the end of the frame, or Canvas::ForceUpdateCanvases), before the geometry pass draws
// and hit-tests the result. Main thread only.
//
// Stages of one pass, each run over every element queued for layout before the next begins:
//   Prelayout    elements cache what their layout step needs
//   Layout       layout rebuilders (LayoutRebuilder.h) run the controllers' horizontal, then
//                vertical steps
//   PostLayout   elements read the finished layout
// then LayoutComplete on each of them, and the queue is empty. Elements queued for a graphic
// rebuild then get PreRender and LatePreRender, then GraphicUpdateComplete.
//
// Elements are called outer first (fewer ancestors first), ties in the order they were queued.
// An element that registers while a pass runs is queued for the next pass. An element that is an
// engine object is skipped once destroyed, even if it never unregistered; one that throws is
// reported on the console and the pass goes on.
#pragma once

#include "engine/core/SceneObject.h"

namespace engine::ui {

enum class CanvasUpdate { Prelayout = 0, Layout = 1, PostLayout = 2, PreRender = 3, LatePreRender = 4 };

class ICanvasElement {
public:
    virtual ~ICanvasElement() = default;
    virtual void Rebuild(CanvasUpdate executing) = 0;
    // The element's transform (its depth orders the pass); null when it has none.
    virtual Ref<Transform> transform() const = 0;
    virtual void LayoutComplete() = 0;
    virtual void GraphicUpdateComplete() = 0;
    // True once the element must no longer be called.
    virtual bool IsDestroyed() const = 0;
};

class CanvasUpdateRegistry {
public:
    // Queue the element for the next layout (or graphic) pass; once per pass however often it
    // is called. False when the element is already queued.
    static bool RegisterCanvasElementForLayoutRebuild(ICanvasElement* element);
    static bool RegisterCanvasElementForGraphicRebuild(ICanvasElement* element);
    // Removes the element from both queues (safe during a pass: it is not called again).
    static void UnRegisterCanvasElementForRebuild(ICanvasElement* element);
    // True while the layout stages of a pass run.
    static bool IsRebuildingLayout();
    static bool IsRebuildingGraphics();
    // Queued for the coming layout pass.
    static bool IsQueuedForLayout(const ICanvasElement* element);
};

}  // namespace engine::ui
