#include "geometry/cam/pocket/PocketTree.h"
#include "geometry/cam/pocket/PocketSeams.h"

#include "geometry/cam/boolean/Boolean.h"
#include "geometry/cam/classify/Classify.h"
#include "geometry/cam/model/ContourCuts.h"
#include "geometry/cam/model/ContourQueries.h"
#include "geometry/cam/model/ContourUses.h"
#include "geometry/cam/pocket/Emission.h"
#include "geometry/cam/model/NodeData.h"
#include "geometry/cam/offset/Offset.h"
#include "geometry/cam/offset/RegionLists.h"
#include "geometry/cam/pocket/IslandCopies.h"
#include "geometry/cam/pocket/RingReach.h"
#include "geometry/kernel/Edge.h"
#include "geometry/kernel/EdgeIntersection.h"
#include "geometry/kernel/EdgeOperations.h"
#include "geometry/kernel/Memory.h"
#include "geometry/kernel/Tolerance.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <utility>

namespace {

// Takes one island out of the region q, appending what is left to out; false when out of
// memory. An island wholly inside q becomes one of its islands; a q wholly inside the island
// vanishes; crossing or touching ones are subtracted.
bool takeIslandOut(cam_region* q, const cam_contour* island, geo_list* out)
{
    cam_contour* outer = cam_region_outer(q);
    if (!geo_bbox_overlap(&outer->box, &island->box))
        return geo_list_append(out, q) != nullptr;
    // Where the outer contour's uses keep off the island's box, no search for crossings is needed;
    // one that runs along the island for a stretch may cross it beyond, where the search takes
    // the crossing for the end of the stretch, and only the subtraction tells.
    if (cam_contour_uses_keep_off(outer, &island->box) || !cam_contours_meet({outer, island})) {
        geo_point p;
        cam_contour_start_point(island, &p);
        const int where = cam_contour_classify_point(outer, &p);
        if (where == CAM_INSIDE) {
            cam_contour* copy = cam_contour_copy_span(island, nullptr, nullptr);
            if (!copy || !geo_list_append(q->contours, copy)) {
                cam_contour_free(copy);
                return false;
            }
            copy->region = q;
            return geo_list_append(out, q) != nullptr;
        }
        if (where == CAM_OUTSIDE) {
            cam_contour_start_point(outer, &p);
            // The island's material side is outside it: inside the island means outside here.
            if (cam_contour_classify_point(island, &p) == CAM_OUTSIDE) {
                cam_region_free(q);
                return true;
            }
            return geo_list_append(out, q) != nullptr;
        }
    }
    cam_region* hole = cam_region_of_contour_copy(island, true);
    const bool ok = hole && cam_region_subtract(q, hole, out);
    cam_region_free(hole);
    cam_region_free(q);
    return ok;
}

// The outer contour's offset inwards by dist. With `checked` the contour was offset before (by
// cam_contour_offset, which found that it does not cross itself): that search is not made again.
// The offsets given serve where outer is their contour: a level offsets its ring several times.
int offsetInwards(const cam_contour* outer, double dist, bool checked, cam_contour_offsets* offsets, geo_list* out)
{
    if (offsets && offsets->contour() == outer)
        return offsets->offset(-dist, checked, out);
    return checked ? cam_contour_offset_by_pieces(outer, -dist, nullptr, out) : cam_contour_offset(outer, -dist, out);
}

// The regions of the outer contour of r offset inwards by dist, with r's islands kept as they
// are (taken out of the offset), appended to out; `checked` and offsets as for offsetInwards.
int offsetOuter(const cam_region* r, double dist, cam_contour_offsets* offsets, geo_list* out, bool checked = false)
{
    geo_list* loops = geo_list_new();
    if (!loops)
        return CAM_OUT_OF_MEMORY;
    const int result = offsetInwards(cam_region_outer(r), dist, checked, offsets, loops);
    cam_owned_regions pieces;
    if (result == CAM_OK && pieces.list)
        cam_regions_from_contours(loops, pieces.list, true);
    geo_list_delete_with(loops, cam_contour_free);
    if (result != CAM_OK)
        return result;
    if (!pieces.list)
        return CAM_OUT_OF_MEMORY;
    for (cam_contour* island : dataFrom<cam_contour>(geo_list_second(r->contours))) {
        geo_list* next = geo_list_new();
        if (!next)
            return CAM_OUT_OF_MEMORY;
        bool ok = true;
        while (geo_list_count(pieces.list)) {
            cam_region* q = pieces.first();
            geo_list_remove_first(pieces.list);
            ok = ok ? takeIslandOut(q, island, next) : (cam_region_free(q), false);
        }
        geo_list_splice(pieces.list, next);
        geo_list_delete(next);
        if (!ok)
            return CAM_OUT_OF_MEMORY;
    }
    // Regions whose outer contour did not close take no part in the pocket.
    while (geo_list_count(pieces.list)) {
        cam_region* q = pieces.first();
        geo_list_remove_first(pieces.list);
        cam_contour* outer = cam_region_outer(q);
        if (outer && cam_contour_update_closed(outer) && geo_list_append(out, q))
            continue;
        cam_region_free(q);
    }
    return CAM_OK;
}

struct Joint {
    geo_point p, a, b; // the joint point, the unit end tangent before it and start tangent after it
};

std::vector<Joint> jointsOf(const cam_contour* c)
{
    std::vector<Joint> joints;
    for (geo_list_node* n = geo_list_first(c->uses); n; n = geo_node_next(n)) {
        const auto* use = dataOf<cam_edge_use>(n);
        const auto* next = dataOf<cam_edge_use>(n->next ? n->next : geo_list_first(c->uses));
        Joint j;
        if (cam_edge_use_end_point(use, &j.p) && cam_edge_use_end_tangent(use, &j.a) &&
            cam_edge_use_start_tangent(next, &j.b) && geo_vec_normalize(&j.a, &j.a) && geo_vec_normalize(&j.b, &j.b))
            joints.push_back(j);
    }
    return joints;
}

// A convex corner of a loop where the next loop, a stepover inside, leaves material that the
// tool of radius d does not reach: when s / (1 + cos(turn / 2)) exceeds d.
bool restCorner(const Joint& j, double s, double d)
{
    const double tol = geo_numeric_tolerance();
    const double cross = geo_vec_cross(&j.a, &j.b), dot = geo_vec_dot(&j.a, &j.b);
    if (cross <= -tol || (std::fabs(cross) < tol && dot > 0))
        return false;
    return s / (1 + std::sqrt(std::max(0.0, (dot + 1) / 2))) > d;
}

bool hasRestCorner(const std::vector<Joint>& joints, double s, double d)
{
    return std::any_of(joints.begin(), joints.end(), [&](const Joint& j) { return restCorner(j, s, d); });
}

// Whether p lies within a thousand point tolerances of the contour: of a use's foot or end. Only
// the uses whose box comes that near are weighed. A use runs over the whole range of its own
// edge, and the kernel's projection gives no foot outside that range, so the foot lies on the
// use's stretch, as in cam_contour_nearest_point.
bool onContour(const cam_contour* c, const geo_point* p)
{
    const double near = 1e3 * geo_point_tolerance();
    for (geo_list_node* n = geo_list_first(c->uses); n; n = geo_node_next(n)) {
        const auto* use = dataOf<cam_edge_use>(n);
        if (!use->edge)
            continue;
        const geo_bbox& box = use->edge->box;
        if (p->x < box.xmin - near || p->x > box.xmax + near || p->y < box.ymin - near || p->y > box.ymax + near)
            continue;
        geo_point q;
        geo_param at;
        if (geo_edge_project_point(use->edge, p, &at, &q) && geo_point_dist(&q, p) <= near)
            return true;
        for (const geo_param& end : {cam_edge_use_start_param(use), cam_edge_use_end_param(use)})
            if (geo_edge_point_at(use->edge, &end, &q) && geo_point_dist(&q, p) <= near)
                return true;
    }
    return false;
}

using Excursions = cam_reach_segments;

// The excursions of the rest corners of the inner loop (of the joints given), out to the
// previous loop k (the outer contour of region r, offset before) offset inwards by d; false
// when a corner's excursion cannot be placed, also where it would leave r: the offset of k
// alone knows nothing of r's islands.
bool restCornerCheck(const std::vector<Joint>& joints, const cam_region* r, double s, double d,
                     cam_contour_offsets* offsets, Excursions* out)
{
    const cam_contour* k = cam_region_outer(r);
    geo_list* offs = geo_list_new();
    if (!offs)
        return false;
    bool ok = offsetInwards(k, d, true, offsets, offs) == CAM_OK && geo_list_count(offs) == 1;
    const cam_contour* c = ok ? static_cast<cam_contour*>(geo_list_first_data(offs)) : nullptr;
    for (const Joint& j : ok ? joints : std::vector<Joint>{}) {
        if (!restCorner(j, s, d))
            continue;
        const geo_point pa = {j.p.x + (s - d) * j.a.y, j.p.y - (s - d) * j.a.x};
        const geo_point pb = {j.p.x + (s - d) * j.b.y, j.p.y - (s - d) * j.b.x};
        geo_point dir = {j.a.x - j.b.x, j.a.y - j.b.y}, target = j.p, reach;
        const double halfCos = std::sqrt(std::max(0.0, (geo_vec_dot(&j.a, &j.b) + 1) / 2));
        ok = onContour(c, &pa) && onContour(c, &pb) && geo_vec_normalize(&dir, &dir);
        if (ok) {
            geo_line_point_along(&j.p, &dir, 2 * s / std::max(halfCos, 0.05) + s, &reach);
            ok = cam_contour_segment_hit(c, &j.p, &reach, 0, nullptr, &target) && cam_segment_inside(r, &j.p, &target);
        }
        if (!ok)
            break;
        out->push_back({j.p, target});
    }
    geo_list_delete_with(offs, cam_contour_free);
    return ok;
}

// The offset by d, or where that fails or leaves nothing by 0.9 d, 0.81 d ... while above
// d / 2, of r's outer contour offset before; *used is the distance of the offset returned.
// Nothing at any of these distances leaves nothing at d either: the loop before reaches all of
// r. When every offset fails, the first failure's code: the branch cannot be known to end there.
int shrinkingOffset(const cam_region* r, double s, double d, cam_contour_offsets* offsets, geo_list* out, double* used)
{
    int failure = CAM_OK;
    bool answered = false;
    double f = 1;
    for (int i = 0; i < 7 && f > 0.5; ++i, f *= 0.9) {
        *used = f * d;
        const int result = offsetOuter(r, f * d, offsets, out, true);
        if (result == CAM_OUT_OF_MEMORY || geo_list_count(out) || std::fabs(s) <= geo_point_tolerance())
            return result;
        answered = answered || result == CAM_OK;
        if (result != CAM_OK && failure == CAM_OK)
            failure = result;
    }
    return answered ? CAM_OK : failure;
}

// The regions of next grown by d.
bool grownRegions(const geo_list* next, double d, geo_list* out)
{
    for (geo_list_node* n = geo_list_first(next); n; n = geo_node_next(n))
        if (cam_region_offset(dataOf<cam_region>(n), d, out) == CAM_OUT_OF_MEMORY)
            return false;
    return true;
}

// The area the tool of radius d sweeps going straight from a to b and back: a slot round the
// segment, counter-clockwise; null when out of memory.
cam_region* excursionSweep(const geo_point& a, const geo_point& b, double d)
{
    geo_point u = {b.x - a.x, b.y - a.y};
    const bool line = geo_vec_normalize(&u, &u) && geo_point_dist(&a, &b) > geo_point_tolerance();
    if (!line)
        u = {1, 0};
    const geo_point aRight = {a.x + d * u.y, a.y - d * u.x}, aLeft = {a.x - d * u.y, a.y + d * u.x};
    const geo_point bRight = {b.x + d * u.y, b.y - d * u.x}, bLeft = {b.x - d * u.y, b.y + d * u.x};
    const geo_point beyondB = {b.x + d * u.x, b.y + d * u.y}, beforeA = {a.x - d * u.x, a.y - d * u.y};
    cam_contour* slot = cam_contour_new(nullptr, nullptr);
    bool ok = slot && (!line || cam_contour_push_edge(slot, geo_edge_new_line(&aRight, &bRight), 0)) &&
              cam_contour_push_edge(slot, geo_edge_new_arc_3pt(&bRight, &beyondB, &bLeft), 0) &&
              (!line || cam_contour_push_edge(slot, geo_edge_new_line(&bLeft, &aLeft), 0)) &&
              cam_contour_push_edge(slot, geo_edge_new_arc_3pt(&aLeft, &beforeA, &aRight), 0);
    cam_region* sweep = nullptr;
    if (ok) {
        slot->closed = 1;
        cam_contour_update_bbox(slot);
        sweep = cam_region_of_contour_copy(slot, true);
    }
    cam_contour_free(slot);
    return sweep;
}

// Appends the sweeps of the corner excursions to out; false when out of memory.
bool excursionSweeps(const Excursions& excursions, double d, geo_list* out)
{
    for (const auto& [corner, target] : excursions) {
        cam_region* sweep = excursionSweep(corner, target, d);
        if (!sweep || !geo_list_append(out, sweep)) {
            cam_region_free(sweep);
            return false;
        }
    }
    return true;
}

// Rest left where the region keeps one piece counts from this share of the radius squared:
// what is smaller is the trace of corners the excursions and the cusps between loops leave.
constexpr double kLeastLobeRest = 1e-3;

struct Builder {
    double s, d;
    bool rest;
    long loops = 0;
    int status = CAM_OK;
    // The index of the loop the last level asked about as the next one: the ring at this level.
    cam_ring_reach_index reach = {};
    // A loop's area and length, measured where it was the next loop: kept like the index.
    struct Measures {
        const cam_contour* loop = nullptr;
        double area = 0, length = 0;
    };
    Measures measured = {};

