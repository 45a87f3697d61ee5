// Start-up, the player loop and shutdown.
//
// Frame order of Engine::Step(dt):
//   1. time advances (unscaled dt; scaled by Time::timeScale), frame count + 1
//   2. the main-thread queue is drained (engine messages by object name among it, EngineMessages.h)
//   3. a pending scene load is carried out (its objects' Awake/OnEnable run)
//   4. Start of every component that became active and enabled and has not started
//   5. fixed steps: scaled time accumulates; while a fixed duration is available and the cap
//      is not reached, FixedUpdate on every component, then routines waiting for it
//   6. Start again for components created during the fixed steps
//   7. Update on every component
//   8. routines: NextFrame, WaitForSeconds, WaitUntil and WaitForAsync waits that are due
//   9. LateUpdate on every component
//  10. routines waiting for the end of the frame
//  11. destroys requested during the frame are carried out
// Components are called in the order they were added. Everything runs on the main thread: the
// thread that called Initialize.
#pragma once

#include "engine/core/Application.h"

namespace engine {

class Engine {
public:
    static void Initialize(const LaunchOptions& options = {});
    // Sends OnApplicationQuit, destroys every object, saves the settings store and resets the
    // engine's state, so that Initialize may be called again (tests do).
    static void Shutdown();
    static bool IsInitialized() noexcept;

    // One frame with the given unscaled delta, for deterministic tests and tools.
    static void Step(float unscaledDt);
    static void StepFrames(int frames, float unscaledDt);
    // Real-time frames at the target frame rate (60 when unset) until Quit is requested or
    // maxSeconds of real time have passed (<= 0: no limit). Returns the frames run.
    static long RunRealtime(double maxSeconds);
    static bool IsInFrame() noexcept;

    // The device's pause/resume and focus events, delivered to every component at once.
    static void SendApplicationPause(bool paused);
    static void SendApplicationFocus(bool focused);
};

}  // namespace engine
