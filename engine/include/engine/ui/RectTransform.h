// The rectangle of a UI element, laid out in its parent's rectangle by anchors, pivot, size delta
// and anchored position. Main thread only.
//
// A UI element is a scene object with a RectTransform component beside its Transform. The
// Transform keeps the element's local position and scale (so code that moves or scales a
// Transform, such as a press animation, moves the element); the RectTransform adds the layout:
//   anchors     anchorMin/anchorMax, fractions of the parent rectangle; equal anchors pin a
//               point, different ones stretch the element with its parent
//   sizeDelta   size minus the anchors' span (the size itself when the anchors meet)
//   pivot       the fraction of the element's own rectangle that sits at its position
//   anchoredPosition   the pivot's offset from the anchor reference point (the anchors' span
//               interpolated by the pivot); local position = reference point + anchoredPosition
// When the parent's rectangle, the anchors or the pivot change, the anchored position is kept
// and the local position follows, as editors expect of anchored layouts. A root canvas drives
// its own RectTransform to cover the screen (see Canvas.h).
//
// rect() is in the element's local space, around its pivot; world corners go through the
// Transform's world position and scale (the engine's transforms have no rotation). y grows
// upwards.
#pragma once

#include <array>
#include <cstdint>

#include "engine/core/SceneObject.h"
#include "engine/ui/Geometry.h"

namespace engine::ui {

class Canvas;
class Graphic;

// Which of a rectangle's values a layout controller drives (bookkeeping for controllers that
// set rectangles every layout pass, so that other code knows not to set them itself).
enum class DrivenTransformProperties : uint32_t {
    None = 0,
    AnchoredPositionX = 1 << 1,
    AnchoredPositionY = 1 << 2,
    AnchorMinX = 1 << 3,
    AnchorMinY = 1 << 4,
    AnchorMaxX = 1 << 5,
    AnchorMaxY = 1 << 6,
    SizeDeltaX = 1 << 7,
    SizeDeltaY = 1 << 8,
    PivotX = 1 << 9,
    PivotY = 1 << 10,
    ScaleX = 1 << 11,
    ScaleY = 1 << 12,
    All = 0xFFFFFFFFu,
};
constexpr DrivenTransformProperties operator|(DrivenTransformProperties a, DrivenTransformProperties b) {
    return static_cast<DrivenTransformProperties>(static_cast<uint32_t>(a) | static_cast<uint32_t>(b));
}

class RectTransform final : public Component {
public:
    enum class Axis { Horizontal = 0, Vertical = 1 };
    enum class Edge { Left = 0, Right = 1, Top = 2, Bottom = 3 };

    // The element's RectTransform, or null when the object is not a UI element.
    static Ref<RectTransform> Of(const SceneObject& object);
    static Ref<RectTransform> Of(const Component& component);
    // The object's RectTransform, added when missing.
    static Ref<RectTransform> GetOrAdd(const Ref<SceneObject>& object);

    Vector2 anchorMin() const noexcept { return mAnchorMin; }
    void SetAnchorMin(Vector2 v);
    Vector2 anchorMax() const noexcept { return mAnchorMax; }
    void SetAnchorMax(Vector2 v);
    Vector2 pivot() const noexcept { return mPivot; }
    void SetPivot(Vector2 v);
    Vector2 sizeDelta() const noexcept { return mSizeDelta; }
    void SetSizeDelta(Vector2 v);
    Vector2 anchoredPosition() const;
    void SetAnchoredPosition(Vector2 v);
    // Lower-left and upper-right corners relative to the anchors.
    Vector2 offsetMin() const;
    void SetOffsetMin(Vector2 v);
    Vector2 offsetMax() const;
    void SetOffsetMax(Vector2 v);
    // Makes the size on one axis `size` without touching the anchors.
    void SetSizeWithCurrentAnchors(Axis axis, float size);

    // Local position and scale of the element (its Transform's).
    Vector3 localPosition() const;
    void SetLocalPosition(Vector3 v);
    Vector3 localScale() const;
    void SetLocalScale(Vector3 v);

