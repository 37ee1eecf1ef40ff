// The flags of an intersection vertex.
#pragma once

#include "geometry/cam/model/Intersections.h"

#include <cstdint>

inline bool hasAny(const cam_isect_vertex* v, std::uint32_t bits)
{
    return (v->flags & bits) != 0;
}
