// One start-up update through the real step machine, in the engine's real-time loop at 60 frames
// per second, timed and counted:
//   bench_hot_update --data DIR --packaged DIR --writable DIR
// prints one line:
//   files=N bytes=B largest=L wall_ms=W download_ms=D download_frames=F frames=T
//   idle_rss_kib=I download_rss_kib=R peak_rss_kib=P end_rss_kib=E
// where the download phase runs from the first frame whose head step is a download (13 or 16)
// to the end of the last download; I is the resident memory before the update begins, R when
// the first download starts (the HTTP stack warmed up by the header and list fetches, the lists
// parsed), P the process's peak and E what is resident at the end. bench/hot_update_compare.sh
// publishes the set, serves it with nginx and runs this beside the curl command line.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "Core/Component/ObjectMgr.h"
#include "Core/Config/AppConfig.h"
#include "Core/Config/ResConfig.h"
#include "Core/HotUpdate/AssetMd5Mgr.h"
#include "Core/HotUpdate/HotUpdateMgr.h"
#include "Core/Notify/NotifyMgr.h"
#include "Core/Util/Utils.h"
#include "engine/core/Application.h"
#include "engine/core/Console.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/SettingsStore.h"
#include "engine/core/Time.h"
#include "support/ProcessMemory.h"

namespace {

using Clock = std::chrono::steady_clock;
using UpdateTask = HotUpdateMgr::UpdateTask;

struct Figures {
    Clock::time_point begin, downloadStart, downloadEnd, end;
    int64_t downloadStartFrame = -1, downloadEndFrame = -1, endFrame = 0;
    bool over = false, failed = false;
    long idleRss = 0;      // before the update begins
    long downloadRss = 0;  // when the first download starts: the HTTP stack and the lists in use
};
Figures gFigures;

bool IsDownload(UpdateTask task) { return task == UpdateTask::UpdateBundle || task == UpdateTask::UpdateCdnBundle; }

// Starts the update on its first frame and watches the head step after every frame.
class BenchDriver : public engine::GameComponent {
protected:
    void Start() override {
        AppConfig::localAppVer() = Utils::CalacAppVersion(engine::Application::version());
        auto bus = NotifyMgr::GetInstance();
        bus->OnMsg(GameEvent::HotUpdateOver, [](const engine::Args&) { gFigures.over = true; }, Receiver(this));
        bus->OnMsg(GameEvent::HotUpdateConnectError, [](const engine::Args&) { gFigures.failed = true; }, Receiver(this));
        gFigures.idleRss = CurrentRssKib();
        gFigures.begin = Clock::now();
        HotUpdateMgr::GetInstance()->BeginHotUpdate();
    }
    void LateUpdate() override {
        const bool downloading = IsDownload(HotUpdateMgr::GetInstance()->currentTask());
        const int64_t frame = engine::Time::frameCount();
        if (downloading && gFigures.downloadStartFrame < 0) {
            gFigures.downloadStartFrame = frame;
            gFigures.downloadStart = Clock::now();
            gFigures.downloadRss = CurrentRssKib();
        }
        if (downloading) {
            gFigures.downloadEndFrame = frame;
            gFigures.downloadEnd = Clock::now();
        }
        if ((gFigures.over || gFigures.failed) && gFigures.endFrame == 0) {
            gFigures.endFrame = frame;
            gFigures.end = Clock::now();
            engine::Application::Quit();
        }
    }
};

double Ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

}  // namespace

int main(int argc, char** argv) {
    engine::LaunchOptions options;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string flag = argv[i], value = argv[i + 1];
        if (flag == "--data") options.dataPath = value;
        else if (flag == "--packaged") options.packagedPath = value;
        else if (flag == "--writable") options.writablePath = value;
        else {
            std::fprintf(stderr, "usage: %s --data DIR --packaged DIR --writable DIR\n", argv[0]);
            return 2;
        }
    }
    engine::Console::SetSink([](const engine::ConsoleLine& line) {
        if (line.type != engine::LogType::Log || line.message.starts_with("UpdateManager"))
            std::fprintf(stderr, "%s\n", line.message.c_str());
    });
    engine::Engine::Initialize(options);
    // The start-up update alone: every stage counts as fetched, so no background loader runs.
    engine::SettingsStore::SetInt("BackLoadCdn", 2);
    engine::Application::SetTargetFrameRate(60);
    engine::SceneObject::Create("ObjectMgr")->AddComponent<ObjectMgr>();
    engine::SceneObject::Create("LaunchApp")->AddComponent<BenchDriver>();
    const long frames = engine::Engine::RunRealtime(600);
    const long peak = PeakRssKib();
    const long after = CurrentRssKib();

    // The downloaded files: both installed lists.
    uint64_t bytes = 0, largest = 0, files = 0;
    for (const char* list : {"Md5Config.txt", "CdnMd5Config.txt"}) {
        AssetMd5Mgr installed;
        installed.LoadFromFile(ResConfig::externalResDir() + list);
        for (const auto& [name, cfg] : installed.mAssetDict) {
            std::error_code ec;
            const uint64_t size = std::filesystem::file_size(ResConfig::externalResDir() + name, ec);
            if (ec) continue;
            bytes += size;
            largest = std::max(largest, size);
            ++files;
        }
    }
    const bool ok = gFigures.over && !gFigures.failed;
    engine::Engine::Shutdown();
    if (!ok) {
        std::fprintf(stderr, "bench_hot_update: the update did not complete\n");
        return 1;
    }
    std::printf("files=%llu bytes=%llu largest=%llu wall_ms=%.1f download_ms=%.1f download_frames=%lld frames=%ld "
                "idle_rss_kib=%ld download_rss_kib=%ld peak_rss_kib=%ld end_rss_kib=%ld\n",
                static_cast<unsigned long long>(files), static_cast<unsigned long long>(bytes),
                static_cast<unsigned long long>(largest), Ms(gFigures.begin, gFigures.end),
                Ms(gFigures.downloadStart, gFigures.downloadEnd),
                static_cast<long long>(gFigures.downloadEndFrame - gFigures.downloadStartFrame + 1), frames,
                gFigures.idleRss, gFigures.downloadRss, peak, after);
    return 0;
}
