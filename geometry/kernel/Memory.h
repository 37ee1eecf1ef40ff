// Allocation of the kernel's records and the per-type pools through which edges, line records
// and arc records are taken and given back.
#pragma once

#include <cstddef>

// A new uninitialised block (32 bytes for a size of 0), or null when out of memory.
void* geo_alloc(std::size_t size);
// Frees a block; null-safe; returns null.
void* geo_free(void* block);
// The same free, shaped as the destructor of lists of plain records.
void geo_free_data(void* block);

using geo_destructor = void (*)(void*);

// A pool of one record type. It keeps up to `capacity` given-back blocks for reuse; the slot
// array exists only while blocks of the type are live. Every pool of the kernel has capacity
// 0, so taking is a plain allocation and giving back a destructor call and a free. The pool
// frees whatever it still keeps when it is destroyed with its owner.
struct geo_cache {
    explicit geo_cache(int capacity = 0);
    ~geo_cache();
    geo_cache(const geo_cache&) = delete;
    geo_cache& operator=(const geo_cache&) = delete;

    int capacity;
    void** slots = nullptr; // capacity entries while any block is live, else null
    int live = 0;           // blocks taken and not yet given back
};

// A block for the pool's record type, or null when out of memory.
void* geo_cache_take(geo_cache* pool, std::size_t size);
// Runs the destructor on the block and keeps or frees it; null-safe.
void geo_cache_give(geo_cache* pool, void* block, geo_destructor destructor);
// Runs the destructor on every kept block, frees them and the slot array.
void geo_cache_release(geo_cache* pool, geo_destructor destructor);
