// The calling thread's pools of list nodes, edges, line and arc records, for code that makes or
// frees many of them in one walk (a copy of a contour's uses, or the contour freed): it looks
// each pool up once, not once a record, and takes from it and gives back to it inline. The
// pools live as long as the thread; a block taken from one is freed as any other record of its
// kind (geo_list_delete, geo_edge_free, geo_line_free, geo_arc_free), and a record of the kind
// may be given back to one as those free it.
#pragma once

#include "geometry/kernel/List.h"
#include "geometry/kernel/Memory.h"

geo_cache* geo_list_node_pool();
geo_cache* geo_edge_pool();
geo_cache* geo_line_pool();
geo_cache* geo_arc_pool();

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

// Frees the list as geo_list_delete_with does, with a destructor the compiler may inline: each
// node goes right after its data, to the node pool given; from the last node back when asked.
template <class Destroy>
void geo_list_delete_each(geo_list* list, geo_cache* nodes, Destroy destroy, bool fromLast = false)
{
    if (!list)
        return;
    for (geo_list_node* node = fromLast ? list->last : list->first; node;) {
        geo_list_node* following = fromLast ? node->previous : node->next;
        destroy(node->data);
        geo_cache_give(nodes, node, nullptr);
        node = following;
    }
    geo_cache_give(nodes, list, nullptr);
}
