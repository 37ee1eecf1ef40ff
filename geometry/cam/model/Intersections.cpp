#include "geometry/cam/model/Intersections.h"

#include "geometry/cam/model/IsectRecords.h"

#include "geometry/cam/model/ContourCuts.h"
#include "geometry/cam/model/ContourUses.h"
#include "geometry/cam/model/NodeData.h"
#include "geometry/cam/model/UseHelpers.h"
#include "geometry/kernel/Bulge.h"
#include "geometry/kernel/EdgeCurves.h"
#include "geometry/kernel/EdgeIntersection.h"
#include "geometry/kernel/EdgeOperations.h"
#include "geometry/kernel/LineArcIntersection.h"
#include "geometry/kernel/Memory.h"
#include "geometry/kernel/Point.h"
#include "geometry/kernel/Tolerance.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

// A hit this close to the joint of two consecutive uses of one contour is that joint, in
// numeric tolerances.
constexpr double kJointWindow = 50;
// Contours whose boxes, grown by this many point tolerances, do not meet are not intersected.
constexpr double kBoxMargin = 100;

geo_param spanned(const cam_edge_use* use, const geo_param* param)
{
    geo_param p = *param;
    geo_edge_param_span(use->edge, &p);
    return p;
}

bool nearPoint(const geo_point& a, const geo_point& b, double tol)
{
    return geo_point_dist(&a, &b) <= tol;
}

geo_point useStart(const cam_edge_use* use)
{
    geo_point p = {0, 0};
    cam_edge_use_start_point(use, &p);
    return p;
}

geo_point useEnd(const cam_edge_use* use)
{
    geo_point p = {0, 0};
    cam_edge_use_end_point(use, &p);
    return p;
}

// The flags a vertex of the kind gets, and those of its partner.
void kindFlags(int kind, std::uint32_t& own, std::uint32_t& partner)
{
    switch (kind) {
    case 2:
    case 16:
        own = CAM_ISECT_BEFORE_IN | CAM_ISECT_AFTER_OUT;
        partner = CAM_ISECT_BEFORE_OUT | CAM_ISECT_AFTER_IN;
        return;
    case 4:
    case 8:
        own = CAM_ISECT_BEFORE_OUT | CAM_ISECT_AFTER_IN;
        partner = CAM_ISECT_BEFORE_IN | CAM_ISECT_AFTER_OUT;
        return;
    case CAM_ISECT_KIND_SAME_START:
        own = partner = CAM_ISECT_SAME_START;
        return;
    case CAM_ISECT_KIND_SAME_END:
        own = partner = CAM_ISECT_SAME_END;
        return;
    case CAM_ISECT_KIND_OPPOSITE_START:
        own = CAM_ISECT_OPPOSITE_START;
        partner = CAM_ISECT_OPPOSITE_END;
        return;
    case CAM_ISECT_KIND_OPPOSITE_END:
        own = CAM_ISECT_OPPOSITE_END;
        partner = CAM_ISECT_OPPOSITE_START;
        return;
    default:
        own = partner = CAM_ISECT_PLAIN;
    }
}

// cam_isect_vertex_new with the insertion mode.
cam_isect_vertex* vertexOfKind(cam_edge_use* a, const geo_param* pa, cam_edge_use* b, const geo_param* pb, int kind,
                               const geo_point* point, int mode)
{
    std::uint32_t own, other;
    kindFlags(kind, own, other);
    return cam_isect_vertex_new_flags(a, pa, own, point, b, pb, other, nullptr, false, mode);
}

// Vertices are made and freed by the thousand in every untangling: one pool of them per thread,
// released with the thread, as for the kernel's records.
geo_cache& vertexPool()
{
    thread_local geo_cache pool(GEO_POOL_CAPACITY, GEO_POOL_RESERVE);
    return pool;
}

cam_isect_vertex* newVertex()
{
    void* block = geo_cache_take(&vertexPool(), sizeof(cam_isect_vertex));
    return block ? new (block) cam_isect_vertex{} : nullptr;
}

void freeVertex(cam_isect_vertex* v) { geo_cache_give(&vertexPool(), v, nullptr); }

// Frees a vertex of a list being cleared; its partner, unless freed already, forgets it.
void releaseVertex(void* vertex)
{
    auto* v = static_cast<cam_isect_vertex*>(vertex);
    cam_isect_unlink_partner(v);
    freeVertex(v);
}

cam_isect_vertex* makeVertex(cam_edge_use* use, const geo_param* param, std::uint32_t flags, const geo_point* point)
{
    auto* v = newVertex();
    if (!v)
        return nullptr;
    v->use = use;
    v->param = spanned(use, param);
    v->flags = flags;
    if (point)
        v->point = *point;
    else
        cam_edge_use_point_at(use, &v->param, &v->point);
    return v;
}

