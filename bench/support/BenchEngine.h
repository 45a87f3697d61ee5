// Runs the engine on a fresh temporary folder for the life of a benchmark, and shuts it down
// (quietly, with the shell's singletons forgotten) afterwards.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "Core/Component/ObjectMgr.h"
#include "Core/Notify/NotifyMgr.h"
#include "Core/Singleton/Global.h"
#include "engine/core/Console.h"
#include "engine/core/Engine.h"

class BenchEngine {
public:
    BenchEngine() {
        std::string pattern = (std::filesystem::temp_directory_path() / "bench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create a temporary folder");
        mDir = pattern;
        engine::LaunchOptions o;
        o.dataPath = mDir.string();
        o.writablePath = (mDir / "w").string();
        engine::Engine::Initialize(o);
    }
    ~BenchEngine() {
        engine::ScopedConsoleCapture quiet;
        engine::Engine::Shutdown();
        Global::sGlobalObj.reset();
        NotifyMgr::sInstance.reset();
        ObjectMgr::sInstance.reset();
        std::error_code ec;
        std::filesystem::remove_all(mDir, ec);
    }
    BenchEngine(const BenchEngine&) = delete;
    BenchEngine& operator=(const BenchEngine&) = delete;

    const std::filesystem::path& dir() const { return mDir; }

private:
    std::filesystem::path mDir;
};
