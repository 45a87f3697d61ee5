/*
 * Queues and runs layout over trees of rectangles, and works out a rectangle's minimum and
 * preferred size. Marking a rectangle climbs through the layout groups directly above it and
 * registers a rebuilder for the topmost one. At the layout stage that rebuilder measures and
 * places the tree, first horizontally and then vertically. On completion it drops its root, which
 * frees it for reuse.
 */
#include "engine/ui/LayoutRebuilder.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "engine/ui/Text.h"
#include "ui/UiSystem.h"

namespace engine::ui {

namespace {

// A component that is not a Behaviour has no enabled state, so only destruction rules it out.
bool Enabled(const Component& c) {
    if (c.IsDestroyed()) return false;
    if (auto* b = dynamic_cast<const Behaviour*>(&c)) return b->isActiveAndEnabled();
    return true;
}

// Calls f on every enabled component of the object that is a T. By index: a callee may add
// components.
template <class T, class F>
void ForEachOf(const SceneObject& go, F&& f) {
    const auto& list = go.components();
    for (size_t i = 0; i < list.size(); ++i) {
        Component* c = list[i].get();
        if (auto* t = dynamic_cast<T*>(c); t && Enabled(*c)) f(*t);
    }
}

template <class F>
void ForEachChildRect(const SceneObject& go, F&& f) {
    const auto& children = go.children();
    for (size_t i = 0; i < children.size(); ++i) {
        SceneObject* child = children[i].get();
        if (child->IsDestroyed() || !child->activeInHierarchy()) continue;
        if (RectTransform* rt = internal::FindRect(*child)) f(*rt);
    }
}

// Works from the leaves up, since a group's totals need its children's sizes. It does not descend
// below an object without a layout group, but still measures that object's own elements.
void CalculateInputs(RectTransform& rt, RectTransform::Axis axis) {
    auto go = rt.sceneObject();
    if (!go || !go->activeInHierarchy()) return;
    if (LayoutUtility::HasLayoutGroup(*go)) ForEachChildRect(*go, [axis](RectTransform& c) { CalculateInputs(c, axis); });
    ForEachOf<ILayoutElement>(*go, [axis](ILayoutElement& e) {
        if (axis == RectTransform::Axis::Horizontal)
            e.CalculateLayoutInputHorizontal();
        else
            e.CalculateLayoutInputVertical();
    });
}

// Works from the root down, so a parent has placed its children before they arrange their own.
// Unlike the measuring pass, it descends through every active child rectangle, with or without a
// group.
void Control(RectTransform& rt, RectTransform::Axis axis) {
    auto go = rt.sceneObject();
    if (!go || !go->activeInHierarchy()) return;
    const auto set = [axis](ILayoutController& c) {
        if (axis == RectTransform::Axis::Horizontal)
            c.SetLayoutHorizontal();
        else
            c.SetLayoutVertical();
    };
    // Self controllers go first, so the other controllers see what they did to this object. The
    // type check below keeps them from running twice.
    ForEachOf<ILayoutSelfController>(*go, set);
    ForEachOf<ILayoutController>(*go, [&](ILayoutController& c) {
        if (!dynamic_cast<ILayoutSelfController*>(&c)) set(c);
    });
    ForEachChildRect(*go, [axis](RectTransform& c) { Control(c, axis); });
}

// Entries are never removed and sit behind unique_ptr, so the raw pointers handed to the registry
// stay valid when the list grows.
std::vector<std::unique_ptr<LayoutRebuilder>>& Rebuilders() {
    static std::vector<std::unique_ptr<LayoutRebuilder>> list;
    return list;
}

}  // namespace

// ---- layout utility ----

namespace {

struct Sizes {
    float min = 0, preferred = 0;
};

// Minimum and preferred size are chosen separately. A negative value means the element has no say,
// a higher priority replaces a lower one, and equal priorities take the larger value. Preferred 50
// at priority 0 and 30 at priority 1 give 30, while at equal priority they give 50. Without a
// rectangle or object both sizes are 0.
Sizes SizesOf(const Ref<RectTransform>& rect, RectTransform::Axis axis) {
    Sizes out;
    auto go = rect ? rect->sceneObject() : Ref<SceneObject>();
    if (!go) return out;
    const bool horizontal = axis == RectTransform::Axis::Horizontal;
    int bestMin = -1, bestPreferred = -1;
    const auto consider = [&](int priority, float min, float preferred) {
        if (min >= 0 && priority >= bestMin) {
            out.min = priority > bestMin ? min : std::max(out.min, min);
            bestMin = priority;
        }
        if (preferred >= 0 && priority >= bestPreferred) {
            out.preferred = priority > bestPreferred ? preferred : std::max(out.preferred, preferred);
            bestPreferred = priority;
        }
    };
    ForEachOf<ILayoutElement>(*go, [&](ILayoutElement& e) {
        consider(e.layoutPriority(), horizontal ? e.minWidth() : e.minHeight(),
                 horizontal ? e.preferredWidth() : e.preferredHeight());
    });
    ForEachOf<TextGraphic>(*go, [&](TextGraphic& t) {
        // Text counts as an element of priority 0, and the -1 keeps it from setting a minimum.
        consider(0, -1, horizontal ? t.preferredWidth() : t.preferredHeight());
    });
    // A minimum of 40 lifts a preferred size of 30 to 40.
    out.preferred = std::max(out.preferred, out.min);
    return out;
}

}  // namespace

float LayoutUtility::GetMinSize(const Ref<RectTransform>& rect, RectTransform::Axis axis) { return SizesOf(rect, axis).min; }

float LayoutUtility::GetPreferredSize(const Ref<RectTransform>& rect, RectTransform::Axis axis) {
    return SizesOf(rect, axis).preferred;
}

bool LayoutUtility::HasLayoutGroup(const SceneObject& object) {
    bool found = false;
    ForEachOf<ILayoutGroup>(object, [&](ILayoutGroup&) { found = true; });
    return found;
}

// ---- rebuilder ----

void LayoutRebuilder::MarkLayoutForRebuild(const Ref<RectTransform>& rect) {
    if (!rect) return;
    // A changed child can alter the group above it, so the rebuild starts at the top of the
    // unbroken chain of groups.
    Ref<RectTransform> root = rect;
    for (auto parent = root->parentRect(); parent; parent = parent->parentRect()) {
        auto go = parent->sceneObject();
        if (!go || !LayoutUtility::HasLayoutGroup(*go)) break;
        root = parent;
    }
    auto& list = Rebuilders();
    LayoutRebuilder* spare = nullptr;
    for (const auto& r : list) {
        const bool queued = CanvasUpdateRegistry::IsQueuedForLayout(r.get());
        // Repeated marks for the same root collapse into the rebuild already queued.
        if (queued && SameObject(r->mRoot, root)) return;
        if (!queued && !spare && !r->mRoot) spare = r.get();
    }
    if (!spare) {
        list.push_back(std::make_unique<LayoutRebuilder>());
        spare = list.back().get();
    }
    spare->mRoot = root;
    CanvasUpdateRegistry::RegisterCanvasElementForLayoutRebuild(spare);
}

// Runs at once from the given rectangle, without climbing to parent groups or using the queue.
void LayoutRebuilder::ForceRebuildLayoutImmediate(const Ref<RectTransform>& rect) {
    if (rect) Run(*rect);
}

void LayoutRebuilder::Run(RectTransform& root) {
    // One axis is finished before the next begins, so heights can be measured from the widths
    // already set.
    for (auto axis : {RectTransform::Axis::Horizontal, RectTransform::Axis::Vertical}) {
        CalculateInputs(root, axis);
        Control(root, axis);
    }
}

void LayoutRebuilder::Rebuild(CanvasUpdate executing) {
    if (executing == CanvasUpdate::Layout && mRoot) Run(*mRoot);
}

Ref<Transform> LayoutRebuilder::transform() const { return mRoot ? mRoot->transform() : Ref<Transform>(); }

void LayoutRebuilder::LayoutComplete() { mRoot.reset(); }

}  // namespace engine::ui
