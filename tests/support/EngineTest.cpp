/*
 * Gives each test an engine on three separate folders of one temporary directory. Shutdown comes
 * while that directory still exists, as mDir lives as long as the fixture.
 */
#include "support/EngineTest.h"

#include <filesystem>

namespace testsupport {

void EngineTest::SetUp() {
    mDir = std::make_unique<TempDir>();
    mOptions.dataPath = (mDir->path() / "data").string();
    mOptions.packagedPath = (mDir->path() / "packaged").string();
    mOptions.writablePath = (mDir->path() / "writable").string();
    mOptions.deviceUniqueIdentifier = "test-device-0001";
    std::filesystem::create_directories(mOptions.dataPath);
    std::filesystem::create_directories(mOptions.packagedPath);
    std::filesystem::create_directories(mOptions.writablePath);
    engine::Engine::Initialize(mOptions);
}

void EngineTest::TearDown() { engine::Engine::Shutdown(); }

// Creates no folders, so a path changed through options() is passed on as it is.
void EngineTest::Restart() {
    engine::Engine::Shutdown();
    engine::Engine::Initialize(mOptions);
}

}  // namespace testsupport
