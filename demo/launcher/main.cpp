// The launcher: starts the engine on the demo's folders, loads the launch scene (ObjectMgr and
// the demo's launch road, DemoLaunch) and runs real-time frames until the road quits or the time
// limit passes. The exit status is the road's (0 done, 1 failed, 3 newer app published); a run
// that reaches the time limit first exits with 1.
//
//   launcher [--data DIR] [--packaged DIR] [--writable DIR] [--seconds N]
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

#include "Core/Component/ObjectMgr.h"
#include "DemoLaunch.h"
#include "engine/core/Console.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/SceneManager.h"

namespace {

void BuildLaunchScene() {
    engine::SceneObject::Create("ObjectMgr")->AddComponent<ObjectMgr>();
    engine::SceneObject::Create("LaunchApp")->AddComponent<DemoLaunch>();
}

}  // namespace

int main(int argc, char** argv) {
    engine::LaunchOptions options;
    double seconds = 60;
    for (int i = 1; i < argc; i += 2) {
        std::string flag = argv[i];
        if (i + 1 >= argc) {
            std::cerr << "option " << flag << " needs a value\n";
            return 2;
        }
        std::string value = argv[i + 1];
        // Folders are made absolute: the engine's web request reads a packaged file only by a
        // rooted path, as on a device.
        auto folder = [&value] { return std::filesystem::absolute(value).lexically_normal().string(); };
        if (flag == "--data")
            options.dataPath = folder();
        else if (flag == "--packaged")
            options.packagedPath = folder();
        else if (flag == "--writable")
            options.writablePath = folder();
        else if (flag == "--seconds")
            seconds = std::atof(value.c_str());
        else {
            std::cerr << "unknown option " << flag << "\n";
            return 2;
        }
    }
    engine::Engine::Initialize(options);
    engine::SceneManager::RegisterScene("Launch", BuildLaunchScene, "Assets/Scenes/Launch.scene");
    engine::SceneManager::LoadScene("Launch");
    const long frames = engine::Engine::RunRealtime(seconds);
    int status = DemoLaunch::sExitCode;
    if (status < 0) {
        engine::Debug::LogError("[demo] the launch road did not finish within " + std::to_string(seconds) + " s");
        status = DemoLaunch::kExitFailed;
    }
    engine::Debug::Log("[demo] stopping after " + std::to_string(frames) + " frames, exit status " +
                       std::to_string(status));
    engine::Engine::Shutdown();
    return status;
}
