#include "geometry/kernel/Memory.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#ifdef GEO_POOLS_UNDER_ADDRESS_SANITIZER
#include <sanitizer/asan_interface.h>
#endif

// A chunk counts its blocks not yet freed, plus a bias while its pool still carves from it;
// whoever brings the count to zero frees it.
struct geo_cache_chunk {
    std::atomic<std::int64_t> pending;
};

namespace {

constexpr int firstSlotRoom = 64;

// Marks a block out of bounds for the address sanitizer while the pool keeps it, and back in
// bounds when it leaves the pool.
void markKept(const geo_cache* pool, void* block, bool kept)
{
#ifdef GEO_POOLS_UNDER_ADDRESS_SANITIZER
    if (kept)
        ASAN_POISON_MEMORY_REGION(block, pool->block_size);
    else
        ASAN_UNPOISON_MEMORY_REGION(block, pool->block_size);
#else
    (void)pool;
    (void)block;
    (void)kept;
#endif
}

// Room for one more kept block; false when the pool is full or no memory is left for its slots.
bool makeRoom(geo_cache* pool)
{
    if (pool->kept < pool->room)
        return true;
    if (pool->room >= pool->capacity)
        return false;
    const int room = std::min(pool->capacity, std::max(firstSlotRoom, 2 * pool->room));
    auto* slots = static_cast<void**>(std::realloc(pool->slots, static_cast<std::size_t>(room) * sizeof(void*)));
    if (!slots)
        return false;
    pool->slots = slots;
    pool->room = room;
    return true;
}

#ifdef GEO_POOLS_UNDER_ADDRESS_SANITIZER
// Every block is an allocation of its own, so that the sanitizer sees each one's life.
void* newBlock(geo_cache*, std::size_t size) { return geo_alloc(size); }
void freeBlock(void* block) { std::free(block); }
void abandonChunk(geo_cache*) {}
#else
// The word before a block names its chunk so that the pool of any thread may free it.
using Chunk = geo_cache_chunk;
constexpr std::int64_t carvingBias = std::int64_t{1} << 40;
constexpr std::size_t chunkHeader = (sizeof(Chunk) + 15) / 16 * 16;
constexpr std::size_t firstChunkBytes = 4096;

static_assert(chunkHeader % GEO_CACHE_BLOCK_ALIGNMENT == 0 && GEO_CACHE_BLOCK_HEADER % GEO_CACHE_BLOCK_ALIGNMENT == 0);

void releaseChunk(Chunk* chunk, std::int64_t blocks)
{
    if (chunk->pending.fetch_sub(blocks, std::memory_order_acq_rel) == blocks) {
        chunk->~Chunk();
        std::free(chunk);
    }
}

void freeBlock(void* block)
{
    if (!block)
        return;
    Chunk** header = static_cast<Chunk**>(block) - 1;
    if (Chunk* chunk = *header)
        releaseChunk(chunk, 1);
    else
        std::free(header);
}

// The pool carves no more from its chunk: the chunk goes when its last block is freed.
void abandonChunk(geo_cache* pool)
{
    if (pool->chunk)
        releaseChunk(pool->chunk, carvingBias - pool->carved);
    pool->chunk = nullptr;
    pool->carve_next = pool->carve_end = nullptr;
    pool->carved = 0;
}

// A fresh chunk to carve from, each twice the last up to the largest.
bool startChunk(geo_cache* pool, std::size_t stride)
{
    const std::size_t bytes = std::max(chunkHeader + stride,
                                       std::min(GEO_CACHE_LARGEST_CHUNK_BYTES, std::max(firstChunkBytes, 2 * pool->chunk_bytes)));
    void* memory = std::malloc(bytes);
    if (!memory)
        return false;
    abandonChunk(pool);
    pool->chunk = new (memory) Chunk{carvingBias};
    pool->chunk_bytes = bytes;
    pool->carve_next = static_cast<char*>(memory) + chunkHeader;
    pool->carve_end = static_cast<char*>(memory) + bytes;
    return true;
}

// A block carved from the pool's chunk; one of its own for a pool that keeps nothing (it may
// be one already destroyed with its thread) or for a large record.
void* newBlock(geo_cache* pool, std::size_t size)
{
    const std::size_t stride = geo_cache_stride(size);
    if (pool->capacity == 0 || stride > GEO_CACHE_LARGEST_CARVED_STRIDE) {
        auto** header = static_cast<Chunk**>(std::malloc(stride));
        if (!header)
            return nullptr;
        *header = nullptr;
        return header + 1;
    }
    if (static_cast<std::size_t>(pool->carve_end - pool->carve_next) < stride && !startChunk(pool, stride))
        return nullptr;
    return geo_cache_carve(pool, stride);
}
#endif

// Orders the n blocks at slots, between lowest and highest, through a bit map of their keys
// (see orderKept); false, leaving them as they are, where the keys span more words than there
// are blocks, a block is there twice or there is no memory for the map.
bool orderByBitMap(void** slots, int n, std::uintptr_t lowest, std::uintptr_t highest)
{
    constexpr std::uintptr_t alignment = GEO_CACHE_BLOCK_ALIGNMENT;
    constexpr int wordBits = 64;
    const std::uintptr_t words = (highest - lowest) / alignment / wordBits + 1;
    if (words > static_cast<std::uintptr_t>(n))
        return false;
    auto* map = static_cast<std::uint64_t*>(std::calloc(words, sizeof(std::uint64_t)));
    if (!map)
        return false;
    int distinct = 0;
    for (int i = 0; i < n; ++i) {
        const std::uintptr_t key = (highest - reinterpret_cast<std::uintptr_t>(slots[i])) / alignment;
        std::uint64_t& word = map[key / wordBits];
        const std::uint64_t bit = std::uint64_t{1} << (key % wordBits);
        distinct += (word & bit) == 0;
        word |= bit;
    }
    if (distinct == n) {
        int next = 0;
        for (std::uintptr_t w = 0; w < words; ++w)
            for (std::uint64_t bits = map[w]; bits; bits &= bits - 1) {
                const std::uintptr_t key = w * wordBits + static_cast<std::uintptr_t>(std::countr_zero(bits));
                slots[next++] = reinterpret_cast<void*>(highest - key * alignment);
            }
    }
    std::free(map);
    return distinct == n;
}

// Orders the kept blocks, between lowest and highest, by a radix sort of their keys (see
// orderKept).
void orderByRadix(geo_cache* pool, std::uintptr_t lowest, std::uintptr_t highest)
{
    constexpr int digitBits = 11;
    constexpr std::uintptr_t digits = std::uintptr_t{1} << digitBits;
    constexpr int addressBits = static_cast<int>(sizeof(std::uintptr_t) * 8);
    const int n = pool->kept;
    void** slots = pool->slots;
    auto** scratch = static_cast<void**>(std::malloc(static_cast<std::size_t>(n) * sizeof(void*)));
    if (!scratch)
        return;
    int shift = 0;
    while ((std::size_t{2} << shift) <= geo_cache_stride(pool->block_size))
        ++shift;
    const std::uintptr_t span = (highest - lowest) >> shift;
    for (int low = 0; low < addressBits && (span >> low) != 0; low += digitBits) {
        const auto digit = [&](void* block) {
            return static_cast<std::size_t>(((highest - reinterpret_cast<std::uintptr_t>(block)) >> shift >> low) &
                                            (digits - 1));
        };
        int starts[digits + 1] = {};
        for (int i = 0; i < n; ++i)
            ++starts[digit(slots[i]) + 1];
        for (std::size_t d = 1; d <= digits; ++d)
            starts[d] += starts[d - 1];
        for (int i = 0; i < n; ++i)
            scratch[starts[digit(slots[i])]++] = slots[i];
        std::swap(slots, scratch);
    }
    if (slots != pool->slots) {
        std::memcpy(pool->slots, slots, static_cast<std::size_t>(n) * sizeof(void*));
        scratch = slots;
    }
    std::free(scratch);
}

// Puts the kept blocks in address order, the highest at the bottom of the slots, so that the
// pool hands them out as they lie in their chunks and the records made together lie together
// again. Blocks are aligned, so a block's distance below the highest in alignments is a key of
// its own. Where those keys span no more bit-map words than there are blocks (the blocks lie
// densely, as carved from chunks), a bit per key is set and the set bits read back in order: a
// few steps a block. Otherwise (or when a block is kept twice), a least-significant-digit radix
// sort of the keys in strides (two passes on a heap of up to some 100 MB). Without memory for
// the scratch array the order stays as it is.
void orderKept(geo_cache* pool)
{
    const int n = pool->kept;
    void** slots = pool->slots;
    std::uintptr_t lowest = UINTPTR_MAX, highest = 0;
    for (int i = 0; i < n; ++i) {
        const auto address = reinterpret_cast<std::uintptr_t>(slots[i]);
        lowest = std::min(lowest, address);
        highest = std::max(highest, address);
    }
    if (!orderByBitMap(slots, n, lowest, highest))
        orderByRadix(pool, lowest, highest);
    pool->ordered = n;
}

// Frees all but `keep` kept blocks: those at the bottom of the slots, which no work took since
// they came back (or of the highest addresses, once in order), while the ones given back last
// are still in the processor's cache.
void freeKeptLongest(geo_cache* pool, int keep)
{
    const int extra = pool->kept - keep;
    if (extra <= 0)
        return;
    for (int i = 0; i < extra; ++i) {
        markKept(pool, pool->slots[i], false);
        freeBlock(pool->slots[i]);
    }
    std::memmove(pool->slots, pool->slots + extra, static_cast<std::size_t>(keep) * sizeof(void*));
    pool->kept = keep;
    pool->ordered = std::max(0, pool->ordered - extra);
    pool->owned -= extra;
}

} // namespace

