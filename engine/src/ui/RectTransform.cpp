/*
 * Lays out rectangles from anchors, pivot and size delta relative to a parent rectangle, and keeps
 * the Transform's local position in step with them. The anchored position is not stored: it is the
 * local position minus mRefPoint, the anchor point last computed in the parent. SyncChain brings
 * that point up to date from the topmost UI ancestor down, so reads and writes of positions call
 * it first, while rect() needs sizes alone and skips it. Setters then invalidate the UI system,
 * and a change of size is also told to the UI behaviours on the object.
 */
#include "engine/ui/RectTransform.h"

#include <typeinfo>

#include "engine/ui/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/ComponentSnapshot.h"
#include "engine/ui/UIBehaviour.h"
#include "ui/UiSystem.h"

namespace engine::ui {

namespace internal {
// Returns a raw pointer without taking a share in the component, so it must not outlive the
// object's hold on it. Null when there is no live RectTransform.
RectTransform* FindRect(const SceneObject& object) {
    // The Transform is always first; a RectTransform usually comes right after it.
    const auto& list = object.components();
    for (size_t i = 1; i < list.size(); ++i) {
        Component* c = list[i].get();
        if (typeid(*c) == typeid(RectTransform) && !c->IsDestroyed()) return static_cast<RectTransform*>(c);
    }
    return nullptr;
}
}  // namespace internal

namespace {

// An active root canvas decides its own rectangle: the size comes from the canvas and the pivot
// counts as the centre, so anchors, size delta and mPivot are ignored while this holds.
bool IsRootCanvasRect(const RectTransform& rt) {
    Canvas* c = UiAccess::CanvasOf(rt);
    return c && c->isActiveAndEnabled() && c->isRootCanvas();
}

template <class Hook>
void NotifyUi(const SceneObject& go, Hook hook) {
    // Walks a snapshot because a hook may add or remove components. The state is tested just
    // before each call, so a behaviour switched off by an earlier hook is passed over.
    for (const auto& c : ComponentSnapshot(go))
        if (auto* b = dynamic_cast<UIBehaviour*>(c.get()); b && b->isActiveAndEnabled() && !b->IsDestroyed()) hook(*b);
}

void NotifyDimensions(const SceneObject& go) { NotifyUi(go, [](UIBehaviour& b) { UiAccess::DimensionsChanged(b); }); }

}  // namespace

Ref<RectTransform> RectTransform::Of(const SceneObject& object) {
    for (const auto& c : object.components())
        if (typeid(*c) == typeid(RectTransform) && !c->IsDestroyed())
            return Ref<RectTransform>(std::static_pointer_cast<RectTransform>(c));
    return {};
}

Ref<RectTransform> RectTransform::Of(const Component& component) {
    auto go = component.sceneObject();
    return go ? Of(*go) : Ref<RectTransform>();
}

Ref<RectTransform> RectTransform::GetOrAdd(const Ref<SceneObject>& object) {
    if (!object) return {};
    if (auto rt = Of(*object)) return rt;
    return object->AddComponent<RectTransform>();
}

// ---- layout maths ----

Vector2 RectTransform::SizeIn(const Rect& parentRect) const {
    if (IsRootCanvasRect(*this)) return mCanvas->RootSize();
    // Anchors 0.25 to 0.75 in a parent 200 wide span 100, and a size delta of 20 makes the width
    // 120.
    return Scale(mAnchorMax - mAnchorMin, parentRect.size()) + mSizeDelta;
}

Rect RectTransform::RectIn(const Rect& parentRect) const {
    const Vector2 size = SizeIn(parentRect);
    const Vector2 pivot = IsRootCanvasRect(*this) ? Vector2{0.5f, 0.5f} : mPivot;
    return {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
}

// The point of the anchor area that the pivot falls on, in the parent's local space. In a parent
// from -100 to 100 with both anchors at 1, x is 100.
Vector2 RectTransform::RefPointIn(const Rect& parentRect) const {
    return parentRect.min() + Scale(mAnchorMin + Scale(mAnchorMax - mAnchorMin, mPivot), parentRect.size());
}

// Moves the local position by as much as the reference point has moved, which leaves the anchored
// position unchanged. If the parent grows from 200 to 300 wide about its centre, an element
// anchored to the right edge goes from reference 100 to 150 and shifts by 50. True means that the
// parent is a different one than last time.
bool RectTransform::Reconcile(const Rect& parentRect, const void* parentIdentity) const {
    if (IsRootCanvasRect(*this)) {
        mCanvas->PlaceRoot(const_cast<RectTransform&>(*this));
        mReconciled = false;  // leaving the root role starts from the local position as it is
        return false;
    }
    const Vector2 fresh = RefPointIn(parentRect);
    // On the first run or under a new parent the old reference point means nothing, so the new one
    // is adopted without moving the element; the anchored position changes instead. A first run
    // does not count as a change of parent.
    if (!mReconciled || parentIdentity != mRefParent) {
        const bool parentChanged = mReconciled;
        mRefPoint = fresh;
        mRefParent = parentIdentity;
        mReconciled = true;
        return parentChanged;
    }
    if (fresh == mRefPoint) return false;
    auto t = transform();
    if (!t) return false;
    Vector3 p = t->localPosition();
    p.x += fresh.x - mRefPoint.x;
    p.y += fresh.y - mRefPoint.y;
    t->SetLocalPosition(p);
    mRefPoint = fresh;
    return false;
}

// Returns the parent's rectangle, not this element's own; it is empty when there is no UI parent.
Rect RectTransform::SyncChain() const {
    // Self first, then the ancestors that are UI elements; reconciled from the top down. Every
    // read of a position comes here, many times a frame: chains of usual depth stay on the stack.
    constexpr size_t kInline = 32;
    const RectTransform* shallow[kInline];
    std::vector<const RectTransform*> deep;
    size_t depth = 0;
    const SceneObject* top = nullptr;
    for (const RectTransform* rt = this; rt; ++depth) {
        if (depth < kInline) {
            shallow[depth] = rt;
        } else {
            if (deep.empty()) deep.assign(shallow, shallow + kInline);
            deep.push_back(rt);
        }
        auto go = rt->sceneObject();
        auto parent = go ? go->parentObject() : Ref<SceneObject>();
        top = parent.get();
        rt = parent ? internal::FindRect(*parent) : nullptr;
    }
    const RectTransform* const* chain = depth <= kInline ? shallow : deep.data();
    Rect parentRect{};
    const void* parentId = top;
    std::vector<Ref<SceneObject>> moved;
    // Runs top down, because an element's rectangle is the input for the one below it.
    for (size_t i = depth; i-- > 0;) {
        const RectTransform* rt = chain[i];
        if (rt->Reconcile(parentRect, parentId)) moved.push_back(rt->sceneObject());
        if (i == 0) break;
        parentRect = rt->RectIn(parentRect);
        parentId = rt->sceneObject().get();
    }
    // Hooks run after the walk, as they may change the hierarchy that the raw pointers in the
    // chain refer to.
    for (const auto& go : moved)
        if (go) NotifyUi(*go, [](UIBehaviour& b) { UiAccess::ParentChanged(b); });
    return parentRect;
}

void RectTransform::Changed() { internal::UiSystem::Get().Invalidate(); }

// ---- properties ----

namespace {
// Runs a change that keeps the anchored position, and reports a change of the element's size.
template <class F>
void ChangeLayout(const RectTransform& rt, F&& change) {
    // rect() is worked out afresh on both calls, so the two readings show whether the change
    // altered the size; if not, no behaviour is told.
    const Vector2 before = rt.rect().size();
    change();
    const Vector2 after = rt.rect().size();
    if (after == before) return;
    UiAccess::NotifiedSize(rt) = after;
    if (auto go = rt.sceneObject()) NotifyDimensions(*go);
}
}  // namespace

// With anchors 0 and 1, pivot 0.5 and a parent 200 wide, raising anchorMin.x to 1 moves the
// reference point from 100 to 200 past the parent's left edge, so the local x grows by 100.
void RectTransform::SetKeepingAnchoredPosition(Vector2& field, Vector2 v) {
    ChangeLayout(*this, [&] {
        SyncChain();  // settles the anchored position under the old value
        field = v;
        SyncChain();  // moves the local position to keep it under the new one
    });
    Changed();
}

void RectTransform::SetAnchorMin(Vector2 v) { SetKeepingAnchoredPosition(mAnchorMin, v); }
void RectTransform::SetAnchorMax(Vector2 v) { SetKeepingAnchoredPosition(mAnchorMax, v); }
void RectTransform::SetPivot(Vector2 v) { SetKeepingAnchoredPosition(mPivot, v); }

void RectTransform::SetSizeDelta(Vector2 v) {
    ChangeLayout(*this, [&] { mSizeDelta = v; });
    Changed();
}

Vector2 RectTransform::anchoredPosition() const {
    SyncChain();
    auto t = transform();
    const Vector3 p = t ? t->localPosition() : Vector3{};
    return Vector2{p.x, p.y} - mRefPoint;
}

void RectTransform::SetAnchoredPosition(Vector2 v) {
    SyncChain();
    auto t = transform();
    if (!t) return;
    Vector3 p = t->localPosition();
    p.x = mRefPoint.x + v.x;
    p.y = mRefPoint.y + v.y;
    t->SetLocalPosition(p);
    Changed();
}

Vector2 RectTransform::offsetMin() const { return anchoredPosition() - Scale(mSizeDelta, mPivot); }
Vector2 RectTransform::offsetMax() const {
    return anchoredPosition() + Scale(mSizeDelta, Vector2{1, 1} - mPivot);
}

// Moves the lower-left corner and leaves the upper-right one in place. With pivot 0.5, size delta
// 100 and position 0, going from -50 to -30 gives a size delta of 80 and position 10, so offsetMax
// stays 50.
void RectTransform::SetOffsetMin(Vector2 v) {
    const Vector2 offset = v - offsetMin();
    const Vector2 ap = anchoredPosition();
    SetSizeDelta(mSizeDelta - offset);
    SetAnchoredPosition(ap + Scale(offset, Vector2{1, 1} - mPivot));
}

void RectTransform::SetOffsetMax(Vector2 v) {
    const Vector2 offset = v - offsetMax();
    const Vector2 ap = anchoredPosition();
    SetSizeDelta(mSizeDelta + offset);
    SetAnchoredPosition(ap + Scale(offset, mPivot));
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
    const Rect parent = SyncChain();
    Vector2 sd = mSizeDelta;
    if (axis == Axis::Horizontal)
        sd.x = size - parent.width * (mAnchorMax.x - mAnchorMin.x);
    else
        sd.y = size - parent.height * (mAnchorMax.y - mAnchorMin.y);
    SetSizeDelta(sd);
}

Vector3 RectTransform::localPosition() const {
    SyncChain();
    auto t = transform();
    return t ? t->localPosition() : Vector3{};
}

void RectTransform::SetLocalPosition(Vector3 v) {
    SyncChain();
    if (auto t = transform()) t->SetLocalPosition(v);
    Changed();
}

Vector3 RectTransform::localScale() const {
    auto t = transform();
    return t ? t->localScale() : Vector3::one();
}

void RectTransform::SetLocalScale(Vector3 v) {
    if (auto t = transform()) t->SetLocalScale(v);
    Changed();
}

Rect RectTransform::rect() const {
    Rect parent{};
    if (auto p = parentRect()) parent = p->rect();
    return RectIn(parent);
}

std::array<Vector3, 4> RectTransform::GetLocalCorners() const {
    const Rect r = rect();
    return {Vector3{r.xMin(), r.yMin(), 0}, Vector3{r.xMin(), r.yMax(), 0}, Vector3{r.xMax(), r.yMax(), 0},
            Vector3{r.xMax(), r.yMin(), 0}};
}

std::array<Vector3, 4> RectTransform::GetWorldCorners() const {
    SyncChain();
    auto corners = GetLocalCorners();
    for (auto& c : corners) c = TransformPoint(c);
    return corners;
}

Vector3 RectTransform::TransformPoint(Vector3 local) const {
    SyncChain();
    auto t = transform();
    if (!t) return local;
    return t->position() + Vector3::Scale(t->lossyScale(), local);
}

Vector3 RectTransform::InverseTransformPoint(Vector3 world) const {
    SyncChain();
    auto t = transform();
    if (!t) return world;
    return Vector3::InverseScale(world - t->position(), t->lossyScale());
}

Ref<RectTransform> RectTransform::parentRect() const {
    auto go = sceneObject();
    auto parent = go ? go->parentObject() : Ref<SceneObject>();
    return parent ? Of(*parent) : Ref<RectTransform>();
}

// Keeping the world position lets the anchored position change with the new parent; otherwise the
// anchored position is read under the old parent and set again under the new one.
void RectTransform::SetParent(const Ref<Transform>& parent, bool worldPositionStays) {
    ThrowIfDestroyed();
    auto t = transform();
    if (!t) return;
    if (worldPositionStays) {
        t->SetParent(parent, true);
        SyncChain();
    } else {
        const Vector2 ap = anchoredPosition();
        t->SetParent(parent, false);
        SetAnchoredPosition(ap);
    }
    Changed();
}

// Starts at the object itself and returns the nearest canvas that is active and enabled, passing
// over inactive ones on the way.
Ref<Canvas> RectTransform::canvas() const {
    for (auto go = sceneObject(); go; go = go->parentObject())
        if (RectTransform* rt = internal::FindRect(*go))
            if (rt->mCanvas && rt->mCanvas->isActiveAndEnabled()) return RefTo(rt->mCanvas);
    return {};
}

// ---- driven rectangles ----

void DrivenRectTransformTracker::Add(const Ref<Object>& driver, const Ref<RectTransform>& rect,
                                     DrivenTransformProperties properties) {
    // Properties add up over calls for one rectangle, while the driver is the last one given.
    if (!rect) return;
    rect->mDrivenBy = driver;
    rect->mDriven = rect->mDriven | properties;
    mRects.push_back(rect);
}

void DrivenRectTransformTracker::Clear() {
    for (const auto& rect : mRects) {
        rect->mDrivenBy.reset();
        rect->mDriven = DrivenTransformProperties::None;
    }
    mRects.clear();
}

// ---- screen conversions ----

bool RectTransformUtility::ScreenPointToWorldPointInRectangle(const Ref<RectTransform>& rect, Vector2 screenPoint,
                                                              const Ref<Camera>& camera, Vector3& worldPoint) {
    worldPoint = {};
    if (!rect) return false;
    const Vector3 world = camera ? camera->ScreenToWorldPoint({screenPoint.x, screenPoint.y, 0})
                                 : Vector3{screenPoint.x, screenPoint.y, 0};
    auto t = rect->transform();
    if (!t) return false;
    rect->SyncChain();
    const Vector3 s = t->lossyScale();
    // A scale of zero cannot be inverted to a local point, so the conversion fails and the output
    // stays zero.
    if (s.x == 0 || s.y == 0) return false;
    worldPoint = {world.x, world.y, t->position().z};
    return true;
}

bool RectTransformUtility::ScreenPointToLocalPointInRectangle(const Ref<RectTransform>& rect, Vector2 screenPoint,
                                                              const Ref<Camera>& camera, Vector2& localPoint) {
    localPoint = {};
    Vector3 world;
    if (!ScreenPointToWorldPointInRectangle(rect, screenPoint, camera, world)) return false;
    const Vector3 local = rect->InverseTransformPoint(world);
    localPoint = {local.x, local.y};
    return true;
}

bool RectTransformUtility::RectangleContainsScreenPoint(const Ref<RectTransform>& rect, Vector2 screenPoint,
                                                        const Ref<Camera>& camera) {
    Vector2 local;
    return ScreenPointToLocalPointInRectangle(rect, screenPoint, camera, local) && rect->rect().Contains(local);
}

Vector2 RectTransformUtility::WorldToScreenPoint(const Ref<Camera>& camera, Vector3 world) {
    if (!camera) return {world.x, world.y};
    const Vector3 s = camera->WorldToScreenPoint(world);
    return {s.x, s.y};
}

}  // namespace engine::ui