    static Measures measure(const cam_contour* loop, const Measures& known)
    {
        return loop == known.loop ? known : Measures{loop, cam_contour_area(loop), cam_contour_length(loop)};
    }

    // A loop of a copy of the contour; of the region's outer contour itself when given the
    // region still to be stepped into, which leaves the contour to the loop when it is freed
    // (releaseRegion): the copy was most of the cost of a loop.
    bool addLoop(cam_pocket_node* node, const cam_contour* contour, Excursions excursions = {},
                 cam_region* stepped = nullptr)
    {
        if (++loops > CAM_MAX_PASSES) {
            status = CAM_TOO_MANY_PASSES;
            return false;
        }
        cam_contour* loop = stepped ? cam_region_outer(stepped) : cam_contour_copy_span(contour, nullptr, nullptr);
        if (!loop) {
            status = CAM_OUT_OF_MEMORY;
            return false;
        }
        if (!stepped)
            loop->flags = 0;
        node->loops.push_back({loop, std::move(excursions), false});
        return true;
    }

    cam_pocket_node* newChild(cam_pocket_node* parent, const cam_contour* first, cam_region* stepped = nullptr)
    {
        auto* child = new (std::nothrow) cam_pocket_node{};
        if (!child) {
            status = CAM_OUT_OF_MEMORY;
            return nullptr;
        }
        child->parent = parent;
        parent->children.push_back(child);
        return addLoop(child, first, {}, stepped) ? child : nullptr;
    }

