/*
 * Keeps doubly linked lists of caller pointers, with a header that holds both ends and the count.
 * Nodes and headers are taken from the calling thread's pool and given back to it, while the data
 * stays the caller's unless a destructor is passed along on deletion. Insertion, removal, moving,
 * splicing and rotation change links, so a node keeps its data and its address. Sorting and
 * nearest ordering instead exchange data pointers between nodes that stay in place, so a node
 * pointer held across them may then show other data.
 */
#include "geometry/kernel/List.h"

#include "geometry/kernel/Memory.h"
#include "geometry/kernel/RecordPools.h"

namespace {

// Nodes and headers have one shape and come from one pool per thread, released with the thread.
static_assert(sizeof(geo_list) == sizeof(geo_list_node));

geo_cache& nodePool()
{
    // Being thread local, the pool that gets a node back is that of the thread doing the freeing,
    // whichever thread took it.
    thread_local geo_cache pool(GEO_POOL_CAPACITY, GEO_POOL_RESERVE);
    return pool;
}

void* takeNode() { return geo_cache_take(&nodePool(), sizeof(geo_list_node)); }
void giveNode(void* node) { geo_cache_give(&nodePool(), node, nullptr); }

geo_list_node* newNode(void* data)
{
    auto* node = static_cast<geo_list_node*>(takeNode());
    if (node) {
        node->previous = nullptr;
        node->next = nullptr;
        node->data = data;
    }
    return node;
}

// Takes the node out of the list's links without freeing it.
void unlink(geo_list* list, geo_list_node* node)
{
    // The node must belong to this list: a missing neighbour is taken to mean that the node is an
    // end, and the header and count of the list passed in are changed. Its own links are cleared
    // last, so callers that walk on must have read the next node beforehand.
    if (node->previous)
        node->previous->next = node->next;
    else
        list->first = node->next;
    if (node->next)
        node->next->previous = node->previous;
    else
        list->last = node->previous;
    node->previous = node->next = nullptr;
    --list->count;
}

void linkAtTail(geo_list* list, geo_list_node* node) { geo_list_link_end(list, node, false); }
void linkAtHead(geo_list* list, geo_list_node* node) { geo_list_link_end(list, node, true); }

// Exchanges data of neighbours for which the predicate is false. With "less or equal", 3 1 2
// becomes 1 2 3 in the first pass, and the second finds nothing to swap and stops. A predicate
// true for equal items keeps their order.
template <typename Pred>
geo_list* bubbleSort(geo_list* list, Pred mayStayBefore)
{
    if (!list || list->count < 2)
        return list;
    // The pass limit also ends the sort for a predicate that is false for equal items, which would
    // otherwise be swapped in every pass.
    for (int pass = 0; pass < list->count - 1; ++pass) {
        bool swapped = false;
        for (geo_list_node* a = list->first; a && a->next; a = a->next) {
            if (!mayStayBefore(a->data, a->next->data)) {
                geo_node_swap_data(a, a->next);
                swapped = true;
            }
        }
        if (!swapped)
            break;
    }
    return list;
}

} // namespace

geo_cache* geo_list_node_pool() { return &nodePool(); }

geo_list* geo_list_new()
{
    auto* list = static_cast<geo_list*>(takeNode());
    if (list) {
        list->first = list->last = nullptr;
        list->count = 0;
    }
    return list;
}

// The null result lets a caller clear its pointer in the same statement. Nodes and header are
// released, the data is not.
geo_list* geo_list_delete(geo_list* list)
{
    if (list) {
        geo_list_clear(list);
        giveNode(list);
    }
    return nullptr;
}

// The untyped parameter lets this serve as the destructor for a list whose data are themselves
// lists.
void geo_list_delete_data(void* list) { geo_list_delete(static_cast<geo_list*>(list)); }

int geo_list_delete_with(geo_list* list, geo_list_fn destructor)
{
    if (!list)
        return 0;
    // One walk, into the pool looked up once.
    geo_list_delete_each(list, &nodePool(), [destructor](void* data) {
        if (destructor)
            destructor(data);
    });
    return 1;
}

void geo_list_clear(geo_list* list)
{
    if (!list)
        return;
    geo_cache& pool = nodePool();
    geo_list_node* node = list->first;
    while (node) {
        // The link has to be read before the node goes back to the pool, after which its contents
        // can no longer be relied on.
        geo_list_node* next = node->next;
        geo_cache_give(&pool, node, nullptr);
        node = next;
    }
    list->first = list->last = nullptr;
    list->count = 0;
}

geo_list_node* geo_list_append(geo_list* list, void* data)
{
    geo_list_node* node = list ? newNode(data) : nullptr;
    if (node)
        linkAtTail(list, node);
    return node;
}

