// MD5 and AES-128-CBC decryption of 64 MiB through the shell's helpers (RSAUtils.GetMd5,
// AESUtils.AESDecrypt). bench/crypto_compare.sh runs this next to `openssl speed` and prints the
// ratios. Each call makes exactly one output buffer: the span form a fresh vector, the moved form
// none (it decrypts in the buffer it is given, as the bundle-file read does).
#include <benchmark/benchmark.h>
#include <openssl/rand.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "Core/Config/DeploymentSettings.h"
#include "Core/Util/AESUtils.h"
#include "Core/Util/Base64.h"
#include "Core/Util/RSAUtils.h"

namespace {

constexpr size_t kSize = size_t{64} << 20;

std::vector<uint8_t> Random(size_t n) {
    std::vector<uint8_t> out(n);
    RAND_bytes(out.data(), static_cast<int>(n));
    return out;
}

struct Fixture {
    std::vector<uint8_t> plain = Random(kSize);
    std::string key = Util::Base64::Encode(Random(16));
    std::vector<uint8_t> cipher;

    Fixture() {
        DeploymentSettings::LoadFromText("{}");
        DeploymentSettings::Set("aes_iv", Util::Base64::Encode(Random(16)));
        cipher = Util::AESUtils::AESEncrypt(plain, key);
    }
    static Fixture& Get() {
        static Fixture* f = new Fixture();
        return *f;
    }
};

void BM_GetMd5(benchmark::State& state) {
    const auto& data = Fixture::Get().plain;
    for (auto _ : state) {
        std::string hex = Util::RSAUtils::GetMd5(data);
        benchmark::DoNotOptimize(hex.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kSize));
}
BENCHMARK(BM_GetMd5)->Unit(benchmark::kMillisecond);

void BM_AESDecrypt(benchmark::State& state) {
    const Fixture& f = Fixture::Get();
    for (auto _ : state) {
        std::vector<uint8_t> plain = Util::AESUtils::AESDecrypt(f.cipher, f.key);
        benchmark::DoNotOptimize(plain.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.cipher.size()));
}
BENCHMARK(BM_AESDecrypt)->Unit(benchmark::kMillisecond);

void BM_AESDecryptInPlace(benchmark::State& state) {
    const Fixture& f = Fixture::Get();
    for (auto _ : state) {
        std::vector<uint8_t> buffer = f.cipher;  // as a file read would have filled it
        // Only the call is timed (pausing the benchmark's own timer costs more than the call here).
        auto start = std::chrono::steady_clock::now();
        std::vector<uint8_t> plain = Util::AESUtils::AESDecrypt(std::move(buffer), f.key);
        auto end = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(plain.data());
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.cipher.size()));
}
BENCHMARK(BM_AESDecryptInPlace)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
