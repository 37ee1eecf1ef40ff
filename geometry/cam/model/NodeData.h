// The records the contour library's list nodes hold: typed access, and freeing them all.
#pragma once

#include "geometry/kernel/List.h"
#include "geometry/kernel/Memory.h"

#include <vector>

template <class T> T* dataOf(const geo_list_node* node)
{
    return static_cast<T*>(geo_node_data(node));
}

// Calls visit with the record of each node from the node on to the list's end, in list order.
template <class T, class Visit> void forEachDataFrom(const geo_list_node* node, Visit visit)
{
    for (; node; node = geo_node_next(node))
        visit(dataOf<T>(node));
}

// The records of the nodes from the node on to the list's end, in list order.
template <class T> std::vector<T*> dataFrom(const geo_list_node* node)
{
    std::vector<T*> data;
    forEachDataFrom<T>(node, [&data](T* record) { data.push_back(record); });
    return data;
}

inline void clearHits(geo_list* hits)
{
    for (geo_list_node* n = geo_list_first(hits); n; n = geo_node_next(n))
        geo_free_data(geo_node_data(n));
    geo_list_clear(hits);
}