namespace {

using Link = geo_list_node* geo_list_node::*;

// Inserts a new node beside `node`, on the side its `toward` link points to (at the far end of
// the list when node is null); `end` is the header's end on that side.
geo_list_node* insertBeside(geo_list* list, geo_list_node* node, void* data, Link toward, Link back,
                            geo_list_node* geo_list::*end, void (*linkAtEnd)(geo_list*, geo_list_node*))
{
    if (!list)
        return nullptr;
    geo_list_node* fresh = newNode(data);
    if (!fresh)
        return nullptr;
    if (!node) {
        linkAtEnd(list, fresh);
        return fresh;
    }
    // Inserting F after A in A, B sets F's previous to A and F's next to B, then B's previous to F
    // and A's next to F. A's own link is overwritten last because the steps before it still read B
    // through it.
    fresh->*back = node;
    fresh->*toward = node->*toward;
    if (node->*toward)
        (node->*toward)->*back = fresh;
    else
        list->*end = fresh;
    node->*toward = fresh;
    ++list->count;
    return fresh;
}

} // namespace

// With a null node the data goes to the head, as if inserted after a position before the first
// node.
geo_list_node* geo_list_insert_after(geo_list* list, geo_list_node* node, void* data)
{
    return insertBeside(list, node, data, &geo_list_node::next, &geo_list_node::previous, &geo_list::last, linkAtHead);
}

// With a null node the data goes to the tail, the mirror of inserting after null.
geo_list_node* geo_list_insert_before(geo_list* list, geo_list_node* node, void* data)
{
    return insertBeside(list, node, data, &geo_list_node::previous, &geo_list_node::next, &geo_list::first, linkAtTail);
}

geo_list_node* geo_list_push(geo_list* list, void* data, unsigned char front)
{
    return front ? geo_list_insert_after(list, nullptr, data) : geo_list_append(list, data);
}

void geo_list_remove_first(geo_list* list)
{
    if (!list || !list->first)
        return;
    geo_list_node* node = list->first;
    unlink(list, node);
    giveNode(node);
}

void geo_list_remove_last(geo_list* list)
{
    if (!list || !list->last)
        return;
    geo_list_node* node = list->last;
    unlink(list, node);
    giveNode(node);
}

void geo_list_remove(geo_list* list, geo_list_node* node)
{
    if (!list || !node)
        return;
    if (node == list->first)
        geo_list_remove_first(list);
    else if (node == list->last)
        geo_list_remove_last(list);
    else {
        unlink(list, node);
        giveNode(node);
    }
}

// Compares pointers, not contents, and removes the first match only, so a pointer stored twice
// remains once. Returns 0 when nothing matched.
int geo_list_remove_data(geo_list* list, const void* data)
{
    geo_list_node* node = geo_list_find(list, data);
    if (!node)
        return 0;
    geo_list_remove(list, node);
    return 1;
}

geo_list_node* geo_list_find(const geo_list* list, const void* data)
{
    for (geo_list_node* node = geo_list_first(list); node; node = node->next)
        if (node->data == data)
            return node;
    return nullptr;
}

void geo_list_for_each(const geo_list* list, geo_list_fn fn)
{
    if (!fn)
        return;
    for (geo_list_node* node = geo_list_first(list); node;) {
        geo_list_node* next = node->next; // the function may free what the node points to
        fn(node->data);
        node = next;
    }
}

// Copies the pointers, not what they point to, and appends them to whatever the target already
// holds. A list 1 2 copied onto itself becomes 1 2 1 2, since the count is read once before the
// walk.
geo_list* geo_list_copy(const geo_list* list, geo_list* target)
{
    if (!list)
        return nullptr;
    if (!target && !(target = geo_list_new()))
        return nullptr;
    // The count bounds the walk when the list is its own target.
    geo_list_node* node = list->first;
    for (int i = list->count; i > 0 && node; --i, node = node->next)
        geo_list_append(target, node->data);
    return target;
}

// Results are stored in list order, and a null result still gets a node, so positions match those
// of the source.
geo_list* geo_list_map(const geo_list* list, geo_list_map_fn fn)
{
    if (!list || !fn)
        return nullptr;
    geo_list* target = geo_list_new();
    if (!target)
        return nullptr;
    for (geo_list_node* node = list->first; node; node = node->next)
        geo_list_append(target, fn(node->data));
    return target;
}

// Moves all nodes of b behind those of a without walking either list. The header of b is left
// empty and still has to be deleted by its owner. A list spliced onto itself is refused, as its
// tail would otherwise link to its own head.
geo_list* geo_list_splice(geo_list* a, geo_list* b)
{
    if (!a || !b || a == b || !b->first)
        return a;
    if (a->last) {
        a->last->next = b->first;
        b->first->previous = a->last;
    } else {
        a->first = b->first;
    }
    a->last = b->last;
    a->count += b->count;
    b->first = b->last = nullptr;
    b->count = 0;
    return a;
}

