// The code-package road of the launch, one process per round, driven by bench/launch_compare.sh:
//
//   bench_launch --road DIR TT_KEY     the road as LoadDll takes it, on the package in
//                                      DIR/Writable/AssetBundle/generated/hotfix.ab: decrypt (with
//                                      the bundle read), decompress, split, load (CodeLoader, then
//                                      GameEntry.StartGame found and called); prints the four
//                                      step times and their sum in milliseconds
//   bench_launch --layout DIR TT_KEY   where the command-line side finds the text asset in the
//                                      decrypted bundle and "GameLogic.dll" in the container
//                                      (read once, outside the timed rounds): "assetOffset
//                                      assetLength entryOffset entryLength"
//   bench_launch --dlopen FILE         the system loader alone on a library file
//                                      (dlopen RTLD_NOW); prints its time in milliseconds
//   bench_launch --startup PROGRAM ARGS...
//                                      starts PROGRAM (the launcher) and reads its output: prints
//                                      the milliseconds from just before the process starts to
//                                      the line of "HotUpdateOver" ("资源加载步骤完成"), to the
//                                      sample game's entry line ("GameEntry.StartGame ... (frame
//                                      N)") and to its exit, then the frame N and the exit status;
//                                      driven by bench/launch_startup.sh
//
// DIR holds Packaged/deployment.json (its aes_iv) and the writable folder; TT_KEY is the session
// key as the update-info reply delivers it (RSA-wrapped, Base64).
#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "Compression/ZipUtinity.h"
#include "Core/Bundle/BundleMgr.h"
#include "Core/Config/ResConfig.h"
#include "Core/Util/AESUtils.h"
#include "Logic/CodePackage.h"
#include "Logic/LoadDll.h"
#include "engine/core/Engine.h"
#include "engine/io/MemoryStream.h"
#include "engine/runtime/CodeLoader.h"
#include "tools/localcdn/LocalCdnProcess.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

void StartEngine(const std::string& dir, const std::string& ttKey) {
    engine::LaunchOptions options;
    options.dataPath = dir;
    options.packagedPath = dir + "/Packaged";
    options.writablePath = dir + "/Writable";
    engine::Engine::Initialize(options);
    Util::AESUtils::SetKey(ttKey);
}

std::string HotfixPath() {
    return ResConfig::externalResDir() + BundleMgr::GetInstance()->BundlePath(LoadDll::kHotfixBundle);
}

int Road(const std::string& dir, const std::string& ttKey) {
    StartEngine(dir, ttKey);
    const auto t0 = Clock::now();
    auto asset = BundleMgr::GetInstance()->LoadTextAsset(LoadDll::kHotfixBundle, LoadDll::kHotfixAsset);
    if (!asset) throw std::runtime_error("no code package text asset");
    const auto t1 = Clock::now();
    const std::vector<uint8_t>& bytes = asset->bytes();
    engine::MemoryStream input(bytes, false);
    auto output = std::make_unique<engine::MemoryStream>(static_cast<int64_t>(bytes.size()));
    GameMain::Utils::ZipUtinity::Decompress(&input, output.get());
    const auto t2 = Clock::now();
    auto entries = CodePackage::ReadContainer(std::move(output));
    auto entry = std::find_if(entries.begin(), entries.end(),
                              [](const CodePackage::Entry& e) { return e.name == LoadDll::kGameLogicEntry; });
    if (entry == entries.end()) throw std::runtime_error("no GameLogic.dll entry");
    const auto t3 = Clock::now();
    auto library = engine::CodeLoader::Load(entry->data);
    auto type = library->GetType(LoadDll::kEntryType);
    const auto* method = type ? type->GetStaticMethod(LoadDll::kEntryMethod, engine::BindingFlags::Public) : nullptr;
    if (!method || !method->Invoke().has_value()) throw std::runtime_error("GameEntry.StartGame did not run");
    const auto t4 = Clock::now();
    std::printf("%.2f %.2f %.2f %.2f %.2f\n", Ms(t0, t1), Ms(t1, t2), Ms(t2, t3), Ms(t3, t4), Ms(t0, t4));
    engine::Engine::Shutdown();
    return 0;
}

