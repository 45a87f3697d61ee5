/*
 * Turns the registered canvases into one flat list of graphics, ordered from back to front.
 * CanvasUpdate invokes the pre-render callbacks and rebuilds the list, once per frame unless
 * forced; Items rebuilds on demand when the canvases or the frame number changed. A rebuild walks
 * the active root canvases into a scratch list, sorts it by layer, swaps it in, numbers the
 * graphics and calls the parent and size hooks last.
 */
#include "ui/UiSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Console.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"

namespace engine::ui::internal {

UiSystem& UiSystem::Get() {
    static UiSystem system;
    return system;
}

// Registering again keeps a single entry. The pointer is not owning, so a canvas must be
// unregistered before it is destroyed.
void UiSystem::RegisterCanvas(Canvas* canvas) {
    if (std::find(mCanvases.begin(), mCanvases.end(), canvas) == mCanvases.end()) mCanvases.push_back(canvas);
    mDirty = true;
}

void UiSystem::UnregisterCanvas(Canvas* canvas) {
    mCanvases.erase(std::remove(mCanvases.begin(), mCanvases.end(), canvas), mCanvases.end());
    mDirty = true;
    if (mCanvases.empty()) {  // release what the last list kept alive
        mItems.clear();
        mCameras.clear();
        // Frame numbers start again with the next engine run: forget this run's.
        mBuiltFrame = mUpdatedFrame = -1;
    }
}

const std::vector<DrawItem>& UiSystem::Items() {
    if (mDirty || mBuiltFrame != Time::frameCount()) Rebuild();
    return mItems;
}

// Turns a raw camera pointer, as kept in a DrawItem, into an owning one. Only cameras met by the
// latest rebuild are found; others give an empty reference.
Ref<Camera> UiSystem::CameraRef(const Camera* camera) const {
    for (const auto& c : mCameras)
        if (c.get() == camera) return c;
    return {};
}

namespace {

// One root canvas's walk: reconciles every element top-down, computes its screen rectangle and
// collects the enabled graphics in hierarchy order.
struct Walk {
    std::vector<int>& layers;  // sorting order of each canvas layer
    std::vector<DrawItem>& items;
    std::vector<std::shared_ptr<Component>>& resized;
    std::vector<std::shared_ptr<Component>>& reparented;
    Camera* camera;
    Vector2 camPos;
    float pixelsPerUnit;  // screen pixels per world unit (1 for overlay)
    Vector2 screenCenter;

    Vector2 ToScreen(Vector2 world) const {
        if (!camera) return world;
        // With 100 pixels per unit, the camera at (2, 0) and a screen centre of (400, 300), world
        // (3, 0) lands on (500, 300).
        return (world - camPos) * pixelsPerUnit + screenCenter;
    }

    // The rectangle is relative to the element's own position; world and scale carry that position
    // and the scale accumulated from its ancestors.
    void Visit(SceneObject& go, const RectTransform& rt, const Rect& rect, size_t layer, Vector2 world, Vector2 scale) {
        Vector2& notified = UiAccess::NotifiedSize(rt);
        if (!(notified == rect.size())) {
            // A negative width marks an element not yet measured. Its first size is stored without
            // a notification; later changes queue one.
            const bool first = notified.x < 0;
            notified = rect.size();
            if (!first)
                for (const auto& c : go.components())
                    if (dynamic_cast<UIBehaviour*>(c.get())) resized.push_back(c);
        }
        if (Graphic* g = UiAccess::GraphicOf(rt); g && g->isActiveAndEnabled() && !g->IsDestroyed()) {
            const Vector2 a = ToScreen(world + Scale(scale, rect.min()));
            const Vector2 b = ToScreen(world + Scale(scale, rect.max()));
            DrawItem item;
            // Shares ownership, so a listed graphic stays in memory until the list is replaced.
            item.graphic = std::static_pointer_cast<Graphic>(g->shared_from_this());
            item.object = &go;
            // A negative scale swaps the corners: a span of 0 to 100 scaled by -1 gives 0 and
            // -100, which is sorted to -100 to 0.
            item.screen = Rect::MinMax(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y));
            item.scale = std::abs(scale.y) * pixelsPerUnit;
            item.camera = camera;
            item.sortingOrder = layers[layer];
            item.layer = static_cast<uint32_t>(layer);
            items.push_back(std::move(item));
        }
        // Children come after their parent's own item, so within a layer they draw on top of it.
        for (const auto& child : go.children()) {
            if (child->IsDestroyed() || !child->activeSelf()) continue;
            const RectTransform* crt = FindRect(*child);
            if (!crt) continue;  // not a UI element: neither it nor its children draw
            if (UiAccess::Reconcile(*crt, rect, &go))
                for (const auto& c : child->components())
                    if (dynamic_cast<UIBehaviour*>(c.get())) reparented.push_back(c);
            size_t childLayer = layer;
            // A canvas with its own sorting opens a new layer, which its descendants inherit until
            // another one does the same.
            if (Canvas* c = UiAccess::CanvasOf(*crt); c && c->isActiveAndEnabled() && c->overrideSorting()) {
                layers.push_back(c->sortingOrder());
                childLayer = layers.size() - 1;
            }
            auto t = child->transform();
            const Vector3 lp = t->localPosition(), ls = t->localScale();
            // Offsets are scaled by the parent and scales multiply: a child at 10 under a scale of
            // 2 sits 20 away. Rotation is not taken into account.
            Visit(*child, *crt, UiAccess::RectIn(*crt, rect), childLayer, world + Scale(scale, {lp.x, lp.y}),
                  Scale(scale, {ls.x, ls.y}));
        }
    }
};

}  // namespace