// The contour's vertex list, made when it has none; null when out of memory.
geo_list* vertexList(cam_contour* contour)
{
    return contour->vertices ? contour->vertices : (contour->vertices = geo_list_new());
}

bool atStart(const cam_isect_vertex* v, double tol)
{
    return std::fabs(v->param.t - cam_edge_use_start_param(v->use).t) <= tol;
}

bool atEnd(const cam_isect_vertex* v, double tol)
{
    return std::fabs(v->param.t - cam_edge_use_end_param(v->use).t) <= tol;
}

// cam_isect_vertex_compare of two vertices not on one use.
int compareApart(const cam_isect_vertex* a, const cam_isect_vertex* b)
{
    const double p = geo_point_tolerance();
    const bool joint = a->use != b->use && nearPoint(a->point, b->point, p) &&
                       ((cam_edge_use_next(a->use) == b->use && atEnd(a, p) && atStart(b, p)) ||
                        (cam_edge_use_next(b->use) == a->use && atEnd(b, p) && atStart(a, p)));
    return joint ? 0 : cam_contour_pos_compare(a->use, a->param.t, b->use, b->param.t);
}

// Most vertices compared lie on one use (a raw offset's contours are one or two uses long),
// where their order is their parameters': that case stays inline.
inline int compareVertices(const cam_isect_vertex* a, const cam_isect_vertex* b)
{
    if (a->use == b->use && a->use)
        return nearParam(a->param.t, b->param.t) ? 0 : before(a->use->direction, a->param.t, b->param.t) ? -1 : 1;
    return compareApart(a, b);
}

// The unit tangent of the use at the parameter as travelled.
geo_point unitTangentAt(const cam_edge_use* use, const geo_param& param)
{
    geo_point t = {0, 0};
    cam_edge_use_tangent_at(use, &param, &t);
    geo_vec_normalize(&t, &t);
    return t;
}

// Which ends of the two uses the hit lies at.
struct HitEnds {
    bool aStart, aEnd, bStart, bEnd;
};

HitEnds hitEnds(const cam_edge_use* a, const cam_edge_use* b, const geo_point& p)
{
    const double tol = geo_point_tolerance();
    return {nearPoint(p, useStart(a), tol), nearPoint(p, useEnd(a), tol), nearPoint(p, useStart(b), tol),
            nearPoint(p, useEnd(b), tol)};
}

// The places of two uses of one contour in its list, and the number of its uses: a sweep knows
// them, and finding a use's node in the list instead made every joint cost a walk round the
// contour.
struct UsePlaces {
    int first, second, count;
    UsePlaces swapped() const { return {second, first, count}; }
};

// Whether y comes right after x in their contour, wrapping round a closed one; as
// cam_edge_use_next tells it, settling the contour's closed byte when x is its last use.
bool follows(const cam_edge_use* x, const cam_edge_use* y, const UsePlaces* places)
{
    if (!places)
        return cam_edge_use_next(x) == y;
    if (places->first + 1 < places->count)
        return places->second == places->first + 1;
    return cam_contour_update_closed(x->contour) && places->second == 0;
}

// Whether the hit is the joint of two consecutive uses of one contour (places: of a and b, when
// known), or, where the places are known, the joint that a run of uses shorter in all than the
// point tolerance stands in for between them (as an offset's join arc where its source turns by
// next to nothing): the two meet there as they run on, beyond their ends within the tolerance,
// and the sign of such a hit says nothing about the sides.
bool isOwnJoint(const cam_edge_use* a, const cam_edge_use* b, const geo_point& p, const UsePlaces* places)
{
    if (a->contour != b->contour)
        return false;
    const double window = kJointWindow * geo_numeric_tolerance();
    const UsePlaces back = places ? places->swapped() : UsePlaces{};
    return (follows(a, b, places) && nearPoint(p, useEnd(a), window) && nearPoint(p, useStart(b), window)) ||
           (follows(b, a, places ? &back : nullptr) && nearPoint(p, useEnd(b), window) &&
            nearPoint(p, useStart(a), window)) ||
           (places && cam_uses_meet_across_short_run(a, places->first, b, places->second, places->count, &p,
                                                     geo_point_tolerance()));
}

// Whether the use is the first or the last of its contour.
bool endUse(const cam_edge_use* use)
{
    return cam_contour_last_use(use->contour) == use || cam_contour_first_use(use->contour) == use;
}

// Whether the two hits of a and b are a pair of crossings the kernel finds close to a tangency
// (within the point tolerance) whose lens is deeper than the numeric tolerance: a real pair of
// crossings, a cut through the other edge's side, which a touch would leave uncut.
bool deepLensPair(const geo_edge* a, const geo_hit& h1, const geo_hit& h2, const geo_edge* b)
{
    return h1.order == GEO_HIT_CROSSING && h2.order == GEO_HIT_CROSSING && h1.near_tangent == GEO_NEAR_TANGENT_PAIR &&
           h2.near_tangent == GEO_NEAR_TANGENT_PAIR &&
           midwayGap(a, h1.first.t, h2.first.t, b) > geo_numeric_tolerance();
}