    // Stretches of r's islands outside the next regions, which their loops do not run along:
    // cut on their own. A loop passing a stretch by, even within d of it, leaves the wall
    // beyond the stretch standing as wide as it passes off.
    bool restContours(const cam_island_copies& copies, const geo_list* next, cam_pocket_node* node)
    {
        if (copies.islands.empty())
            return true;
        geo_list* pieces = geo_list_new();
        bool ok = pieces != nullptr;
        for (int i = 0; ok && i < static_cast<int>(copies.islands.size()); ++i) {
            std::vector<cam_contour*> runs;
            ok = cam_island_uncopied_runs(copies, i, runs);
            for (cam_contour* run : runs) {
                ok = ok && cam_contour_clip_by_regions(run ? run : copies.islands[i], next, pieces);
                cam_contour_free(run);
            }
        }
        while (geo_list_count(pieces)) {
            auto* piece = static_cast<cam_contour*>(geo_list_first_data(pieces));
            geo_list_remove_first(pieces);
            if (cam_contour_length(piece) > 100 * geo_point_tolerance())
                node->rest_contours.push_back(piece);
            else
                cam_contour_free(piece);
        }
        geo_list_delete(pieces);
        if (!ok)
            status = CAM_OUT_OF_MEMORY;
        return ok;
    }