int Layout(const std::string& dir, const std::string& ttKey) {
    StartEngine(dir, ttKey);
    const std::vector<uint8_t> plain = Util::AESUtils::AESDecryptAbBytes(HotfixPath());
    auto asset = BundleMgr::GetInstance()->LoadTextAsset(LoadDll::kHotfixBundle, LoadDll::kHotfixAsset);
    if (!asset) throw std::runtime_error("no code package text asset");
    const auto& packed = asset->bytes();
    auto at = std::search(plain.begin(), plain.end(), packed.begin(), packed.end());
    if (at == plain.end()) throw std::runtime_error("the text asset is not in the decrypted bundle");
    engine::MemoryStream input(packed, false);
    auto output = std::make_unique<engine::MemoryStream>(static_cast<int64_t>(packed.size()));
    GameMain::Utils::ZipUtinity::Decompress(&input, output.get());
    auto entries = CodePackage::ReadContainer(std::move(output));
    if (entries.size() != 1 || entries[0].name != LoadDll::kGameLogicEntry || entries[0].name.size() >= 0x80)
        throw std::runtime_error("the package should hold GameLogic.dll alone");
    // After the count, a one-byte name length, the name and the data length.
    std::printf("%zu %zu %zu %zu\n", static_cast<size_t>(at - plain.begin()), packed.size(),
                4 + 1 + entries[0].name.size() + 4, entries[0].data.size());
    engine::Engine::Shutdown();
    return 0;
}

int DlOpen(const std::string& file) {
    const auto t0 = Clock::now();
    void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    const auto t1 = Clock::now();
    if (!handle) throw std::runtime_error(dlerror());
    std::printf("%.2f\n", Ms(t0, t1));
    return 0;
}

// The launch road from process start to the entry point, as a player starts the app.
int Startup(const std::vector<std::string>& argv) {
    const auto t0 = Clock::now();
    testsupport::ChildProcess launcher(argv);
    double over = -1, entry = -1;
    long frame = -1;
    while (auto line = launcher.ReadLine(std::chrono::seconds(120))) {
        const auto now = Clock::now();
        if (over < 0 && line->find("资源加载步骤完成") != std::string::npos) over = Ms(t0, now);
        const size_t at = line->find("GameEntry.StartGame");
        if (entry < 0 && at != std::string::npos) {
            entry = Ms(t0, now);
            const size_t f = line->find("(frame ", at);
            if (f != std::string::npos) frame = std::strtol(line->c_str() + f + 7, nullptr, 10);
        }
    }
    const std::string output = launcher.AllOutput();
    const int code = launcher.Wait();
    const double exited = Ms(t0, Clock::now());
    if (entry < 0 || code != 0) {
        std::fprintf(stderr, "%s", output.c_str());
        throw std::runtime_error("the launcher did not reach the entry point and quit with 0 (status " +
                                 std::to_string(code) + ")");
    }
    std::printf("%.1f %.1f %.1f %ld %d\n", over, entry, exited, frame, code);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        const std::string mode = argc > 1 ? argv[1] : "";
        if (mode == "--road" && argc == 4) return Road(argv[2], argv[3]);
        if (mode == "--layout" && argc == 4) return Layout(argv[2], argv[3]);
        if (mode == "--dlopen" && argc == 3) return DlOpen(argv[2]);
        if (mode == "--startup" && argc >= 3) return Startup(std::vector<std::string>(argv + 2, argv + argc));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_launch: %s\n", e.what());
        return 1;
    }
    std::fprintf(stderr, "usage: bench_launch --road DIR TT_KEY | --layout DIR TT_KEY | --dlopen FILE | --startup PROGRAM ARGS...\n");
    return 2;
}
