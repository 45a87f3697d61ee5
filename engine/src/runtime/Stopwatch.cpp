/*
 * Measures elapsed seconds as the time banked by finished runs plus the time since the current
 * start. Readings come from Now, which uses the steady clock unless SetClock has installed
 * another.
 */
#include "engine/runtime/Stopwatch.h"

#include <chrono>
#include <cmath>

namespace engine {

namespace {

Stopwatch::Clock& Override() {
    static Stopwatch::Clock clock;
    return clock;
}

}  // namespace

double Stopwatch::Now() {
    if (const auto& clock = Override()) return clock();
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// An empty clock brings the steady clock back. Swap only while no stopwatch runs, since mStartedAt
// would come from a different clock than the next reading.
Stopwatch::Clock Stopwatch::SetClock(Clock clock) {
    Clock previous = std::move(Override());
    Override() = std::move(clock);
    return previous;
}

void Stopwatch::Start() {
    if (mRunning) return;
    mStartedAt = Now();
    mRunning = true;
}

void Stopwatch::Stop() {
    if (!mRunning) return;
    // Banked, so that Start resumes: runs of 2 s and 3 s give 5 s.
    mAccumulated += Now() - mStartedAt;
    mRunning = false;
}

void Stopwatch::Reset() noexcept {
    mAccumulated = 0;
    mRunning = false;
}

void Stopwatch::Restart() {
    Reset();
    Start();
}

double Stopwatch::ElapsedSeconds() const { return mRunning ? mAccumulated + (Now() - mStartedAt) : mAccumulated; }

int64_t Stopwatch::ElapsedMilliseconds() const {
    // A difference of two clock readings can land a hair below a whole millisecond
    // (0.7 - 0.4 is 0.29999999999999993): that is 300 ms, not 299.
    return static_cast<int64_t>(std::floor(ElapsedSeconds() * 1000 + 1e-6));
}

}  // namespace engine
