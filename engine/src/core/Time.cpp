#include "engine/core/Time.h"

#include "core/EngineState.h"
#include "engine/core/Exceptions.h"

namespace engine {

namespace internal {
TimeState& Clock() {
    static TimeState clock;
    return clock;
}
}  // namespace internal

using internal::Clock;

float Time::deltaTime() noexcept { return Clock().inFixedStep ? Clock().fixedDeltaTime : Clock().deltaTime; }
float Time::unscaledDeltaTime() noexcept { return Clock().unscaledDeltaTime; }
float Time::timeScale() noexcept { return Clock().timeScale; }
void Time::SetTimeScale(float scale) {
    if (!(scale >= 0)) throw ArgumentException("Time scale can't be negative", "value");
    Clock().timeScale = scale;
}
float Time::fixedDeltaTime() noexcept { return Clock().fixedDeltaTime; }
void Time::SetFixedDeltaTime(float seconds) {
    if (!(seconds > 0)) throw ArgumentException("Fixed delta time must be positive", "value");
    Clock().fixedDeltaTime = seconds;
}
double Time::time() noexcept { return Clock().time; }
double Time::unscaledTime() noexcept { return Clock().unscaledTime; }
double Time::realtimeSinceStartup() noexcept { return Clock().realtime; }
int64_t Time::frameCount() noexcept { return Clock().frameCount; }
bool Time::inFixedTimeStep() noexcept { return Clock().inFixedStep; }
int Time::maxFixedStepsPerFrame() noexcept { return Clock().maxFixedSteps; }
void Time::SetMaxFixedStepsPerFrame(int steps) {
    if (steps < 1) throw ArgumentOutOfRangeException("steps", "at least one fixed step per frame");
    Clock().maxFixedSteps = steps;
}
float Time::maximumDeltaTime() noexcept { return Clock().maximumDeltaTime; }
void Time::SetMaximumDeltaTime(float seconds) {
    if (!(seconds > 0)) throw ArgumentException("maximum delta time must be positive", "value");
    Clock().maximumDeltaTime = seconds;
}

}  // namespace engine
