// Fixture for tests that need a running engine: folders in a fresh temporary directory,
// manual frame stepping, and a clean shutdown after each test.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "support/TempDir.h"

namespace testsupport {

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Shuts the engine down and starts it again on the same folders (a process restart).
    void Restart();
    // Options used by SetUp and Restart; tests may change them before Restart().
    engine::LaunchOptions& options() { return mOptions; }
    const TempDir& dir() const { return *mDir; }

    static void Frame(float dt = 1.0f / 60) { engine::Engine::Step(dt); }
    static void Frames(int n, float dt = 1.0f / 60) { engine::Engine::StepFrames(n, dt); }

private:
    std::unique_ptr<TempDir> mDir;
    engine::LaunchOptions mOptions;
};

}  // namespace testsupport