// The kind of a vertex made for one hit; 0 for none. deepLens: the hit is one of a pair of
// near-tangent crossings round a lens deeper than the numeric tolerance (deepLensPair), whose
// kind the tangents tell as for any crossing.
int kindOfHit(const cam_edge_use* a, const cam_edge_use* b, const geo_hit& hit, int joint, const UsePlaces* places,
              bool deepLens = false)
{
    const geo_point p = {hit.x, hit.y};
    if (isOwnJoint(a, b, p, places))
        return 0;
    // The use ends are looked at only where a joint of the list may hold the hit.
    if ((joint & (CAM_JOINT_A_TO_B | CAM_JOINT_B_TO_A)) && (hit.order <= 0 || (endUse(a) && endUse(b)))) {
        const HitEnds e = hitEnds(a, b, p);
        if ((joint & CAM_JOINT_A_TO_B) && (e.aEnd || e.bStart))
            return hit.order <= 0 ? CAM_ISECT_KIND_OUT_IN : 4;
        if ((joint & CAM_JOINT_B_TO_A) && (e.aStart || e.bEnd))
            return hit.order <= 0 ? CAM_ISECT_KIND_IN_OUT : 16;
    }
    if (hit.order != GEO_HIT_CROSSING || (hit.near_tangent == GEO_NEAR_TANGENT_PAIR && !deepLens))
        return CAM_ISECT_KIND_PLAIN;
    const geo_point ta = unitTangentAt(a, hit.first), tb = unitTangentAt(b, hit.second);
    const double cross = geo_vec_cross(&ta, &tb);
    const double n = geo_numeric_tolerance();
    return cross > n ? 16 : cross < -n ? CAM_ISECT_KIND_OUT_IN : CAM_ISECT_KIND_PLAIN;
}

// The two ends of a stretch shared by a and b: marks by whether they run the same way there,
// in a's travel order.
void makeOverlapPair(cam_edge_use* a, cam_edge_use* b, const geo_hit& h1, const geo_hit& h2, int mode)
{
    const bool firstLeads = a->direction > 0 ? h1.first.t <= h2.first.t : h1.first.t >= h2.first.t;
    const geo_hit& first = firstLeads ? h1 : h2;
    const geo_hit& second = firstLeads ? h2 : h1;
    geo_param mid = {(first.first.t + second.first.t) / 2, 0};
    geo_edge_param_span(a->edge, &mid);
    geo_point ta = {0, 0};
    cam_edge_use_tangent_at(a, &mid, &ta);
    geo_point tb = unitTangentAt(b, first.second);
    const bool same = geo_vec_dot(&ta, &tb) > 0;
    const geo_point p1 = {first.x, first.y}, p2 = {second.x, second.y};
    vertexOfKind(a, &first.first, b, &first.second, same ? CAM_ISECT_KIND_SAME_START : CAM_ISECT_KIND_OPPOSITE_START,
                 &p1, mode);
    vertexOfKind(a, &second.first, b, &second.second, same ? CAM_ISECT_KIND_SAME_END : CAM_ISECT_KIND_OPPOSITE_END,
                 &p2, mode);
}

// A use in a sweep over the left sides of use boxes, with its contour and place in it, and its
// box copied beside it: the sort and the sweep read boxes over and over.
struct SweepEntry {
    SweepEntry(cam_edge_use* use, int contour, int index) : box(use->edge->box), use(use), contour(contour), index(index)
    {
    }
    geo_bbox box;
    cam_edge_use* use;
    int contour;
    int index;
};

bool leftOfBox(const SweepEntry& x, const SweepEntry& y) { return x.box.xmin < y.box.xmin; }

