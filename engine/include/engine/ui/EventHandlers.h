// The pointer event record and the interfaces through which components receive pointer events
// (see EventSystem.h for when each is sent). A component implements an interface next to its
// component base; the event system sends an event to the first object, from the one under the
// pointer up through its parents, that has an enabled component implementing the interface,
// and calls every such component on that object. Main thread only.
#pragma once

#include "engine/core/SceneObject.h"
#include "engine/ui/Camera.h"

namespace engine::ui {

// What a pointer hit: the object of the topmost graphic that took the hit.
struct RaycastResult {
    Ref<SceneObject> sceneObject;
    int depth = -1;           // draw-order position of the graphic
    int sortingOrder = 0;     // of its canvas
    Vector2 screenPosition;
    Ref<Camera> eventCamera;  // the canvas's camera, null for an overlay canvas
    bool isValid() const { return static_cast<bool>(sceneObject); }
};

// The record of one pointer (a mouse button or a finger) while it is tracked. Positions are
// screen pixels, origin bottom-left.
class PointerEventData {
public:
    enum class InputButton { Left = 0, Right = 1, Middle = 2 };

    int pointerId = 0;               // -1, -2, -3: mouse left, right, middle; 0 and up: fingers
    InputButton button = InputButton::Left;
    Vector2 position;                // now
    Vector2 delta;                   // since the previous event of this pointer
    Vector2 pressPosition;           // where the press began
    Vector2 scrollDelta;             // wheel steps of a scroll event (y up)
    Ref<Camera> pressEventCamera;    // camera of the canvas that took the press
    Ref<Camera> enterEventCamera;    // camera of the canvas under the pointer now
    RaycastResult pointerCurrentRaycast;
    RaycastResult pointerPressRaycast;
    Ref<SceneObject> pointerPress;    // the object that received the pointer-down (or could click)
    Ref<SceneObject> rawPointerPress; // the object that was hit at the press
    Ref<SceneObject> lastPress;       // the previous pointerPress, for click counting
    Ref<SceneObject> pointerDrag;     // the object that receives drag events
    bool eligibleForClick = false;
    bool dragging = false;
    bool useDragThreshold = true;     // a potential-drag handler may clear it to drag at once
    int clickCount = 0;
    float clickTime = 0;              // unscaled time of the last press
    bool used = false;

    void Use() { used = true; }
    bool IsPointerMoving() const { return delta.x * delta.x + delta.y * delta.y > 0; }
    bool IsScrolling() const { return scrollDelta.x * scrollDelta.x + scrollDelta.y * scrollDelta.y > 0; }
};

class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(PointerEventData& eventData) = 0;
};
class IPointerUpHandler {
public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(PointerEventData& eventData) = 0;
};
class IPointerClickHandler {
public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(PointerEventData& eventData) = 0;
};
class IInitializePotentialDragHandler {
public:
    virtual ~IInitializePotentialDragHandler() = default;
    virtual void OnInitializePotentialDrag(PointerEventData& eventData) = 0;
};
class IBeginDragHandler {
public:
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(PointerEventData& eventData) = 0;
};
class IDragHandler {
public:
    virtual ~IDragHandler() = default;
    virtual void OnDrag(PointerEventData& eventData) = 0;
};
class IEndDragHandler {
public:
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(PointerEventData& eventData) = 0;
};
class IScrollHandler {
public:
    virtual ~IScrollHandler() = default;
    virtual void OnScroll(PointerEventData& eventData) = 0;
};

// A component on an element (or on a parent of it) that may refuse a pointer hit: answering
// false lets the pointer reach what lies behind the element.
class ICanvasRaycastFilter {
public:
    virtual ~ICanvasRaycastFilter() = default;
    virtual bool IsRaycastLocationValid(Vector2 screenPoint, const Ref<Camera>& eventCamera) = 0;
};

}  // namespace engine::ui
