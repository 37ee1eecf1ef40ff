// Allocation of the kernel's records and the per-type pools through which edges, line records
// and arc records are taken and given back.
#pragma once

#include <cstddef>
#include <cstdint>

// A new uninitialised block (32 bytes for a size of 0), or null when out of memory.
void* geo_alloc(std::size_t size);
// Frees a block; null-safe; returns null.
void* geo_free(void* block);
// The same free, shaped as the destructor of lists of plain records.
void geo_free_data(void* block);

using geo_destructor = void (*)(void*);

#if defined(__SANITIZE_ADDRESS__)
#define GEO_POOLS_UNDER_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define GEO_POOLS_UNDER_ADDRESS_SANITIZER 1
#endif
#endif

// The capacity of the pools of the records made and freed most often (edges, their line, arc and
// corner records, list nodes, edge uses, contours): enough to recycle the records of one offset
// of a few thousand vertices, whose working copies, pieces, raw offsets and loops are live
// together (an inward offset of 2,000 vertices frees over 16,384 of a kind at once). A pool's
// slot array grows in steps as it fills, so a thread keeps only as many blocks as its work freed
// at once: at most about 12 MB over the pools. Under the address sanitizer the pools keep
// nothing, so that a record used after it was given back is reported instead of being handed
// out again.
//
// Records of some kinds all come back between offsets (arcs, and the corner records that share
// their pool, when an offset's result of a polygon is freed, every kind when the work's source
// is freed): the pool then keeps as many blocks as were live at once since it was last empty,
// at most GEO_POOL_RESERVE, so that the next work of the same size takes none from malloc. An
// idle thread thus keeps what its last work needed, never more than the capacity of each pool:
// about 2 MB after an outward offset of 2,000 vertices, 3.5 MB after an inward one.
#ifdef GEO_POOLS_UNDER_ADDRESS_SANITIZER
inline constexpr int GEO_POOL_CAPACITY = 0;
#else
inline constexpr int GEO_POOL_CAPACITY = 32768;
#endif
inline constexpr int GEO_POOL_RESERVE = GEO_POOL_CAPACITY;

// A pool of one record type. It keeps up to `capacity` given-back blocks for reuse while blocks
// of the type are live; its slot array grows as it fills. When the last live block comes back
// the pool keeps as many blocks as were live at once since it was last empty, and at most half
// (rounded up) of those it kept beyond them, so that what it keeps follows the work it serves;
// never more than `reserve` (nor its capacity). It frees the rest, those at the bottom of its
// slots first (kept longest, or of the highest addresses once put in order); a pool without a
// reserve frees its slot array too.
//
// A pool hands out the block given back last first, while it is still in the processor's
// cache; but blocks come back in the order their records were freed, so after a few works the
// records a work makes one after another would lie scattered over the chunks, and a walk over
// them wait on memory at every record. So when the pool keeps more blocks than are live and the
// blocks given back since it last put them in address order are at least as many as those still
// in order (and at least GEO_CACHE_ORDER_BATCH), its next take puts them all in address order,
// the lowest handed out first (a bit map of the addresses where they lie densely, else a radix
// sort of them: a few steps a block).
//
// The blocks of a pool that keeps blocks are carved side by side from chunks of up to 64 KB
// taken from malloc, so that making records costs no malloc each and records made together lie
// together; a block is aligned for pointers and doubles. A block may be given back to the pool
// of any thread, which keeps it or frees it; a chunk is freed when its last block is, so a
// record kept long holds its chunk. Only blocks taken from a pool may be given to one. A pool
// of capacity 0 keeps nothing: taking is an allocation of its own and giving back a destructor
// call and a free. The pool frees whatever it still keeps when it is destroyed with its owner
// (a thread's pools with the thread), and is a pool of capacity 0 afterwards. Under the
// address sanitizer every block is an allocation of its own, and kept blocks are poisoned until
// they are handed out again.
// A chunk that blocks are carved from; defined where the pools are.
struct geo_cache_chunk;

// Carved blocks lie a stride apart, each preceded by a word naming its chunk (null for a block
// allocated on its own) and aligned for pointers and doubles; a block of size 0 takes 32 bytes.
inline constexpr std::size_t GEO_CACHE_BLOCK_HEADER = sizeof(geo_cache_chunk*);
inline constexpr std::size_t GEO_CACHE_BLOCK_ALIGNMENT = alignof(void*);
inline constexpr std::size_t GEO_CACHE_EMPTY_BLOCK_SIZE = 32;
inline constexpr std::size_t GEO_CACHE_LARGEST_CHUNK_BYTES = 65536;
// Blocks with a larger stride are allocated on their own: a chunk holds at least a few.
inline constexpr std::size_t GEO_CACHE_LARGEST_CARVED_STRIDE = GEO_CACHE_LARGEST_CHUNK_BYTES / 16;

constexpr std::size_t geo_cache_stride(std::size_t size)
{
    return (GEO_CACHE_BLOCK_HEADER + (size == 0 ? GEO_CACHE_EMPTY_BLOCK_SIZE : size) + GEO_CACHE_BLOCK_ALIGNMENT - 1) /
           GEO_CACHE_BLOCK_ALIGNMENT * GEO_CACHE_BLOCK_ALIGNMENT;
}