    // When no region of next keeps an island of r, each island of r gets a loop of its own;
    // *looped tells whether they did.
    bool closeIslands(const cam_region* r, const geo_list* next, cam_pocket_node* node, bool* looped)
    {
        int kept = 0;
        for (geo_list_node* n = geo_list_first(next); n; n = geo_node_next(n))
            kept += geo_list_count(dataOf<cam_region>(n)->contours) - 1;
        const std::vector<cam_contour*> islands = dataFrom<cam_contour>(geo_list_second(r->contours));
        *looped = !kept && !islands.empty();
        for (cam_contour* island : kept ? std::vector<cam_contour*>{} : islands)
            if (!newChild(node, island))
                return false;
        return true;
    }

    // The parts of r, shrunk by d, outside grown (the next regions grown by d) and the sweeps
    // of the excursions out to r's corners, larger than `least`: the necks between branches
    // or a lobe the next loop no longer enters, each cut as one small loop. The sweeps are
    // added to grown. An offset of r that fails fails the pocket: without it the rest would
    // stand uncut without a word. `checked` as for offsetInwards.
    bool restRegions(const cam_region* r, bool checked, cam_contour_offsets* offsets, geo_list* grown,
                     cam_pocket_node* node, const Excursions& excursions, double least)
    {
        cam_owned_regions shrunk, rests;
        if (!shrunk.list || !rests.list || !excursionSweeps(excursions, d, grown))
            return fail(CAM_OUT_OF_MEMORY);
        if (const int result = offsetOuter(r, d, offsets, shrunk.list, checked); result != CAM_OK)
            return fail(result);
        bool ok = true;
        for (geo_list_node* n = geo_list_first(shrunk.list); n && ok; n = geo_node_next(n))
            ok = cam_region_subtract_list(dataOf<cam_region>(n), grown, rests.list) != nullptr;
        for (geo_list_node* n = geo_list_first(rests.list); n && ok; n = geo_node_next(n))
            if (cam_region_area(dataOf<cam_region>(n)) > std::max(least, d * geo_point_tolerance()))
                ok = newChild(node, cam_region_outer(dataOf<cam_region>(n))) != nullptr;
        if (!ok && status == CAM_OK)
            status = CAM_OUT_OF_MEMORY;
        return ok;
    }

