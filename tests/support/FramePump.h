// Steps the engine in real time until a condition holds, for tests whose work completes on
// another thread (network exchanges). Each frame is a normal Engine::Step with a 1/60 s delta;
// between frames the thread sleeps a millisecond. Main thread only.
#pragma once

#include <functional>

namespace testsupport {

// Returns whether the condition became true within `seconds` of real time.
bool PumpFramesUntil(const std::function<bool()>& condition, double seconds = 10.0);
// Steps frames for `seconds` of real time.
void PumpFramesFor(double seconds);

}  // namespace testsupport
