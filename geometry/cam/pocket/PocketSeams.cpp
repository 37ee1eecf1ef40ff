#include "geometry/cam/pocket/PocketSeams.h"

#include "geometry/cam/classify/Classify.h"
#include "geometry/cam/model/ContourQueries.h"
#include "geometry/cam/model/ContourUses.h"
#include "geometry/cam/model/NodeData.h"
#include "geometry/kernel/EdgeOperations.h"
#include "geometry/kernel/Tolerance.h"

#include <algorithm>
#include <deque>
#include <new>

namespace {

// Restarts the contour at its point nearest p.
void restartNear(cam_contour* c, const geo_point* p)
{
    cam_contour_pos pos;
    if (cam_contour_nearest_point(c, p, &pos, nullptr))
        cam_contour_start_at(c, &pos);
}

geo_point seamOf(const cam_contour* c)
{
    geo_point p = {0, 0};
    cam_contour_start_point(c, &p);
    return p;
}

// Loops whose seams are at most the stepover apart are linked without lifting the tool.
bool withinReach(const geo_point& a, const geo_point& b, double s)
{
    return geo_point_dist(&a, &b) <= s + geo_point_tolerance();
}

bool nearLoop(const cam_contour* loop, const geo_point& p, double s)
{
    geo_point foot;
    return cam_contour_nearest_point(loop, &p, nullptr, &foot) && withinReach(foot, p, s);
}

// Uses are divided into up to this many equal parts when looking for a seam within reach.
constexpr int kMostSeamDivisions = 10;

// The position a fraction of the way along the use's parameter range.
cam_contour_pos positionAlong(cam_edge_use* use, double fraction)
{
    const double t0 = cam_edge_use_start_param(use).t, t1 = cam_edge_use_end_param(use).t;
    cam_contour_pos pos = {use, {t0 + (t1 - t0) * fraction, 0}};
    geo_edge_param_span(use->edge, &pos.param);
    return pos;
}

geo_point pointAt(const cam_contour_pos& pos)
{
    geo_point p = {0, 0};
    cam_edge_use_point_at(pos.use, &pos.param, &p);
    return p;
}

std::vector<cam_edge_use*> islandUses(const cam_contour* loop)
{
    std::vector<cam_edge_use*> uses;
    for (geo_list_node* n = geo_list_first(loop->uses); n; n = geo_node_next(n))
        if (dataOf<cam_edge_use>(n)->flags & CAM_USE_ISLAND)
            uses.push_back(dataOf<cam_edge_use>(n));
    return uses;
}

// A seam on an island's outline leaves its mark on the island rather than on a wall.
void startAtMiddle(cam_contour* loop, cam_edge_use* use)
{
    const cam_contour_pos middle = positionAlong(use, 0.5);
    cam_contour_start_at(loop, &middle);
}

// Starts the loop near p, on an island's outline where one is near: at the nearest position
// on its island uses when that is within reach and no corner, else at the middle of the island
// use nearest p or at the loop's own nearest point when that is nearer still.
void startNearOnIsland(cam_contour* loop, const geo_point& p, double s)
{
    const std::vector<cam_edge_use*> uses = islandUses(loop);
    cam_contour_pos pos;
    geo_point foot;
    if (uses.empty() || !cam_contour_nearest_point_flagged(loop, &p, CAM_USE_ISLAND, true, &pos, &foot)) {
        restartNear(loop, &p);
        return;
    }
    if (cam_contour_pos_is_smooth(&pos) && withinReach(foot, p, s)) {
        cam_contour_start_at(loop, &pos);
        return;
    }
    cam_contour_pos middle = positionAlong(uses.front(), 0.5);
    for (cam_edge_use* use : uses) {
        const cam_contour_pos m = positionAlong(use, 0.5);
        const geo_point a = pointAt(m), b = pointAt(middle);
        if (geo_point_dist(&a, &p) < geo_point_dist(&b, &p))
            middle = m;
    }
    const geo_point m = pointAt(middle);
    if (cam_contour_nearest_point(loop, &p, &pos, &foot) && geo_point_dist(&foot, &p) < geo_point_dist(&m, &p))
        cam_contour_start_at(loop, &pos);
    else
        cam_contour_start_at(loop, &middle);
}

// Starts a loop that no loop inside it leads to where the loop cut before it can be reached:
// at the first point dividing its uses into 2, 3, ... equal parts (every use into 2 first)
// whose nearest point on `before` is within reach; it keeps its start when none is, or when
// nothing was cut before it.
void startAtDivisionWithinReach(cam_contour* loop, const cam_contour* before, double s)
{
    if (!before)
        return;
    for (int parts = 2; parts <= kMostSeamDivisions; ++parts)
        for (geo_list_node* n = geo_list_first(loop->uses); n; n = geo_node_next(n)) {
            auto* use = dataOf<cam_edge_use>(n);
            for (int k = 1; k < parts; ++k) {
                const cam_contour_pos pos = positionAlong(use, static_cast<double>(k) / parts);
                geo_point p;
                if (cam_edge_use_point_at(use, &pos.param, &p) && nearLoop(before, p, s)) {
                    cam_contour_start_at(loop, &pos);
                    return;
                }
            }
        }
}

geo_point nearestPointOn(const cam_contour* c, const geo_point& p)
{
    geo_point foot = p;
    cam_contour_nearest_point(c, &p, nullptr, &foot);
    return foot;
}

// The loop cut just before the node's first loop: its parent's last; null at the root.
const cam_contour* loopBefore(const cam_pocket_node* node)
{
    return node->parent && !node->parent->loops.empty() ? node->parent->loops.back().contour : nullptr;
}

// A node is entered at `on`, a point of the loop cut before it, when that lies within reach
// of its first loop's seam: the tool goes down on a path already cut and feeds over to the
// seam. Farther, it goes down at the seam itself, since a second lift would follow.
void enterAt(cam_pocket_node* node, const geo_point& on, double s)
{
    const geo_point seam = seamOf(node->loops.front().contour);
    node->entry_point = withinReach(on, seam, s) ? on : seam;
}

// Enters the node at the point of the loop cut before it nearest its first loop's seam.
void enterFromLoopBefore(cam_pocket_node* node, double s)
{
    const cam_contour* before = loopBefore(node);
    const geo_point seam = seamOf(node->loops.front().contour);
    enterAt(node, before ? nearestPointOn(before, seam) : seam, s);
}

// Moves the loops of the node from `first` on into a new only child that takes over the
// node's children and rest contours, entered at the seam of the first loop moved; null when
// out of memory.
cam_pocket_node* splitNode(cam_pocket_node* node, size_t first)
{
    auto* inner = new (std::nothrow) cam_pocket_node{};
    if (!inner)
        return nullptr;
    inner->parent = node;
    inner->loops.assign(node->loops.begin() + static_cast<long>(first), node->loops.end());
    node->loops.resize(first);
    inner->children = std::move(node->children);
    inner->rest_contours = std::move(node->rest_contours);
    for (cam_pocket_node* child : inner->children)
        child->parent = inner;
    inner->entry_point = seamOf(inner->loops.front().contour);
    node->children = {inner};
    node->rest_contours.clear();
    return inner;
}

// Where p lies against the loop: CAM_OUTSIDE, CAM_ON_BOUNDARY, or inside (any other answer).
int sideOfLoop(const cam_pocket_node* node, size_t index, const geo_point* p)
{
    return cam_contour_classify_point(node->loops[index].contour, p);
}

// The node the start point belongs to, from `node` down: none when p lies outside its
// outermost loop; the node itself when p lies on that loop; else the first branch that takes
// p, or the node when none does.
cam_pocket_node* nodeOfPoint(cam_pocket_node* node, const geo_point* p, int depth = 0)
{
    if (node->loops.empty() || depth > CAM_MAX_PASSES)
        return nullptr;
    const int side = sideOfLoop(node, 0, p);
    if (side == CAM_OUTSIDE)
        return nullptr;
    if (side == CAM_ON_BOUNDARY)
        return node;
    for (cam_pocket_node* child : node->children)
        if (cam_pocket_node* taken = nodeOfPoint(child, p, depth + 1))
            return taken;
    return node;
}

// The loop of the node the cut begins at is the one before the first loop that p lies
// outside, or that p lies on (other than the first) with no point of the loop after it
// within reach: a point on a loop it cannot leave inwards is taken as outside it. Unless the
// loop before has no point within reach either (beside an island): the tool, gone down at p,
// would have to lift at once to reach it, so the cut begins on p's own loop. Loops from the
// one found in move into a new only child that takes the node's children over. Zero when no
// loop is found: the cut begins at the node's last loop.
size_t loopAfterStart(const cam_pocket_node* node, const geo_point* p, double s)
{
    for (size_t k = 0; k < node->loops.size(); ++k) {
        const int side = sideOfLoop(node, k, p);
        const bool last = k + 1 == node->loops.size();
        if (side == CAM_OUTSIDE ||
            (side == CAM_ON_BOUNDARY && k > 0 && (last || !nearLoop(node->loops[k + 1].contour, *p, s)) &&
             nearLoop(node->loops[k - 1].contour, *p, s)))
            return k;
    }
    return 0;
}

// Makes the loop of the node the start point belongs to where the cut begins; the loops
// inside it move to a new only child that takes the node's children over. False when out of
// memory.
bool applyStart(cam_pocket_node* root, const geo_point* p, double s)
{
    cam_pocket_node* node = nodeOfPoint(root, p);
    if (!node)
        return true;
    const size_t after = loopAfterStart(node, p, s);
    if (after > 0 && !splitNode(node, after))
        return false;
    root->start_contour = node->loops.back().contour;
    return true;
}

// Restarts both loops at a pair of points each nearest the other: from a's seam the nearest
// point of b, from that the nearest of a, and so on until the pair settles.
void restartAtMutuallyNearest(cam_contour* a, cam_contour* b)
{
    constexpr int kMostRounds = 16;
    geo_point p = seamOf(a), q, next;
    cam_contour_pos onA, onB;
    bool found = false;
    for (int round = 0; round < kMostRounds; ++round) {
        if (!cam_contour_nearest_point(b, &p, &onB, &q) || !cam_contour_nearest_point(a, &q, &onA, &next))
            break;
        found = true;
        const bool settled = geo_point_equal(&next, &p);
        p = next;
        if (settled)
            break;
    }
    if (!found)
        return;
    cam_contour_start_at(a, &onA);
    cam_contour_start_at(b, &onB);
}

// Splits the node before its loop at `first`, restarting the loops on either side of the split
// at their mutually nearest points, unless that moves the inner one's seam out of reach of the
// loop inside it: then the outer one stays at its point nearest the inner one's seam. False
// when out of memory.
bool splitBetween(cam_pocket_node* node, size_t first, double s)
{
    cam_contour* inner = node->loops[first].contour;
    const geo_point seam = seamOf(inner);
    restartAtMutuallyNearest(node->loops[first - 1].contour, inner);
    if (first + 1 < node->loops.size() && !withinReach(seamOf(inner), seamOf(node->loops[first + 1].contour), s)) {
        restartNear(inner, &seam);
        restartNear(node->loops[first - 1].contour, &seam);
    }
    return splitNode(node, first) != nullptr;
}

// Without a loop to begin at, the seams follow on from the first leaf (first branches first)
// whose innermost loop runs along an island: that loop starts at the middle of its first
// island use, and the branches leading to it come first in their parents.
cam_contour* startAtIslandLeaf(cam_pocket_node* root)
{
    std::vector<cam_pocket_node*> stack = {root};
    while (!stack.empty()) {
        cam_pocket_node* node = stack.back();
        stack.pop_back();
        if (!node->children.empty()) {
            stack.insert(stack.end(), node->children.rbegin(), node->children.rend());
            continue;
        }
        const std::vector<cam_edge_use*> uses = node->loops.empty() ? std::vector<cam_edge_use*>{}
                                                                    : islandUses(node->loops.back().contour);
        if (uses.empty())
            continue;
        cam_contour* last = node->loops.back().contour;
        startAtMiddle(last, uses.front());
        last->flags |= CAM_CONTOUR_SEAM_FIXED;
        for (cam_pocket_node* n = node; n->parent; n = n->parent) {
            std::vector<cam_pocket_node*>& siblings = n->parent->children;
            const auto at = std::find(siblings.begin(), siblings.end(), n);
            std::rotate(siblings.begin(), at, at + 1);
        }
        return last;
    }
    return nullptr;
}

// A loop of the tree by its node and its place in the node's loops.
struct LoopPlace {
    cam_pocket_node* node;
    size_t index;
    cam_contour* loop() const { return node->loops[index].contour; }
};

LoopPlace placeOfLoop(cam_pocket_node* root, const cam_contour* loop)
{
    cam_pocket_node* node = cam_pocket_node_of_contour(root, loop);
    size_t index = 0;
    while (node && node->loops[index].contour != loop)
        ++index;
    return {node, index};
}

// The loop cut before the one at `at` from the outside in: the node's previous loop, else its
// parent's last; false at the root's first loop.
bool loopCutBefore(const LoopPlace& at, LoopPlace* before)
{
    if (at.index > 0) {
        *before = {at.node, at.index - 1};
        return true;
    }
    cam_pocket_node* parent = at.node->parent;
    if (!parent || parent->loops.empty())
        return false;
    *before = {parent, parent->loops.size() - 1};
    return true;
}

// Where loop l can meet the loop k outside it within reach: the first of l's point nearest a,
// then the middles of its uses nearest l's start first, whose nearest point on k is within
// reach; false when none is.
bool meetingPointWithinReach(const cam_contour* l, const cam_contour* k, const geo_point& a, double s, geo_point* on)
{
    std::vector<geo_point> candidates = {nearestPointOn(l, a)};
    std::vector<geo_point> middles;
    for (geo_list_node* n = geo_list_first(l->uses); n; n = geo_node_next(n))
        middles.push_back(pointAt(positionAlong(dataOf<cam_edge_use>(n), 0.5)));
    const geo_point start = seamOf(l);
    std::stable_sort(middles.begin(), middles.end(), [&](const geo_point& p, const geo_point& q) {
        return geo_point_dist(&p, &start) < geo_point_dist(&q, &start);
    });
    candidates.insert(candidates.end(), middles.begin(), middles.end());
    for (const geo_point& c : candidates)
        if (withinReach(nearestPointOn(k, c), c, s)) {
            *on = c;
            return true;
        }
    return false;
}

// Restarts the loops (L and the loops cut after it down to the loop the seams began at,
// outermost first) each at its point nearest the seam of the one before, the first nearest
// a, when every step stays within reach; a node entered on the way is entered at the point
// of the loop before it. Otherwise leaves them as they are.
void restartAlongNearestWithinReach(cam_pocket_node* root, const std::deque<cam_contour*>& loops, geo_point a,
                                    double s)
{
    std::vector<geo_point> points;
    for (const cam_contour* loop : loops) {
        const geo_point p = nearestPointOn(loop, a);
        if (!withinReach(p, a, s))
            return;
        points.push_back(a = p);
    }
    for (size_t i = 0; i < loops.size(); ++i) {
        restartNear(loops[i], &points[i]);
        cam_pocket_node* node = cam_pocket_node_of_contour(root, loops[i]);
        if (i > 0 && node->loops.front().contour == loops[i])
            node->entry_point = points[i - 1];
    }
}

// Places the seams from the loop the seams begin at out to the root: each loop K cut before a
// loop L starts at its point A nearest L's start. Where A lies out of reach, a pocket cut from
// the inside out (search set) moves A to where K comes within reach of L; one cut from the
// outside in restarts L nearest A, and the loops inside L nearest each other's seams when they
// stay within reach of each other. L and K in one node then part there: L alone in a child
// entered at A, the loops inside L in a child of that entered at L's start, so that the tool
// lifts only where it must. A node entered on the way is entered at A. Every loop placed keeps
// its seam (0x20). The start point (or null) is where the cut goes down. False when out of
// memory.
bool placeSeamsOutwards(cam_pocket_node* root, cam_contour* first, double s, bool search,
                        const geo_point* startPoint)
{
    LoopPlace at = placeOfLoop(root, first), before{};
    if (!at.node)
        return true;
    std::deque<cam_contour*> inside = {first}; // the loops from L in, outermost first
    while (loopCutBefore(at, &before)) {
        cam_contour* l = at.loop();
        cam_contour* k = before.loop();
        k->flags |= CAM_CONTOUR_SEAM_FIXED;
        const geo_point start = seamOf(l);
        geo_point a = nearestPointOn(k, start);
        if (!withinReach(a, start, s)) {
            geo_point meeting;
            if (search && meetingPointWithinReach(l, k, a, s, &meeting)) {
                a = nearestPointOn(k, meeting);
                // L starts at the meeting point too unless that lies out of reach of where the
                // tool comes from: the seam of the loop inside L, cut just before it, or the
                // start point it goes down at. The lift would only move there.
                const geo_point from = inside.size() > 1 ? seamOf(inside[1]) : startPoint ? *startPoint : meeting;
                if (withinReach(meeting, from, s))
                    restartNear(l, &meeting);
            } else if (!search) {
                restartAlongNearestWithinReach(root, inside, a, s);
                restartNear(l, &a);
            }
            cam_pocket_node* node = at.node;
            const size_t next = at.index + 1;
            // The loops inside L, when L no longer leads to them, are entered by a link.
            if (node != before.node && next < node->loops.size() &&
                !withinReach(seamOf(node->loops[next].contour), seamOf(l), s)) {
                cam_pocket_node* part = splitNode(node, next);
                if (!part)
                    return false;
                enterFromLoopBefore(part, s);
            }
            if (node == before.node) {
                cam_pocket_node* alone = splitNode(node, at.index);
                if (!alone)
                    return false;
                if (alone->loops.size() > 1) {
                    cam_pocket_node* after = splitNode(alone, 1);
                    if (!after)
                        return false;
                    after->entry_point = seamOf(l);
                }
                at = {alone, 0};
            }
        }
        restartNear(k, &a);
        if (at.node != before.node)
            enterAt(at.node, a, s);
        inside.push_front(k);
        at = before;
    }
    return true;
}

// Places a node's seams from its last loop out. The last loop starts near the entry point of
// the node's first branch when it has branches; a leaf's at the middle of its last island use,
// or without one at the first division point within reach of the loop cut before it. Each
// loop outwards starts at its point nearest the seam of the loop inside it; where that is out
// of reach the node is split there, and so is a node whose first loop lies out of reach of the
// loop cut before it (its parent's last), after that first loop. The nodes split off and the
// node itself are entered from the loop cut before them. False when out of memory.
bool placeNodeSeams(cam_pocket_node* node, double s)
{
    cam_contour* last = node->loops.back().contour;
    const std::vector<cam_edge_use*> uses = islandUses(last);
    if (!node->children.empty())
        startNearOnIsland(last, node->children.front()->entry_point, s);
    else if (!uses.empty())
        startAtMiddle(last, uses.back());
    else
        startAtDivisionWithinReach(last, node->loops.size() > 1 ? node->loops[node->loops.size() - 2].contour
                                                                 : loopBefore(node),
                                   s);
    last->flags |= CAM_CONTOUR_SEAM_FIXED;
    std::vector<cam_pocket_node*> parts;
    for (size_t i = node->loops.size() - 1; i-- > 0;) {
        const geo_point inner = seamOf(node->loops[i + 1].contour);
        restartNear(node->loops[i].contour, &inner);
        node->loops[i].contour->flags |= CAM_CONTOUR_SEAM_FIXED;
        if (!withinReach(seamOf(node->loops[i].contour), inner, s)) {
            if (!splitBetween(node, i + 1, s))
                return false;
            parts.push_back(node->children.front());
        }
    }
    const cam_contour* before = loopBefore(node);
    if (before && node->loops.size() > 1 && !nearLoop(before, seamOf(node->loops.front().contour), s)) {
        if (!splitBetween(node, 1, s))
            return false;
        parts.push_back(node->children.front());
    }
    for (cam_pocket_node* part : parts)
        enterFromLoopBefore(part, s);
    enterFromLoopBefore(node, s);
    return true;
}

// The node the walk through a branch ends in: its last child's last child, and so on.
const cam_pocket_node* deepestLast(const cam_pocket_node* node)
{
    while (!node->children.empty())
        node = node->children.back();
    return node;
}

// Orders the node's branches: first the one entered nearest the start of its last loop, then
// each next the one entered nearest where the walk through the branch before it ends.
void orderBranches(cam_pocket_node* node)
{
    std::vector<cam_pocket_node*>& children = node->children;
    const geo_point from = seamOf(node->loops.back().contour);
    auto distanceFrom = [](const geo_point& p) {
        return [p](const cam_pocket_node* a, const cam_pocket_node* b) {
            return geo_point_dist(&a->entry_point, &p) < geo_point_dist(&b->entry_point, &p);
        };
    };
    std::stable_sort(children.begin(), children.end(), distanceFrom(from));
    for (size_t i = 1; i < children.size(); ++i) {
        const geo_point end = deepestLast(children[i - 1])->entry_point;
        const auto nearest = std::min_element(children.begin() + static_cast<long>(i), children.end(),
                                              distanceFrom(end));
        std::rotate(children.begin() + static_cast<long>(i), nearest, nearest + 1);
    }
}

// Chooses the seams of the nodes not placed on the way out from the start loop, children
// before their parent, and orders every node's branches. False when out of memory.
bool fixSeams(cam_pocket_node* root, double s)
{
    std::vector<cam_pocket_node*> order, stack = {root};
    while (!stack.empty()) {
        cam_pocket_node* node = stack.back();
        stack.pop_back();
        order.push_back(node);
        stack.insert(stack.end(), node->children.begin(), node->children.end());
    }
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        cam_pocket_node* node = *it;
        if (node->loops.empty())
            continue;
        orderBranches(node);
        if (!(node->loops.back().contour->flags & CAM_CONTOUR_SEAM_FIXED) && !placeNodeSeams(node, s))
            return false;
    }
    return true;
}

} // namespace

