/*
 * Answers memory questions from the heap allocator's figures and turns a collection request into a
 * request to give unused memory back to the system. The public calls work on one shared State
 * under its mutex, and State takes its figures from a replaceable HeapStatistics source. The
 * collection count adds explicit requests to the trims noticed when the arena shrank between two
 * readings.
 */
#include "engine/runtime/GC.h"

#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <mutex>

#include "engine/core/Exceptions.h"
#include "net/Network.h"

#if defined(__SANITIZE_ADDRESS__)
#define ENGINE_ASAN_ALLOCATOR 1
#elif defined(__SANITIZE_THREAD__)
#define ENGINE_TSAN_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ENGINE_ASAN_ALLOCATOR 1
#elif __has_feature(thread_sanitizer)
#define ENGINE_TSAN_ALLOCATOR 1
#endif
#endif

#if defined(ENGINE_ASAN_ALLOCATOR) || defined(ENGINE_TSAN_ALLOCATOR)
// The sanitizers replace malloc; glibc's statistics would describe an arena nobody uses.
#define ENGINE_SANITIZER_ALLOCATOR 1
extern "C" size_t __sanitizer_get_current_allocated_bytes();
extern "C" size_t __sanitizer_get_heap_size();
#endif
#ifdef ENGINE_ASAN_ALLOCATOR
extern "C" void __sanitizer_purge_allocator();  // ThreadSanitizer's runtime has no purge
#endif

namespace engine {

namespace {

class Allocator final : public HeapStatistics {
public:
    HeapReading Read() override {
#ifdef ENGINE_SANITIZER_ALLOCATOR
        return {static_cast<int64_t>(__sanitizer_get_current_allocated_bytes()),
                static_cast<int64_t>(__sanitizer_get_heap_size())};
#else
        const struct mallinfo2 mi = mallinfo2();
        // Blocks that malloc maps separately lie outside the arena, so hblkhd is added to the
        // bytes in use. The arena figure stays without them, since its shrinking is what
        // State::Observe takes for a trim.
        return {static_cast<int64_t>(mi.uordblks + mi.hblkhd), static_cast<int64_t>(mi.arena)};
#endif
    }

    bool Trim() override {
#if defined(ENGINE_ASAN_ALLOCATOR)
        __sanitizer_purge_allocator();
        return true;
#elif defined(ENGINE_TSAN_ALLOCATOR)
        return false;
#else
        // malloc_trim returns 1 only if it really released memory; the argument 0 asks it to keep
        // no extra space at the top of the heap.
        return malloc_trim(0) == 1;
#endif
    }

    int64_t ProcessBytes() override {
        // Resident pages: the second field of statm.
        std::FILE* f = std::fopen("/proc/self/statm", "r");
        // Zero stands for "could not be read", here and when the fields do not parse.
        if (!f) return 0;
        long long size = 0, resident = 0;
        const int n = std::fscanf(f, "%lld %lld", &size, &resident);
        std::fclose(f);
        return n == 2 ? resident * static_cast<int64_t>(sysconf(_SC_PAGESIZE)) : 0;
    }
};

// Its members are used with the mutex held. The source is called under that lock too, so a
// HeapStatistics implementation must not call back into GC, or it would deadlock.
struct State {
    std::mutex mutex;
    std::shared_ptr<HeapStatistics> source = AllocatorHeapStatistics();
    int requests = 0;
    int observedTrims = 0;
    // Negative until the first reading, so that reading cannot count as a trim.
    int64_t lastArena = -1;

    // A reading that also notices a trim the allocator did by itself since the last one.
    HeapReading Observe() {
        const HeapReading r = source->Read();
        // Arena readings of 10 MB and then 6 MB count one trim. Several trims between two readings
        // also count as one, and growth in between can hide them.
        if (lastArena >= 0 && r.arenaBytes < lastArena) ++observedTrims;
        lastArena = r.arenaBytes;
        return r;
    }

    void CollectLocked() {
        // Comes first so that a shrink from before this request is still counted, as lastArena is
        // overwritten below.
        Observe();
        // Has to precede the trim, so that the memory of these buffers can go back with it.
        net::ReleaseSpareBodies();  // body buffers kept for the next downloads
        source->Trim();
        ++requests;
        // What this trim gave back is the request itself, not a trim of the allocator's own.
        lastArena = source->Read().arenaBytes;
    }
};

State& St() {
    static State state;
    return state;
}

}  // namespace

std::shared_ptr<HeapStatistics> AllocatorHeapStatistics() {
    // One shared instance, so SetStatistics with null restores this same object.
    static const auto allocator = std::make_shared<Allocator>();
    return allocator;
}

int64_t GC::GetTotalMemory(bool forceFullCollection) {
    State& s = St();
    std::lock_guard lock(s.mutex);
    if (forceFullCollection) s.CollectLocked();
    return s.Observe().bytesInUse;
}

void GC::Collect() {
    State& s = St();
    std::lock_guard lock(s.mutex);
    s.CollectLocked();
}

// Every generation from 0 up gets the same number. The fresh reading brings in a trim that
// happened since the last call.
int GC::CollectionCount(int generation) {
    if (generation < 0) throw ArgumentOutOfRangeException("generation", "The generation must be 0 or greater.");
    State& s = St();
    std::lock_guard lock(s.mutex);
    s.Observe();
    return s.requests + s.observedTrims;
}

bool GC::isIncremental() {
    State& s = St();
    std::lock_guard lock(s.mutex);
    return s.source->IncrementalCollection();
}

// The source's process size; with Allocator that is resident memory, so the figure can fall as
// well as rise.
int64_t GC::GetTotalAllocatedMemory() {
    State& s = St();
    std::lock_guard lock(s.mutex);
    return s.source->ProcessBytes();
}

std::shared_ptr<HeapStatistics> GC::SetStatistics(std::shared_ptr<HeapStatistics> source) {
    State& s = St();
    std::lock_guard lock(s.mutex);
    auto previous = std::move(s.source);
    s.source = source ? std::move(source) : AllocatorHeapStatistics();
    // Counts and the last arena size belong to the old source; comparing the arenas of two sources
    // could report a trim that never happened.
    s.requests = 0;
    s.observedTrims = 0;
    s.lastArena = -1;
    return previous;
}

}  // namespace engine
