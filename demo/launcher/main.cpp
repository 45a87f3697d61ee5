// The launcher: starts the engine on the demo's folders, loads the launch scene and runs
// real-time frames until the game quits or the time limit passes.
//
//   launcher [--data DIR] [--packaged DIR] [--writable DIR] [--seconds N]
#include <cstdlib>
#include <iostream>
#include <string>

#include "engine/Console.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/SceneManager.h"
#include "engine/Time.h"

namespace {

// Reports the frame loop once a second so that a run shows what the engine is doing.
class FrameReporter : public engine::MonoBehaviour {
public:
    void Start() override { engine::Debug::Log("launch scene started"); }
    void Update() override {
        mSinceReport += engine::Time::unscaledDeltaTime();
        ++mFrames;
        if (mSinceReport >= 1.0f) {
            engine::Debug::Log("frame " + std::to_string(engine::Time::frameCount()) + ": " + std::to_string(mFrames) +
                               " frames in the last second, game time " + std::to_string(engine::Time::time()) + " s");
            mSinceReport = 0;
            mFrames = 0;
        }
    }

private:
    float mSinceReport = 0;
    int mFrames = 0;
};

void BuildLaunchScene() {
    auto loop = engine::GameObject::Create("MainLoop");
    loop->AddComponent<FrameReporter>();
}

}  // namespace

int main(int argc, char** argv) {
    engine::LaunchOptions options;
    double seconds = 3;
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string flag = argv[i], value = argv[i + 1];
        if (flag == "--data")
            options.dataPath = value;
        else if (flag == "--packaged")
            options.packagedPath = value;
        else if (flag == "--writable")
            options.writablePath = value;
        else if (flag == "--seconds")
            seconds = std::atof(value.c_str());
        else {
            std::cerr << "unknown option " << flag << "\n";
            return 2;
        }
    }
    engine::Engine::Initialize(options);
    engine::SceneManager::RegisterScene("Launch", BuildLaunchScene, "Assets/Scenes/Launch.unity");
    engine::SceneManager::LoadScene("Launch");
    const long frames = engine::Engine::RunRealtime(seconds);
    engine::Debug::Log("stopping after " + std::to_string(frames) + " frames");
    engine::Engine::Shutdown();
    return 0;
}
