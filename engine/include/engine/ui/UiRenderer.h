// Draws frames of the UI with cairo (shapes, sprites) and pango (text) into a UiImage, which a
// window shows or SavePng writes. One frame: the canvas update (willRenderCanvases, geometry),
// then every root canvas in sorting order, each element in hierarchy order, then the screen
// draw list, which is cleared. The frame has the screen's size unless a size is given; then the
// screen is scaled to fit it. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/ui/Geometry.h"
#include "engine/ui/ScreenDrawList.h"
#include "engine/ui/UiImage.h"

namespace engine::ui {

class UiRenderer {
public:
    UiRenderer();
    UiRenderer(int width, int height);
    ~UiRenderer();
    UiRenderer(const UiRenderer&) = delete;
    UiRenderer& operator=(const UiRenderer&) = delete;

    void SetClearColor(Color c) { mClear = c; }
    // Draws a frame of the UI as it is now.
    const UiImage& Render();
    const UiImage& frame() const { return mFrame; }
    bool SavePng(const std::string& path) const { return mFrame.SavePng(path); }

    // Commands for the next frame, drawn over the canvases.
    ScreenDrawList& overlay() { return mOverlay; }

    // Adds the commands of an immediate-mode GUI (engine/gui) to the draw list in every Render,
    // after the canvases and before the list is drawn. One for the process; empty for none.
    static void SetOverlayPass(std::function<void(ScreenDrawList&)> pass);

private:
    struct Impl;
    std::unique_ptr<Impl> mImpl;
    UiImage mFrame;
    ScreenDrawList mOverlay;
    Color mClear = Color::black();
    int mFixedWidth = 0, mFixedHeight = 0;
};

}  // namespace engine::ui