void UiSystem::Rebuild() {
    // Cleared before the work, so that a hook which registers a canvas during this rebuild marks
    // the list dirty again.
    mDirty = false;
    mBuiltFrame = Time::frameCount();
    std::vector<Canvas*>& roots = mRoots;
    roots.clear();
    for (Canvas* c : mCanvases)
        if (c->isActiveAndEnabled() && !c->IsDestroyed() && c->isRootCanvas()) roots.push_back(c);
    const auto byOrder = [](const Canvas* a, const Canvas* b) { return a->sortingOrder() < b->sortingOrder(); };
    // stable_sort takes a buffer even for a sorted list; the usual list is.
    if (!std::is_sorted(roots.begin(), roots.end(), byOrder)) std::stable_sort(roots.begin(), roots.end(), byOrder);

    std::vector<int>& layers = mLayers;
    layers.clear();
    std::vector<std::shared_ptr<Component>> resized, reparented;
    mScratch.clear();
    mCameras.clear();
    const Vector2 screenCenter{Screen::width() / 2.0f, Screen::height() / 2.0f};
    for (Canvas* canvas : roots) {
        auto rt = canvas->rectTransform();
        auto go = canvas->sceneObject();
        if (!rt || !go) continue;
        UiAccess::PlaceRoot(*canvas, *rt);
        Walk walk{layers, mScratch, resized, reparented, nullptr, {}, 1, screenCenter};
        if (auto cam = canvas->worldCamera()) {
            walk.camera = cam.get();
            mCameras.push_back(cam);
            const float upp = cam->UnitsPerPixel();
            // A camera reporting zero or less would mean a division by zero; a factor of 0 draws
            // everything at the screen's centre instead.
            walk.pixelsPerUnit = upp > 0 ? 1 / upp : 0;
            const Vector3 p = cam->transform()->position();
            walk.camPos = {p.x, p.y};
        }
        auto t = rt->transform();
        const Vector3 wp = t->position(), ws = t->lossyScale();
        layers.push_back(canvas->sortingOrder());
        // A root has no parent rectangle, hence the empty one.
        walk.Visit(*go, *rt, UiAccess::RectIn(*rt, Rect{}), layers.size() - 1, {wp.x, wp.y}, {ws.x, ws.y});
    }
    // Layers in ascending sorting order, ties in the order they were met; hierarchy order inside.
    const auto before = [&](const DrawItem& a, const DrawItem& b) {
        return std::make_pair(layers[a.layer], a.layer) < std::make_pair(layers[b.layer], b.layer);
    };
    if (!std::is_sorted(mScratch.begin(), mScratch.end(), before)) std::stable_sort(mScratch.begin(), mScratch.end(), before);

    // Resets the old list before the new one is numbered. A graphic in both ends up with its new
    // index, and only those that dropped out stay at -1.
    for (auto& item : mItems) UiAccess::SetDepth(*item.graphic, -1);
    mItems.swap(mScratch);
    // After the swap this holds the old list; clearing it gives up ownership of its graphics.
    mScratch.clear();
    for (size_t i = 0; i < mItems.size(); ++i) UiAccess::SetDepth(*mItems[i].graphic, static_cast<int>(i));

    // Hooks last, so that they see a finished list (and may change the UI for the next one).
    for (const auto& c : reparented)
        if (!c->IsDestroyed())
            if (auto* b = dynamic_cast<UIBehaviour*>(c.get()); b && b->isActiveAndEnabled()) UiAccess::ParentChanged(*b);
    // State is checked again at the call, since an earlier hook may have destroyed or disabled a
    // component. Both queues are local, so a rebuild started from a hook does not disturb these
    // loops.
    for (const auto& c : resized)
        if (!c->IsDestroyed())
            if (auto* b = dynamic_cast<UIBehaviour*>(c.get()); b && b->isActiveAndEnabled())
                UiAccess::DimensionsChanged(*b);
}

bool UiSystem::CanvasUpdate(bool force) {
    // A callback that asks for an update gets false instead of recursing. This holds with force
    // too, which lifts only the once-per-frame limit.
    if (mUpdating) return false;
    const int64_t frame = Time::frameCount();
    if (!force && mUpdatedFrame == frame) return false;
    mUpdatedFrame = frame;
    mUpdating = true;
    struct Reset {
        bool& flag;
        // Runs on any way out, including an exception from Rebuild; a flag left set would block
        // later updates.
        ~Reset() { flag = false; }
    } reset{mUpdating};
    try {
        Canvas::willRenderCanvases().Invoke();
    } catch (const std::exception& e) {
        // A failing callback is logged and the list is still rebuilt.
        Debug::LogException(e);
    }
    Rebuild();
    return true;
}

}  // namespace engine::ui::internal
