/*
 * Ties a drawable component to its object's rectangle and decides whether a screen point may hit
 * it. Awake makes sure a rectangle exists, enabling stores a raw back pointer in it, and disabling
 * or destruction takes that pointer out again.
 */
#include "engine/ui/Graphic.h"

#include "engine/ui/Canvas.h"
#include "engine/ui/ComponentSnapshot.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/RectTransform.h"
#include "ui/UiSystem.h"

namespace engine::ui {

void Graphic::SetRaycastTarget(bool value) { mRaycastTarget = value; }

Ref<RectTransform> Graphic::rectTransform() const { return RectTransform::Of(*this); }

Ref<Canvas> Graphic::canvas() const {
    auto rt = rectTransform();
    return rt ? rt->canvas() : Ref<Canvas>();
}

void Graphic::Awake() { RectTransform::GetOrAdd(sceneObject()); }

void Graphic::OnEnable() {
    if (auto rt = RectTransform::GetOrAdd(sceneObject())) rt->mGraphic = this;
    internal::UiSystem::Get().Invalidate();
}

void Graphic::OnDisable() {
    // Another graphic may have taken the slot since, so only our own pointer is cleared. A
    // repeated call through OnDestroy finds nothing left to clear.
    if (auto rt = rectTransform(); rt && rt->mGraphic == this) rt->mGraphic = nullptr;
    internal::UiSystem::Get().Invalidate();
}

void Graphic::OnDestroy() { OnDisable(); }

// Walks from this object up through its parents. The first enabled filter that rejects the point
// ends the test, and with no filter the point is accepted.
bool Graphic::Raycast(Vector2 screenPoint, const Ref<Camera>& eventCamera) const {
    for (auto go = sceneObject(); go; go = go->parentObject()) {
        for (const auto& c : ComponentSnapshot(*go)) {
            if (c->IsDestroyed()) continue;
            auto* filter = dynamic_cast<ICanvasRaycastFilter*>(c.get());
            if (!filter) continue;
            // A filter that is not a Behaviour has no enabled state, so it counts.
            if (auto* b = dynamic_cast<Behaviour*>(c.get()); b && !b->isActiveAndEnabled()) continue;
            if (!filter->IsRaycastLocationValid(screenPoint, eventCamera)) return false;
        }
        // Filters above the canvas that sorts this graphic do not apply.
        if (RectTransform* rt = internal::FindRect(*go))
            if (Canvas* c = UiAccess::CanvasOf(*rt); c && c->isActiveAndEnabled() && (c->overrideSorting() || c->isRootCanvas()))
                break;
    }
    return true;
}

}  // namespace engine::ui
