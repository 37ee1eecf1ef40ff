// The records the contour library's list nodes hold: typed access, and freeing them all.
#pragma once

#include "geometry/kernel/List.h"
#include "geometry/kernel/Memory.h"

template <class T> T* dataOf(const geo_list_node* node)
{
    return static_cast<T*>(geo_node_data(node));
}

inline void clearHits(geo_list* hits)
{
    for (geo_list_node* n = geo_list_first(hits); n; n = geo_node_next(n))
        geo_free_data(geo_node_data(n));
    geo_list_clear(hits);
}