void* geo_alloc(std::size_t size)
{
    return std::malloc(size == 0 ? GEO_CACHE_EMPTY_BLOCK_SIZE : size);
}

void* geo_free(void* block)
{
    std::free(block);
    return nullptr;
}

void geo_free_data(void* block) { std::free(block); }

// Kept blocks had their destructor run when they were given back: only the memory is left.
// A thread's pool may still be reached by the thread's last destructors: it keeps nothing more.
geo_cache::~geo_cache()
{
    geo_cache_release(this, nullptr);
    abandonChunk(this);
    capacity = 0;
}

void* geo_cache_take_new(geo_cache* pool, std::size_t size)
{
    if (!pool)
        return nullptr;
    // A pool asked for blocks of two sizes could hand a small block out for a large record: it
    // keeps nothing from then on. A reserve of another size is only freed.
    if (pool->live() > 0 && size != pool->block_size) {
        geo_cache_release(pool, nullptr);
        pool->capacity = 0;
        pool->reserve = 0;
    } else if (pool->kept > 0 && size != pool->block_size) {
        geo_cache_release(pool, nullptr);
    }
    void* block = nullptr;
    if (!geo_cache_order_holds(pool))
        orderKept(pool);
    if (pool->kept > 0) {
        // The work needs blocks below the mark: the next mark halfway down keeps the common
        // case inline, and halves what the pool may keep beyond the work's need.
        block = pool->slots[--pool->kept];
        pool->ordered = std::min(pool->ordered, pool->kept);
        markKept(pool, block, false);
        if (pool->kept < pool->fewest_kept)
            pool->fewest_kept = pool->kept / 2;
    } else {
        block = newBlock(pool, size);
        if (!block)
            return nullptr;
        ++pool->owned;
        pool->fewest_kept = 0;
    }
    pool->block_size = size;
    return block;
}