// Sorts the entries by the left sides of their boxes, equal ones in their order. The uses of a
// contour come in travel order, and the left sides of their boxes rise and fall in long runs:
// the runs (a falling one turned round) are merged pairwise, as a stable sort with less work.
// Where a side is not a number the order is not strict: the library's stable sort decides.
void sortByLeft(std::vector<SweepEntry>& entries)
{
    if (std::any_of(entries.begin(), entries.end(), [](const SweepEntry& e) { return std::isnan(e.box.xmin); })) {
        std::stable_sort(entries.begin(), entries.end(), leftOfBox);
        return;
    }
    const size_t n = entries.size();
    std::vector<size_t> ends; // the end of each run
    for (size_t i = 0; i < n;) {
        size_t j = i + 1;
        if (j < n && leftOfBox(entries[j], entries[i])) {
            while (j + 1 < n && leftOfBox(entries[j + 1], entries[j]))
                ++j;
            std::reverse(entries.begin() + static_cast<std::ptrdiff_t>(i),
                         entries.begin() + static_cast<std::ptrdiff_t>(++j));
        } else
            while (j < n && !leftOfBox(entries[j], entries[j - 1]))
                ++j;
        ends.push_back(j);
        i = j;
    }
    if (ends.size() < 2)
        return;
    std::vector<SweepEntry> merged(entries);
    while (ends.size() > 1) {
        std::vector<size_t> mergedEnds;
        for (size_t k = 0; k < ends.size(); k += 2) {
            const size_t from = k ? ends[k - 1] : 0, to = k + 1 < ends.size() ? ends[k + 1] : ends[k];
            const auto at = [&](size_t i) { return entries.begin() + static_cast<std::ptrdiff_t>(i); };
            std::merge(at(from), at(ends[k]), at(ends[k]), at(to), merged.begin() + static_cast<std::ptrdiff_t>(from),
                       leftOfBox);
            mergedEnds.push_back(to);
        }
        entries.swap(merged);
        ends.swap(mergedEnds);
    }
}

// Calls visit for every two entries whose use boxes meet within the point tolerance: sorted by
// the left side of their boxes, each use meets only those that begin before it ends.
template <class Visit> void sweepPairs(std::vector<SweepEntry>& entries, Visit visit)
{
    const double p = geo_point_tolerance();
    sortByLeft(entries);
    for (size_t i = 0; i < entries.size(); ++i) {
        const geo_bbox& bi = entries[i].box;
        for (size_t j = i + 1; j < entries.size() && entries[j].box.xmin <= bi.xmax + p; ++j) {
            const geo_bbox& bj = entries[j].box;
            if (bj.ymin <= bi.ymax + p && bj.ymax >= bi.ymin - p)
                visit(entries[i], entries[j]);
        }
    }
}

} // namespace

cam_isect_vertex* cam_isect_vertex_new(cam_edge_use* a, const geo_param* pa, cam_edge_use* b, const geo_param* pb,
                                       int kind, const geo_point* point)
{
    return vertexOfKind(a, pa, b, pb, kind, point, CAM_ISECT_INSERT_ORDERED);
}

int cam_isect_vertex_compare(const cam_isect_vertex* a, const cam_isect_vertex* b)
{
    return compareVertices(a, b);
}

cam_isect_vertex* cam_isect_vertex_new_last(cam_edge_use* use, const geo_param* param, int kind)
{
    if (!use || !param || !use->edge || !use->contour || !vertexList(use->contour))
        return nullptr;
    std::uint32_t own, other;
    kindFlags(kind, own, other);
    cam_isect_vertex* v = makeVertex(use, param, own, nullptr);
    if (v && !geo_list_append(use->contour->vertices, v)) {
        freeVertex(v);
        return nullptr;
    }
    return v;
}

namespace {

// With the tie rule, whether the new vertex goes before the existing one at its place: a plain
// vertex before one that is not, one whose stretch before is outside before one whose stretch
// before is on the material side.
bool goesBeforeAtPlace(const cam_isect_vertex* added, const cam_isect_vertex* existing)
{
    return (hasAny(added, CAM_ISECT_PLAIN) && !hasAny(existing, CAM_ISECT_PLAIN)) ||
           (hasAny(added, CAM_ISECT_BEFORE_OUT) && hasAny(existing, CAM_ISECT_BEFORE_IN));
}

// Puts the vertex into its contour's list as the mode asks.
bool insertVertex(cam_isect_vertex* vertex, int mode, bool tie)
{
    cam_contour* contour = vertex->use->contour;
    if (!vertexList(contour))
        return false;
    if (mode == CAM_ISECT_INSERT_FRONT || mode == CAM_ISECT_INSERT_BACK)
        return geo_list_push(contour->vertices, vertex, mode == CAM_ISECT_INSERT_FRONT) != nullptr;
    // Vertices come mostly in travel order: look from the back.
    geo_list_node* n = geo_node_next(contour->vertices);
    for (; n; n = geo_list_first(n)) {
        const auto* existing = dataOf<cam_isect_vertex>(n);
        const int order = compareVertices(vertex, existing);
        if (order > 0 || (order == 0 && !(tie && goesBeforeAtPlace(vertex, existing))))
            break;
    }
    return n ? geo_list_insert_after(contour->vertices, n, vertex) != nullptr
             : geo_list_push(contour->vertices, vertex, 1) != nullptr;
}

} // namespace

bool cam_isect_vertex_insert(cam_isect_vertex* vertex)
{
    return insertVertex(vertex, CAM_ISECT_INSERT_ORDERED, false);
}

