// Rebuilds the layout below a rectangle: marked rectangles are laid out in the Layout stage of
// the next layout pass (CanvasUpdateRegistry.h), or at once with ForceRebuildLayoutImmediate.
// See LayoutInterfaces.h for the order in which elements and controllers are called.
// Main thread only.
#pragma once

#include "engine/ui/CanvasUpdateRegistry.h"
#include "engine/ui/LayoutInterfaces.h"

namespace engine::ui {

class LayoutRebuilder final : public ICanvasElement {
public:
    // Queues the layout root of the rectangle for the next layout pass: the rectangle itself, or
    // its outermost ancestor reached through parents that have an enabled layout group (a
    // group lays out its children, so a change below it is the group's to lay out). One rebuild
    // per root and pass, however often it is marked.
    static void MarkLayoutForRebuild(const Ref<RectTransform>& rect);
    // Lays out the rectangle and everything below it now.
    static void ForceRebuildLayoutImmediate(const Ref<RectTransform>& rect);

    void Rebuild(CanvasUpdate executing) override;
    Ref<Transform> transform() const override;
    void LayoutComplete() override;
    void GraphicUpdateComplete() override {}
    bool IsDestroyed() const override { return !mRoot; }

    const Ref<RectTransform>& root() const noexcept { return mRoot; }

private:
    static void Run(RectTransform& root);
    Ref<RectTransform> mRoot;
};

}  // namespace engine::ui
