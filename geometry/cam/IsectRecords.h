// The flags of an intersection vertex, and the freeing of a piece kept in a list.
#pragma once

#include "geometry/cam/Combine.h"

#include <cstdint>

inline bool hasAny(const cam_isect_vertex* v, std::uint32_t bits)
{
    return (v->flags & bits) != 0;
}

inline void freePiece(void* piece)
{
    delete static_cast<cam_isect_piece*>(piece);
}
