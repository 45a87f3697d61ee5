// The class library's collector queries and control, mapped onto a C++ process that has no
// garbage collector but a malloc heap (docs/MEMORY.md):
//   GetTotalMemory(false)       heap bytes in use, from the allocator's own statistics
//                               (glibc mallinfo2: uordblks + hblkhd; under a sanitizer its
//                               allocator's count)
//   Collect()                   a full collection request: the allocator's trim (malloc_trim),
//                               which gives free heap memory back to the system
//   GetTotalMemory(true)        Collect(), then the heap bytes in use
//   CollectionCount(gen)        the collection requests made here, plus the trims the allocator
//                               did on its own, seen as a drop of its arena bytes between two
//                               readings (several trims between two readings count once)
//   WaitForPendingFinalizers()  returns at once: destructors run when memory is released, so
//                               nothing is ever pending
//   isIncremental()             false: no collector runs, incremental or not
//   GetTotalAllocatedMemory()   the engine's total: the process's resident memory
// The figures come from a HeapStatistics source, the allocator's unless a test injects its own
// (ScopedHeapStatistics). Any thread; the counts are process-wide.
#pragma once

#include <cstdint>
#include <memory>

namespace engine {

struct HeapReading {
    int64_t bytesInUse = 0;  // handed out and not yet freed
    int64_t arenaBytes = 0;  // the heap the allocator holds from the system (blocks mapped one by one excluded)
};

class HeapStatistics {
public:
    virtual ~HeapStatistics() = default;
    virtual HeapReading Read() = 0;
    // Gives free memory back to the system; true when some went back.
    virtual bool Trim() = 0;
    // Bytes of memory the whole process occupies.
    virtual int64_t ProcessBytes() = 0;
    virtual bool IncrementalCollection() { return false; }
};

// The allocator's statistics: glibc's, or the sanitizer's allocator in sanitized builds.
std::shared_ptr<HeapStatistics> AllocatorHeapStatistics();

class GC {
public:
    static int64_t GetTotalMemory(bool forceFullCollection);
    static void Collect();
    static void WaitForPendingFinalizers() noexcept {}
    // Every collection here is a full one, so each generation (>= 0) answers the same count;
    // a negative generation is an ArgumentOutOfRangeException ("generation").
    static int CollectionCount(int generation);
    static bool isIncremental();
    static int64_t GetTotalAllocatedMemory();

    // Replaces the source (null: the allocator's) and starts the counts from 0; returns the
    // previous source.
    static std::shared_ptr<HeapStatistics> SetStatistics(std::shared_ptr<HeapStatistics> source);
};

// Injects a source for a scope (tests) and restores the previous one afterwards.
class ScopedHeapStatistics {
public:
    explicit ScopedHeapStatistics(std::shared_ptr<HeapStatistics> source)
        : mPrevious(GC::SetStatistics(std::move(source))) {}
    ~ScopedHeapStatistics() { GC::SetStatistics(std::move(mPrevious)); }
    ScopedHeapStatistics(const ScopedHeapStatistics&) = delete;
    ScopedHeapStatistics& operator=(const ScopedHeapStatistics&) = delete;

private:
    std::shared_ptr<HeapStatistics> mPrevious;
};

}  // namespace engine
