#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "engine/core/Exceptions.h"
#include "engine/runtime/GC.h"
#include "support/FakeHeapStatistics.h"

using namespace engine;

namespace {

using testsupport::FakeHeapStatistics;
constexpr int64_t kMB = FakeHeapStatistics::kMB;

TEST(GCTest, CountsCollectionRequestsAndTheTrimsTheAllocatorDidItself) {
    auto heap = std::make_shared<FakeHeapStatistics>();
    ScopedHeapStatistics scope(heap);
    EXPECT_EQ(GC::CollectionCount(0), 0);
    EXPECT_EQ(GC::GetTotalMemory(false), 100 * kMB);
    EXPECT_EQ(heap->trims, 0);

    // A request trims once and counts once, also when its trim shrinks the arena.
    heap->trimFreesArena = 2 * kMB;
    GC::Collect();
    EXPECT_EQ(heap->trims, 1);
    EXPECT_EQ(GC::CollectionCount(0), 1);

    // The arena growing is no collection; shrinking by itself is one, however often in between.
    heap->reading.arenaBytes += 8 * kMB;
    EXPECT_EQ(GC::CollectionCount(0), 1);
    heap->AllocatorTrims();
    heap->AllocatorTrims();
    EXPECT_EQ(GC::CollectionCount(0), 2);
    EXPECT_EQ(GC::CollectionCount(0), 2);

    // Reading with a forced collection is a request too; every generation sees the same count.
    heap->trimFreesInUse = 3 * kMB;
    EXPECT_EQ(GC::GetTotalMemory(true), 97 * kMB);
    EXPECT_EQ(heap->trims, 2);
    EXPECT_EQ(GC::CollectionCount(1), 3);
    EXPECT_EQ(GC::CollectionCount(2), 3);
    EXPECT_THROW(GC::CollectionCount(-1), ArgumentOutOfRangeException);
    EXPECT_EQ(GC::GetTotalAllocatedMemory(), 300 * kMB);
    EXPECT_FALSE(GC::isIncremental());

    // A new source starts the counts afresh.
    ScopedHeapStatistics other(std::make_shared<FakeHeapStatistics>());
    EXPECT_EQ(GC::CollectionCount(0), 0);
}

TEST(GCTest, AllocatorFiguresFollowRealAllocations) {
    ScopedHeapStatistics allocator(nullptr);
    constexpr size_t kBlock = 64 * 1024, kBlocks = 512;  // 32 MB in blocks the heap keeps
    const int64_t before = GC::GetTotalMemory(false);
    std::vector<std::unique_ptr<unsigned char[]>> blocks;
    for (size_t i = 0; i < kBlocks; ++i) {
        blocks.emplace_back(new unsigned char[kBlock]);
        std::memset(blocks.back().get(), 1, kBlock);
    }
    const int64_t held = GC::GetTotalMemory(false);
    EXPECT_GE(held - before, 31 * kMB);
    EXPECT_LE(held - before, 40 * kMB);
    EXPECT_GE(GC::GetTotalAllocatedMemory(), 32 * kMB);  // resident: the blocks were written
    blocks.clear();
    EXPECT_LE(GC::GetTotalMemory(false), held - 31 * kMB);
    const int count = GC::CollectionCount(0);
    GC::Collect();
    EXPECT_GE(GC::CollectionCount(0), count + 1);
    EXPECT_FALSE(GC::isIncremental());
}

}  // namespace