    // The element's rectangle in its own local space (x, y = -pivot * size).
    Rect rect() const;
    // Corners in the order bottom-left, top-left, top-right, bottom-right.
    std::array<Vector3, 4> GetLocalCorners() const;
    std::array<Vector3, 4> GetWorldCorners() const;
    Vector3 TransformPoint(Vector3 local) const;
    Vector3 InverseTransformPoint(Vector3 world) const;

    // The parent's RectTransform, or null when the parent is not a UI element (or there is none).
    Ref<RectTransform> parentRect() const;
    // Reparents the element. Without worldPositionStays the anchored position, anchors and size
    // delta are kept (the element is laid out in its new parent as it was in the old one).
    void SetParent(const Ref<Transform>& parent, bool worldPositionStays = true);

    // The canvas that draws this element: the nearest enabled canvas on it or above it.
    Ref<Canvas> canvas() const;

    // Driven-rectangle bookkeeping (see DrivenRectTransformTracker).
    Ref<Object> drivenByObject() const { return mDrivenBy; }
    DrivenTransformProperties drivenProperties() const noexcept { return mDriven; }

private:
    friend class Canvas;
    friend class Graphic;
    friend class DrivenRectTransformTracker;
    friend class RectTransformUtility;
    friend struct UiAccess;

    // Size from the parent's rectangle and the anchors (a root canvas: the screen's).
    Vector2 SizeIn(const Rect& parentRect) const;
    Rect RectIn(const Rect& parentRect) const;
    Vector2 RefPointIn(const Rect& parentRect) const;
    // Moves the local position so that the anchored position stays put after the parent's
    // rectangle changed; a new parent keeps the local position instead. True when the parent
    // changed since the last call (the caller tells the element's UI components).
    bool Reconcile(const Rect& parentRect, const void* parentIdentity) const;
    // Reconciles this element and its ancestors, top-down; returns the parent's rectangle.
    Rect SyncChain() const;
    void Changed();
    void SetKeepingAnchoredPosition(Vector2& field, Vector2 v);

    Vector2 mAnchorMin{0.5f, 0.5f};
    Vector2 mAnchorMax{0.5f, 0.5f};
    Vector2 mPivot{0.5f, 0.5f};
    Vector2 mSizeDelta{100, 100};
    // The anchor reference point the local position was last reconciled with, and against
    // which parent.
    mutable Vector2 mRefPoint{};
    mutable const void* mRefParent = nullptr;
    mutable bool mReconciled = false;
    // The size the dimension-change hook was last told about.
    mutable Vector2 mNotifiedSize{-1, -1};
    // Canvas and graphic on this object, registered while they are enabled.
    Canvas* mCanvas = nullptr;
    Graphic* mGraphic = nullptr;
    Ref<Object> mDrivenBy;
    DrivenTransformProperties mDriven = DrivenTransformProperties::None;
};

// Records which rectangles a layout controller drives. Clear() releases them all.
class DrivenRectTransformTracker {
public:
    void Add(const Ref<Object>& driver, const Ref<RectTransform>& rect, DrivenTransformProperties properties);
    void Clear();

private:
    std::vector<Ref<RectTransform>> mRects;
};

class Camera;

// Conversions between screen points (pixels, origin bottom-left) and UI rectangles.
class RectTransformUtility {
public:
    // The point of the rectangle's local space under the screen point, seen through `camera`
    // (null for a screen-space overlay canvas). False when the rectangle is missing, destroyed
    // or collapsed to zero scale.
    static bool ScreenPointToLocalPointInRectangle(const Ref<RectTransform>& rect, Vector2 screenPoint,
                                                   const Ref<Camera>& camera, Vector2& localPoint);
    static bool ScreenPointToWorldPointInRectangle(const Ref<RectTransform>& rect, Vector2 screenPoint,
                                                   const Ref<Camera>& camera, Vector3& worldPoint);
    static bool RectangleContainsScreenPoint(const Ref<RectTransform>& rect, Vector2 screenPoint,
                                             const Ref<Camera>& camera);
    static Vector2 WorldToScreenPoint(const Ref<Camera>& camera, Vector3 world);
};

}  // namespace engine::ui
