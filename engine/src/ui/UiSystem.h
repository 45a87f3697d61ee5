// The UI's shared state: enabled canvases, and the flat list of what they draw, in draw order,
// with each graphic's rectangle on the screen. The list is rebuilt at most once per frame (at
// its first use) unless a UI setter invalidates it, and at every canvas update. Entries keep
// their graphics' memory alive; users check IsDestroyed. Internal to engine/.
#pragma once

#include <memory>
#include <vector>

#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace engine::ui {

// Access to the UI classes' private state for the engine's own UI code.
struct UiAccess {
    static Canvas* CanvasOf(const RectTransform& rt) { return rt.mCanvas; }
    static Graphic* GraphicOf(const RectTransform& rt) { return rt.mGraphic; }
    static void SetDepth(Graphic& g, int depth) { g.mDepth = depth; }
    static Rect RectIn(const RectTransform& rt, const Rect& parent) { return rt.RectIn(parent); }
    static bool Reconcile(const RectTransform& rt, const Rect& parent, const void* id) { return rt.Reconcile(parent, id); }
    static void PlaceRoot(const Canvas& c, RectTransform& rt) { c.PlaceRoot(rt); }
    static void DimensionsChanged(UIBehaviour& b) { b.OnRectTransformDimensionsChange(); }
    static Vector2& NotifiedSize(const RectTransform& rt) { return rt.mNotifiedSize; }
    static void ParentChanged(UIBehaviour& b) { b.OnTransformParentChanged(); }
};

namespace internal {

struct DrawItem {
    std::shared_ptr<Graphic> graphic;
    SceneObject* object = nullptr;
    Rect screen;          // pixels, origin bottom-left
    float scale = 1;      // pixels per local unit
    Camera* camera = nullptr;  // the canvas's event camera (null: overlay)
    int sortingOrder = 0;
    uint32_t layer = 0;   // the canvas layer it was collected in (internal to the rebuild)
};

class UiSystem {
public:
    static UiSystem& Get();

    void RegisterCanvas(Canvas* canvas);
    void UnregisterCanvas(Canvas* canvas);
    const std::vector<Canvas*>& canvases() const { return mCanvases; }

    // The draw list, rebuilt first when stale.
    const std::vector<DrawItem>& Items();
    void Invalidate() noexcept { mDirty = true; }
    void Rebuild();
    // willRenderCanvases, then a rebuild; once per frame unless forced. True when it ran.
    bool CanvasUpdate(bool force);
    Ref<Camera> CameraRef(const Camera* camera) const;

private:
    std::vector<Canvas*> mCanvases;
    std::vector<DrawItem> mItems;
    std::vector<DrawItem> mScratch;  // kept between rebuilds for its capacity
    std::vector<Canvas*> mRoots;     // scratch of a rebuild, kept for its capacity
    std::vector<int> mLayers;        // the same
    std::vector<Ref<Camera>> mCameras;
    int64_t mBuiltFrame = -1;
    int64_t mUpdatedFrame = -1;
    bool mDirty = true;
    bool mUpdating = false;
};

// The RectTransform among an object's components (null when none), without a dynamic cast.
RectTransform* FindRect(const SceneObject& object);

}  // namespace internal
}  // namespace engine::ui
