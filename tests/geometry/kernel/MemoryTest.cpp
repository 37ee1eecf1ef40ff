#include "geometry/kernel/Edge.h"
#include "geometry/kernel/List.h"
#include "geometry/kernel/Memory.h"
#include "tests/geometry/kernel/Edges.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <ostream>
#include <random>
#include <thread>
#include <vector>

#ifdef GEO_POOLS_UNDER_ADDRESS_SANITIZER
#include <sanitizer/asan_interface.h>
#endif

namespace pool_test {

constexpr std::size_t kRecord = 48;

// How often each block's destructor ran.
std::map<void*, int> destroyed;
void recordDestructor(void* block) { ++destroyed[block]; }

std::vector<void*> takeBlocks(geo_cache* pool, int n)
{
    std::vector<void*> blocks;
    for (int i = 0; i < n; ++i)
        blocks.push_back(geo_cache_take(pool, kRecord));
    return blocks;
}

// Heap blocks never written, which the next chunks a pool takes from malloc lie beyond.
struct HeapSpacer {
    std::vector<void*> blocks;
    void space(int count)
    {
        constexpr std::size_t bytes = 65536; // below malloc's threshold for mapping on its own
        for (int i = 0; i < count; ++i)
            blocks.push_back(std::malloc(bytes));
    }
    ~HeapSpacer()
    {
        for (void* block : blocks)
            std::free(block);
    }
};

TEST(MemoryPool, RecyclesGivenBackBlocksAndRunsEachDestructorOnce)
{
    destroyed.clear();
    geo_cache pool(4);
    void* first = geo_cache_take(&pool, kRecord);
    const std::vector<void*> given = takeBlocks(&pool, 3);
    for (void* block : given)
        geo_cache_give(&pool, block, recordDestructor);
    EXPECT_EQ(pool.live(), 1);
    EXPECT_EQ(pool.kept, 3);
#ifdef GEO_POOLS_UNDER_ADDRESS_SANITIZER
    EXPECT_TRUE(__asan_address_is_poisoned(given.back())) << "a kept block is out of bounds until taken";
#endif
    std::vector<void*> again;
    for (int i = 0; i < 3; ++i) {
        again.push_back(geo_cache_take(&pool, kRecord));
        std::memset(again.back(), 0xab, kRecord); // usable again
    }
    EXPECT_EQ(pool.kept, 0);
    EXPECT_TRUE(std::is_permutation(again.begin(), again.end(), given.begin())) << "no new block was allocated";
    for (void* block : again)
        geo_cache_give(&pool, block, recordDestructor);
    geo_cache_give(&pool, first, recordDestructor);
    EXPECT_EQ(pool.live(), 0);
    EXPECT_EQ(pool.slots, nullptr) << "the last live block released what the pool kept";
    ASSERT_EQ(destroyed.size(), 4u);
    for (const auto& [block, count] : destroyed)
        EXPECT_EQ(count, block == first ? 1 : 2) << "once for each time it was given back, never again on release";
}

TEST(MemoryPool, KeepsNoMoreThanItsCapacity)
{
    geo_cache pool(2);
    const std::vector<void*> blocks = takeBlocks(&pool, 5);
    for (int i = 0; i < 4; ++i)
        geo_cache_give(&pool, blocks[i], nullptr);
    EXPECT_EQ(pool.kept, 2);
    EXPECT_EQ(pool.live(), 1);
    geo_cache_give(&pool, blocks[4], nullptr);
    EXPECT_EQ(pool.kept, 0);
}

TEST(MemoryPool, WithAReserveKeepsThatManyBlocksWhenItsLastBlockComesBack)
{
    geo_cache pool(8, 2);
    const std::vector<void*> blocks = takeBlocks(&pool, 5);
    for (void* block : blocks)
        geo_cache_give(&pool, block, nullptr);
    EXPECT_EQ(pool.live(), 0);
    ASSERT_EQ(pool.kept, 2) << "the reserve, the rest freed";
    void* again = geo_cache_take(&pool, kRecord);
    EXPECT_NE(std::find(blocks.begin(), blocks.end(), again), blocks.end()) << "taken from the reserve";
    std::memset(again, 0xab, kRecord);
    geo_cache_give(&pool, again, nullptr);
    EXPECT_EQ(pool.kept, 2);
    // A record of another size frees the reserve rather than handing out a smaller block.
    void* large = geo_cache_take(&pool, 2 * kRecord);
    std::memset(large, 0, 2 * kRecord);
    EXPECT_EQ(pool.kept, 0);
    geo_cache_give(&pool, large, nullptr);
    EXPECT_EQ(pool.kept, 1) << "a reserve of the new size";
}

// Takes `n` blocks and gives them all back: one work that needed n blocks at once.
std::vector<void*> workOf(geo_cache* pool, int n)
{
    const std::vector<void*> blocks = takeBlocks(pool, n);
    for (void* block : blocks)
        geo_cache_give(pool, block, nullptr);
    return blocks;
}

struct IdleCase {
    const char* name;
    int capacity, reserve, peak;
    int kept; // when the last block is back
};

TEST(MemoryPool, WhenEmptyKeepsWhatItsWorkNeededAtOnceWithinReserveAndCapacity)
{
    const IdleCase cases[] = {
        {"the peak, all of it", 16, 16, 5, 5},
        {"no more than the reserve", 16, 2, 5, 2},
        {"no more than the capacity", 4, 16, 10, 4},
        {"nothing without a reserve", 16, 0, 5, 0},
    };
    for (const IdleCase& c : cases) {
        geo_cache pool(c.capacity, c.reserve);
        workOf(&pool, c.peak);
        EXPECT_EQ(pool.live(), 0) << c.name;
        EXPECT_EQ(pool.kept, c.kept) << c.name;
        EXPECT_LE(pool.room, c.capacity) << c.name;
        if (c.kept == 0) {
            EXPECT_EQ(pool.slots, nullptr) << c.name;
        }
    }
}

TEST(MemoryPool, TheSameWorkAgainTakesEveryBlockFromThePool)
{
    if (GEO_POOL_CAPACITY == 0)
        GTEST_SKIP() << "the pools keep nothing under the address sanitizer";
    constexpr int peak = 300;
    geo_cache pool(GEO_POOL_CAPACITY, GEO_POOL_RESERVE);
    std::vector<void*> first = workOf(&pool, peak);
    for (int round = 0; round < 3; ++round) {
        std::vector<void*> again = workOf(&pool, peak);
        EXPECT_TRUE(std::is_permutation(again.begin(), again.end(), first.begin())) << "round " << round;
        EXPECT_EQ(pool.kept, peak) << "round " << round;
    }
}

TEST(MemoryPool, AfterSmallerWorkKeepsLessButNeverLessThanItNeeded)
{
    constexpr int large = 100, small = 10;
    geo_cache pool(4 * large, 4 * large);
    workOf(&pool, large);
    ASSERT_EQ(pool.kept, large);
    // What the smaller work left unused is freed at least by half each time it runs.
    int before = pool.kept;
    int rounds = 0;
    for (; rounds < 16 && pool.kept > small; ++rounds) {
        const std::vector<void*> blocks = takeBlocks(&pool, small);
        EXPECT_EQ(pool.kept, before - small) << "round " << rounds << ": every block came from the pool";
        for (void* block : blocks)
            geo_cache_give(&pool, block, nullptr);
        EXPECT_GE(pool.kept, small) << "round " << rounds;
        EXPECT_LE(pool.kept, small + (before - small + 1) / 2) << "round " << rounds;
        before = pool.kept;
    }
    EXPECT_EQ(pool.kept, small) << "after " << rounds << " rounds";
}

TEST(MemoryPool, FreesTheBlocksKeptLongestAndHandsOutTheOneGivenBackLast)
{
    geo_cache pool(8, 8);
    const std::vector<void*> blocks = workOf(&pool, 4);
    void* one = geo_cache_take(&pool, kRecord);
    EXPECT_EQ(one, blocks.back()) << "the block given back last goes out first";
    std::memset(one, 0xab, kRecord);
    geo_cache_give(&pool, one, nullptr); // the pool is empty again after a work of one block
    ASSERT_LT(pool.kept, 4) << "a block no work took was freed";
    EXPECT_EQ(geo_cache_take(&pool, kRecord), one) << "the one given back last is still kept";
    geo_cache_give(&pool, one, nullptr);
}

// Blocks given back in the order of a work's freeing, far from the order they lie in: while the
// work holds more blocks than the pool keeps, the one given back last goes out first; once the
// pool keeps more, it hands them out in address order, so that records made one after another
// lie side by side again, whether the pool's chunks lie side by side or far apart (for the
// number of blocks: they are put in order another way).
TEST(MemoryPool, HandsOutScatteredBlocksInAddressOrderOnceItKeepsMoreThanAreLive)
{
    if (GEO_POOL_CAPACITY == 0)
        GTEST_SKIP() << "the pools keep nothing under the address sanitizer";
    constexpr int batch = GEO_CACHE_ORDER_BATCH;
    for (const bool spaced : {false, true}) {
        SCOPED_TRACE(spaced ? "chunks far apart" : "chunks side by side");
        geo_cache pool(GEO_POOL_CAPACITY, GEO_POOL_RESERVE);
        HeapSpacer spacer;
        std::vector<void*> blocks;
        for (int i = 0; i < 3 * batch; ++i) {
            if (spaced && i % 512 == 0)
                spacer.space(16);
            blocks.push_back(geo_cache_take(&pool, kRecord));
        }
        std::mt19937 shuffle(7);
        std::shuffle(blocks.begin(), blocks.end(), shuffle);

        for (int i = 0; i <= batch; ++i)
            geo_cache_give(&pool, blocks[i], nullptr);
        ASSERT_LT(pool.kept, pool.live());
        void* again = geo_cache_take(&pool, kRecord);
        EXPECT_EQ(again, blocks[batch]) << "the block given back last goes out first while the work holds more";
        geo_cache_give(&pool, again, nullptr);

        for (int i = batch + 1; i < 3 * batch; ++i)
            geo_cache_give(&pool, blocks[i], nullptr);
        ASSERT_EQ(pool.live(), 0);
        const std::vector<void*> taken = takeBlocks(&pool, 3 * batch);
        EXPECT_TRUE(std::is_sorted(taken.begin(), taken.end(), std::less<void*>()));
        std::vector<void*> given = blocks;
        std::sort(given.begin(), given.end(), std::less<void*>());
        EXPECT_EQ(taken, given) << "no new block was allocated";

        // Half given back out of order again, beside as many still live: taken in order too.
        std::vector<void*> half(taken.begin(), taken.begin() + 2 * batch);
        std::shuffle(half.begin(), half.end(), shuffle);
        for (void* block : half)
            geo_cache_give(&pool, block, nullptr);
        ASSERT_GT(pool.kept, pool.live());
        const std::vector<void*> retaken = takeBlocks(&pool, 2 * batch);
        EXPECT_TRUE(std::is_sorted(retaken.begin(), retaken.end(), std::less<void*>()));
        std::sort(half.begin(), half.end(), std::less<void*>());
        EXPECT_EQ(retaken, half) << "no new block was allocated";
        for (void* block : retaken)
            geo_cache_give(&pool, block, nullptr);
        for (auto it = taken.begin() + 2 * batch; it != taken.end(); ++it)
            geo_cache_give(&pool, *it, nullptr);
        EXPECT_EQ(pool.live(), 0);
    }
}

TEST(MemoryPool, AReserveIsNeverLargerThanTheCapacity)
{
    geo_cache pool(1, 4);
    EXPECT_EQ(pool.reserve, 1);
    geo_cache none(0, 4);
    EXPECT_EQ(none.reserve, 0);
}

TEST(MemoryPool, AskedForALargerRecordNeverHandsOutASmallerKeptBlock)
{
    geo_cache pool(4);
    void* small = geo_cache_take(&pool, 16);
    void* live = geo_cache_take(&pool, 16);
    geo_cache_give(&pool, small, nullptr);
    void* large = geo_cache_take(&pool, 64);
    ASSERT_NE(large, nullptr);
    std::memset(large, 0, 64); // the address sanitizer checks the size
    geo_cache_give(&pool, large, nullptr);
    EXPECT_EQ(pool.kept, 0) << "a pool of two sizes keeps nothing";
    geo_cache_give(&pool, live, nullptr);
}

TEST(MemoryPool, EdgesMadeAfterOthersWereFreedTakeTheirBlocks)
{
    if (GEO_POOL_CAPACITY == 0)
        GTEST_SKIP() << "the pools keep nothing under the address sanitizer";
    const EdgePtr held = lineEdge(0, 0, 1, 0); // keeps the thread's edge pool in use
    std::vector<geo_edge*> freed;
    for (int i = 0; i < 8; ++i)
        freed.push_back(arcEdge(0, 0, 1, 0, 0, 1, 1).release());
    for (geo_edge* e : freed)
        geo_edge_free(e);
    std::vector<EdgePtr> made;
    for (int i = 0; i < 8; ++i)
        made.push_back(lineEdge(i, 0, i, 1));
    for (size_t i = 0; i < made.size(); ++i) {
        EXPECT_NE(std::find(freed.begin(), freed.end(), made[i].get()), freed.end()) << i;
        EXPECT_EQ(made[i]->type, GEO_EDGE_LINE);
        EXPECT_EQ(made[i]->tag, nullptr);
    }
}

// Blocks of one thread's pool given back to another thread's pool count there as returns of
// its own live blocks: it keeps them, hands them out for its records and frees each once.
TEST(MemoryPool, BlocksGivenBackOnAnotherThreadAreKeptThereAndFreedOnce)
{
    geo_cache maker(64, 64);
    void* held = geo_cache_take(&maker, kRecord);
    const std::vector<void*> made = takeBlocks(&maker, 8);
    std::thread other([&] {
        geo_cache pool(64, 64);
        const std::vector<void*> own = takeBlocks(&pool, 9);
        for (void* block : made)
            geo_cache_give(&pool, block, nullptr);
        EXPECT_EQ(pool.live(), 1);
        EXPECT_EQ(pool.kept, 8);
        const std::vector<void*> reused = takeBlocks(&pool, 8);
        EXPECT_TRUE(std::is_permutation(reused.begin(), reused.end(), made.begin())) << "no new block";
        for (void* block : reused) {
            std::memset(block, 0xab, kRecord);
            geo_cache_give(&pool, block, nullptr);
        }
        // Its own blocks come back after the count reached zero: the first ends the work and
        // is kept, the others are freed, never counted below zero.
        for (void* block : own)
            geo_cache_give(&pool, block, nullptr);
        EXPECT_EQ(pool.live(), 0);
        EXPECT_LE(pool.kept, 9);
    });
    other.join();
    EXPECT_EQ(maker.live(), 9) << "the maker still counts them: they never came back to it";
    geo_cache_give(&maker, held, nullptr);
}

// Records of every size a chunk holds, a record of size 0 taking 32 bytes; about 8 KB of them,
// more than the first chunk holds, so that the blocks also come from a second one.
TEST(MemoryPool, BlocksTakenOneAfterAnotherLieSideBySide)
{
    if (GEO_POOL_CAPACITY == 0)
        GTEST_SKIP() << "under the address sanitizer every block is an allocation of its own";
    constexpr std::size_t kEmptyRecord = 32;
    for (const std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{8}, kRecord, std::size_t{1000}}) {
        const std::size_t bytes = size == 0 ? kEmptyRecord : size;
        const int count = static_cast<int>(8192 / (bytes + 2 * sizeof(void*)));
        geo_cache pool(count, count);
        std::vector<void*> blocks;
        for (int i = 0; i < count; ++i)
            blocks.push_back(geo_cache_take(&pool, size));
        int sideBySide = 0;
        for (size_t i = 0; i < blocks.size(); ++i) {
            ASSERT_NE(blocks[i], nullptr) << size;
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(blocks[i]) % alignof(double), 0u) << size << " " << i;
            const auto gap = i ? static_cast<char*>(blocks[i]) - static_cast<char*>(blocks[i - 1]) : 0;
            if (i && gap >= static_cast<long>(bytes) && gap <= static_cast<long>(bytes + 2 * sizeof(void*)))
                ++sideBySide;
        }
        // Only the steps into a new chunk lie elsewhere.
        constexpr int kChunkSteps = 2;
        EXPECT_GE(sideBySide, count - 1 - kChunkSteps) << size;
        for (void* block : blocks) {
            std::memset(block, 0xab, bytes);
            geo_cache_give(&pool, block, nullptr);
        }
        EXPECT_EQ(pool.live(), 0) << size;
    }
}