void geo_cache_keep(geo_cache* pool, void* block)
{
    // A block this pool never handed out (or one given back twice) is freed, never counted.
    if (!pool || pool->live() <= 0) {
        freeBlock(block);
        return;
    }
    // The kept blocks had their destructor run when they came back: it never runs twice.
    const bool last = pool->live() == 1;
    if (last) {
        // What the work that just ended needed at once, this block included.
        const int reserve = std::min(pool->owned - pool->fewest_kept, pool->reserve);
        if (reserve == 0) {
            geo_cache_release(pool, nullptr);
            --pool->owned;
            freeBlock(block);
            return;
        }
        freeKeptLongest(pool, reserve - 1);
    }
    if (makeRoom(pool)) {
        markKept(pool, block, true);
        pool->slots[pool->kept++] = block;
    } else {
        --pool->owned;
        freeBlock(block);
    }
    if (last)
        pool->fewest_kept = pool->kept;
}

void geo_cache_release(geo_cache* pool, geo_destructor destructor)
{
    if (!pool || !pool->slots)
        return;
    for (int i = 0; i < pool->kept; ++i) {
        markKept(pool, pool->slots[i], false);
        if (destructor)
            destructor(pool->slots[i]);
        freeBlock(pool->slots[i]);
    }
    std::free(pool->slots);
    pool->slots = nullptr;
    pool->room = 0;
    pool->owned -= pool->kept;
    pool->kept = 0;
    pool->ordered = 0;
    pool->fewest_kept = 0;
}
