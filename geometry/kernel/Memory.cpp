#include "geometry/kernel/Memory.h"

#include <cstdlib>

namespace {

constexpr std::size_t emptyAllocationSize = 32;

} // namespace

void* geo_alloc(std::size_t size)
{
    return std::malloc(size == 0 ? emptyAllocationSize : size);
}

void* geo_free(void* block)
{
    std::free(block);
    return nullptr;
}

void geo_free_data(void* block) { std::free(block); }

geo_cache::geo_cache(int capacity) : capacity(capacity < 0 ? 0 : capacity) {}

// Kept blocks had their destructor run when they were given back: only the memory is left.
geo_cache::~geo_cache() { geo_cache_release(this, nullptr); }

void* geo_cache_take(geo_cache* pool, std::size_t size)
{
    if (!pool)
        return nullptr;
    if (pool->live == 0 && !pool->slots && pool->capacity > 0) {
        pool->slots = static_cast<void**>(std::calloc(static_cast<std::size_t>(pool->capacity), sizeof(void*)));
        if (!pool->slots)
            return nullptr;
    }
    void* block = nullptr;
    for (int i = 0; pool->slots && i < pool->capacity; ++i) {
        if (pool->slots[i]) {
            block = pool->slots[i];
            pool->slots[i] = nullptr;
            break;
        }
    }
    if (!block)
        block = geo_alloc(size);
    if (block)
        ++pool->live;
    return block;
}

void geo_cache_give(geo_cache* pool, void* block, geo_destructor destructor)
{
    if (!block)
        return;
    if (destructor)
        destructor(block);
    // A block this pool never handed out (or one given back twice) is freed, never counted.
    if (!pool || pool->live <= 0) {
        std::free(block);
        return;
    }
    if (--pool->live == 0) {
        geo_cache_release(pool, destructor);
        std::free(block);
        return;
    }
    for (int i = 0; pool->slots && i < pool->capacity; ++i) {
        if (!pool->slots[i]) {
            pool->slots[i] = block;
            return;
        }
    }
    std::free(block);
}

void geo_cache_release(geo_cache* pool, geo_destructor destructor)
{
    if (!pool || !pool->slots)
        return;
    for (int i = 0; i < pool->capacity; ++i) {
        if (pool->slots[i]) {
            if (destructor)
                destructor(pool->slots[i]);
            std::free(pool->slots[i]);
        }
    }
    std::free(pool->slots);
    pool->slots = nullptr;
}
