// The launcher: starts the engine on the demo's folders, loads the launch scene and runs
// real-time frames until the game quits or the time limit passes.
//
//   launcher [--data DIR] [--packaged DIR] [--writable DIR] [--seconds N]
#include <cstdlib>
#include <iostream>
#include <string>

#include "Core/Component/ObjectMgr.h"
#include "Core/Const/GameEvent.h"
#include "Core/Notify/NotifyMgr.h"
#include "engine/Console.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/SceneManager.h"
#include "engine/Time.h"

namespace {

// The launch scene's stand-in until the launch component exists: a main-loop object with
// ObjectMgr, a once-a-second timer that reports the frame loop, and an event-bus round trip.
class LaunchProbe : public engine::MonoBehaviour {
public:
    void Start() override {
        engine::Debug::Log("launch scene started");
        auto self = engine::RefTo(this);
        NotifyMgr::GetInstance()->OnMsg(
            GameEvent::ApplicationPause,
            [self](const engine::Args& args) {
                if (self) engine::Debug::Log(std::string("ApplicationPause received: ") + engine::ToText(args.at(0)));
            },
            Receiver(this));
        mTimer = std::make_shared<TimerEvent>(1.0f, [self] {
            if (!self) return;
            engine::Debug::Log("timer: frame " + std::to_string(engine::Time::frameCount()) + ", game time " +
                               std::to_string(engine::Time::time()) + " s");
        });
        ObjectMgr::GetInstance()->AddEvent(mTimer);
        // What the device sends when the app goes to the background and comes back.
        engine::Engine::SendApplicationPause(true);
        engine::Engine::SendApplicationPause(false);
    }

private:
    std::shared_ptr<TimerEvent> mTimer;
};

void BuildLaunchScene() {
    auto main = engine::GameObject::Create("ObjectMgr");
    main->AddComponent<ObjectMgr>();
    engine::GameObject::Create("LaunchApp")->AddComponent<LaunchProbe>();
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