    // Whether every island of r is still an island of the one region of next: the grown regions
    // then cover each of its outlines, as they shrink the island by d, and no stretch stands.
    static bool islandsKept(const cam_region* r, const geo_list* next)
    {
        const std::vector<cam_contour*> islands = dataFrom<cam_contour>(geo_list_second(r->contours));
        if (islands.empty())
            return true;
        if (geo_list_count(next) != 1)
            return false;
        const auto origin = [](const cam_contour* c) { return c->source ? c->source : c; };
        const auto* only = static_cast<const cam_region*>(geo_list_first_data(next));
        const std::vector<cam_contour*> kept = dataFrom<cam_contour>(geo_list_second(only->contours));
        return std::all_of(islands.begin(), islands.end(), [&](const cam_contour* island) {
            return std::any_of(kept.begin(), kept.end(),
                               [&](const cam_contour* k) { return origin(k) == origin(island); });
        });
    }

    // The rest material between r and the next regions: the island stretches unless the
    // islands have loops of their own, and with `regions` the rest regions (against the next
    // regions grown by d).
    bool restMaterial(const cam_region* r, cam_contour_offsets* offsets, const geo_list* next, cam_pocket_node* node,
                      bool islandsLooped, bool regions, const Excursions& excursions = {}, double least = 0)
    {
        if (!regions && (islandsLooped || islandsKept(r, next)))
            return true;
        cam_island_copies copies;
        if (!cam_island_copies_find(r, next, &copies))
            return fail(CAM_OUT_OF_MEMORY);
        if (!islandsLooped && !restContours(copies, next, node))
            return false;
        if (!regions)
            return true;
        // The rest regions from operands whose island stretches the next regions run along are
        // cut short: the same rest at the cost of the stretches where it can be.
        cam_region* shortR = nullptr;
        cam_owned_regions shortNext, grown;
        bool shortened = false;
        if (!shortNext.list || !grown.list ||
            !cam_rest_operands_shortened(copies, r, next, d, &shortR, shortNext.list, &shortened) ||
            !grownRegions(shortened ? shortNext.list : next, d, grown.list)) {
            cam_region_free(shortR);
            return fail(CAM_OUT_OF_MEMORY);
        }
        // r's outer contour was offset before; a shortened one was not.
        const bool ok = restRegions(shortened ? shortR : r, !shortened, offsets, grown.list, node, excursions, least);
        cam_region_free(shortR);
        return ok;
    }

    // Whether the region inner, r's outer contour offset inwards by step with r's islands
    // taken out, may have lost a lobe of r: an island of r is no longer one of inner's, or the
    // area between the two outer loops differs from the band of the step between them (which
    // the mean of their lengths times the step gives exactly while the loop keeps its shape),
    // and the bound of the band's reach cannot show that nothing stands. Most area changes are
    // the drift of a curved ring past its centres of curvature, which the bound settles.
    // ring holds r's outer loop's measures when known, and takes inner's.
    bool mayLoseLobe(const cam_region* r, const cam_region* inner, double step, const Excursions& excursions,
                     cam_ring_reach_index* index, Measures* ring)
    {
        const cam_contour* outer = cam_region_outer(r);
        const cam_contour* next = cam_region_outer(inner);
        const Measures o = measure(outer, *ring), n = measure(next, {});
        *ring = n;
        const double band = step * (o.length + n.length) / 2;
        const double lost = std::fabs(o.area) - std::fabs(n.area);
        const bool changed = geo_list_count(inner->contours) < geo_list_count(r->contours) ||
                             std::fabs(lost - band) > kLeastLobeRest * d * d;
        return changed && !cam_ring_band_reached(outer, next, excursions, step, d, index, o.area);
    }

