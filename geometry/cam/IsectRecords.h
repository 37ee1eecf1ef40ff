// The flags of an intersection vertex, and the making and freeing of a piece kept in a list.
#pragma once

#include "geometry/cam/Combine.h"
#include "geometry/kernel/Memory.h"

#include <cstdint>
#include <new>
#include <type_traits>

inline bool hasAny(const cam_isect_vertex* v, std::uint32_t bits)
{
    return (v->flags & bits) != 0;
}

// Pieces are made and freed by the thousand in every untangling: each thread keeps freed ones
// for the next.
inline geo_cache& piecePool()
{
    thread_local geo_cache pool(GEO_POOL_CAPACITY, GEO_POOL_RESERVE);
    return pool;
}

// A new piece with the stretch's values, or null when out of memory.
inline cam_isect_piece* newPiece(const cam_isect_piece& value)
{
    void* block = geo_cache_take(&piecePool(), sizeof(cam_isect_piece));
    return block ? new (block) cam_isect_piece(value) : nullptr;
}

// Pieces hold nothing of their own: the block goes back as it is.
static_assert(std::is_trivially_destructible_v<cam_isect_piece>);
inline void freePiece(void* piece)
{
    geo_cache_give(&piecePool(), piece, nullptr);
}
