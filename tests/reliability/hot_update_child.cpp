// The reliability harness's child: the start-up update on given folders, as the launch
// component runs it (HotUpdateMgr::BeginHotUpdate, then the background loader's stage), under
// the kill switch (KillSwitch.h). Frames are stepped as fast as the machine allows, a game frame
// of 1/60 s each.
//
//   hot_update_child --data DIR --packaged DIR --writable DIR [--seconds N]
//
// Exit status: 0 when the update is over and the background loader has stored its stage (the
// last line then reads "child: done frames=F ops=K stage=S"), 1 on HotUpdateConnectError or
// DownLoadApp, 2 on bad usage or when the time limit passes.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "Core/Component/ObjectMgr.h"
#include "Core/Config/AppConfig.h"
#include "Core/HotUpdate/BackLoad/BackLoadMgr.h"
#include "Core/HotUpdate/HotUpdateMgr.h"
#include "Core/Notify/NotifyMgr.h"
#include "Core/Util/Utils.h"
#include "KillSwitch.h"
#include "engine/core/Application.h"
#include "engine/core/Console.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/SettingsStore.h"

namespace {

enum class Outcome { Running, Done, Failed };
Outcome gOutcome = Outcome::Running;
bool gUpdateOver = false;

class ChildDriver : public engine::GameComponent {
protected:
    void Start() override {
        AppConfig::localAppVer() = Utils::CalacAppVersion(engine::Application::version());
        auto bus = NotifyMgr::GetInstance();
        bus->OnMsg(GameEvent::HotUpdateOver, [](const engine::Args&) { gUpdateOver = true; }, Receiver(this));
        bus->OnMsg(GameEvent::HotUpdateConnectError, [](const engine::Args&) { gOutcome = Outcome::Failed; }, Receiver(this));
        bus->OnMsg(GameEvent::DownLoadApp, [](const engine::Args&) { gOutcome = Outcome::Failed; }, Receiver(this));
        HotUpdateMgr::GetInstance()->BeginHotUpdate();
    }
    void Update() override {
        if (gUpdateOver && gOutcome == Outcome::Running && !BackLoadModule::BackLoadMgr::TryGetInstance())
            gOutcome = Outcome::Done;
    }
};

}  // namespace

int main(int argc, char** argv) {
    killswitch::Arm();
    // Only what tells a failure: warnings, errors and the transfers' failure lines.
    engine::Console::SetSink([](const engine::ConsoleLine& line) {
        if (line.type != engine::LogType::Log || line.message.starts_with("UpdateManager"))
            std::fprintf(stderr, "%s\n", line.message.c_str());
    });
    engine::LaunchOptions options;
    double seconds = 60;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string flag = argv[i], value = argv[i + 1];
        if (flag == "--data") options.dataPath = value;
        else if (flag == "--packaged") options.packagedPath = value;
        else if (flag == "--writable") options.writablePath = value;
        else if (flag == "--seconds") seconds = std::atof(value.c_str());
        else return 2;
    }
    engine::Engine::Initialize(options);
    engine::SceneObject::Create("ObjectMgr")->AddComponent<ObjectMgr>();
    engine::SceneObject::Create("LaunchApp")->AddComponent<ChildDriver>();
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    int64_t frame = 0;
    while (gOutcome == Outcome::Running && std::chrono::steady_clock::now() < end) {
        killswitch::Frame(++frame);
        engine::Engine::Step(1.0f / 60);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    const int stage = engine::SettingsStore::GetInt("BackLoadCdn");
    engine::Engine::Shutdown();
    if (gOutcome != Outcome::Done) {
        std::printf("child: %s after %lld frames\n", gOutcome == Outcome::Failed ? "failed" : "timed out",
                    static_cast<long long>(frame));
        return gOutcome == Outcome::Failed ? 1 : 2;
    }
    std::printf("child: done frames=%lld ops=%llu stage=%d\n", static_cast<long long>(frame),
                static_cast<unsigned long long>(killswitch::Operations()), stage);
    return 0;
}