    // One level: the next loops inside region r, whose outer contour is the last loop of node.
    // Regions still to be stepped into go to work with their nodes.
    bool level(const cam_region* r, cam_pocket_node* node, std::vector<std::pair<cam_region*, cam_pocket_node*>>& work)
    {
        // Only the level before's index and measures can serve here (r is the region it pushed last).
        cam_ring_reach_index index = std::exchange(reach, {});
        Measures ring = std::exchange(measured, {});
        cam_owned_regions next;
        if (!next.list)
            return fail(CAM_OUT_OF_MEMORY);
        // The level's offsets of r's outer contour share one walk, working copy and index; r
        // outlives the level.
        cam_contour_offsets offsets(cam_region_outer(r));
        // An offset that fails fails the pocket: a branch ended there would leave its material
        // uncut without a word.
        if (const int result = offsetOuter(r, s, &offsets, next.list); result != CAM_OK)
            return fail(result);
        // Nothing a stepover in: the last loops lie a tool radius in, and the island outlines
        // they leave uncut close the pocket round the islands.
        const bool last = !next.count() && std::fabs(d) > geo_point_tolerance() && s > d;
        if (const int result = last ? offsetOuter(r, d, &offsets, next.list, true) : CAM_OK; result != CAM_OK)
            return fail(result);
        // The joints of the last loop weighed: with one next region, those the corner check takes.
        std::vector<Joint> joints;
        bool restFound = false;
        for (geo_list_node* n = geo_list_first(next.list); n && rest && !restFound; n = geo_node_next(n)) {
            joints = jointsOf(cam_region_outer(dataOf<cam_region>(n)));
            restFound = hasRestCorner(joints, s, d);
        }
        const std::vector<cam_contour*> islands = dataFrom<cam_contour>(geo_list_second(r->contours));
        if (!next.count()) {
            if (islands.size() == 1)
                return addLoop(node, islands.front());
            for (cam_contour* island : islands.size() > 1 ? islands : std::vector<cam_contour*>{})
                if (!newChild(node, island))
                    return false;
            return true;
        }
        bool islandsLooped = false;
        if (last && !closeIslands(r, next.list, node, &islandsLooped))
            return false;
        if (next.count() == 1) {
            Excursions excursions;
            double step = last ? d : s;
            if (restFound && !restCornerCheck(joints, r, s, d, &offsets, &excursions)) {
                excursions.clear();
                next.clear();
                if (const int result = shrinkingOffset(r, s, d, &offsets, next.list, &step); result != CAM_OK)
                    return fail(result);
                if (!next.count())
                    return true;
            }
            if (next.count() == 1) {
                // A lobe of r that the next loop no longer enters leaves material without a split.
                if (rest && !restMaterial(r, &offsets, next.list, node, islandsLooped,
                                          mayLoseLobe(r, next.first(), step, excursions, &index, &ring), excursions,
                                          kLeastLobeRest * d * d))
                    return false;
                cam_region* inner = next.first();
                if (!addLoop(node, cam_region_outer(inner), std::move(excursions), inner))
                    return false;
                geo_list_remove_first(next.list);
                work.push_back({inner, node});
                // Kept where it was made for inner's loop, the ring of inner's level.
                if (index.next && index.next->contour() == cam_region_outer(inner))
                    reach = std::move(index);
                if (ring.loop == cam_region_outer(inner))
                    measured = ring;
                return true;
            }
        }
        if (rest && !restMaterial(r, &offsets, next.list, node, islandsLooped, true))
            return false;
        while (next.count()) {
            cam_region* q = next.first();
            geo_list_remove_first(next.list);
            cam_pocket_node* child = newChild(node, cam_region_outer(q), q);
            if (!child) {
                cam_region_free(q);
                return false;
            }
            work.push_back({q, child});
        }
        return true;
    }

    bool fail(int code)
    {
        status = code;
        return false;
    }
};

// Frees a region stepped into. Its outer contour, where a loop of the node took it
// (Builder::addLoop), stays with the loop, as a copy of it would: of no region, no flags set.
void releaseRegion(cam_region* r, const cam_pocket_node* node)
{
    cam_contour* outer = cam_region_outer(r);
    if (std::any_of(node->loops.begin(), node->loops.end(),
                    [&](const cam_pocket_loop& loop) { return loop.contour == outer; })) {
        geo_list_remove_first(r->contours);
        outer->region = nullptr;
        outer->flags = 0;
    }
    cam_region_free(r);
}

struct Emitter {
    double s, b;
    const cam_region* inside;
    cam_move_list* moves;
    int direction;
    double clearance;
    bool ok = true;

