// The recycling scroll list with 100,000 items: the scene of scroll_list.json (a list with a
// vertical scrollbar that hides while not needed), filled by a render callback and scrolled by
// a script of pointer events through the event system: a fling, a stronger fling, wheel steps,
// an animated scroll to the last item, a drag past the end, and back to the top. Frames are
// stepped at 60 per second; PNG screenshots of chosen frames go to the output folder. When a
// display is present (or with --window) the frames are shown in a window too, at real-time pace,
// and what the window shows at the end is read back into window.png; with --interactive the
// window stays for the mouse and wheel until it is closed.
//
//   scroll-list [--out DIR] [--window] [--no-window] [--interactive]
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <string>
#include <thread>

#include "KQFramework/Tools/ScrollView.h"
#include "engine/core/Application.h"
#include "engine/core/Console.h"
#include "engine/core/Engine.h"
#include "engine/core/Screen.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/SceneDescription.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiRenderer.h"
#include "engine/ui/UiWindow.h"

namespace {

using namespace engine;
using namespace engine::ui;

constexpr int kItems = 100000;
constexpr float kDt = 1.0f / 60;

// "12,345"
std::string Grouped(long n) {
    std::string digits = std::to_string(n), out;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

// A colour that walks round the hue circle with the index, so that neighbours differ.
Color Hue(int index) {
    const float h = static_cast<float>((index * 37) % 360) / 60.0f;
    const float x = 1 - std::abs(std::fmod(h, 2.0f) - 1);
    const int sector = static_cast<int>(h);
    const float rgb[6][3] = {{1, x, 0}, {x, 1, 0}, {0, 1, x}, {0, x, 1}, {x, 0, 1}, {1, 0, x}};
    const float* c = rgb[sector % 6];
    return {0.35f + 0.6f * c[0], 0.35f + 0.6f * c[1], 0.35f + 0.6f * c[2], 1};
}

std::filesystem::path SceneFile() {
    const auto exe = std::filesystem::canonical("/proc/self/exe").parent_path();
    return exe / "scroll_list.json";
}

// The script, by frame: pointer events in screen pixels (origin bottom-left) and list calls.
void Script(ScriptedInput& in) {
    // A fling up the lower part of the list: 10 frames of 40 pixels, released while moving.
    in.Press(30, {640, 120});
    for (int i = 1; i <= 10; ++i) in.Move(30 + i, {640, 120.0f + 40.0f * i});
    in.Release(40, {640, 520});
    // A stronger one.
    in.Press(200, {640, 100});
    for (int i = 1; i <= 6; ++i) in.Move(200 + i, {640, 100.0f + 80.0f * i});
    in.Release(206, {640, 580});
    // Wheel steps down, then up.
    for (int i = 0; i < 5; ++i) in.Scroll(330 + 4 * i, {640, 360}, {0, -1});
    for (int i = 0; i < 3; ++i) in.Scroll(360 + 4 * i, {640, 360}, {0, 1});
    // A drag past the end (after the scroll to the last item), held, then let go.
    in.Press(470, {640, 300});
    for (int i = 1; i <= 10; ++i) in.Move(470 + i, {640, 300.0f + 20.0f * i});
    in.Release(500, {640, 500});
}

}  // namespace

int main(int argc, char** argv) {
    std::filesystem::path out = "scroll-list-frames";
    bool window = engine::ui::UiWindow::DisplayPresent();
    bool interactive = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--out" && i + 1 < argc)
            out = argv[++i];
        else if (a == "--window")
            window = true;
        else if (a == "--no-window")
            window = false;
        else if (a == "--interactive")
            interactive = true;
        else {
            std::cerr << "usage: scroll-list [--out DIR] [--window] [--no-window] [--interactive]\n";
            return 2;
        }
    }
    std::filesystem::create_directories(out);

    // The engine on a folder of its own: the demo stores nothing.
    std::string temp = (std::filesystem::temp_directory_path() / "scroll-list-XXXXXX").string();
    if (!mkdtemp(temp.data())) {
        std::cerr << "cannot create a temporary folder\n";
        return 1;
    }
    LaunchOptions options;
    options.dataPath = temp;
    options.writablePath = temp + "/writable";
    Engine::Initialize(options);
    Screen::SetResolution(1280, 720, true);