cam_isect_vertex* cam_isect_vertex_new_flags(cam_edge_use* a, const geo_param* pa, std::uint32_t flagsA,
                                             const geo_point* pointA, cam_edge_use* b, const geo_param* pb,
                                             std::uint32_t flagsB, const geo_point* pointB, bool tie, int mode)
{
    if (!a || !pa || !a->edge || !a->contour || (b && (!pb || !b->edge || !b->contour)))
        return nullptr;
    cam_isect_vertex* v = makeVertex(a, pa, flagsA, pointA);
    if (!v)
        return nullptr;
    if (!insertVertex(v, mode, tie)) {
        freeVertex(v);
        return nullptr;
    }
    if (b) {
        cam_isect_vertex* w = makeVertex(b, pb, flagsB, pointB ? pointB : &v->point);
        if (w && insertVertex(w, mode, tie)) {
            v->partner = w;
            w->partner = v;
        } else
            freeVertex(w);
    }
    return v;
}

cam_isect_vertex* cam_isect_vertex_next(const geo_list_node* node)
{
    const geo_list_node* next = node ? geo_node_next(node) : nullptr;
    return next ? dataOf<cam_isect_vertex>(next) : nullptr;
}

void cam_isect_set_done(cam_isect_vertex* vertex, bool partner)
{
    vertex->flags |= CAM_ISECT_DONE;
    if (partner && vertex->partner)
        vertex->partner->flags |= CAM_ISECT_DONE;
}

void cam_isect_set_crossing(cam_isect_vertex* vertex)
{
    for (cam_isect_vertex* v : {vertex, vertex ? vertex->partner : nullptr})
        if (v)
            v->flags = (v->flags & ~CAM_ISECT_SIDES) | CAM_ISECT_PLAIN;
}

void cam_isect_set_side_flags(cam_isect_vertex* vertex, std::uint32_t sides)
{
    vertex->flags = (vertex->flags | sides) & ~std::uint32_t{CAM_ISECT_PLAIN};
}

void cam_isect_unlink_partner(cam_isect_vertex* vertex)
{
    if (vertex->partner)
        vertex->partner->partner = nullptr;
    vertex->partner = nullptr;
}

void cam_isect_remove(cam_isect_vertex* vertex)
{
    cam_contour* contour = vertex->use ? vertex->use->contour : nullptr;
    if (contour && contour->vertices)
        geo_list_remove_data(contour->vertices, vertex);
    cam_isect_unlink_partner(vertex);
    freeVertex(vertex);
}

bool cam_contour_has_done_vertices(const cam_contour* contour)
{
    for (geo_list_node* n = contour ? geo_list_first(contour->vertices) : nullptr; n; n = geo_node_next(n))
        if (dataOf<cam_isect_vertex>(n)->flags & CAM_ISECT_DONE)
            return true;
    return false;
}

void cam_contour_remove_done_vertices(cam_contour* contour, bool partners)
{
    if (!contour || !contour->vertices)
        return;
    // Most calls find nothing done: the walk over the partners tells so, and the second is spared.
    bool anyDone = !partners;
    // The partners on other contours, taken out of each contour's list in one walk over it (up to
    // the last of them) and freed in the order they were met.
    std::vector<cam_isect_vertex*> gone;
    std::unordered_set<const cam_isect_vertex*> goneSet;
    std::vector<std::pair<cam_contour*, int>> others; // with the number of its vertices to go
    std::unordered_map<const cam_contour*, size_t> otherPlace;
    if (partners)
        for (geo_list_node* n = geo_list_first(contour->vertices); n; n = geo_node_next(n)) {
            auto* v = dataOf<cam_isect_vertex>(n);
            if (!(v->flags & CAM_ISECT_DONE))
                continue;
            anyDone = true;
            if (!v->partner)
                continue;
            cam_isect_vertex* partner = v->partner;
            cam_contour* other = partner->use->contour;
            if (other == contour) {
                partner->flags |= CAM_ISECT_DONE;
                continue;
            }
            if (other && other->vertices) {
                const auto [at, added] = otherPlace.emplace(other, others.size());
                if (added)
                    others.push_back({other, 0});
                ++others[at->second].second;
            }
            gone.push_back(partner);
            goneSet.insert(partner);
            cam_isect_unlink_partner(partner);
        }
    for (auto [other, left] : others)
        for (geo_list_node* n = geo_list_first(other->vertices); n && left > 0;) {
            geo_list_node* next = geo_node_next(n);
            if (goneSet.count(dataOf<cam_isect_vertex>(n))) {
                geo_list_remove(other->vertices, n);
                --left;
            }
            n = next;
        }
    for (cam_isect_vertex* v : gone)
        freeVertex(v);
    if (!anyDone)
        return;
    geo_list_node* n = geo_list_first(contour->vertices);
    while (n) {
        geo_list_node* next = geo_node_next(n);
        auto* v = dataOf<cam_isect_vertex>(n);
        if (v->flags & CAM_ISECT_DONE) {
            geo_list_remove(contour->vertices, n);
            cam_isect_unlink_partner(v);
            freeVertex(v);
        }
        n = next;
    }
}

