/*
 * Exercises the doubly linked geo_list, then the geo_cache pools that hand out blocks such as its
 * nodes. The fixture gives each list test its own list of small integers stored as pointers, and
 * values() reads it back while checking links and count, so one comparison covers both content and
 * structure. Tests pick nodes by position with node() and change the list through the geo_list
 * functions. The later tests use lists and pools of their own, which they must free or balance
 * themselves. Several frees are checked only by the sanitizers, so those tests prove less without
 * them.
 */
#include "geometry/kernel/List.h"
#include "geometry/kernel/Memory.h"
#include "geometry/kernel/RecordPools.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

namespace {

// A list of small integers stored in the data pointers; freed with the fixture.
class ListTest : public ::testing::Test {
protected:
    // Frees whatever list points to when the test ends, so a test that swaps the member with
    // another list must swap it back first.
    void TearDown() override { geo_list_delete(list); }

    // The integers are never dereferenced as pointers, so they must not reach a function that
    // frees or reads the data, such as geo_free_data.
    static void* item(std::intptr_t v) { return reinterpret_cast<void*>(v); }
    static std::intptr_t value(void* data) { return reinterpret_cast<std::intptr_t>(data); }

    void fill(std::initializer_list<std::intptr_t> values)
    {
        for (const std::intptr_t v : values)
            geo_list_append(list, item(v));
    }

    // The values head to tail, checked against the links both ways and the count.
    std::vector<std::intptr_t> values() const
    {
        std::vector<std::intptr_t> forward, backward;
        for (geo_list_node* n = geo_list_first(list); n; n = geo_node_next(n))
            forward.push_back(value(geo_node_data(n)));
        // The header reads as a node here: its next is the tail, and geo_list_first on a node
        // gives the node before it. Inserting at the beginning turns the tail-to-head walk round,
        // so 3, 2, 1 is stored as 1, 2, 3.
        for (geo_list_node* n = geo_node_next(list); n; n = geo_list_first(n))
            backward.insert(backward.begin(), value(geo_node_data(n)));
        // These are EXPECT checks because the ASSERT forms return without a value and can't be
        // used in a function that returns one.
        EXPECT_EQ(forward, backward) << "previous and next links disagree";
        EXPECT_EQ(static_cast<int>(forward.size()), list->count);
        EXPECT_EQ(list->first == nullptr, list->count == 0);
        EXPECT_EQ(list->last == nullptr, list->count == 0);
        return forward;
    }

    // Counts from 0 at the head. An index past the tail yields null, because geo_node_next accepts
    // null; several list functions then take that null as an end of the list, so a wrong index may
    // not fail loudly.
    geo_list_node* node(int index) const
    {
        geo_list_node* n = geo_list_first(list);
        for (int i = 0; i < index; ++i)
            n = geo_node_next(n);
        return n;
    }

