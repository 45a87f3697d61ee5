// Hot-update data formats: parsing and diffing MD5 lists and LZMA decompression of a 50 MiB
// payload through ZipUtinity (goal: at least 90% of the xz tool's throughput;
// bench/update_formats_compare.sh runs both on one file).
//
// MD5-list goals: the update's plan (parse two 100,000-line lists, both difference lists and
// the kept list, BM_PlanMd5Update/100000) under 40 ms, and the cost per line ("per_line") at
// 1,000,000 lines within 1.5 times the cost at 10,000. bench/update_formats_md5_compare.sh
// runs two builds of this program side by side.
//
// Extra modes for the comparison script:
//   bench_update_formats --write-lzma-sample FILE   writes the 50 MiB sample, packed
//   bench_update_formats --decompress-file FILE     unpacks FILE once, prints the ms it took
// The decompression benchmark reads its packed sample from $UPDATE_FORMATS_LZMA_SAMPLE when set
// (packing 50 MiB takes a while), else packs it first.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "Compression/ZipUtinity.h"
#include "Core/HotUpdate/AssetMd5Mgr.h"

namespace {

using GameMain::Utils::ZipUtinity;

std::string Md5Of(std::mt19937_64& rng) {
    static const char* hex = "0123456789abcdef";
    std::string s(32, '0');
    for (auto& c : s) c = hex[rng() & 15];
    return s;
}

// A list of `lines` entries as the resource builder writes it; `variant` changes the MD5 of
// every tenth entry and drops every twentieth, so that two variants differ like two releases.
// `shuffled` puts the lines in a random order, unlike that of the other variant.
std::string MakeList(int64_t lines, int variant, bool shuffled = false) {
    std::mt19937_64 rng(42);
    std::vector<std::string> rows;
    rows.reserve(static_cast<size_t>(lines));
    for (int64_t i = 0; i < lines; ++i) {
        std::string md5 = Md5Of(rng);
        if (variant == 1 && i % 20 == 0) continue;
        if (variant == 1 && i % 10 == 5) md5[0] = md5[0] == 'a' ? 'b' : 'a';
        rows.push_back("generated/pack" + std::to_string(i % 97) + "/bundle_" + std::to_string(i) + ".ab\t\t" + md5 +
                       "\t\t" + std::to_string(i % 3) + "\t\t" + std::to_string(1 + i % 4000) + "\r\n");
    }
    if (shuffled) std::shuffle(rows.begin(), rows.end(), std::mt19937_64(7));
    std::string text;
    text.reserve(static_cast<size_t>(lines) * 80);
    for (const auto& row : rows) text += row;
    return text;
}

void ListSizes(benchmark::internal::Benchmark* b) {
    for (int64_t lines : {1000, 10000, 100000, 1000000}) b->Arg(lines);
    b->Unit(benchmark::kMillisecond);
}

// Time per list line, shown beside the time per iteration.
void CountLines(benchmark::State& state) {
    state.counters["per_line"] = benchmark::Counter(static_cast<double>(state.range(0)),
                                                    benchmark::Counter::kIsIterationInvariantRate |
                                                        benchmark::Counter::kInvert);
}

void BM_ParseMd5List(benchmark::State& state) {
    const std::string text = MakeList(state.range(0), 0);
    for (auto _ : state) {
        AssetMd5Mgr mgr;
        mgr.LoadFromString(text);
        benchmark::DoNotOptimize(mgr.mAssetDict.Count());
    }
    CountLines(state);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ParseMd5List)->Apply(ListSizes);

// What the update plans with two main lists: deletions, downloads and the kept entries.
void Diff(benchmark::State& state, bool shuffled) {
    AssetMd5Mgr installed, published;
    installed.LoadFromString(MakeList(state.range(0), 0));
    published.LoadFromString(MakeList(state.range(0), 1, shuffled));
    for (auto _ : state) {
        auto toDelete = installed.GetDifferentList(published, 0, false);
        auto toLoad = published.GetDifferentList(installed, 0, false);
        auto kept = installed.GetSameLstMgr(published);
        benchmark::DoNotOptimize(toDelete.size() + toLoad.size() + kept.mAssetDict.Count());
    }
    CountLines(state);
}
void BM_DiffMd5Lists(benchmark::State& state) { Diff(state, false); }
BENCHMARK(BM_DiffMd5Lists)->Apply(ListSizes);
// The published list in an order unrelated to the installed one's.
void BM_DiffMd5ListsShuffled(benchmark::State& state) { Diff(state, true); }
BENCHMARK(BM_DiffMd5ListsShuffled)->Apply(ListSizes);

// The whole plan of an update from the two texts: both parses, both difference lists and the
// kept list, and freeing them.
void BM_PlanMd5Update(benchmark::State& state) {
    const std::string installedText = MakeList(state.range(0), 0);
    const std::string publishedText = MakeList(state.range(0), 1);
    for (auto _ : state) {
        AssetMd5Mgr installed, published;
        installed.LoadFromString(installedText);
        published.LoadFromString(publishedText);
        auto toDelete = installed.GetDifferentList(published, 0, false);
        auto toLoad = published.GetDifferentList(installed, 0, false);
        auto kept = installed.GetSameLstMgr(published);
        benchmark::DoNotOptimize(toDelete.size() + toLoad.size() + kept.mAssetDict.Count());
    }
    CountLines(state);
}
BENCHMARK(BM_PlanMd5Update)->Apply(ListSizes);

// 50 MiB shaped like compiled code: runs of identifiers and opcodes with random operands,
// which packs to about a third of its size.
std::vector<uint8_t> MakePayload(size_t size) {
    std::mt19937_64 rng(7);
    std::vector<std::string> tokens;
    for (int i = 0; i < 4000; ++i) {
        std::string t = "Sym" + std::to_string(rng() % 100000) + "_";
        for (int k = 0, n = static_cast<int>(rng() % 12); k < n; ++k) t.push_back(static_cast<char>('a' + rng() % 26));
        tokens.push_back(t);
    }
    std::vector<uint8_t> out;
    out.reserve(size);
    while (out.size() < size) {
        uint64_t r = rng();
        if (r % 3 == 0) {
            const auto& t = tokens[(r >> 8) % tokens.size() % (1 + (r >> 40) % tokens.size())];
            out.insert(out.end(), t.begin(), t.end());
        } else {
            out.push_back(static_cast<uint8_t>(0x20 + (r >> 8) % 16));
            for (int k = 0, n = static_cast<int>((r >> 16) % 3); k < n; ++k) out.push_back(static_cast<uint8_t>(rng() % 64));
        }
    }
    out.resize(size);
    return out;
}

std::vector<uint8_t> Pack(const std::vector<uint8_t>& data) {
    engine::MemoryStream in(data, false), out;
    ZipUtinity::Compress(&in, &out);
    return out.ToArray();
}

std::vector<uint8_t> ReadFile(const char* path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", path);
        std::exit(2);
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(in.tellg()));
    in.seekg(0);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return bytes;
}