void geo_node_swap_data(geo_list_node* a, geo_list_node* b)
{
    if (!a || !b)
        return;
    void* data = a->data;
    a->data = b->data;
    b->data = data;
}

void geo_list_move_to_front(geo_list* list, geo_list_node* node)
{
    if (!list || !node || node == list->first)
        return;
    unlink(list, node);
    linkAtHead(list, node);
}

void geo_list_move_to_back(geo_list* list, geo_list_node* node)
{
    if (!list || !node || node == list->last)
        return;
    unlink(list, node);
    linkAtTail(list, node);
}

geo_list* geo_list_reverse(geo_list* list)
{
    if (!list || list->count < 2)
        return list;
    // Each node's two links trade places, so the old next must be saved first to go on; exchanging
    // the header's ends then completes the reversal.
    for (geo_list_node* node = list->first; node;) {
        geo_list_node* next = node->next;
        node->next = node->previous;
        node->previous = next;
        node = next;
    }
    geo_list_node* first = list->first;
    list->first = list->last;
    list->last = first;
    return list;
}

// Makes the node the head while keeping the cyclic order: A B C D rotated to C gives C D A B. A
// null node gives null rather than the list.
geo_list* geo_list_rotate_to(geo_list* list, geo_list_node* node)
{
    if (!node)
        return nullptr;
    if (!list || node == list->first)
        return list;
    // Close the ring after the old tail, then open it before the node.
    list->last->next = list->first;
    list->first->previous = list->last;
    // The node is not the head here, so it has a previous node, which becomes the new tail.
    list->last = node->previous;
    list->last->next = nullptr;
    node->previous = nullptr;
    list->first = node;
    return list;
}

// Moves the nodes from start up to but not including end to the target's tail, in order. A null
// start means the head and a null end means through the tail; equal non-null start and end move
// nothing.
geo_list* geo_list_move_range(geo_list* list, geo_list_node* start, geo_list_node* end, geo_list* target)
{
    if (!target && !(target = geo_list_new()))
        return nullptr;
    if (!list)
        return target;
    // The count bounds the walk: a list moved onto its own tail never reaches an end node.
    // The nodes themselves move: nothing is allocated, so nothing can be lost on the way.
    geo_list_node* node = start ? start : list->first;
    for (int left = list->count; left > 0 && node && node != end; --left) {
        geo_list_node* next = node->next;
        unlink(list, node);
        linkAtTail(target, node);
        node = next;
    }
    return target;
}

geo_list* geo_list_sort(geo_list* list, geo_list_pred pred)
{
    if (!pred)
        return list;
    return bubbleSort(list, [pred](void* a, void* b) { return pred(a, b); });
}

geo_list* geo_list_sort_with(geo_list* list, geo_list_pred_with pred, void* user)
{
    if (!pred)
        return list;
    return bubbleSort(list, [pred, user](void* a, void* b) { return pred(a, b, user); });
}

namespace {

// The first node from `from` on whose data is strictly nearest to the reference.
geo_list_node* nearestFrom(geo_list_node* from, geo_list_distance distance, void* reference)
{
    // The strict comparison keeps the earliest node on a tie, and a non-null start node always
    // yields a result.
    geo_list_node* best = nullptr;
    double bestDistance = 0.0;
    for (geo_list_node* node = from; node; node = node->next) {
        const double d = distance(reference, node->data);
        if (!best || d < bestDistance) {
            best = node;
            bestDistance = d;
        }
    }
    return best;
}

} // namespace

// Builds a greedy chain: each item is followed by the nearest of those not yet placed, which need
// not give the shortest total path. Nodes before the start keep their data.
geo_list* geo_list_order_nearest(geo_list* list, geo_list_node* start, geo_list_distance distance, void* reference)
{
    if (!list || !distance)
        return list;
    if (reference) {
        geo_list_node* from = start ? start : list->first;
        // Brings the item nearest to the reference to the start of the chain. On an empty list
        // both nodes are null and the swap does nothing. Without a start node this is the only
        // step done.
        geo_node_swap_data(from, nearestFrom(from, distance, reference));
    }
    if (list->count <= 2 || !start)
        return list;
    // From 0 5 2 3 starting at 0, the nearest to 0 is 2, giving 0 2 5 3, then the nearest to 2 is
    // 3, giving 0 2 3 5. The search begins after p, so placed items are not disturbed.
    for (geo_list_node* p = start; p && p->next; p = p->next)
        geo_node_swap_data(p->next, nearestFrom(p->next, distance, p->data));
    return list;
}
