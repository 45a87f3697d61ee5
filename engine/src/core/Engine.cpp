#include "engine/core/Engine.h"

#include <malloc.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "core/EngineState.h"
#include "core/PlayerLoop.h"
#include "bundles/BundleScenes.h"
#include "engine/core/Console.h"
#include "engine/core/Exceptions.h"
#include "engine/core/MainThread.h"
#include "engine/core/Time.h"
#include "net/Network.h"

namespace engine {

namespace internal {
namespace {
EngineState* gState = nullptr;
std::thread::id gMainThread;
}  // namespace

EngineState* State() noexcept { return gState; }

EngineState& RequireState() {
    if (!gState) throw InvalidOperationException("The engine is not running (Engine::Initialize has not been called).");
    return *gState;
}

std::thread::id MainThreadId() { return gMainThread; }
}  // namespace internal

namespace {

std::string MachineDeviceId() {
    std::ifstream in("/etc/machine-id");
    std::string id;
    if (in >> id && !id.empty()) return id;
    return "00000000000000000000000000000000";
}

void ApplyDefaults(LaunchOptions& o) {
    namespace fs = std::filesystem;
    if (o.dataPath.empty()) o.dataPath = (fs::current_path() / "data").string();
    if (o.packagedPath.empty()) o.packagedPath = o.dataPath + "/Packaged";
    if (o.writablePath.empty()) o.writablePath = o.dataPath + "/Writable";
    // The folders are absolute, as on the device: packaged reads and resolved names depend on it.
    for (std::string* folder : {&o.dataPath, &o.packagedPath, &o.writablePath})
        *folder = fs::absolute(*folder).lexically_normal().string();
    for (std::string* folder : {&o.dataPath, &o.packagedPath, &o.writablePath})
        while (folder->size() > 1 && folder->back() == '/') folder->pop_back();
    if (o.deviceUniqueIdentifier.empty()) o.deviceUniqueIdentifier = MachineDeviceId();
}

// The allocator's policy is the whole process's, so it is set once at start-up, not when some
// service first needs it. Every download body is a fresh buffer of up to a few MiB: glibc
// returns freed memory at the top of an arena to the system at once and mmaps anything above
// 128 KiB until a large free has taught it otherwise, so each body paid its pages' faults anew
// (the largest cost per file of many small downloads). Pin the thresholds where its own
// adaptation would settle for such buffers.
void PinAllocatorThresholds() {
#if defined(M_TRIM_THRESHOLD) && defined(M_MMAP_THRESHOLD)
    static std::once_flag once;
    std::call_once(once, [] {
        mallopt(M_MMAP_THRESHOLD, 4 << 20);
        mallopt(M_TRIM_THRESHOLD, 8 << 20);
    });
#endif
}

}  // namespace

void Engine::Initialize(const LaunchOptions& options) {
    if (internal::gState) throw InvalidOperationException("The engine is already running.");
    PinAllocatorThresholds();
    auto* st = new internal::EngineState();
    st->options = options;
    ApplyDefaults(st->options);
    st->mainThread = std::this_thread::get_id();
    internal::gMainThread = st->mainThread;
    st->persistentScene = std::make_unique<internal::SceneData>();
    st->persistentScene->handle = 1;
    st->persistentScene->name = "Persistent";
    internal::gState = st;
    internal::Clock() = internal::TimeState{};
    internal::ResetPrefs();
}

void Engine::Shutdown() {
    internal::EngineState* st = internal::State();
    if (!st) return;
    PlayerLoop::SendQuit();
    PlayerLoop::DestroyEverything();
    net::Shutdown();  // stops every exchange; nothing calls back after this
    internal::UnloadAllBundles();
    internal::SavePrefsIfLoaded();
    internal::ResetPrefs();
    internal::ClearMainThreadQueue();
    internal::ResetScenes();
    internal::gState = nullptr;
    delete st;
}

bool Engine::IsInitialized() noexcept { return internal::gState != nullptr; }

void Engine::Step(float unscaledDt) { PlayerLoop::Step(unscaledDt); }

void Engine::StepFrames(int frames, float unscaledDt) {
    for (int i = 0; i < frames; ++i) Step(unscaledDt);
}

long Engine::RunRealtime(double maxSeconds) {
    using clock = std::chrono::steady_clock;
    internal::EngineState& st = internal::RequireState();
    const auto start = clock::now();
    auto last = start;
    long frames = 0;
    while (!st.quitRequested) {
        const int fps = st.targetFrameRate > 0 ? st.targetFrameRate : 60;
        const auto frameLength = std::chrono::duration<double>(1.0 / fps);
        const auto now = clock::now();
        float dt = frames == 0 ? static_cast<float>(frameLength.count())
                               : std::chrono::duration<float>(now - last).count();
        last = now;
        Step(std::min(dt, Time::maximumDeltaTime()));
        ++frames;
        if (maxSeconds > 0 && std::chrono::duration<double>(clock::now() - start).count() >= maxSeconds) break;
        std::this_thread::sleep_until(now + std::chrono::duration_cast<clock::duration>(frameLength));
    }
    return frames;
}

bool Engine::IsInFrame() noexcept { return internal::gState && internal::gState->inFrame; }

void Engine::SendApplicationPause(bool paused) { PlayerLoop::SendPause(paused); }
void Engine::SendApplicationFocus(bool focused) { PlayerLoop::SendFocus(focused); }

}  // namespace engine
