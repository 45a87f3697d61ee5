// Base of what a canvas draws (images, labels) and of what pointers hit. Main thread only.
//
// A graphic draws into its element's rectangle, tinted by color(). It takes pointer hits while
// raycastTarget() is set, its object is active and it is enabled; a hit then asks every enabled
// raycast filter (ICanvasRaycastFilter, see EventHandlers.h) on its object and on each parent
// up to its root canvas, and any filter that answers false refuses the hit, so that the pointer
// reaches what lies behind. One graphic per element.
#pragma once

#include "engine/core/SceneObject.h"
#include "engine/ui/Camera.h"
#include "engine/ui/Geometry.h"
#include "engine/ui/UIBehaviour.h"

namespace engine::ui {

class Canvas;
class Painter;
class RectTransform;

class Graphic : public UIBehaviour {
public:
    Color color() const noexcept { return mColor; }
    void SetColor(Color c) { mColor = c; }
    bool raycastTarget() const noexcept { return mRaycastTarget; }
    void SetRaycastTarget(bool value);

    Ref<RectTransform> rectTransform() const;
    Ref<Canvas> canvas() const;
    // Position in the draw order of the last canvas update: 0 is drawn first; -1 when not drawn.
    int depth() const noexcept { return mDepth; }

    // The filter test of a hit at a screen point (the rectangle test is the caller's): false
    // when a raycast filter on the element or a parent refuses it.
    virtual bool Raycast(Vector2 screenPoint, const Ref<Camera>& eventCamera) const;

    // Draws the graphic into `screenRect` (pixels, origin bottom-left); `scale` is the pixels
    // per local unit of the element (font sizes are in local units).
    virtual void OnDraw(Painter& painter, const Rect& screenRect, float scale) const = 0;

protected:
    Graphic() = default;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend struct UiAccess;
    Color mColor = Color::white();
    bool mRaycastTarget = true;
    int mDepth = -1;
};

}  // namespace engine::ui