    // Whether a loop built counter-clockwise about the material outside it (clockwise about an
    // island) is cut backwards: as the direction asks, else when the walk goes from the centre out.
    bool runsBackwards(bool outwards) const
    {
        return direction == CAM_POCKET_ANY_WAY ? outwards : direction == CAM_POCKET_CW;
    }

    // Links to the loop at its seam and cuts it (a closed loop reversed keeps its seam).
    void cutLoop(cam_pocket_loop& loop, bool outwards)
    {
        cam_contour* c = loop.contour;
        const bool backwards = runsBackwards(outwards);
        if (backwards)
            cam_contour_reverse(c);
        geo_point start, tangent;
        if (!cam_contour_start_point(c, &start) || !cam_edge_use_start_tangent(cam_contour_first_use(c), &tangent)) {
            loop.cut = true;
            return;
        }
        // The lead point lies on the loop's pocket side: left of the loop as built, right when backwards.
        cam_link_to(s, backwards ? 1 : 0, false, &tangent, &start, moves, inside, clearance);
        std::vector<cam_excursion> excursions;
        int index = 0;
        for (geo_list_node* n = geo_list_first(c->uses); n && !loop.excursions.empty(); n = geo_node_next(n), ++index) {
            geo_point end;
            cam_edge_use_end_point(dataOf<cam_edge_use>(n), &end);
            for (const auto& [corner, target] : loop.excursions)
                if (geo_point_equal(&end, &corner))
                    excursions.push_back({index, target});
        }
        ok = cam_emit_contour_pieces(moves, s, b, c, excursions) && ok;
        loop.cut = true;
        c->flags |= CAM_CONTOUR_CUT;
    }

    double distanceTo(const geo_point& p)
    {
        geo_point last;
        return cam_moves_last_point(moves, &last) ? geo_point_dist(&last, &p) : 0;
    }

    // The node's loops not yet cut, then its branches, then its rest contours nearest first;
    // an explicit stack keeps deep trees off the call stack.
    void walk(cam_pocket_node* root)
    {
        struct Frame {
            cam_pocket_node* node;
            std::vector<cam_pocket_node*> children;
        };
        std::vector<Frame> stack;
        // A node is entered by a link to its entry point, unless the tool already stands within
        // reach of its first loop's seam (where a loop it touches ended): then the loop's own
        // link feeds over without a lift.
        auto enter = [&](cam_pocket_node* node) {
            geo_point seam;
            if (node->parent && !node->loops.empty() && !node->loops.front().cut &&
                !(cam_contour_start_point(node->loops.front().contour, &seam) &&
                  distanceTo(seam) <= s + geo_point_tolerance()))
                cam_link_to(s, 0, true, nullptr, &node->entry_point, moves, inside);
            for (cam_pocket_loop& loop : node->loops)
                if (!loop.cut)
                    cutLoop(loop, false);
            stack.push_back({node, node->children});
        };
        enter(root);
        while (!stack.empty() && ok) {
            Frame& frame = stack.back();
            if (frame.children.empty()) {
                cutRestContours(frame.node);
                stack.pop_back();
                continue;
            }
            // The branches in their order; with rest contours to cut after them, nearest first.
            auto next = frame.children.begin();
            double best = std::numeric_limits<double>::infinity();
            for (auto it = frame.children.begin(); it != frame.children.end() && !frame.node->rest_contours.empty();
                 ++it) {
                const double dist = distanceTo((*it)->entry_point);
                if (dist < best) {
                    best = dist;
                    next = it;
                }
            }
            cam_pocket_node* child = *next;
            frame.children.erase(next);
            enter(child);
        }
    }

    // After the node's branches: a stretch of an island outline the next loops leave ends where
    // a branch's first loop meets it, so the tool goes down on that loop or on the node's.
    void cutRestContours(cam_pocket_node* node)
    {
        std::vector<const cam_contour*> loops;
        for (const cam_pocket_loop& loop : node->loops)
            loops.push_back(loop.contour);
        for (const cam_pocket_node* child : node->children)
            if (!child->loops.empty())
                loops.push_back(child->loops.front().contour);
        std::vector<cam_contour*> rest = node->rest_contours;
        while (!rest.empty()) {
            geo_point last = {0, 0}, start;
            cam_moves_last_point(moves, &last);
            auto nearest = rest.begin();
            double best = std::numeric_limits<double>::infinity();
            for (auto it = rest.begin(); it != rest.end(); ++it)
                if (cam_contour_start_point(*it, &start) && geo_point_dist(&last, &start) < best) {
                    best = geo_point_dist(&last, &start);
                    nearest = it;
                }
            // A stretch of an island outline runs clockwise about the island as built.
            if (runsBackwards(false))
                cam_contour_reverse(*nearest);
            cam_emit_rest_contour(loops, b, moves, *nearest, inside);
            rest.erase(nearest);
        }
    }
};

} // namespace

