// A small program that shows the shell's UI components at work: press buttons (scale, move,
// delayed with a fading highlight), the standard button and a click-through overlay, a toggle,
// a slider, a drag pad with the pointer and drag forwarders, localized labels, a text that swaps
// in the middle of a scale animation, and a joystick. The scene is data (scene.json, a scene
// description) and a scripted pointer (script.json) plays it through the engine's event system
// at a fixed 60 frames per second, so every run draws the same frames.
//
//   ui_components_demo [--screenshot DIR] [--no-window] [--seconds N] [--scene FILE] [--script FILE]
//
// With a display (DISPLAY or WAYLAND_DISPLAY set) the frames are shown in a window, paced in
// real time; after the script the window stays live for the mouse until it is closed (or N more
// seconds have passed, with --seconds). Without one the script runs as fast as it can.
// --screenshot writes the script's "shot" frames as DIR/<name>.png.
//
// The script is a list of steps, each at a frame: {"press": [x, y]}, {"move": [x, y]},
// {"release": [x, y]}, {"glide": [x, y], "frames": n} (one move per frame from the last pointer
// position) and {"shot": "name"}. Points are screen pixels from the lower-left corner. In the
// scene, "r": [x, y, w, h] is this program's shorthand for a rectangle anchored at its parent's
// lower-left corner.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include <unistd.h>

#include <nlohmann/json.hpp>

#include "DemoPanel.h"
#include "engine/core/Application.h"
#include "engine/core/Console.h"
#include "engine/core/Engine.h"
#include "engine/core/Screen.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/SceneDescription.h"
#include "engine/ui/UiRenderer.h"
#include "engine/ui/UiWindow.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

constexpr int kWidth = 1280, kHeight = 720;
constexpr float kDt = 1.0f / 60;

struct Options {
    std::string screenshotDir;
    bool window = true;
    double seconds = 0;
    std::string scene, script;
};

fs::path ProgramFolder() { return fs::canonical("/proc/self/exe").parent_path(); }

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Expands the "r" shorthand into the rectangle fields of a scene description.
void ExpandRects(json& node) {
    if (node.is_object()) {
        if (auto it = node.find("r"); it != node.end()) {
            const json r = *it;
            if (!r.is_array() || r.size() != 4) throw std::runtime_error("\"r\" must be [x, y, w, h]: " + r.dump());
            node["rect"] = {{"anchorMin", {0, 0}}, {"anchorMax", {0, 0}}, {"pivot", {0, 0}},
                            {"sizeDelta", {r[2], r[3]}}, {"anchoredPosition", {r[0], r[1]}}};
            node.erase("r");
        }
        for (auto& [key, value] : node.items()) ExpandRects(value);
    } else if (node.is_array()) {
        for (auto& value : node) ExpandRects(value);
    }
}

engine::Vector2 Point(const json& v) { return {v.at(0).get<float>(), v.at(1).get<float>()}; }

// The script: pointer events for the event system, the frames to save, and where the scripted
// pointer is after each frame (for the marker drawn over the frames).
struct Script {
    std::shared_ptr<engine::ui::ScriptedInput> input = std::make_shared<engine::ui::ScriptedInput>();
    std::map<int, std::string> shots;
    struct Pointer {
        engine::Vector2 position;
        bool pressed = false;
    };
    std::map<int, Pointer> track;  // changes, by frame
    int lastFrame = 0;

    std::optional<Pointer> PointerAt(int frame) const {
        auto it = track.upper_bound(frame);
        if (it == track.begin()) return std::nullopt;
        return std::prev(it)->second;
    }
};

Script LoadScript(const json& steps) {
    Script script;
    Script::Pointer at;
    for (const auto& step : steps) {
        const int frame = step.at("frame").get<int>();
        int end = frame;
        if (step.contains("press")) {
            at = {Point(step["press"]), true};
            script.input->Press(frame, at.position);
        } else if (step.contains("move")) {
            at.position = Point(step["move"]);
            script.input->Move(frame, at.position);
        } else if (step.contains("release")) {
            at = {Point(step["release"]), false};
            script.input->Release(frame, at.position);
        } else if (step.contains("glide")) {
            const engine::Vector2 from = at.position, to = Point(step["glide"]);
            const int frames = step.at("frames").get<int>();
            for (int i = 1; i <= frames; ++i) {
                at.position = from + (to - from) * (static_cast<float>(i) / static_cast<float>(frames));
                script.input->Move(frame + i - 1, at.position);
                script.track[frame + i - 1] = at;
            }
            end = frame + frames - 1;
        } else if (step.contains("shot")) {
            script.shots[frame] = step["shot"].get<std::string>();
        } else {
            throw std::runtime_error("unknown script step " + step.dump());
        }
        if (!step.contains("shot")) script.track[end] = at;
        script.lastFrame = std::max(script.lastFrame, end);
    }
    return script;
}

