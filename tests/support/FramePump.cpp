/*
 * Runs engine frames on the calling thread against a steady-clock deadline, testing the condition
 * before each frame, so one that already holds returns true without a step, even with zero
 * seconds.
 */
#include "support/FramePump.h"

#include <chrono>
#include <thread>

#include "engine/core/Engine.h"

namespace testsupport {

bool PumpFramesUntil(const std::function<bool()>& condition, double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= end) return false;
        engine::Engine::Step(1.0f / 60);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

void PumpFramesFor(double seconds) {
    PumpFramesUntil([] { return false; }, seconds);
}

}  // namespace testsupport