void cam_contour_clear_vertices(cam_contour* contour)
{
    if (!contour || !contour->vertices)
        return;
    // One walk: each vertex goes with its node.
    geo_list_delete_with(contour->vertices, releaseVertex);
    contour->vertices = nullptr;
}

void cam_region_clear_vertices(cam_region* region)
{
    if (!region)
        return;
    for (geo_list_node* n = geo_list_first(region->contours); n; n = geo_node_next(n))
        cam_contour_clear_vertices(dataOf<cam_contour>(n));
}

bool cam_isect_same_place(const cam_isect_vertex* a, const cam_isect_vertex* b, cam_use_cursor& uses)
{
    return nearPoint(a->point, b->point, geo_point_tolerance()) && (a->use == b->use || uses.next(a->use) == b->use);
}

bool cam_isect_same_place(const cam_isect_vertex* a, const cam_isect_vertex* b)
{
    cam_use_cursor uses(a->use->contour);
    return cam_isect_same_place(a, b, uses);
}

cam_isect_vertex* cam_isect_duplicate_choice(cam_isect_vertex* a, cam_isect_vertex* b)
{
    if (a->flags & CAM_ISECT_DONE)
        return a;
    if (b->flags & CAM_ISECT_DONE)
        return b;
    if (!(a->flags & CAM_ISECT_PLAIN))
        return (b->flags & CAM_ISECT_PLAIN) ? b : nullptr;
    if (!(b->flags & CAM_ISECT_PLAIN))
        return a;
    // Two plain vertices: the one at the seam of a list of contours goes.
    const cam_isect_vertex* p = a->partner;
    if (p) {
        const bool aFirst = cam_contour_first_use(a->use->contour) == a->use;
        const bool aLast = cam_contour_last_use(a->use->contour) == a->use;
        const bool pFirst = cam_contour_first_use(p->use->contour) == p->use;
        const bool pLast = cam_contour_last_use(p->use->contour) == p->use;
        if ((aFirst && pLast) || (aLast && pFirst))
            return a;
    }
    return b;
}

geo_point cam_edge_use_mid_between(const cam_edge_use* use, double t0, double t1)
{
    geo_param mid = {(t0 + t1) / 2, 0};
    geo_edge_param_span(use->edge, &mid);
    geo_point p = {0, 0};
    cam_edge_use_point_at(use, &mid, &p);
    return p;
}