struct geo_cache {
    explicit constexpr geo_cache(int capacity = 0, int reserve = 0)
        : capacity(capacity < 0 ? 0 : capacity),
          reserve(reserve < 0 ? 0 : (reserve < this->capacity ? reserve : this->capacity))
    {
    }
    ~geo_cache();
    geo_cache(const geo_cache&) = delete;
    geo_cache& operator=(const geo_cache&) = delete;

    int capacity;
    int reserve;                // the most blocks kept while none is live
    void** slots = nullptr;     // the kept blocks in slots[0 .. kept), room entries; null when none
    int room = 0;
    int kept = 0;
    // The blocks taken and not yet given back are owned - kept: counting the kept and the live
    // blocks together leaves taking and giving back one count each to keep up.
    int owned = 0;
    // At most the fewest blocks kept since the pool was last empty: those below it no work took.
    int fewest_kept = 0;
    std::size_t block_size = 0; // of the live blocks; a pool asked for two sizes keeps nothing
    // The chunk blocks are carved from, [carve_next, carve_end) still free, `carved` blocks out.
    geo_cache_chunk* chunk = nullptr;
    char* carve_next = nullptr;
    char* carve_end = nullptr;
    std::int64_t carved = 0;
    std::size_t chunk_bytes = 0;
    // The kept blocks in slots[0 .. ordered) lie in address order, the lowest address on top.
    int ordered = 0;

    int live() const { return owned - kept; }
};

// How many takes ahead a kept block is asked for.
inline constexpr int GEO_CACHE_TAKE_AHEAD = 4;
// The fewest kept blocks given back out of order that the pool puts in address order.
inline constexpr int GEO_CACHE_ORDER_BATCH = 8192;

// Whether the kept blocks may stay as they are: while the work holds more blocks than the pool
// keeps, those given back are taken again soon, while still in the processor's cache; once the
// pool keeps more, the blocks given back out of address order stay so until they are as many as
// those in order, or a batch, so that putting them in order costs each block a few steps.
inline bool geo_cache_order_holds(const geo_cache* pool)
{
    const int unordered = pool->kept - pool->ordered;
    return pool->kept <= pool->live() ||
           unordered < (pool->ordered > GEO_CACHE_ORDER_BATCH ? pool->ordered : GEO_CACHE_ORDER_BATCH);
}

// The next block carved from the pool's chunk, which has room for its stride.
inline void* geo_cache_carve(geo_cache* pool, std::size_t stride)
{
    auto** header = reinterpret_cast<geo_cache_chunk**>(pool->carve_next);
    *header = pool->chunk;
    pool->carve_next += stride;
    ++pool->carved;
    return header + 1;
}

// The out-of-line halves of taking and giving back: a block when none of the size is kept, and
// keeping or freeing a block whose destructor has run.
void* geo_cache_take_new(geo_cache* pool, std::size_t size);
void geo_cache_keep(geo_cache* pool, void* block);

// A block for the pool's record type, or null when out of memory: the last block kept, or the
// lowest of them once they were put in address order. Pools are taken from and given back
// to for every record of an offset: the common case is inline, except under the address
// sanitizer, whose marks on kept blocks the out-of-line halves set and clear.
inline void* geo_cache_take(geo_cache* pool, std::size_t size)
{
#ifndef GEO_POOLS_UNDER_ADDRESS_SANITIZER
    if (pool && size == pool->block_size) {
        // Below the fewest kept, the out-of-line half counts the blocks the work needs; it also
        // puts the kept blocks in order when they are due. A block
        // handed out a few takes from now is asked for while this one is filled: kept blocks
        // lie wherever their records were freed.
        if (pool->kept > pool->fewest_kept && geo_cache_order_holds(pool)) {
            if (pool->kept > GEO_CACHE_TAKE_AHEAD)
                __builtin_prefetch(pool->slots[pool->kept - 1 - GEO_CACHE_TAKE_AHEAD], 1);
            void* block = pool->slots[--pool->kept];
            pool->ordered = pool->kept < pool->ordered ? pool->kept : pool->ordered;
            return block;
        }
        // With none kept, a block carved from the chunk while it has room, as the out-of-line
        // half carves it: the first work of a thread takes every block so.
        const std::size_t stride = geo_cache_stride(size);
        const auto room = static_cast<std::size_t>(pool->carve_end - pool->carve_next);
        if (pool->kept == 0 && pool->capacity > 0 && stride <= GEO_CACHE_LARGEST_CARVED_STRIDE && room >= stride) {
            ++pool->owned;
            pool->fewest_kept = 0;
            return geo_cache_carve(pool, stride);
        }
    }
#endif
    return geo_cache_take_new(pool, size);
}

// Runs the destructor on the block and keeps or frees it; null-safe.
inline void geo_cache_give(geo_cache* pool, void* block, geo_destructor destructor)
{
    if (!block)
        return;
    if (destructor)
        destructor(block);
#ifndef GEO_POOLS_UNDER_ADDRESS_SANITIZER
    // Not the last live block, and room for it: kept.
    if (pool && pool->live() > 1 && pool->kept < pool->room) {
        pool->slots[pool->kept++] = block;
        return;
    }
#endif
    geo_cache_keep(pool, block);
}
// Runs the destructor on every kept block, frees them and the slot array.
void geo_cache_release(geo_cache* pool, geo_destructor destructor);
