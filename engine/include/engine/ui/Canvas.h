// The root of a tree of UI elements: it places and scales its RectTransform on the screen and
// orders what its elements draw and which of them a pointer hits. Main thread only.
//
// A root canvas (no enabled canvas above it) covers the screen: its RectTransform is driven to
// the screen size divided by scaleFactor(), with its pivot at the centre. With a reference
// resolution, the scale follows the screen: 2 ^ lerp(log2(screen w / ref w), log2(screen h /
// ref h), matchWidthOrHeight), so a 1280x720 design fills a 1920x1080 screen at scale 1.5. In
// ScreenSpaceOverlay mode world space is screen pixels; in ScreenSpaceCamera mode with a world
// camera the canvas fills that camera's view, and screen points go through the camera.
//
// A canvas below another canvas is a nested canvas: laid out like any element, drawn with its
// parent unless overrideSorting gives it a sortingOrder of its own. Root canvases draw in
// ascending sortingOrder (ties in the order they were enabled); inside a canvas, elements draw
// in hierarchy order (parent before children, earlier siblings first), so later ones are on top.
//
// willRenderCanvases() fires at the start of every canvas update (the end of each frame, before
// the renderer draws, and ForceUpdateCanvases), so that layout passes can run there.
#pragma once

#include "engine/core/SceneObject.h"
#include "engine/ui/Camera.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiEvent.h"

namespace engine::ui {

enum class RenderMode { ScreenSpaceOverlay = 0, ScreenSpaceCamera = 1 };

class Canvas : public GameComponent {
public:
    RenderMode renderMode() const noexcept { return mRenderMode; }
    void SetRenderMode(RenderMode mode);
    // The camera of a ScreenSpaceCamera canvas; a nested canvas answers its root's.
    Ref<Camera> worldCamera() const;
    void SetWorldCamera(const Ref<Camera>& camera);

    // Reference resolution of the scaler; (0, 0) keeps a constant scale (SetScaleFactor).
    Vector2 referenceResolution() const noexcept { return mReferenceResolution; }
    void SetReferenceResolution(Vector2 v);
    float matchWidthOrHeight() const noexcept { return mMatch; }
    void SetMatchWidthOrHeight(float v);
    // The scale of a root canvas; a nested canvas answers its root's.
    float scaleFactor() const;
    void SetScaleFactor(float v);

    int sortingOrder() const noexcept { return mSortingOrder; }
    void SetSortingOrder(int order);
    bool overrideSorting() const noexcept { return mOverrideSorting; }
    void SetOverrideSorting(bool value);

    bool isRootCanvas() const;
    Ref<Canvas> rootCanvas() const;
    Ref<RectTransform> rectTransform() const;

    // Runs willRenderCanvases and recomputes every canvas's geometry now.
    static void ForceUpdateCanvases();
    static UiEvent<>& willRenderCanvases();

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class RectTransform;
    friend struct UiAccess;
    // Places a root canvas's transform on the screen (or in its camera's view).
    void PlaceRoot(RectTransform& rt) const;
    Vector2 RootSize() const;

    RenderMode mRenderMode = RenderMode::ScreenSpaceOverlay;
    Ref<Camera> mWorldCamera;
    Vector2 mReferenceResolution{};
    float mMatch = 0;
    float mScaleFactor = 1;
    int mSortingOrder = 0;
    bool mOverrideSorting = false;
    Ref<RectTransform> mRect;
    Coroutine mUpdateLoop;
};

}  // namespace engine::ui
