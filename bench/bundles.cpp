// The bundle cache under load: 2,000 bundles in dependency chains of depth 5 (c/b0 -> c/b1 ->
// ... -> c/b4), loaded through their chain heads and released again through AssetMgr, at three
// sizes so that the cost per bundle can be compared, and in batches; and cache hits. The
// counters report how many bundle files were opened per bundle (the goal: 1) and per cache hit
// (the goal: 0), and the user and system CPU time per bundle.
//
// Run: build/release/bench/bench_bundles --benchmark_repetitions=15
//      --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "Core/Bundle/AssetMgr.h"
#include "Core/Config/AssetBundleConfig.h"
#include "engine/bundles/AssetBundle.h"
#include "engine/bundles/AssetBundleBuilder.h"
#include "engine/core/Console.h"
#include "engine/core/Engine.h"

namespace {

namespace fs = std::filesystem;
constexpr int kDepth = 5;
constexpr int kMaxChains = 400;

std::string LinkPath(int chain, int link) { return "c" + std::to_string(chain) + "/b" + std::to_string(link) + ".ab"; }

// Engine on a temporary folder with kMaxChains chains of bundles and their manifest under the
// bundle root; made once per process.
struct World {
    fs::path dir;
    World() {
        dir = fs::temp_directory_path() / ("bench_bundles_" + std::to_string(::getpid()));
        fs::create_directories(dir / "writable");
        engine::LaunchOptions options;
        options.dataPath = (dir / "data").string();
        options.packagedPath = (dir / "packaged").string();
        options.writablePath = (dir / "writable").string();
        engine::Engine::Initialize(options);
        const std::string root = AssetBundleConfig::AssetBundle_PATH();
        std::vector<std::pair<std::string, std::vector<std::string>>> direct;
        for (int c = 0; c < kMaxChains; ++c)
            for (int k = 0; k < kDepth; ++k) {
                engine::AssetBundleBuilder b(LinkPath(c, k));
                b.AddTextAsset("Assets/Data/link.txt", std::string(256, 'x'));
                b.WriteTo(root + LinkPath(c, k));
                direct.push_back({LinkPath(c, k), k + 1 < kDepth ? std::vector<std::string>{LinkPath(c, k + 1)}
                                                                 : std::vector<std::string>{}});
            }
        engine::AssetBundleBuilder manifest(AssetBundleConfig::ASSET_FILENAME());
        manifest.AddManifest(engine::AssetBundleBuilder::ComputeManifest(direct));
        manifest.WriteTo(root + AssetBundleConfig::ASSET_FILENAME());
        // Read the manifest once, as a running game has, so the runs measure bundle work only.
        AssetMgr::GetInstance()->LoadAssetBundle(LinkPath(0, kDepth - 1));
        AssetMgr::GetInstance()->RemoveBundle(LinkPath(0, kDepth - 1));
    }
    ~World() {
        AssetMgr::GetInstance()->Clear();
        engine::Engine::Shutdown();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

// User and system CPU seconds of the process so far: file opens and reads are system time.
std::pair<double, double> CpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    auto sec = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
    return {sec(u.ru_utime), sec(u.ru_stime)};
}

World& TheWorld() {
    static World world;
    return world;
}

void BM_LoadAndReleaseChains(benchmark::State& state) {
    TheWorld();
    const int chains = static_cast<int>(state.range(0));
    AssetMgr* cache = AssetMgr::GetInstance();
    std::vector<std::string> heads;
    for (int c = 0; c < chains; ++c) heads.push_back(LinkPath(c, 0));
    const uint64_t filesBefore = engine::AssetBundle::FileLoadCount();
    const auto cpuBefore = CpuSeconds();
    for (auto _ : state) {
        for (const auto& head : heads) benchmark::DoNotOptimize(cache->LoadAssetBundle(head));
        if (cache->CachedCount() != static_cast<size_t>(chains * kDepth)) state.SkipWithError("not every bundle loaded");
        for (const auto& head : heads) cache->RemoveBundle(head);
        if (cache->CachedCount() != 0) state.SkipWithError("bundles left in the cache");
    }
    const double bundles = static_cast<double>(chains) * kDepth * static_cast<double>(state.iterations());
    state.SetItemsProcessed(static_cast<int64_t>(bundles));
    state.counters["bundles"] = chains * kDepth;
    state.counters["files_per_bundle"] =
        static_cast<double>(engine::AssetBundle::FileLoadCount() - filesBefore) / bundles;
    state.counters["ns_per_bundle"] = benchmark::Counter(bundles, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    const auto cpuAfter = CpuSeconds();
    state.counters["user_us_per_bundle"] = (cpuAfter.first - cpuBefore.first) * 1e6 / bundles;
    state.counters["sys_us_per_bundle"] = (cpuAfter.second - cpuBefore.second) * 1e6 / bundles;
}
// The machine is shared: the minimum over repetitions is the figure least disturbed by others.
double Min(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }
BENCHMARK(BM_LoadAndReleaseChains)
    ->Arg(100)
    ->Arg(200)
    ->Arg(400)
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("min", Min);

// The same 2,000 bundles, but loaded and released 100 chains (500 bundles) at a time: the work per
// bundle is the same as above, only fewer bundles are alive at once. Comparing the two shows how
// much of the per-bundle cost comes from the size of what is loaded (memory and caches) rather
// than from the number of bundles handled.
void BM_LoadAndReleaseInBatches(benchmark::State& state) {
    TheWorld();
    constexpr int kBatch = 100;
    AssetMgr* cache = AssetMgr::GetInstance();
    const uint64_t filesBefore = engine::AssetBundle::FileLoadCount();
    for (auto _ : state) {
        for (int start = 0; start < kMaxChains; start += kBatch) {
            for (int c = start; c < start + kBatch; ++c) benchmark::DoNotOptimize(cache->LoadAssetBundle(LinkPath(c, 0)));
            for (int c = start; c < start + kBatch; ++c) cache->RemoveBundle(LinkPath(c, 0));
        }
        if (cache->CachedCount() != 0) state.SkipWithError("bundles left in the cache");
    }
    const double bundles = static_cast<double>(kMaxChains) * kDepth * static_cast<double>(state.iterations());
    state.SetItemsProcessed(static_cast<int64_t>(bundles));
    state.counters["files_per_bundle"] =
        static_cast<double>(engine::AssetBundle::FileLoadCount() - filesBefore) / bundles;
    state.counters["ns_per_bundle"] = benchmark::Counter(bundles, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_LoadAndReleaseInBatches)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", Min);

void BM_CacheHit(benchmark::State& state) {
    TheWorld();
    AssetMgr* cache = AssetMgr::GetInstance();
    std::vector<std::string> all;
    for (int c = 0; c < kMaxChains; ++c) {
        cache->LoadAssetBundle(LinkPath(c, 0));
        for (int k = 0; k < kDepth; ++k) all.push_back(LinkPath(c, k));
    }
    const uint64_t filesBefore = engine::AssetBundle::FileLoadCount();
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(cache->LoadAssetBundle(all[i]));
        if (++i == all.size()) i = 0;
    }
    state.counters["files_per_hit"] =
        static_cast<double>(engine::AssetBundle::FileLoadCount() - filesBefore) / static_cast<double>(state.iterations());
    for (int c = 0; c < kMaxChains; ++c) cache->RemoveBundle(LinkPath(c, 0));
}
BENCHMARK(BM_CacheHit)->ComputeStatistics("min", Min);

}  // namespace

BENCHMARK_MAIN();
