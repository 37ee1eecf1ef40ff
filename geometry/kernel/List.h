// geo_list: the doubly-linked list of untyped data pointers that holds every collection of the
// kernel and of the strategies built on it. A list owns its header and its nodes, never its
// data; the same data pointer may stand in several nodes and several lists.
//
// The header and the node have the same three-word shape (first/previous, last/next,
// count/data), and the node accessors also read a header: geo_node_next(list) is its last
// node and geo_node_data(list) its count.
#pragma once

#include <cstdint>

struct geo_list_node {
    geo_list_node* previous;
    geo_list_node* next;
    void* data;
};

struct geo_list {
    geo_list_node* first;
    geo_list_node* last;
    std::int32_t count;
};

using geo_list_fn = void (*)(void*);
using geo_list_map_fn = void* (*)(void*);
using geo_list_pred = bool (*)(void*, void*);
using geo_list_pred_with = bool (*)(void*, void*, void*);
using geo_list_distance = double (*)(void*, void*);

geo_list* geo_list_new();
geo_list* geo_list_delete(geo_list* list);
int geo_list_delete_with(geo_list* list, geo_list_fn destructor);
// geo_list_delete shaped as the destructor of lists of lists.
void geo_list_delete_data(void* list);
void geo_list_clear(geo_list* list);

// The accessors are inline: every walk over a list goes through them.
inline geo_list_node* geo_list_first(const geo_list* list) { return list ? list->first : nullptr; }
// The previous node.
inline geo_list_node* geo_list_first(const geo_list_node* node) { return node ? node->previous : nullptr; }
inline geo_list_node* geo_node_next(const geo_list_node* node) { return node ? node->next : nullptr; }
// The last node.
inline geo_list_node* geo_node_next(const geo_list* list) { return list ? list->last : nullptr; }
inline void* geo_node_data(const geo_list_node* node) { return node ? node->data : nullptr; }
// The count as a pointer-sized integer.
inline void* geo_node_data(const geo_list* list)
{
    return list ? reinterpret_cast<void*>(static_cast<std::intptr_t>(list->count)) : nullptr;
}
inline int geo_list_count(const geo_list* list) { return list ? list->count : 0; }
inline geo_list_node* geo_list_second(const geo_list* list) { return geo_node_next(geo_list_first(list)); }
inline void* geo_list_first_data(const geo_list* list) { return list && list->first ? list->first->data : nullptr; }
inline void* geo_list_last_data(const geo_list* list) { return list && list->last ? list->last->data : nullptr; }

geo_list_node* geo_list_append(geo_list* list, void* data);
geo_list_node* geo_list_insert_after(geo_list* list, geo_list_node* node, void* data);
geo_list_node* geo_list_insert_before(geo_list* list, geo_list_node* node, void* data);
geo_list_node* geo_list_push(geo_list* list, void* data, unsigned char front);

void geo_list_remove_first(geo_list* list);
void geo_list_remove_last(geo_list* list);
void geo_list_remove(geo_list* list, geo_list_node* node);
int geo_list_remove_data(geo_list* list, const void* data);
geo_list_node* geo_list_find(const geo_list* list, const void* data);

void geo_list_for_each(const geo_list* list, geo_list_fn fn);
geo_list* geo_list_copy(const geo_list* list, geo_list* target);
geo_list* geo_list_map(const geo_list* list, geo_list_map_fn fn);
geo_list* geo_list_splice(geo_list* a, geo_list* b);
void geo_node_swap_data(geo_list_node* a, geo_list_node* b);
void geo_list_move_to_front(geo_list* list, geo_list_node* node);
void geo_list_move_to_back(geo_list* list, geo_list_node* node);
geo_list* geo_list_reverse(geo_list* list);
geo_list* geo_list_rotate_to(geo_list* list, geo_list_node* node);
// Moves the nodes from start (the first when null) up to end (not included; the tail when null or
// never met) onto the tail of target (a new list when null), the nodes themselves.
geo_list* geo_list_move_range(geo_list* list, geo_list_node* start, geo_list_node* end, geo_list* target);

// Bubble sort of the data; the predicate is true when a may stay before b.
geo_list* geo_list_sort(geo_list* list, geo_list_pred pred);
geo_list* geo_list_sort_with(geo_list* list, geo_list_pred_with pred, void* user);
// Greedy nearest-neighbour ordering from the start node (the head when null).
geo_list* geo_list_order_nearest(geo_list* list, geo_list_node* start, geo_list_distance distance, void* reference);