cam_pocket_node* cam_pocket_tree_build(const cam_region* region, double stepover, double offset,
                                       const geo_point* start_point, bool center_start, bool rest_flag, int* result)
{
    int unused;
    if (!result)
        result = &unused;
    const double tol = geo_point_tolerance();
    if (!std::isfinite(stepover) || stepover <= tol || !std::isfinite(offset) ||
        (start_point && !geo_point_is_finite(start_point))) {
        *result = CAM_BAD_PARAMETERS;
        return nullptr;
    }
    const double d = std::fabs(offset);
    const double s = cam_pocket_stepover(stepover, offset);
    if ((*result = cam_region_check(region)) != CAM_OK)
        return nullptr;
    cam_contour* outer = cam_region_outer(region);
    const double halfWidth = std::min(outer->box.xmax - outer->box.xmin, outer->box.ymax - outer->box.ymin) / 2;
    if (halfWidth / s > CAM_MAX_PASSES) {
        *result = CAM_TOO_MANY_PASSES;
        return nullptr;
    }
    auto* root = new (std::nothrow) cam_pocket_node{};
    // Rest material is measured against the tool radius: without one there is none to find.
    Builder builder{s, d, rest_flag && d > tol};
    cam_region* copy = cam_region_copy(region);
    std::vector<std::pair<cam_region*, cam_pocket_node*>> work;
    if (!root || !copy || !builder.addLoop(root, outer)) {
        cam_region_free(copy);
        cam_pocket_node_free(root);
        *result = builder.status == CAM_OK ? CAM_OUT_OF_MEMORY : builder.status;
        return nullptr;
    }
    work.push_back({copy, root});
    bool ok = true;
    while (!work.empty()) {
        auto [r, node] = work.back();
        work.pop_back();
        ok = ok && builder.level(r, node, work);
        releaseRegion(r, node);
    }
    ok = ok && cam_pocket_place_seams(root, start_point, center_start, s);
    if (!ok) {
        *result = builder.status == CAM_OK ? CAM_OUT_OF_MEMORY : builder.status;
        cam_pocket_node_free(root);
        return nullptr;
    }
    *result = CAM_OK;
    return root;
}

double cam_pocket_stepover(double stepover, double offset)
{
    const double d = std::fabs(offset);
    return d > geo_point_tolerance() ? std::min(stepover, 2 * d) : stepover;
}

cam_contour* cam_pocket_node_first_contour(const cam_pocket_node* node)
{
    std::vector<const cam_pocket_node*> stack = {node};
    while (!stack.empty()) {
        const cam_pocket_node* n = stack.back();
        stack.pop_back();
        if (!n)
            continue;
        if (!n->loops.empty())
            return n->loops.front().contour;
        stack.insert(stack.end(), n->children.rbegin(), n->children.rend());
    }
    return nullptr;
}

int cam_pocket_emit(cam_pocket_node* tree, double stepover, double split_limit, const cam_region* inside,
                    cam_move_list* moves, int direction, double clearance)
{
    if (!tree || !moves)
        return CAM_OUT_OF_MEMORY;
    Emitter emitter{stepover, split_limit, inside, moves, direction, clearance};
    // From the start contour out to the root; without a direction each loop is cut backwards
    // so that the cut keeps its side of the material.
    cam_pocket_node* node = tree->start_contour ? cam_pocket_node_of_contour(tree, tree->start_contour) : nullptr;
    for (bool atStart = true; node && emitter.ok; node = node->parent, atStart = false) {
        size_t last = node->loops.size();
        if (atStart)
            while (last > 0 && node->loops[last - 1].contour != tree->start_contour)
                --last;
        for (size_t i = last; i-- > 0 && emitter.ok;)
            if (!node->loops[i].cut)
                emitter.cutLoop(node->loops[i], true);
    }
    if (emitter.ok)
        emitter.walk(tree);
    return emitter.ok ? CAM_OK : CAM_OUT_OF_MEMORY;
}

void cam_pocket_node_free(cam_pocket_node* node)
{
    std::vector<cam_pocket_node*> stack = {node};
    while (!stack.empty()) {
        cam_pocket_node* n = stack.back();
        stack.pop_back();
        if (!n)
            continue;
        for (cam_pocket_loop& loop : n->loops)
            cam_contour_free(loop.contour);
        for (cam_contour* c : n->rest_contours)
            cam_contour_free(c);
        stack.insert(stack.end(), n->children.begin(), n->children.end());
        delete n;
    }
}
