#include "engine/ui/UiWindow.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "engine/core/Application.h"
#include "engine/core/Console.h"
#include "engine/core/Screen.h"
#include "engine/ui/EventSystem.h"
#include "ui/TextEngine.h"

namespace engine::ui {

struct UiWindow::Sdl {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    int textureWidth = 0, textureHeight = 0;

    ~Sdl() {
        if (texture) SDL_DestroyTexture(texture);
        if (renderer) SDL_DestroyRenderer(renderer);
        if (window) SDL_DestroyWindow(window);
    }
};

namespace {

// SDL's video subsystem stays up once started: shutting it down unloads the window-system
// libraries it opened, whose process-lifetime allocations would then show as leaks of unknown
// origin. It is restarted only to switch to another driver named by SDL_VIDEODRIVER.
bool StartVideo(std::string& error) {
    if (SDL_WasInit(SDL_INIT_VIDEO)) {
        const char* wanted = std::getenv("SDL_VIDEODRIVER");
        const char* current = SDL_GetCurrentVideoDriver();
        if (!wanted || !current || std::strcmp(wanted, current) == 0) return true;
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return true;
    error = SDL_GetError();
    // No display: the offscreen driver still runs every step but showing.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return true;
    error += std::string("; offscreen: ") + SDL_GetError();
    return false;
}

}  // namespace

std::shared_ptr<UiWindow> UiWindow::Open(const Options& options) {
    internal::KeepLeakSuppressionsLinked();
    // Touches stay touches: SDL would otherwise also report them as mouse events.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    // The window system's own framebuffer, not one drawn through OpenGL: frames are drawn by
    // cairo already, and GL drivers would be loaded for nothing.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    std::string error;
    if (!StartVideo(error)) {
        Debug::LogWarning("UiWindow: no video driver (" + error + ")");
        return nullptr;
    }
    std::shared_ptr<UiWindow> w(new UiWindow());
    w->mSdl = std::make_unique<Sdl>();
    w->mWidth = options.width > 0 ? options.width : Screen::width();
    w->mHeight = options.height > 0 ? options.height : Screen::height();
    w->mSdl->window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w->mWidth,
                                       w->mHeight, SDL_WINDOW_SHOWN);
    if (!w->mSdl->window) {
        Debug::LogWarning(std::string("UiWindow: cannot open a window: ") + SDL_GetError());
        return nullptr;
    }
    w->mDriver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    // The software renderer works on every driver, the offscreen one included.
    w->mSdl->renderer = SDL_CreateRenderer(w->mSdl->window, -1, SDL_RENDERER_SOFTWARE);
    if (!w->mSdl->renderer) {
        Debug::LogWarning(std::string("UiWindow: no renderer: ") + SDL_GetError());
        return nullptr;
    }
    return w;
}

UiWindow::~UiWindow() = default;

void UiWindow::Present(const UiImage& frame) {
    if (!mSdl || frame.width() == 0 || frame.height() == 0) return;
    Sdl& s = *mSdl;
    if (!s.texture || s.textureWidth != frame.width() || s.textureHeight != frame.height()) {
        if (s.texture) SDL_DestroyTexture(s.texture);
        // ARGB8888 is the packed 32-bit layout cairo draws.
        s.texture = SDL_CreateTexture(s.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, frame.width(),
                                      frame.height());
        s.textureWidth = frame.width();
        s.textureHeight = frame.height();
        if (!s.texture) return;
    }
    SDL_UpdateTexture(s.texture, nullptr, frame.data(), frame.stride());
    SDL_RenderClear(s.renderer);
    SDL_RenderCopy(s.renderer, s.texture, nullptr, nullptr);
    SDL_RenderPresent(s.renderer);
}

UiImage UiWindow::ReadBack() const {
    UiImage image(mWidth, mHeight);
    if (mSdl) SDL_RenderReadPixels(mSdl->renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, image.data(), image.stride());
    return image;
}

void UiWindow::PumpEvents() {
    if (!mSdl) return;
    const float sw = static_cast<float>(Screen::width()), sh = static_cast<float>(Screen::height());
    auto toScreen = [&](float wx, float wy) {  // window pixels, origin top-left
        return Vector2{wx * sw / static_cast<float>(mWidth), sh - wy * sh / static_cast<float>(mHeight)};
    };
    auto mouseId = [](Uint8 button) {
        return button == SDL_BUTTON_RIGHT ? kMouseRight : button == SDL_BUTTON_MIDDLE ? kMouseMiddle : kMouseLeft;
    };
    auto fingerId = [this](SDL_FingerID id, bool add) {
        auto it = std::find(mFingers.begin(), mFingers.end(), static_cast<int64_t>(id));
        if (it != mFingers.end()) return static_cast<int>(it - mFingers.begin());
        if (!add) return -1;
        auto freeSlot = std::find(mFingers.begin(), mFingers.end(), int64_t{-1});
        if (freeSlot != mFingers.end()) {
            *freeSlot = id;
            return static_cast<int>(freeSlot - mFingers.begin());
        }
        mFingers.push_back(id);
        return static_cast<int>(mFingers.size() - 1);
    };
    const Uint32 windowId = SDL_GetWindowID(mSdl->window);
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        PointerInputEvent p;
        switch (e.type) {
            case SDL_QUIT: mCloseRequested = true; break;
            case SDL_WINDOWEVENT:
                if (e.window.windowID == windowId && e.window.event == SDL_WINDOWEVENT_CLOSE) mCloseRequested = true;
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                if (e.button.which == SDL_TOUCH_MOUSEID) break;
                p.kind = e.type == SDL_MOUSEBUTTONDOWN ? PointerInputEvent::Kind::Press : PointerInputEvent::Kind::Release;
                p.pointerId = mouseId(e.button.button);
                p.position = toScreen(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
                mQueue.push_back(p);
                break;
            case SDL_MOUSEMOTION:
                if (e.motion.which == SDL_TOUCH_MOUSEID) break;
                p.kind = PointerInputEvent::Kind::Move;
                p.position = toScreen(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
                mQueue.push_back(p);
                break;
            case SDL_MOUSEWHEEL: {
                if (e.wheel.which == SDL_TOUCH_MOUSEID) break;
                int x = 0, y = 0;
                SDL_GetMouseState(&x, &y);
                p.kind = PointerInputEvent::Kind::Scroll;
                p.position = toScreen(static_cast<float>(x), static_cast<float>(y));
                p.scrollDelta = {e.wheel.preciseX, e.wheel.preciseY};
                mQueue.push_back(p);
                break;
            }
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: {
                const int id = fingerId(e.tfinger.fingerId, e.type == SDL_FINGERDOWN);
                if (id < 0) break;
                p.kind = e.type == SDL_FINGERDOWN   ? PointerInputEvent::Kind::Press
                         : e.type == SDL_FINGERUP   ? PointerInputEvent::Kind::Release
                                                    : PointerInputEvent::Kind::Move;
                p.pointerId = id;
                p.position = toScreen(e.tfinger.x * static_cast<float>(mWidth), e.tfinger.y * static_cast<float>(mHeight));
                mQueue.push_back(p);
                if (e.type == SDL_FINGERUP) mFingers[static_cast<size_t>(id)] = -1;
                break;
            }
            default: break;
        }
    }
    // Nobody polls: keep the newest events only.
    constexpr size_t kMaxQueued = 4096;
    if (mQueue.size() > kMaxQueued) mQueue.erase(mQueue.begin(), mQueue.end() - static_cast<std::ptrdiff_t>(kMaxQueued));
    if (mCloseRequested) Application::Quit();
}

void UiWindow::Poll(std::vector<PointerInputEvent>& out) {
    PumpEvents();
    out.insert(out.end(), mQueue.begin(), mQueue.end());
    mQueue.clear();
}

// ---- presenter ----

namespace {
Routine PresentLoop(Ref<UiPresenter> presenter) {
    while (presenter) {
        co_await WaitForEndOfFrame{};
        if (presenter) presenter->PresentNow();
    }
}
}  // namespace

Ref<UiPresenter> UiPresenter::Create(std::shared_ptr<UiWindow> window) {
    auto go = SceneObject::Create("[UI Window]");
    KeepAcrossSceneLoads(go);
    auto presenter = go->AddComponent<UiPresenter>();
    presenter->Attach(std::move(window));
    return presenter;
}

void UiPresenter::Attach(std::shared_ptr<UiWindow> window) {
    if (mFed && mWindow) mFed->RemoveInputSource(mWindow);
    mFed.reset();
    mWindow = std::move(window);
    mRenderer = mWindow ? std::make_unique<UiRenderer>(mWindow->width(), mWindow->height()) : nullptr;
    FeedEventSystem();
}

void UiPresenter::FeedEventSystem() {
    auto current = EventSystem::current();
    if (SameObject(current, mFed) && (current || !mFed)) return;
    if (mFed && mWindow) mFed->RemoveInputSource(mWindow);
    mFed = current;
    if (mFed && mWindow) mFed->AddInputSource(mWindow);
}

void UiPresenter::OnEnable() {
    if (!mLoop.IsRunning()) mLoop = StartCoroutine(PresentLoop(RefTo(this)));
}

void UiPresenter::OnDestroy() {
    if (mFed && mWindow) mFed->RemoveInputSource(mWindow);
    mFed.reset();
    mWindow.reset();  // closes the window unless others hold it
    mRenderer.reset();
}

void UiPresenter::PresentNow() {
    if (!mWindow || !mRenderer) return;
    FeedEventSystem();
    if (!mFed) mWindow->PumpEvents();  // keeps the window responsive (and its close button)
    mWindow->Present(mRenderer->Render());
    ++mPresented;
}

}  // namespace engine::ui
