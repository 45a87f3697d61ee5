#include "engine/ui/UiWindow.h"

#include <SDL.h>
#include <dlfcn.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/core/Application.h"
#include "engine/core/Console.h"
#include "engine/core/Screen.h"
#include "engine/ui/EventSystem.h"
#include "ui/TextEngine.h"

namespace engine::ui {

namespace {

// SDL2 is opened with the first window rather than linked: a process that never shows one (a
// tool, a benchmark, a run without a display) would otherwise map SDL2 and the window-system and
// sound libraries behind it, a third of all its libraries, at every start.
constexpr const char* kSdlLibrary = "libSDL2-2.0.so.0";

#define ENGINE_SDL_FUNCTIONS(X) \
    X(CreateRenderer) X(CreateTexture) X(CreateWindow) X(DestroyRenderer) X(DestroyTexture) \
    X(DestroyWindow) X(GetCurrentVideoDriver) X(GetError) X(GetMouseState) X(GetWindowID) \
    X(InitSubSystem) X(PollEvent) X(QuitSubSystem) X(RenderClear) X(RenderCopy) \
    X(RenderPresent) X(RenderReadPixels) X(SetHint) X(UpdateTexture) X(WasInit)

struct SdlLibrary {
#define ENGINE_SDL_POINTER(name) decltype(&::SDL_##name) name = nullptr;
    ENGINE_SDL_FUNCTIONS(ENGINE_SDL_POINTER)
#undef ENGINE_SDL_POINTER
};

SdlLibrary gSdl;

// Empty when SDL2 is loaded, else why not. Tried once; the library then stays for the process.
const std::string& LoadSdl() {
    static const std::string error = []() -> std::string {
        void* lib = dlopen(kSdlLibrary, RTLD_NOW | RTLD_GLOBAL);
        if (!lib) {
            const char* reason = dlerror();
            return reason ? reason : kSdlLibrary;
        }
        std::string missing;
#define ENGINE_SDL_RESOLVE(name)                                                          \
    gSdl.name = reinterpret_cast<decltype(gSdl.name)>(dlsym(lib, "SDL_" #name)); \
    if (!gSdl.name) missing += " SDL_" #name;
        ENGINE_SDL_FUNCTIONS(ENGINE_SDL_RESOLVE)
#undef ENGINE_SDL_RESOLVE
        return missing.empty() ? std::string() : std::string(kSdlLibrary) + " lacks" + missing;
    }();
    return error;
}

}  // namespace

struct UiWindow::Sdl {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    int textureWidth = 0, textureHeight = 0;

    ~Sdl() {
        if (texture) gSdl.DestroyTexture(texture);
        if (renderer) gSdl.DestroyRenderer(renderer);
        if (window) gSdl.DestroyWindow(window);
    }
};

namespace {

// SDL's video subsystem stays up once started: shutting it down unloads the window-system
// libraries it opened, whose process-lifetime allocations would then show as leaks of unknown
// origin. It is restarted only to switch to another driver named by SDL_VIDEODRIVER.
bool StartVideo(std::string& error) {
    if (gSdl.WasInit(SDL_INIT_VIDEO)) {
        const char* wanted = std::getenv("SDL_VIDEODRIVER");
        const char* current = gSdl.GetCurrentVideoDriver();
        if (!wanted || !current || std::strcmp(wanted, current) == 0) return true;
        gSdl.QuitSubSystem(SDL_INIT_VIDEO);
    }
    if (gSdl.InitSubSystem(SDL_INIT_VIDEO) == 0) return true;
    error = gSdl.GetError();
    // No display: the offscreen driver still runs every step but showing.
    gSdl.SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    if (gSdl.InitSubSystem(SDL_INIT_VIDEO) == 0) return true;
    error += std::string("; offscreen: ") + gSdl.GetError();
    return false;
}

}  // namespace

bool UiWindow::DisplayPresent() {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland);
}

std::shared_ptr<UiWindow> UiWindow::Open(const Options& options) {
    internal::KeepLeakSuppressionsLinked();
    if (const std::string& error = LoadSdl(); !error.empty()) {
        Debug::LogWarning("UiWindow: no video driver (" + error + ")");
        return nullptr;
    }
    // Touches stay touches: SDL would otherwise also report them as mouse events.
    gSdl.SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    gSdl.SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    // The window system's own framebuffer, not one drawn through OpenGL: frames are drawn by
    // cairo already, and GL drivers would be loaded for nothing.
    gSdl.SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    std::string error;
    if (!StartVideo(error)) {
        Debug::LogWarning("UiWindow: no video driver (" + error + ")");
        return nullptr;
    }
    std::shared_ptr<UiWindow> w(new UiWindow());
    w->mSdl = std::make_unique<Sdl>();
    w->mWidth = options.width > 0 ? options.width : Screen::width();
    w->mHeight = options.height > 0 ? options.height : Screen::height();
    w->mSdl->window = gSdl.CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w->mWidth,
                                       w->mHeight, SDL_WINDOW_SHOWN);
    if (!w->mSdl->window) {
        Debug::LogWarning(std::string("UiWindow: cannot open a window: ") + gSdl.GetError());
        return nullptr;
    }
    w->mDriver = gSdl.GetCurrentVideoDriver() ? gSdl.GetCurrentVideoDriver() : "";
    // The software renderer works on every driver, the offscreen one included.
    w->mSdl->renderer = gSdl.CreateRenderer(w->mSdl->window, -1, SDL_RENDERER_SOFTWARE);
    if (!w->mSdl->renderer) {
        Debug::LogWarning(std::string("UiWindow: no renderer: ") + gSdl.GetError());
        return nullptr;
    }
    return w;
}

UiWindow::~UiWindow() = default;

void UiWindow::Present(const UiImage& frame) {
    if (!mSdl || frame.width() == 0 || frame.height() == 0) return;
    Sdl& s = *mSdl;
    if (!s.texture || s.textureWidth != frame.width() || s.textureHeight != frame.height()) {
        if (s.texture) gSdl.DestroyTexture(s.texture);
        // ARGB8888 is the packed 32-bit layout cairo draws.
        s.texture = gSdl.CreateTexture(s.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, frame.width(),
                                      frame.height());
        s.textureWidth = frame.width();
        s.textureHeight = frame.height();
        if (!s.texture) return;
    }
    gSdl.UpdateTexture(s.texture, nullptr, frame.data(), frame.stride());
    gSdl.RenderClear(s.renderer);
    gSdl.RenderCopy(s.renderer, s.texture, nullptr, nullptr);
    gSdl.RenderPresent(s.renderer);
}

UiImage UiWindow::ReadBack() const {
    UiImage image(mWidth, mHeight);
    if (mSdl) gSdl.RenderReadPixels(mSdl->renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, image.data(), image.stride());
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
    const Uint32 windowId = gSdl.GetWindowID(mSdl->window);
    SDL_Event e;
    while (gSdl.PollEvent(&e)) {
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
                gSdl.GetMouseState(&x, &y);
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
