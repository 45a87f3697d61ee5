// The class library's stopwatch: measures elapsed time between Start and Stop, across several
// runs until Reset. It reads one process-wide clock, the system's monotonic clock unless a test
// sets another (ScopedStopwatchClock, e.g. the engine's stepped clock), so that code timed with
// a stopwatch can be tested with manual frame stepping. A stopwatch is a plain value used by one
// thread at a time; the clock is set on the main thread while no stopwatch runs elsewhere.
#pragma once

#include <cstdint>
#include <functional>

namespace engine {

class Stopwatch {
public:
    // Seconds on some fixed origin, never going backwards.
    using Clock = std::function<double()>;

    static Stopwatch StartNew() {
        Stopwatch s;
        s.Start();
        return s;
    }

    void Start();
    void Stop();
    void Reset() noexcept;
    void Restart();
    bool IsRunning() const noexcept { return mRunning; }

    double ElapsedSeconds() const;
    // Whole milliseconds, rounded down.
    int64_t ElapsedMilliseconds() const;

    // Replaces the clock every stopwatch reads (empty: the monotonic clock); returns the previous.
    static Clock SetClock(Clock clock);
    static double Now();

private:
    double mAccumulated = 0;
    double mStartedAt = 0;
    bool mRunning = false;
};

class ScopedStopwatchClock {
public:
    explicit ScopedStopwatchClock(Stopwatch::Clock clock) : mPrevious(Stopwatch::SetClock(std::move(clock))) {}
    ~ScopedStopwatchClock() { Stopwatch::SetClock(std::move(mPrevious)); }
    ScopedStopwatchClock(const ScopedStopwatchClock&) = delete;
    ScopedStopwatchClock& operator=(const ScopedStopwatchClock&) = delete;

private:
    Stopwatch::Clock mPrevious;
};

}  // namespace engine
