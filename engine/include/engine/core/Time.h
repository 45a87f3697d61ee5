// The engine's clock. Every value is driven by the player loop (Engine::Step), never read from
// the wall clock directly, so that tests can step time deterministically.
#pragma once

#include <cstdint>

namespace engine {

class Time {
public:
    // Scaled seconds of the current frame; inside a fixed step, the fixed-step duration.
    static float deltaTime() noexcept;
    static float unscaledDeltaTime() noexcept;
    static float timeScale() noexcept;
    static void SetTimeScale(float scale);  // negative values are refused (ArgumentException)
    static float fixedDeltaTime() noexcept;
    static void SetFixedDeltaTime(float seconds);  // must be > 0
    // Scaled seconds since start-up, at the start of this frame.
    static double time() noexcept;
    static double unscaledTime() noexcept;
    // Seconds since start-up on the engine's clock (unscaled, advanced within the frame too).
    static double realtimeSinceStartup() noexcept;
    static int64_t frameCount() noexcept;
    static bool inFixedTimeStep() noexcept;
    // Upper bound on fixed steps run in one frame; accumulated time beyond it is dropped.
    static int maxFixedStepsPerFrame() noexcept;
    static void SetMaxFixedStepsPerFrame(int steps);
    // Cap on a real-time frame's delta (the manual Engine::Step uses its dt as given).
    static float maximumDeltaTime() noexcept;
    static void SetMaximumDeltaTime(float seconds);
};

}  // namespace engine