cam_pocket_node* cam_pocket_node_of_contour(cam_pocket_node* root, const cam_contour* contour)
{
    std::vector<cam_pocket_node*> stack = {root};
    while (!stack.empty()) {
        cam_pocket_node* node = stack.back();
        stack.pop_back();
        for (const cam_pocket_loop& loop : node->loops)
            if (loop.contour == contour)
                return node;
        stack.insert(stack.end(), node->children.begin(), node->children.end());
    }
    return nullptr;
}

bool cam_pocket_place_seams(cam_pocket_node* root, const geo_point* start_point, bool center_start, double s)
{
    bool ok = !start_point || applyStart(root, start_point, s);
    // The loop the cut begins at with a start point starts nearest it.
    if (ok && start_point && root->start_contour) {
        restartNear(root->start_contour, start_point);
        root->start_contour->flags |= CAM_CONTOUR_SEAM_FIXED;
    }
    cam_contour* seamsFrom = root->start_contour;
    if (ok && !seamsFrom)
        seamsFrom = startAtIslandLeaf(root);
    if (ok && seamsFrom)
        ok = placeSeamsOutwards(root, seamsFrom, s, start_point || center_start, start_point);
    ok = ok && fixSeams(root, s);
    // From the centre: the innermost loop down the nearest branches, whose seams follow on.
    if (ok && !root->start_contour && center_start) {
        cam_pocket_node* node = root;
        for (int depth = 0; !node->children.empty() && depth < CAM_MAX_PASSES; ++depth)
            node = node->children.front();
        root->start_contour = node->loops.empty() ? nullptr : node->loops.back().contour;
    }
    return ok;
}
