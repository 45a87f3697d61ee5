// The memory monitor on a small scene: a canvas standing for the game, a component that keeps
// allocating (so the heap graph climbs and the leak warning shows) and lets go of everything
// every few seconds, and the monitor itself, created with the one call the game logic makes.
// It runs real-time frames in a window when a display is there (click the panel's button to
// force a collection; closing the window ends the run) and writes the last frame to a PNG.
//
//   gc_monitor_demo [--seconds N] [--screenshot FILE] [--leak MB_PER_SECOND] [--release-every S]
//                   [--width W] [--height H]
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "KQFramework/Tools/GCMonitorPro.h"
#include "engine/core/Console.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneManager.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiRenderer.h"
#include "engine/ui/UiWindow.h"

namespace {

struct Settings {
    double seconds = 8;
    std::string screenshot = "gc-monitor.png";
    double leakMBPerSecond = 14;
    double releaseEvery = 6;  // seconds; 0: never
    int width = 1280, height = 720;
};
Settings gSettings;

// Holds on to memory at a steady rate, touched so that it is really in use.
class Hoarder : public engine::GameComponent {
protected:
    void Update() override {
        const double t = engine::Time::time();
        if (gSettings.releaseEvery > 0 && t - mReleasedAt >= gSettings.releaseEvery) {
            mKept.clear();
            mKept.shrink_to_fit();
            mReleasedAt = t;
        }
        mOwed += gSettings.leakMBPerSecond * engine::Time::deltaTime();
        for (; mOwed >= 1; mOwed -= 1) {
            // Blocks below glibc's mmap threshold, so the heap grows and can be trimmed.
            for (int i = 0; i < 16; ++i) mKept.push_back(std::make_unique<Block>());
        }
    }

private:
    struct Block {
        Block() { std::memset(bytes, 0x5A, sizeof bytes); }
        unsigned char bytes[64 * 1024];
    };
    std::vector<std::unique_ptr<Block>> mKept;
    double mOwed = 0;
    double mReleasedAt = 0;
};

engine::Ref<engine::ui::RectTransform> Element(const engine::Ref<engine::SceneObject>& parent, const std::string& name,
                                               engine::Vector2 anchorMin, engine::Vector2 anchorMax) {
    auto go = engine::SceneObject::Create(name);
    auto rt = go->AddComponent<engine::ui::RectTransform>();
    rt->SetParent(parent->transform(), false);
    rt->SetAnchorMin(anchorMin);
    rt->SetAnchorMax(anchorMax);
    rt->SetSizeDelta({0, 0});
    rt->SetAnchoredPosition({0, 0});
    return rt;
}

void BuildScene() {
    auto canvasObject = engine::SceneObject::Create("Canvas");
    canvasObject->AddComponent<engine::ui::Canvas>();
    Element(canvasObject, "Sky", {0, 0}, {1, 1})->sceneObject()->AddComponent<engine::ui::Image>()->SetColor(
        engine::ui::Color::FromRgba8(0x2B, 0x4C, 0x7E));
    Element(canvasObject, "Ground", {0, 0}, {1, 0.3f})->sceneObject()->AddComponent<engine::ui::Image>()->SetColor(
        engine::ui::Color::FromRgba8(0x3E, 0x7B, 0x3A));
    auto caption = Element(canvasObject, "Caption", {0.05f, 0.4f}, {0.6f, 0.6f})->sceneObject()->AddComponent<engine::ui::Text>();
    caption->SetText("示例场景 · sample scene");
    caption->SetFontSize(40);
    engine::SceneObject::Create("EventSystem")->AddComponent<engine::ui::EventSystem>();
    engine::SceneObject::Create("Hoarder")->AddComponent<Hoarder>();

    // What the game logic does to show the monitor.
    KQFramework::GCMonitorPro::Instance();
}

bool ParseArguments(int argc, char** argv) {
    for (int i = 1; i < argc; i += 2) {
        const std::string flag = argv[i];
        if (i + 1 >= argc) {
            std::cerr << "option " << flag << " needs a value\n";
            return false;
        }
        const char* value = argv[i + 1];
        if (flag == "--seconds")
            gSettings.seconds = std::atof(value);
        else if (flag == "--screenshot")
            gSettings.screenshot = value;
        else if (flag == "--leak")
            gSettings.leakMBPerSecond = std::atof(value);
        else if (flag == "--release-every")
            gSettings.releaseEvery = std::atof(value);
        else if (flag == "--width")
            gSettings.width = std::atoi(value);
        else if (flag == "--height")
            gSettings.height = std::atoi(value);
        else {
            std::cerr << "unknown option " << flag << "\n";
            return false;
        }
    }
    return gSettings.width > 0 && gSettings.height > 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (!ParseArguments(argc, argv)) return 2;
    engine::LaunchOptions options;
    options.dataPath = (std::filesystem::temp_directory_path() / "gc-monitor-demo").string();
    options.screenWidth = gSettings.width;
    options.screenHeight = gSettings.height;
    engine::Engine::Initialize(options);
    engine::SceneManager::RegisterScene("Sample", BuildScene);
    engine::SceneManager::LoadScene("Sample");

    auto window = engine::ui::UiWindow::Open({"GC monitor", gSettings.width, gSettings.height});
    if (window) {
        engine::ui::UiPresenter::Create(window);
        engine::Debug::Log("[demo] window on the " + window->driver() + " video driver");
    }
    const long frames = engine::Engine::RunRealtime(gSettings.seconds);

    engine::ui::UiRenderer renderer;
    renderer.Render();
    const bool saved = renderer.SavePng(gSettings.screenshot);
    engine::Debug::Log("[demo] " + std::to_string(frames) + " frames; " +
                       (saved ? "last frame in " + gSettings.screenshot : "cannot write " + gSettings.screenshot));
    engine::Engine::Shutdown();
    return saved ? 0 : 1;
}