namespace {

// cam_edge_uses_make_vertices, with the places of a and b when they are uses of one contour and
// the caller knows them.
// The vertex for one hit of a and b, unless the hit is none of the kinds that make one.
void makeHitVertex(cam_edge_use* a, cam_edge_use* b, const geo_hit& hit, int joint, const UsePlaces* places, int mode,
                   bool deepLens = false)
{
    if (const int kind = kindOfHit(a, b, hit, joint, places, deepLens)) {
        const geo_point p = {hit.x, hit.y};
        vertexOfKind(a, &hit.first, b, &hit.second, kind, &p, mode);
    }
}

// Whether two line uses run the same way.
bool sameWay(const cam_edge_use* a, const cam_edge_use* b)
{
    const auto* la = static_cast<const geo_line*>(a->edge->curve);
    const auto* lb = static_cast<const geo_line*>(b->edge->curve);
    const geo_point da = {la->x1 - la->x0, la->y1 - la->y0}, db = {lb->x1 - lb->x0, lb->y1 - lb->y0};
    return a->direction * b->direction * geo_vec_dot(&da, &db) > 0;
}

// mode: how the vertices go into their contours' lists (cam_isect_vertex_new_flags); slanted:
// two lines running the same way a little askew meet as crossing lines rather than share a
// stretch (geo_line_pair_askew_hit).
int makeVerticesOfUses(cam_edge_use* b, cam_edge_use* a, int joint, geo_list* scratch, const UsePlaces* places,
                       int mode = CAM_ISECT_INSERT_ORDERED, bool slanted = false)
{
    if (!a || !b || !a->edge || !b->edge || !scratch || a == b)
        return 0;
    // Two lines cross at most once: their hit needs no list, unless they overlap.
    if (a->edge->type == GEO_EDGE_LINE && b->edge->type == GEO_EDGE_LINE && !geo_list_count(scratch)) {
        geo_hit hit;
        int n = geo_line_pair_hit(a->edge, b->edge, &hit);
        if (n == GEO_COINCIDENT && slanted && sameWay(a, b))
            n = geo_line_pair_askew_hit(a->edge, b->edge, &hit);
        if (n == 1)
            makeHitVertex(a, b, hit, joint, places, mode);
        if (n != GEO_COINCIDENT)
            return n;
    }
    geo_edge_intersect(a->edge, b->edge, scratch);
    const int count = geo_list_count(scratch);
    const geo_hit* pending = nullptr; // the first end of a shared stretch
    bool deepWithLast = false; // h and the hit before it cross round a deep lens
    for (geo_list_node* n = geo_list_first(scratch); n; n = geo_node_next(n)) {
        const auto* h = dataOf<geo_hit>(n);
        const geo_list_node* next = geo_node_next(n);
        const bool deepWithNext = next && deepLensPair(a->edge, *h, *dataOf<geo_hit>(next), b->edge);
        const bool deepLens = deepWithLast || deepWithNext;
        deepWithLast = deepWithNext;
        if (h->order < 0 && !pending) {
            pending = h;
            continue;
        }
        if (h->order < 0) {
            makeOverlapPair(a, b, *pending, *h, mode);
            pending = nullptr;
            continue;
        }
        makeHitVertex(a, b, *h, joint, places, mode, deepLens);
    }
    if (pending)
        makeHitVertex(a, b, *pending, joint, places, mode);
    clearHits(scratch);
    return count;
}

// Whether the line use (its unit tangent t as travelled at the joint j, which it ends at when
// ending, else starts at) meets the circle about c through j nowhere but within the window of j:
// the circle's second crossing with the line lies at j + u t, off the use's side of j.
bool lineLeavesCircleAtJoint(const geo_point& j, const geo_point& t, const geo_point& c, bool ending, double window)
{
    const double u = -2 * ((j.x - c.x) * t.x + (j.y - c.y) * t.y);
    return ending ? u >= -window : u <= window;
}

// The use's start (end) as useStart (useEnd) gives it; a whole record's read as stored, the same
// but for the sign of a zero (wholeRecordEnds), which neither the distance nor the circle's
// test below sees.
geo_point jointEnd(const cam_edge_use* use, bool atStart)
{
    geo_point start, end;
    if (!wholeRecordEnds(use->edge, &start, &end))
        return atStart ? useStart(use) : useEnd(use);
    return (use->direction < 0) == atStart ? end : start;
}

// Whether two consecutive uses a, b of one contour, meeting at a's end and running on from it the
// same way, share no point but that joint: two lines, or a line and an arc whose circle the line
// crosses nowhere else on its own side of the joint. Such a pair gives no vertex, and finding
// that out without intersecting them spares the joint of nearly every pair of neighbours a
// sweep meets. Other pairs (arcs meeting arcs, reversals, curves) are left to the intersection.
bool touchesOnlyAtJoint(const cam_edge_use* a, const cam_edge_use* b)
{
    const int ta = a->edge->type, tb = b->edge->type;
    const bool lineA = ta == GEO_EDGE_LINE, lineB = tb == GEO_EDGE_LINE;
    if (!(lineA || ta == GEO_EDGE_ARC) || !(lineB || tb == GEO_EDGE_ARC) || (!lineA && !lineB))
        return false;
    // Nearly every pair is a line and an arc: a line's unit tangent comes from its record.
    const geo_point j = jointEnd(a, false);
    geo_point t1, t2;
    if (!nearPoint(j, jointEnd(b, true), geo_point_tolerance()) || !unitTangent(a, false, &t1) ||
        !unitTangent(b, true, &t2) || !(geo_vec_dot(&t1, &t2) > 0))
        return false;
    if (lineA && lineB)
        return true;
    const cam_edge_use* arc = lineA ? b : a;
    geo_point c;
    if (arcOf(arc->edge)->degenerate || !geo_edge_arc_center(arc->edge, &c))
        return false;
    return lineLeavesCircleAtJoint(j, lineA ? t1 : t2, c, lineA, kJointWindow * geo_numeric_tolerance());
}

} // namespace

int cam_edge_uses_make_vertices(cam_edge_use* b, cam_edge_use* a, int joint, geo_list* scratch)
{
    return makeVerticesOfUses(b, a, joint, scratch, nullptr);
}