    geo_list* list = geo_list_new();
};

using Values = std::vector<std::intptr_t>;

TEST_F(ListTest, HeaderReadsThroughTheNodeAccessorsAsCountAndTail)
{
    fill({1, 2, 3});
    // This 3 is the count, which the header holds where a node holds its data. The 3 expected two
    // lines below is the tail's own element.
    EXPECT_EQ(value(geo_node_data(list)), 3);
    EXPECT_EQ(geo_node_next(list), list->last);
    EXPECT_EQ(value(geo_node_data(geo_node_next(list))), 3);
    EXPECT_EQ(value(geo_list_first_data(list)), 1);
    EXPECT_EQ(value(geo_list_last_data(list)), 3);
    EXPECT_EQ(value(geo_node_data(geo_list_second(list))), 2);
}

TEST_F(ListTest, PushAtTheFrontOfAnEmptyListMakesHeadAndTail)
{
    // A last argument of 1 pushes at the front and 0 at the back, so 7, then 8 in front, then 9
    // behind gives 8, 7, 9.
    geo_list_node* n = geo_list_push(list, item(7), 1);
    EXPECT_EQ(list->first, n);
    EXPECT_EQ(list->last, n);
    geo_list_push(list, item(8), 1);
    geo_list_push(list, item(9), 0);
    EXPECT_EQ(values(), (Values{8, 7, 9}));
}

// A node taken from the thread's pool and linked at either end of an empty, one-node or longer
// list is its new head or tail, linked both ways, and counted.
TEST_F(ListTest, ANodeLinkedAtEitherEndJoinsItsNeighboursBothWays)
{
    const struct {
        const char* name;
        Values before;
        bool front;
        Values after;
    } cases[] = {
        {"head of an empty list", {}, true, {9}},
        {"tail of an empty list", {}, false, {9}},
        {"head of one node", {1}, true, {9, 1}},
        {"tail of one node", {1}, false, {1, 9}},
        {"head of three nodes", {1, 2, 3}, true, {9, 1, 2, 3}},
        {"tail of three nodes", {1, 2, 3}, false, {1, 2, 3, 9}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share the fixture's list, so each one starts by dropping the nodes of the case
        // before.
        geo_list_clear(list);
        for (const std::intptr_t v : c.before)
            geo_list_append(list, item(v));
        auto* fresh = static_cast<geo_list_node*>(geo_cache_take(geo_list_node_pool(), sizeof(geo_list_node)));
        ASSERT_NE(fresh, nullptr);
        // Only the data is set by hand; the links and the count are left to geo_list_link_end, and
        // values() fails if either is wrong.
        fresh->data = item(9);
        geo_list_link_end(list, fresh, c.front);
        EXPECT_EQ(c.front ? list->first : list->last, fresh);
        EXPECT_EQ(values(), c.after);
    }
}

TEST_F(ListTest, InsertsBeforeAndAfterNodesAndAtBothEnds)
{
    fill({2, 4});
    geo_list_insert_after(list, node(0), item(3));
    geo_list_insert_before(list, node(0), item(1));
    geo_list_insert_after(list, list->last, item(5));
    // With no node given, before means behind the tail and after means ahead of the head, so 6
    // ends up last and 0 first.
    geo_list_insert_before(list, nullptr, item(6));
    geo_list_insert_after(list, nullptr, item(0));
    EXPECT_EQ(values(), (Values{0, 1, 2, 3, 4, 5, 6}));
}

TEST_F(ListTest, RemovesHeadTailMiddleAndTheFirstNodeHoldingAPointer)
{
    fill({1, 2, 1, 3, 4});
    // Only the first match goes: the 1 at the head is removed and the 1 between 2 and 3 stays.
    EXPECT_EQ(geo_list_remove_data(list, item(1)), 1);
    EXPECT_EQ(values(), (Values{2, 1, 3, 4}));
    // Takes the remaining 1 out of the middle, leaving 2, 3, 4; removing the first and the last
    // then leaves 3.
    geo_list_remove(list, node(1));
    geo_list_remove_first(list);
    geo_list_remove_last(list);
    EXPECT_EQ(values(), (Values{3}));
    EXPECT_EQ(geo_list_remove_data(list, item(9)), 0);
    geo_list_remove_last(list);
    geo_list_remove_last(list); // nothing on an empty list
    EXPECT_EQ(values(), Values{});
}

TEST_F(ListTest, RotatesToANodeAndReverses)
{
    fill({1, 2, 3, 4});
    // The node holding 3 becomes the head, and the nodes that stood before it follow the old tail
    // in their old order.
    geo_list_rotate_to(list, node(2));
    EXPECT_EQ(values(), (Values{3, 4, 1, 2}));
    geo_list_rotate_to(list, node(0));
    EXPECT_EQ(values(), (Values{3, 4, 1, 2}));
    // A null node gives null and leaves the order alone, as the reversal of 3, 4, 1, 2 below
    // confirms.
    EXPECT_EQ(geo_list_rotate_to(list, nullptr), nullptr);
    geo_list_reverse(list);
    EXPECT_EQ(values(), (Values{2, 1, 4, 3}));
}

TEST_F(ListTest, MovesNodesToEitherEnd)
{
    fill({1, 2, 3});
    geo_list_move_to_front(list, node(2));
    EXPECT_EQ(values(), (Values{3, 1, 2}));
    geo_list_move_to_back(list, node(0));
    EXPECT_EQ(values(), (Values{1, 2, 3}));
    geo_list_move_to_back(list, list->last);
    EXPECT_EQ(values(), (Values{1, 2, 3}));
}

TEST_F(ListTest, MoveRangeTakesTheNodesUpToTheEndNodeIntoANewList)
{
    fill({1, 2, 3, 4});
    // The nodes themselves move: a holder of a node still finds its data through it.
    geo_list_node* second = node(1);
    // A null start means from the head, the end node itself stays behind, and a null target asks
    // for a new list, which the caller must delete.
    geo_list* moved = geo_list_move_range(list, nullptr, node(2), nullptr);
    EXPECT_EQ(values(), (Values{3, 4}));
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(moved->count, 2);
    EXPECT_EQ(value(geo_list_first_data(moved)), 1);
    EXPECT_EQ(value(geo_list_last_data(moved)), 2);
    EXPECT_EQ(geo_node_next(moved), second);
    // An end node that is never met stops at the tail.
    geo_list_move_range(list, nullptr, nullptr, moved);
    EXPECT_EQ(values(), Values{});
    EXPECT_EQ(moved->count, 4);
    geo_list_delete(moved);
}

TEST_F(ListTest, MoveRangeFromTheMiddleRelinksBothListsBothWays)
{
    struct Case {
        int start, end; // node indices; -1 for none
        Values left, moved;
    };
    // The end index is exclusive: 1 to 3 moves the nodes holding 2 and 3 behind the 9 already in
    // the target. Without an end the move runs through the tail, and an equal start and end moves
    // nothing.
    for (const Case& c : {Case{1, 3, {1, 4, 5}, {9, 2, 3}}, Case{3, -1, {1, 2, 3}, {9, 4, 5}},
                          Case{0, 4, {5}, {9, 1, 2, 3, 4}}, Case{2, 2, {1, 2, 3, 4, 5}, {9}}}) {
        geo_list_clear(list);
        fill({1, 2, 3, 4, 5});
        geo_list* target = geo_list_new();
        geo_list_append(target, item(9));
        EXPECT_EQ(geo_list_move_range(list, node(c.start), c.end < 0 ? nullptr : node(c.end), target), target);
        EXPECT_EQ(values(), c.left) << c.start << ".." << c.end;
        // values() reads only the member, so the target is swapped in to have its links checked as
        // well. It has to be swapped back before the delete, or TearDown would free the same list
        // again.
        std::swap(list, target);
        EXPECT_EQ(values(), c.moved) << c.start << ".." << c.end;
        std::swap(list, target);
        geo_list_delete(target);
    }
}

TEST_F(ListTest, MoveRangeOntoItsOwnTailEndsAfterOneRound)
{
    fill({1, 2, 3});
    // Source and target are the same list, so each node moved to the tail comes up again later in
    // the walk. Stopping after three moves brings 1, 2, 3 back to its first order.
    EXPECT_EQ(geo_list_move_range(list, nullptr, nullptr, list), list);
    EXPECT_EQ(values(), (Values{1, 2, 3}));
}

TEST_F(ListTest, SpliceMovesEveryNodeAndEmptiesTheSource)
{
    fill({1, 2});
    geo_list* other = geo_list_new();
    geo_list_append(other, item(3));
    geo_list_append(other, item(4));
    // The nodes change lists but the source's header stays allocated, so it is still deleted
    // below.
    geo_list_splice(list, other);
    EXPECT_EQ(values(), (Values{1, 2, 3, 4}));
    EXPECT_EQ(other->count, 0);
    EXPECT_EQ(other->first, nullptr);
    geo_list_delete(other);
}

TEST_F(ListTest, CopyOfAListIntoItselfAppendsEachElementOnce)
{
    fill({1, 2});
    // The list grows while it is being read, so the copy must end with the elements present at the
    // call.
    geo_list_copy(list, list);
    EXPECT_EQ(values(), (Values{1, 2, 1, 2}));
}

// True means the pair is already in order. Equal elements count as in order, which leaves them
// unswapped and the sort stable.
bool ascending(void* a, void* b) { return reinterpret_cast<std::intptr_t>(a) <= reinterpret_cast<std::intptr_t>(b); }

bool countingAscending(void* a, void* b, void* user)
{
    ++*static_cast<int*>(user);
    return ascending(a, b);
}

TEST_F(ListTest, SortIsABoundedStableBubbleSort)
{
    fill({3, 1, 2});
    geo_list_sort(list, ascending);
    EXPECT_EQ(values(), (Values{1, 2, 3}));
    int calls = 0;
    geo_list_sort_with(list, countingAscending, &calls);
    // Three elements have two neighbouring pairs, and a pass without a swap ends the sort.
    EXPECT_EQ(calls, 2) << "an already sorted list is walked once";
    // A predicate that is never satisfied stops after count - 1 passes.
    calls = 0;
    // The incremented counter is at least 1, so the predicate is false for each pair: two passes
    // of two comparisons make 4 calls.
    geo_list_sort_with(list, [](void*, void*, void* user) { return ++*static_cast<int*>(user) < 0; }, &calls);
    EXPECT_EQ(calls, 4);
}

double distance1d(void* a, void* b)
{
    return std::fabs(static_cast<double>(reinterpret_cast<std::intptr_t>(a) - reinterpret_cast<std::intptr_t>(b)));
}

TEST_F(ListTest, OrderNearestChainsEachElementToTheNearestOfTheRest)
{
    fill({50, 10, 41, 12, 40, 13});
    // The last argument is where the chain starts measuring, not an element of the list. The head
    // takes no part: 50 is only 9 away from 41, yet 13, at 28, follows it.
    geo_list_order_nearest(list, node(1), distance1d, item(39));
    // From the second node: 40 is nearest to 39, then 41, 13, 12 and 10; the head stays.
    EXPECT_EQ(values(), (Values{50, 40, 41, 13, 12, 10}));
}

TEST_F(ListTest, OrderNearestKeepsTheEarlierOfTwoEquallyNearElements)
{
    fill({5, 7, 3});
    // A null start orders the whole list. 5 is at distance 0, then 7 and 3 are both 2 away and 7
    // stands earlier.
    geo_list_order_nearest(list, nullptr, distance1d, item(5));
    EXPECT_EQ(values(), (Values{5, 7, 3}));
}

TEST_F(ListTest, DeleteWithCallsTheDestructorOnEveryElement)
{
    // A separate list, because its elements are real heap blocks that the destructor may free,
    // unlike the fixture's integers.
    geo_list* owned = geo_list_new();
    for (int i = 0; i < 3; ++i)
        geo_list_append(owned, geo_alloc(8));
    EXPECT_EQ(geo_list_delete_with(owned, geo_free_data), 1); // the sanitizers check the frees
    EXPECT_EQ(geo_list_delete_with(nullptr, geo_free_data), 0);
}

// Freeing a list element by element visits the elements head to tail, each once, and gives every
// node and the header back to the pool: its live count is what it was before the list was made.
TEST(ListDeleteEach, VisitsEveryElementInOrderAndGivesEveryNodeBack)
{
    // The cases include an empty list, a repeated element and a 0, which is stored as a null
    // pointer and must still be visited.
    const std::vector<std::vector<std::intptr_t>> cases = {{}, {7}, {1, 2, 3}, {4, 4, 9, 0}};
    geo_cache* nodes = geo_list_node_pool();
    for (const auto& elements : cases) {
        // Compared with the count before, not with zero, since the node pool is shared and other
        // nodes may be live in it.
        const int before = nodes->live();
        geo_list* list = geo_list_new();
        for (const std::intptr_t v : elements)
            geo_list_append(list, reinterpret_cast<void*>(v));
        std::vector<std::intptr_t> visited;
        geo_list_delete_each(list, nodes,
                             [&visited](void* data) { visited.push_back(reinterpret_cast<std::intptr_t>(data)); });
        EXPECT_EQ(visited, elements);
        EXPECT_EQ(nodes->live(), before) << elements.size() << " elements";
    }
    int calls = 0;
    geo_list_delete_each(nullptr, nodes, [&calls](void*) { ++calls; });
    EXPECT_EQ(calls, 0);
}

TEST(ListOfLists, IsFreedWithTheListDestructor)
{
    geo_list* lists = geo_list_new();
    for (int i = 0; i < 2; ++i) {
        geo_list* inner = geo_list_new();
        geo_list_append(inner, nullptr);
        geo_list_append(lists, inner);
    }
    EXPECT_EQ(geo_list_delete_with(lists, geo_list_delete_data), 1); // the leak checker sees the rest
}

TEST(ListNullSafety, AccessorsAcceptNullAndYieldNothing)
{
    // These accessors are called with headers as well as nodes, so the casts say which kind of
    // null is meant.
    EXPECT_EQ(geo_list_first(static_cast<geo_list*>(nullptr)), nullptr);
    EXPECT_EQ(geo_node_next(static_cast<geo_list_node*>(nullptr)), nullptr);
    EXPECT_EQ(geo_node_data(static_cast<geo_list_node*>(nullptr)), nullptr);
    EXPECT_EQ(geo_list_delete(nullptr), nullptr);
    EXPECT_EQ(geo_list_copy(nullptr, nullptr), nullptr);
    EXPECT_EQ(geo_list_map(nullptr, geo_list_map_fn{}), nullptr);
    // The last two calls return nothing to check; the test passes if they come back without
    // crashing.
    geo_list_for_each(nullptr, geo_free_data);
    geo_list_remove(nullptr, nullptr);
}

TEST(Memory, AllocatesThirtyTwoBytesForAZeroSize)
{
    auto* block = static_cast<unsigned char*>(geo_alloc(0));
    ASSERT_NE(block, nullptr);
    for (int i = 0; i < 32; ++i)
        block[i] = static_cast<unsigned char>(i); // the address sanitizer checks the size
    EXPECT_EQ(geo_free(block), nullptr);
    EXPECT_EQ(geo_free(nullptr), nullptr);
}

int destructed = 0;
void countDestructor(void*) { ++destructed; }

TEST(Memory, APoolCountsLiveBlocksAndRunsTheDestructorOnGive)
{
    // The counter is global because a destructor receives only the block, so it is reset before
    // use.
    destructed = 0;
    geo_cache pool;
    void* a = geo_cache_take(&pool, 16);
    void* b = geo_cache_take(&pool, 16);
    EXPECT_EQ(pool.live(), 2);
    geo_cache_give(&pool, a, countDestructor);
    geo_cache_give(&pool, b, countDestructor);
    EXPECT_EQ(pool.live(), 0);
    EXPECT_EQ(destructed, 2);
    // A pool made without a capacity keeps no blocks, so it has no slots to hold them.
    EXPECT_EQ(pool.slots, nullptr);
}

TEST(Memory, APoolWithCapacityReusesBlocksAndFreesThemWithItsOwner)
{
    void* kept = nullptr;
    {
        geo_cache pool(2);
        void* a = geo_cache_take(&pool, 16);
        // The second block stays out so that the pool remains in use: giving back the last live
        // one would release what it keeps, and there would be nothing to reuse.
        void* b = geo_cache_take(&pool, 16);
        geo_cache_give(&pool, a, nullptr);
        EXPECT_EQ(pool.live(), 1);
        kept = geo_cache_take(&pool, 16);
        EXPECT_EQ(kept, a) << "a kept block is handed out again";
        geo_cache_give(&pool, kept, nullptr);
        EXPECT_NE(pool.slots, nullptr);
        // The last live block given back releases the slots and what they keep.
        geo_cache_give(&pool, b, nullptr);
        EXPECT_EQ(pool.slots, nullptr);
    }
    void* outlived = nullptr;
    {
        geo_cache pool(1);
        void* a = geo_cache_take(&pool, 16);
        outlived = geo_cache_take(&pool, 16);
        geo_cache_give(&pool, a, nullptr); // kept in the one slot while the other is live
    }
    // The pool freed the block it kept when it went (the leak checker sees it); the block
    // still out is the caller's, given back to a pool that keeps nothing.
    geo_cache unpooled;
    geo_cache_give(&unpooled, outlived, nullptr);
}

TEST(Memory, GivingBackABlockThePoolDoesNotCountIsFreedWithoutUnderflow)
{
    geo_cache maker;
    geo_cache pool;
    // The block is counted by maker, so pool gets a return while its own count is 0, and that
    // count must stay there instead of reaching -1.
    geo_cache_give(&pool, geo_cache_take(&maker, 8), nullptr);
    EXPECT_EQ(pool.live(), 0);
    geo_cache_give(&pool, nullptr, nullptr);
}

} // namespace
