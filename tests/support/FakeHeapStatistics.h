// Heap figures a test sets, for engine::GC through engine::ScopedHeapStatistics: the bytes in
// use and the arena bytes it reads, what a trim gives back, and the trims it was asked for.
#pragma once

#include <cmath>
#include <cstdint>

#include "engine/runtime/GC.h"

namespace testsupport {

class FakeHeapStatistics : public engine::HeapStatistics {
public:
    static constexpr int64_t kMB = 1 << 20;

    engine::HeapReading reading{100 * kMB, 128 * kMB};
    int64_t processBytes = 300 * kMB;
    // Given back by the next trim: bytes in use (garbage a collection frees) and arena bytes.
    int64_t trimFreesInUse = 0;
    int64_t trimFreesArena = 0;
    int trims = 0;

    engine::HeapReading Read() override { return reading; }
    bool Trim() override {
        ++trims;
        reading.bytesInUse -= trimFreesInUse;
        reading.arenaBytes -= trimFreesArena;
        const bool released = trimFreesInUse > 0 || trimFreesArena > 0;
        trimFreesInUse = trimFreesArena = 0;
        return released;
    }
    int64_t ProcessBytes() override { return processBytes; }

    void SetMB(float mb) { reading.bytesInUse = static_cast<int64_t>(std::llround(mb * kMB)); }
    // The allocator trimming its arena by itself: the next reading finds it smaller.
    void AllocatorTrims() { reading.arenaBytes -= kMB; }
};

}  // namespace testsupport