int cam_contour_intersect_contour(cam_contour* a, cam_contour* b, int joint, geo_list* scratch, int mode)
{
    if (!a || !b || !scratch)
        return 0;
    const double p = geo_point_tolerance();
    if (!geo_bbox_overlap_margin(&a->box, &b->box, kBoxMargin * p))
        return 0;
    std::vector<SweepEntry> entries;
    const int useCount = geo_list_count(a->uses);
    for (int side = 0; side < (a == b ? 1 : 2); ++side) {
        int index = 0;
        for (geo_list_node* n = geo_list_first((side ? b : a)->uses); n; n = geo_node_next(n), ++index) {
            auto* use = dataOf<cam_edge_use>(n);
            if (use->edge && geo_bbox_overlap_margin(&use->edge->box, &(side ? a : b)->box, p))
                entries.emplace_back(use, side, index);
        }
    }
    int hits = 0;
    sweepPairs(entries, [&](const SweepEntry& x, const SweepEntry& y) {
        if (a != b && x.contour == y.contour)
            return;
        // A's use first: of one contour, the earlier one.
        const bool xFirst = a == b ? x.index < y.index : x.contour == 0;
        const SweepEntry& ea = xFirst ? x : y;
        const SweepEntry& eb = xFirst ? y : x;
        const UsePlaces places = {ea.index, eb.index, useCount};
        hits += makeVerticesOfUses(eb.use, ea.use, joint, scratch, a == b ? &places : nullptr, mode);
    });
    return hits;
}

int cam_contour_intersect_region(cam_contour* contour, const cam_region* region, geo_list* scratch)
{
    int hits = 0;
    for (geo_list_node* n = geo_list_first(region ? region->contours : nullptr); n; n = geo_node_next(n))
        hits += cam_contour_intersect_contour(contour, dataOf<cam_contour>(n), 0, scratch);
    return hits;
}

bool cam_edge_is_horizontal_line(const geo_edge* edge)
{
    geo_point a, b;
    return edge && edge->type == GEO_EDGE_LINE && geo_edge_point_at(edge, &edge->start, &a) &&
           geo_edge_point_at(edge, &edge->end, &b) && std::fabs(a.y - b.y) <= geo_point_tolerance();
}

bool cam_contours_make_vertices(geo_list* contours, bool self, bool closed, bool slanted)
{
    geo_list* scratch = geo_list_new();
    if (!scratch)
        return false;
    const double p = geo_point_tolerance();
    std::vector<cam_contour*> list;
    for (geo_list_node* i = geo_list_first(contours); i; i = geo_node_next(i))
        list.push_back(dataOf<cam_contour>(i));
    const int count = static_cast<int>(list.size());
    geo_point firstStart, lastEnd;
    const bool seam = count > 1 &&
                      (closed || (cam_contour_start_point(list.front(), &firstStart) &&
                                  cam_contour_end_point(list.back(), &lastEnd) && nearPoint(firstStart, lastEnd, p)));
    // The uses of all contours in one sweep: each pair of contours meets only where their uses do.
    // Only open contours have ends that join the next one. Both are found in one walk over the
    // contours, which takes each contour's records in once.
    std::vector<SweepEntry> entries;
    std::vector<int> useCounts;
    std::vector<bool> joinsNext(list.size(), false);
    geo_point end = {0, 0}; // of the contour before, where it is open and has one
    bool endKnown = false;
    for (int c = 0; c < count; ++c) {
        geo_point start;
        if (endKnown)
            joinsNext[c - 1] = cam_contour_start_point(list[c], &start) && nearPoint(end, start, p);
        endKnown = !list[c]->closed && cam_contour_end_point(list[c], &end);
        useCounts.push_back(geo_list_count(list[c]->uses));
        int index = 0;
        for (geo_list_node* n = geo_list_first(list[c]->uses); n; n = geo_node_next(n), ++index)
            if (dataOf<cam_edge_use>(n)->edge)
                entries.emplace_back(dataOf<cam_edge_use>(n), c, index);
    }
    sweepPairs(entries, [&](const SweepEntry& x, const SweepEntry& y) {
        if (x.contour == y.contour && !self)
            return;
        // The use of the earlier contour first; of one contour, the earlier use.
        const bool xFirst = x.contour != y.contour ? x.contour < y.contour : x.index < y.index;
        const SweepEntry& ea = xFirst ? x : y;
        const SweepEntry& eb = xFirst ? y : x;
        int joint = 0;
        if (eb.contour == ea.contour + 1 && joinsNext[ea.contour])
            joint |= CAM_JOINT_A_TO_B;
        if (seam && ea.contour == 0 && eb.contour == count - 1)
            joint |= CAM_JOINT_B_TO_A;
        const UsePlaces places = {ea.index, eb.index, useCounts[ea.contour]};
        if (ea.contour == eb.contour) {
            const UsePlaces back = places.swapped();
            const bool aThenB = follows(ea.use, eb.use, &places), bThenA = follows(eb.use, ea.use, &back);
            // Two uses making up a closed contour meet at both their joints.
            if (aThenB != bThenA && touchesOnlyAtJoint(aThenB ? ea.use : eb.use, aThenB ? eb.use : ea.use))
                return;
        }
        makeVerticesOfUses(eb.use, ea.use, joint, scratch, ea.contour == eb.contour ? &places : nullptr,
                           CAM_ISECT_INSERT_ORDERED, slanted);
    });
    geo_list_delete(scratch);
    return true;
}