    if (SceneDescription::LoadFile(SceneFile().string()).empty()) {
        Engine::Shutdown();
        return 1;
    }
    auto list = SceneObject::Find("List")->GetComponent<ScrollView>();
    auto status = SceneObject::Find("Status")->GetComponent<Text>();
    auto title = SceneObject::Find("Title")->GetComponent<Text>();
    auto events = SceneObject::Find("EventSystem")->GetComponent<EventSystem>();
    long renders = 0;
    list->SetOnItemRender([&renders](int index, const Ref<RectTransform>& view) {
        ++renders;
        view->transform()->Find("Label")->GetComponent<Text>()->SetText("Item " + Grouped(index + 1));
        view->transform()->Find("Badge")->GetComponent<Image>()->SetColor(Hue(index));
        view->sceneObject()->GetComponent<Image>()->SetColor(index % 2 ? Color::FromRgba8(0x2C, 0x35, 0x4A)
                                                                       : Color::FromRgba8(0x34, 0x40, 0x5A));
    });
    auto script = std::make_shared<ScriptedInput>();
    Script(*script);
    events->AddInputSource(script);

    std::shared_ptr<UiWindow> shown;
    if (window) {
        shown = UiWindow::Open({"Scroll list: 100,000 items", 1280, 720});
        if (shown) UiPresenter::Create(shown);
    }
    const bool realTime = shown && shown->driver() != "offscreen";

    // Screenshots, by frame.
    const std::map<int, std::string> shots = {
        {20, "01_top"},          {36, "02_fling_moving"}, {120, "03_fling_slowing"}, {210, "04_second_fling"},
        {320, "05_after_flings"}, {380, "06_after_wheel"},  {460, "07_last_item"},     {495, "08_past_the_end"},
        {560, "09_back_at_end"},  {640, "10_top_again"}};
    UiRenderer renderer(1280, 720);
    renderer.SetClearColor(Color::black());
    const auto begin = std::chrono::steady_clock::now();
    size_t views = 0;
    for (int frame = 0; frame <= 660; ++frame) {
        if (frame == 390) list->ScrollTo(kItems - 1, 1.0f);  // eases to the end; the edge holds it there
        if (frame == 580) list->ScrollTo(0, 0.8f);
        Engine::Step(kDt);
        if (views == 0 && renders > 0) {
            for (const auto& c : list->content()->sceneObject()->children())
                if (!c->IsDestroyed() && c->GetName() != "Item") ++views;
            title->SetText(Grouped(list->numItems()) + " items, " + std::to_string(views) + " views");
        }
        const Vector2 velocity = list->velocity();
        char line[160];
        std::snprintf(line, sizeof line, "frame %d   offset %.0f   speed %.0f/s   renders %ld", frame,
                      static_cast<double>(list->content()->anchoredPosition().y), static_cast<double>(velocity.y), renders);
        status->SetText(line);
        if (auto it = shots.find(frame); it != shots.end()) {
            renderer.Render();
            const auto file = out / (it->second + ".png");
            if (!renderer.SavePng(file.string())) std::cerr << "cannot write " << file << "\n";
            std::cout << "frame " << frame << ": " << file.string() << "\n";
        }
        if (realTime) std::this_thread::sleep_until(begin + std::chrono::duration<double>((frame + 1) * kDt));
    }
    std::cout << Grouped(list->numItems()) << " items shown with " << views << " views; " << renders
              << " renders in 661 frames\n";
    if (realTime) {
        // What the window shows now, read back from it.
        const auto file = out / "window.png";
        if (shown->ReadBack().SavePng(file.string())) std::cout << "window (" << shown->driver() << "): " << file.string() << "\n";
    }
    if (shown && realTime && interactive) {
        std::cout << "drag, fling and wheel in the window; close it to quit\n";
        Engine::RunRealtime(0);
    }
    Engine::Shutdown();
    std::error_code ec;
    std::filesystem::remove_all(temp, ec);
    return 0;
}