// A ring where the scripted pointer is, filled while it is pressed.
void DrawPointer(engine::ui::ScreenDrawList& overlay, const Script& script, int frame, const engine::Ref<engine::ui::Sprite>& ring,
                 const engine::Ref<engine::ui::Sprite>& disc) {
    const auto pointer = script.PointerAt(frame);
    if (!pointer) return;
    constexpr float kSize = 30;
    const engine::ui::Rect rect{pointer->position.x - kSize / 2, kHeight - pointer->position.y - kSize / 2, kSize, kSize};
    if (pointer->pressed) overlay.Texture(rect, disc, {1, 1, 1, 0.45f});
    overlay.Texture(rect, ring, {1, 1, 1, 0.95f});
}

int Run(const Options& options) {
    json scene = json::parse(ReadFile(options.scene));
    ExpandRects(scene);
    const Script script = LoadScript(json::parse(ReadFile(options.script)));
    int lastFrame = script.lastFrame;
    if (!script.shots.empty()) lastFrame = std::max(lastFrame, script.shots.rbegin()->first);
    if (!options.screenshotDir.empty()) fs::create_directories(options.screenshotDir);

    engine::Screen::SetResolution(kWidth, kHeight, false);
    DemoPanel::Register();
    engine::ui::SceneReader(fs::path(options.scene).parent_path().string()).Build(scene);
    auto events = engine::ui::EventSystem::current();
    if (!events) throw std::runtime_error("the scene has no event system");
    events->AddInputSource(script.input);

    std::shared_ptr<engine::ui::UiWindow> window;
    engine::Ref<engine::ui::UiPresenter> presenter;
    if (options.window && engine::ui::UiWindow::DisplayPresent()) {
        window = engine::ui::UiWindow::Open({"UI components", kWidth, kHeight});
        if (window) {
            presenter = engine::ui::UiPresenter::Create(window);
            engine::Debug::Log("[ui-components] window on the " + window->driver() + " driver");
        }
    }
    const auto ring = DemoPanel::Disc("pointer ring", 32, 3), disc = DemoPanel::Disc("pointer", 32, 0);

    engine::ui::UiRenderer renderer(kWidth, kHeight);
    using clock = std::chrono::steady_clock;
    auto next = clock::now();
    const auto frameLength = std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(kDt));
    std::optional<clock::time_point> liveUntil;
    int failures = 0;
    for (int frame = 0; !engine::Application::isQuitRequested(); ++frame) {
        // The window shows this frame at its end, with the scripted pointer while the script runs.
        if (presenter && presenter->renderer() && frame <= lastFrame)
            DrawPointer(presenter->renderer()->overlay(), script, frame, ring, disc);
        engine::Engine::Step(kDt);
        if (auto shot = script.shots.find(frame); shot != script.shots.end() && !options.screenshotDir.empty()) {
            const std::string path = (fs::path(options.screenshotDir) / (shot->second + ".png")).string();
            DrawPointer(renderer.overlay(), script, frame, ring, disc);
            renderer.Render();
            if (renderer.SavePng(path)) {
                std::cout << "[ui-components] frame " << frame << ": " << path << "\n";
            } else {
                std::cerr << "[ui-components] cannot write " << path << "\n";
                ++failures;
            }
        }
        if (!window) {
            if (frame >= lastFrame) break;
            continue;
        }
        if (frame == lastFrame) {
            engine::Debug::Log("[ui-components] script done; the window stays live for the mouse");
            if (options.seconds > 0)
                liveUntil = clock::now() + std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(options.seconds));
        }
        if (liveUntil && clock::now() >= *liveUntil) break;
        next += frameLength;
        std::this_thread::sleep_until(next);
    }
    return failures == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    const fs::path here = ProgramFolder();
    options.scene = (here / "scene.json").string();
    options.script = (here / "script.json").string();
    for (int i = 1; i < argc; ++i) {
        const std::string flag = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::cerr << "option " << flag << " needs a value\n";
                std::exit(2);
            }
            return argv[++i];
        };
        if (flag == "--screenshot")
            options.screenshotDir = value();
        else if (flag == "--no-window")
            options.window = false;
        else if (flag == "--seconds")
            options.seconds = std::atof(value().c_str());
        else if (flag == "--scene")
            options.scene = value();
        else if (flag == "--script")
            options.script = value();
        else {
            std::cerr << "unknown option " << flag << "\n"
                      << "usage: ui_components_demo [--screenshot DIR] [--no-window] [--seconds N] [--scene FILE] "
                         "[--script FILE]\n";
            return 2;
        }
    }
    // The engine's folders go to a scratch folder: the demo stores nothing.
    const fs::path scratch = fs::temp_directory_path() / ("ui-components-demo-" + std::to_string(::getpid()));
    engine::LaunchOptions launch;
    launch.dataPath = scratch.string();
    engine::Engine::Initialize(launch);
    int status = 0;
    try {
        status = Run(options);
    } catch (const std::exception& e) {
        std::cerr << "[ui-components] " << e.what() << "\n";
        status = 1;
    }
    engine::Engine::Shutdown();
    std::error_code ignored;
    fs::remove_all(scratch, ignored);
    return status;
}