// The pool that made them ends with its thread while its blocks are live; they are freed
// later on another thread, and their memory with the last of them.
TEST(MemoryPool, BlocksOutliveThePoolThatMadeThem)
{
    constexpr int many = 500; // several chunks
    std::vector<void*> made;
    std::thread maker([&] {
        geo_cache pool(GEO_POOL_CAPACITY, GEO_POOL_RESERVE);
        made = takeBlocks(&pool, many);
        for (void* block : made)
            std::memset(block, 0xcd, kRecord);
    });
    maker.join();
    ASSERT_EQ(made.size(), static_cast<size_t>(many));
    geo_cache unpooled;
    for (void* block : made) {
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(*static_cast<unsigned char*>(block), 0xcd);
        geo_cache_give(&unpooled, block, nullptr);
    }
}

// Records made on one thread are freed on another while both threads' pools are in use, and
// after the thread that made them has ended.
TEST(MemoryPool, RecordsMayBeFreedOnAnotherThread)
{
    const EdgePtr held = lineEdge(0, 0, 1, 0);
    std::vector<geo_edge*> made;
    geo_list* list = nullptr;
    std::thread maker([&] {
        const EdgePtr own = lineEdge(0, 0, 0, 1);
        for (int i = 0; i < 100; ++i)
            made.push_back(i % 2 ? lineEdge(0, 0, i, 1).release() : arcEdge(0, 0, 1, 0, 0, 1, 1).release());
        list = geo_list_new();
        for (geo_edge* e : made)
            geo_list_append(list, e);
        for (int i = 0; i < 50; ++i) {
            geo_edge_free(made.back()); // kept by the maker's pools
            made.pop_back();
            geo_list_remove_last(list);
        }
    });
    maker.join();
    for (geo_edge* e : made)
        ASSERT_NE(e, nullptr);
    EXPECT_EQ(geo_list_count(list), 50);
    geo_list_delete_with(list, geo_edge_free);
    std::vector<geo_edge*> ours;
    for (int i = 0; i < 50; ++i)
        ours.push_back(arcEdge(0, 0, 2, 0, 0, 2, 1).release());
    std::thread freer([&] {
        for (geo_edge* e : ours)
            geo_edge_free(e);
    });
    freer.join();
}

} // namespace pool_test
