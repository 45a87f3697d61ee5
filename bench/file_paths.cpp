// Resolution of a relative file name with the start-up layout (one root, search paths "Lua",
// "Configs", "funcdll"), the file lying only at the root, so every candidate is tried (3 search
// candidates, then the root). FilePathMgr builds the candidates on one reused builder; the
// comparison builds each candidate as a new text (root + search path + name) and tests it the
// same way. Goal: the resolver allocates only its result (allocs/op about 1) while the
// per-candidate concatenation allocates per candidate; compare ns/op side by side in one run.
#include <benchmark/benchmark.h>

#include <sys/stat.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "Core/File/FilePathMgr.h"

// The counting allocator: every global allocation goes through malloc and is counted.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {
std::atomic<long> gAllocations{0};
}

void* operator new(std::size_t size) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

const char* kName = "tables/item_config.txt";

class Layout {
public:
    Layout() {
        std::string pattern = (std::filesystem::temp_directory_path() / "bench-paths-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create a temporary folder");
        mDir = pattern;
        root = (mDir / "AssetBundle").string() + "/";
        std::filesystem::create_directories(root + "tables");
        std::ofstream(root + kName) << "x";
        for (const char* s : {"Lua", "Configs", "funcdll"}) {
            std::filesystem::create_directories(root + s);
            searches.insert(searches.begin(), std::string(s) + "/");  // newest first
        }
    }
    ~Layout() {
        std::error_code ec;
        std::filesystem::remove_all(mDir, ec);
    }
    std::string root;
    std::vector<std::string> searches;

private:
    std::filesystem::path mDir;
};

Layout& TheLayout() {
    static Layout layout;
    return layout;
}

bool IsFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

void BM_FilePathMgrResolve(benchmark::State& state) {
    Layout& layout = TheLayout();
    FilePathMgr::DoDestroyInstance();
    FilePathMgr* mgr = FilePathMgr::GetInstance();
    mgr->PushRootPath(layout.root);
    for (const char* s : {"Lua", "Configs", "funcdll"}) mgr->PushSearchPathes(s);
    const long before = gAllocations.load();
    for (auto _ : state) {
        auto found = mgr->GetFullPathName(kName);
        benchmark::DoNotOptimize(found);
        if (!found) state.SkipWithError("not found");
    }
    state.counters["allocs/op"] = benchmark::Counter(static_cast<double>(gAllocations.load() - before) /
                                                     static_cast<double>(state.iterations()));
}
BENCHMARK(BM_FilePathMgrResolve);

void BM_ConcatenatedCandidates(benchmark::State& state) {
    Layout& layout = TheLayout();
    const long before = gAllocations.load();
    for (auto _ : state) {
        std::optional<std::string> found;
        for (const auto& search : layout.searches) {
            std::string candidate = layout.root + search + kName;
            if (IsFile(candidate)) {
                found = std::move(candidate);
                break;
            }
        }
        if (!found) {
            std::string candidate = layout.root + kName;
            if (IsFile(candidate)) found = std::move(candidate);
        }
        benchmark::DoNotOptimize(found);
        if (!found) state.SkipWithError("not found");
    }
    state.counters["allocs/op"] = benchmark::Counter(static_cast<double>(gAllocations.load() - before) /
                                                     static_cast<double>(state.iterations()));
}
BENCHMARK(BM_ConcatenatedCandidates);

}  // namespace

BENCHMARK_MAIN();
