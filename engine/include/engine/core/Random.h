// The engine's uniform random source. One generator for the process, seeded from the system's
// entropy at first use; InitState makes the sequence repeatable (tests). Any thread (calls are
// serialised by a lock).
#pragma once

#include <cstdint>

namespace engine {

class Random {
public:
    // A uniform integer in [minInclusive, maxExclusive). The bounds are 64-bit so that callers
    // can pass int32 max + 1 without overflow; when maxExclusive <= minInclusive the result is
    // minInclusive.
    static int64_t Range(int64_t minInclusive, int64_t maxExclusive);
    // A uniform float in [0, 1], both ends included.
    static float value();
    static void InitState(uint64_t seed);
};

}  // namespace engine
