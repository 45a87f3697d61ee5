/*
 * Holds the settings of a UI canvas and derives its scale, size and placement from the screen.
 * Setters store a value and invalidate the shared UiSystem, whose CanvasUpdate runs at the end of
 * each frame from a routine, or at once through ForceUpdateCanvases. For nested canvases, scale
 * and camera come from the root, the topmost active canvas above.
 */
#include "engine/ui/Canvas.h"

#include <cmath>

#include "engine/core/Screen.h"
#include "ui/UiSystem.h"

namespace engine::ui {

namespace {

// Keeps the canvas geometry and layout current once per frame, after every LateUpdate.
Routine CanvasUpdateLoop(Ref<Canvas> canvas) {
    // Tested again every frame, so the routine ends once the reference no longer yields a canvas.
    while (canvas) {
        co_await WaitForEndOfFrame{};
        internal::UiSystem::Get().CanvasUpdate(false);
    }
}

}  // namespace

void Canvas::Awake() { mRect = RectTransform::GetOrAdd(sceneObject()); }

void Canvas::OnEnable() {
    if (!mRect) mRect = RectTransform::GetOrAdd(sceneObject());
    mRect->mCanvas = this;
    internal::UiSystem::Get().RegisterCanvas(this);
    // Disabling the component keeps its routine; deactivating its object stops it.
    if (!mUpdateLoop.IsRunning()) mUpdateLoop = StartCoroutine(CanvasUpdateLoop(RefTo(this)));
}

void Canvas::OnDisable() {
    // Cleared only if it still points here, so a canvas that has since taken over the rect keeps
    // its link.
    if (mRect && mRect->mCanvas == this) mRect->mCanvas = nullptr;
    internal::UiSystem::Get().UnregisterCanvas(this);
}

void Canvas::OnDestroy() { internal::UiSystem::Get().UnregisterCanvas(this); }

void Canvas::SetRenderMode(RenderMode mode) {
    mRenderMode = mode;
    internal::UiSystem::Get().Invalidate();
}

Ref<Camera> Canvas::worldCamera() const {
    auto root = rootCanvas();
    // The root's mode and camera decide; a nested canvas's own values have no effect here.
    const Canvas* c = root ? root.get() : this;
    return c->mRenderMode == RenderMode::ScreenSpaceCamera ? c->mWorldCamera : Ref<Camera>();
}

void Canvas::SetWorldCamera(const Ref<Camera>& camera) {
    mWorldCamera = camera;
    internal::UiSystem::Get().Invalidate();
}

void Canvas::SetReferenceResolution(Vector2 v) {
    mReferenceResolution = v;
    internal::UiSystem::Get().Invalidate();
}

void Canvas::SetMatchWidthOrHeight(float v) {
    // 0 follows the width, 1 the height, and values between blend the two.
    mMatch = Clamp01(v);
    internal::UiSystem::Get().Invalidate();
}

void Canvas::SetScaleFactor(float v) {
    // Zero and negative values leave the old factor in place, as RootSize divides by the scale.
    if (v > 0) mScaleFactor = v;
    internal::UiSystem::Get().Invalidate();
}

float Canvas::scaleFactor() const {
    auto root = rootCanvas();
    const Canvas* c = root ? root.get() : this;
    const Vector2 ref = c->mReferenceResolution;
    // A reference resolution without a positive width and height turns screen-based scaling off,
    // and the fixed factor applies.
    if (ref.x > 0 && ref.y > 0) {
        const float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
        // The logarithm of zero would be infinite.
        if (w <= 0 || h <= 0) return c->mScaleFactor;
        const float logW = std::log2(w / ref.x), logH = std::log2(h / ref.y);
        // Blending logarithms lets opposite ratios cancel: at twice the reference width, half its
        // height and a match of 0.5, the scale is exp2(0) = 1, where a plain average would give
        // 1.25.
        return std::exp2(Lerp(logW, logH, c->mMatch));
    }
    return c->mScaleFactor;
}

void Canvas::SetSortingOrder(int order) {
    mSortingOrder = order;
    internal::UiSystem::Get().Invalidate();
}

void Canvas::SetOverrideSorting(bool value) {
    mOverrideSorting = value;
    internal::UiSystem::Get().Invalidate();
}

bool Canvas::isRootCanvas() const {
    auto go = sceneObject();
    if (!go) return true;
    for (auto p = go->parentObject(); p; p = p->parentObject())
        if (RectTransform* rt = internal::FindRect(*p))
            if (Canvas* c = UiAccess::CanvasOf(*rt); c && c->isActiveAndEnabled()) return false;
    return true;
}

Ref<Canvas> Canvas::rootCanvas() const {
    const Canvas* found = this;
    auto go = sceneObject();
    // Goes on after a hit, so the topmost active canvas wins; inactive ones are passed over.
    for (auto p = go ? go->parentObject() : Ref<SceneObject>(); p; p = p->parentObject())
        if (RectTransform* rt = internal::FindRect(*p))
            if (Canvas* c = UiAccess::CanvasOf(*rt); c && c->isActiveAndEnabled()) found = c;
    return RefTo(const_cast<Canvas*>(found));
}

Ref<RectTransform> Canvas::rectTransform() const { return mRect; }

Vector2 Canvas::RootSize() const {
    const float s = scaleFactor();
    return {static_cast<float>(Screen::width()) / s, static_cast<float>(Screen::height()) / s};
}

void Canvas::PlaceRoot(RectTransform& rt) const {
    auto t = rt.transform();
    if (!t) return;
    const float s = scaleFactor();
    // Without a camera one world unit is one pixel, and the canvas is centred on the screen.
    Vector3 position{Screen::width() / 2.0f, Screen::height() / 2.0f, 0};
    Vector3 scale{s, s, 1};
    if (mRenderMode == RenderMode::ScreenSpaceCamera && mWorldCamera) {
        const float upp = mWorldCamera->UnitsPerPixel();
        auto camT = mWorldCamera->transform();
        const Vector3 c = camT ? camT->position() : Vector3{};
        position = {c.x, c.y, c.z};
        // Makes the canvas fill the camera's view. With scale 2, 1000 pixels of height and
        // orthographic size 5, the root is 500 units high and scaled by 0.02, which gives the 10
        // units the camera sees.
        scale = {s * upp, s * upp, 1};
    }
    auto parent = t->parent();
    const Vector3 parentScale = parent ? parent->lossyScale() : Vector3::one();
    if (!(t->position() == position)) t->SetPosition(position);
    // Divides out the parent's scale, so the canvas ends up at the intended world scale under any
    // parent without a zero scale.
    t->SetLocalScale(Vector3::InverseScale(scale, parentScale));
}

void Canvas::ForceUpdateCanvases() { internal::UiSystem::Get().CanvasUpdate(true); }

UiEvent<>& Canvas::willRenderCanvases() {
    // One event for all canvases, created on first use.
    static UiEvent<> event;
    return event;
}

}  // namespace engine::ui
