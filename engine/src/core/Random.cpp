/*
 * Serves random integers and floats from one 64-bit Mersenne Twister that threads share under a
 * mutex. It is seeded from random_device on first use; InitState reseeds it, so the same calls in
 * the same order give the same results.
 */
#include "engine/core/Random.h"

#include <mutex>
#include <random>

namespace engine {

namespace {

struct Generator {
    std::mutex mutex;
    std::mt19937_64 engine{std::random_device{}()};
};

Generator& TheGenerator() {
    static Generator* g = new Generator();
    return *g;
}

// 2^24 + 1 equally likely steps over [0, 1]: every value is exact in a float and both ends occur.
constexpr uint32_t kFloatSteps = 1u << 24;

}  // namespace

int64_t Random::Range(int64_t minInclusive, int64_t maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    Generator& g = TheGenerator();
    std::lock_guard lock(g.mutex);
    // The distribution includes both bounds, hence the - 1, which cannot overflow because
    // maxExclusive is above minInclusive here.
    std::uniform_int_distribution<int64_t> dist(minInclusive, maxExclusive - 1);
    return dist(g.engine);
}

float Random::value() {
    Generator& g = TheGenerator();
    std::lock_guard lock(g.mutex);
    std::uniform_int_distribution<uint32_t> dist(0, kFloatSteps);
    return static_cast<float>(dist(g.engine)) / static_cast<float>(kFloatSteps);
}

void Random::InitState(uint64_t seed) {
    Generator& g = TheGenerator();
    std::lock_guard lock(g.mutex);
    g.engine.seed(seed);
}

}  // namespace engine
