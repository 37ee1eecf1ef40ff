// The calling thread's pools of list nodes, edges and line records, for code that makes many of
// them in one walk (a copy of a contour's uses): it looks each pool up once, not once a record,
// and takes from it inline. The pools live as long as the thread; a block taken from one is
// freed as any other record of its kind (geo_list_delete, geo_edge_free, geo_line_free).
#pragma once

#include "geometry/kernel/List.h"
#include "geometry/kernel/Memory.h"

geo_cache* geo_list_node_pool();
geo_cache* geo_edge_pool();
geo_cache* geo_line_pool();

// Links a node not in any list at the list's head (front) or tail.
inline void geo_list_link_end(geo_list* list, geo_list_node* node, bool front)
{
    geo_list_node* neighbour = front ? list->first : list->last;
    node->previous = front ? nullptr : neighbour;
    node->next = front ? neighbour : nullptr;
    if (!neighbour)
        list->first = list->last = node;
    else if (front)
        neighbour->previous = list->first = node;
    else
        neighbour->next = list->last = node;
    ++list->count;
}
