// A desktop window (SDL2) that shows the UI's frames and hands the mouse and touch input on
// its client area to the event system as a pointer input source. With no display SDL falls back
// to its "offscreen" driver, so headless runs go through the same code. Window coordinates are
// mapped onto the engine's screen (origin bottom-left). Main thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/ui/PointerInput.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiRenderer.h"

namespace engine::ui {

class EventSystem;

class UiWindow final : public PointerInputSource {
public:
    struct Options {
        std::string title = "Launch";
        int width = 0, height = 0;  // 0: the engine screen's size
    };
    // Null, with one console warning naming SDL's reason, when no video driver can open it.
    static std::shared_ptr<UiWindow> Open(const Options& options);
    // Whether the environment names a display (X11 or Wayland) for a window to show on; without
    // one, Open falls back to the offscreen driver.
    static bool DisplayPresent();
    ~UiWindow() override;
    UiWindow(const UiWindow&) = delete;
    UiWindow& operator=(const UiWindow&) = delete;

    const std::string& driver() const noexcept { return mDriver; }  // "x11", "offscreen", ...
    int width() const noexcept { return mWidth; }
    int height() const noexcept { return mHeight; }

    // Shows a frame, scaled to the window when the sizes differ.
    void Present(const UiImage& frame);
    // What the window shows (the last frame presented), read back from the window's renderer.
    UiImage ReadBack() const;

    // Takes the window system's events: pointer events are queued for Poll; closing the window
    // asks the application to quit.
    void PumpEvents();
    void Poll(std::vector<PointerInputEvent>& out) override;
    bool closeRequested() const noexcept { return mCloseRequested; }

private:
    UiWindow() = default;
    struct Sdl;
    std::unique_ptr<Sdl> mSdl;
    std::string mDriver;
    int mWidth = 0, mHeight = 0;
    bool mCloseRequested = false;
    std::vector<PointerInputEvent> mQueue;
    std::vector<int64_t> mFingers;  // SDL finger ids; the index is the pointer id
};

// Renders the UI at the end of every frame and presents it to a window, whose pointer input it
// gives to the current event system. The frame is rendered at the window's size.
class UiPresenter : public GameComponent {
public:
    // A presenter on a new object kept across scene loads ("[UI Window]").
    static Ref<UiPresenter> Create(std::shared_ptr<UiWindow> window);

    void Attach(std::shared_ptr<UiWindow> window);
    const std::shared_ptr<UiWindow>& window() const noexcept { return mWindow; }
    UiRenderer* renderer() noexcept { return mRenderer.get(); }
    int64_t framesPresented() const noexcept { return mPresented; }
    // Renders and presents now (the end-of-frame routine does this every frame).
    void PresentNow();

protected:
    void OnEnable() override;
    void OnDestroy() override;

private:
    std::shared_ptr<UiWindow> mWindow;
    std::unique_ptr<UiRenderer> mRenderer;
    void FeedEventSystem();
    Ref<EventSystem> mFed;  // the event system the window's input goes to
    int64_t mPresented = 0;
    Coroutine mLoop;
};

}  // namespace engine::ui