constexpr size_t kPayloadSize = 50u << 20;

const std::vector<uint8_t>& PackedSample() {
    static const std::vector<uint8_t> packed = [] {
        const char* path = std::getenv("UPDATE_FORMATS_LZMA_SAMPLE");
        return path ? ReadFile(path) : Pack(MakePayload(kPayloadSize));
    }();
    return packed;
}

// As the code loader does it: the output starts with the packed length as its capacity.
int64_t Unpack(const std::vector<uint8_t>& packed) {
    engine::MemoryStream in(packed, false);
    engine::MemoryStream out(static_cast<int64_t>(packed.size()));
    ZipUtinity::Decompress(&in, &out);
    return out.Length();
}

void BM_LzmaDecompress50MiB(benchmark::State& state) {
    const auto& packed = PackedSample();
    int64_t size = 0;
    for (auto _ : state) size = Unpack(packed);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * size);
    state.counters["packed_MiB"] = static_cast<double>(packed.size()) / (1 << 20);
}
BENCHMARK(BM_LzmaDecompress50MiB)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--write-lzma-sample") == 0) {
        auto packed = Pack(MakePayload(kPayloadSize));
        std::ofstream out(argv[2], std::ios::binary);
        out.write(reinterpret_cast<const char*>(packed.data()), static_cast<std::streamsize>(packed.size()));
        return out ? 0 : 1;
    }
    if (argc == 3 && std::strcmp(argv[1], "--decompress-file") == 0) {
        // The file's bytes become the input stream as they are; the time of Decompress alone
        // goes to stdout for the comparison script.
        engine::MemoryStream in(ReadFile(argv[2]), false);
        engine::MemoryStream out(in.Length());
        auto start = std::chrono::steady_clock::now();
        bool ok = ZipUtinity::Decompress(&in, &out);
        auto ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        std::printf("%.0f\n", ms);
        return ok && out.Length() > 0 ? 0 : 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
