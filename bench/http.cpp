// One download through the engine's web request, timed, with the process's peak memory:
//   bench_http URL [expected-bytes]
// prints one line: bytes=N seconds=S bytes_per_s=R peak_rss_kib=K baseline_rss_kib=B
// The body is held whole in memory (a buffering download handler), as the hot update holds
// each file. bench/http_compare.sh runs it against nginx on loopback beside the curl command
// line in the same run.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "engine/core/Engine.h"
#include "engine/net/WebRequest.h"
#include "support/ProcessMemory.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s URL [expected-bytes]\n", argv[0]);
        return 2;
    }
    const std::string url = argv[1];
    const long long expected = argc > 2 ? std::atoll(argv[2]) : -1;

    const auto dir = std::filesystem::temp_directory_path() / ("bench-http-" + std::to_string(::getpid()));
    engine::LaunchOptions options;
    options.dataPath = dir.string();
    options.writablePath = (dir / "w").string();
    engine::Engine::Initialize(options);
    const long baseline = CurrentRssKib();

    auto request = engine::WebRequest::Create(url, "GET");
    request->SetDownloadHandler(std::make_unique<engine::DownloadHandlerBuffer>());
    const auto start = std::chrono::steady_clock::now();
    auto op = request->SendWebRequest();
    while (!op->isDone()) {
        engine::Engine::Step(1.0f / 60);
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const size_t bytes = request->downloadHandler()->data().size();
    const bool ok = request->result() == engine::WebRequestResult::Success &&
                    (expected < 0 || static_cast<long long>(bytes) == expected);
    std::printf("bytes=%zu seconds=%.4f bytes_per_s=%.0f peak_rss_kib=%ld baseline_rss_kib=%ld result=%s\n", bytes, seconds,
                static_cast<double>(bytes) / seconds, PeakRssKib(), baseline, engine::WebRequestResultName(request->result()));
    request.reset();
    engine::Engine::Shutdown();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    return ok ? 0 : 1;
}
