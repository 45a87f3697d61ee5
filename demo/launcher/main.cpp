// The launcher: the desktop's player for the launch road. It starts the engine on the given
// folders, loads the launch scene from its description (ObjectMgr, LaunchApp and the loading
// screen LoadView) and runs real-time frames at the target frame rate (60 per second) until the
// application quits; the exit status is the quit's. Around the scene it provides what a device
// would: a window showing the UI and taking the mouse (or none, headless), the system's URL
// opener (xdg-open), the channel SDK's desktop stand-in with a demo account, and a terminal view
// of the loading screen (ScreenWatcher.h).
//
//   launcher [--data DIR] [--packaged DIR] [--writable DIR] [--deployment FILE] [--scene FILE]
//            [--screenshot DIR] [--window | --headless] [--seconds N]
//
//   --data, --packaged, --writable   the engine's folders (made absolute); defaults: ./data,
//                                    DATA/Packaged, DATA/Writable
//   --deployment FILE                the deployment settings; default: PACKAGED/deployment.json
//   --scene FILE                     the launch scene's description; default: DATA/Scenes/Launch.json
//   --screenshot DIR                 a PNG at each page change and each tenth of the bar
//   --window, --headless             default: a window when a display is present
//   --seconds N                      stop after N seconds of real time (exit status 1); 0: never
//
// Exit status: the application's (0 when the game logic or the player quits); headless, a page
// that waits for a player ends the run with 1 (connection failure), 3 (new app version) or 4;
// 1 when the time limit passes; 2 for bad usage (--help prints the usage, status 0).
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "Core/Config/DeploymentSettings.h"
#include "Logic/LaunchScene.h"
#include "ScreenWatcher.h"
#include "engine/core/Console.h"
#include "engine/core/DesktopUrlOpener.h"
#include "engine/core/Engine.h"
#include "engine/core/NumberText.h"
#include "engine/core/SceneManager.h"
#include "engine/sdk/ChannelSdkDesktop.h"
#include "engine/ui/UiWindow.h"

namespace fs = std::filesystem;

namespace {

constexpr int kScreenWidth = 1280, kScreenHeight = 720;

struct Options {
    engine::LaunchOptions engine;
    std::string deployment, scene, screenshots;
    enum class Display { Auto, Window, Headless } display = Display::Auto;
    double seconds = 0;
};

constexpr const char* kUsage =
    "usage: launcher [--data DIR] [--packaged DIR] [--writable DIR] [--deployment FILE] [--scene FILE]\n"
    "                [--screenshot DIR] [--window | --headless] [--seconds N]\n";

int Usage(const std::string& problem) {
    std::cerr << "launcher: " << problem << "\n" << kUsage;
    return 2;
}

// Parses the command line; returns 0 to go on, -1 after --help, or the exit status of bad usage.
int Parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string flag = argv[i];
        if (flag == "--window") {
            o.display = Options::Display::Window;
            continue;
        }
        if (flag == "--headless") {
            o.display = Options::Display::Headless;
            continue;
        }
        if (flag == "--help" || flag == "-h") {
            std::cout << kUsage;
            return -1;
        }
        if (i + 1 >= argc) return Usage("option " + flag + " needs a value");
        const std::string value = argv[++i];
        const auto absolute = [&value] { return fs::absolute(value).lexically_normal().string(); };
        if (flag == "--data") {
            o.engine.dataPath = absolute();
        } else if (flag == "--packaged") {
            o.engine.packagedPath = absolute();
        } else if (flag == "--writable") {
            o.engine.writablePath = absolute();
        } else if (flag == "--deployment") {
            o.deployment = absolute();
        } else if (flag == "--scene") {
            o.scene = absolute();
        } else if (flag == "--screenshot") {
            o.screenshots = absolute();
        } else if (flag == "--seconds") {
            char* end = nullptr;
            o.seconds = std::strtod(value.c_str(), &end);
            if (value.empty() || *end != '\0' || !(o.seconds >= 0)) return Usage("bad time limit " + value);
        } else {
            return Usage("unknown option " + flag);
        }
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (const int stop = Parse(argc, argv, options)) return stop < 0 ? 0 : stop;
    options.engine.screenWidth = kScreenWidth;
    options.engine.screenHeight = kScreenHeight;
    engine::Engine::Initialize(options.engine);
    // The folders as the engine completed them.
    if (options.scene.empty()) options.scene = engine::Application::dataPath() + "/Scenes/Launch.json";
    if (!fs::is_regular_file(options.scene)) {
        engine::Engine::Shutdown();
        return Usage("no launch scene " + options.scene);
    }
    if (!options.deployment.empty()) {
        std::ifstream in(options.deployment);
        std::stringstream text;
        text << in.rdbuf();
        try {
            if (!in) throw std::runtime_error("cannot be read");
            DeploymentSettings::LoadFromText(text.str());
        } catch (const std::exception& e) {
            engine::Engine::Shutdown();
            return Usage("deployment settings " + options.deployment + ": " + e.what());
        }
    }

    // The device around the scene.
    engine::Application::SetUrlOpener(engine::DesktopUrlOpener());
    auto& sdk = engine::ChannelSdkDesktop::Answers();
    sdk.login = engine::ChannelSdkAnswer::Success;
    sdk.account = {"demo-player-1", "DemoPlayer", "demo-token", std::nullopt};
    const bool wantWindow = options.display == Options::Display::Window ||
                            (options.display == Options::Display::Auto && engine::ui::UiWindow::DisplayPresent());
    std::shared_ptr<engine::ui::UiWindow> window;
    if (wantWindow) {
        window = engine::ui::UiWindow::Open({"Launch Shell", kScreenWidth, kScreenHeight});
        if (window)
            engine::ui::UiPresenter::Create(window);
        else
            engine::Debug::LogWarning("[launcher] no window could be opened; running headless");
    }
    ScreenWatcher::Create({options.screenshots, !window});
    engine::Debug::Log("[launcher] " + std::string(window ? "window (" + window->driver() + ")" : "headless") +
                       ", launch scene " + options.scene);

    LaunchScene::Register(options.scene);
    engine::SceneManager::LoadScene(LaunchScene::kSceneName);
    const long frames = engine::Engine::RunRealtime(options.seconds);
    int status = engine::Application::exitCode();
    if (!engine::Application::isQuitRequested()) {
        engine::Debug::LogError("[launcher] nothing quit within " + engine::FormatGeneral(options.seconds) +
                                " s of real time");
        status = 1;
    }
    engine::Debug::Log("[launcher] stopping after " + std::to_string(frames) + " frames, exit status " +
                       std::to_string(status));
    engine::Engine::Shutdown();
    engine::Application::SetUrlOpener({});
    return status;
}
