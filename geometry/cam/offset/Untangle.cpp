#include "geometry/cam/offset/Untangle.h"

#include "geometry/cam/combine/Combine.h"
#include "geometry/cam/combine/TangentJoins.h"
#include "geometry/cam/model/ContourEdits.h"
#include "geometry/cam/model/IsectRecords.h"
#include "geometry/cam/model/NodeData.h"
#include "geometry/cam/offset/OffsetResults.h"
#include "geometry/cam/model/UseHelpers.h"
#include "geometry/kernel/EdgeOperations.h"
#include "geometry/kernel/Point.h"
#include "geometry/kernel/Tolerance.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

namespace {

// Two vertices about a joint of consecutive uses closer than this (in numeric tolerances) are
// one crossing found on both uses ...
constexpr double kNearPair = 10;
// ... also away from the joint where the uses go straight on: below this cross product of their
// unit tangents.
constexpr double kNearPairAngle = 0.005729577951308231;
// Open loops meeting within this many point tolerances, with this cross product of their unit
// tangents at most, continue one another.
constexpr double kTangentMerge = 1000;

bool nearStart(const cam_edge_use* use, double t)
{
    return std::fabs(t - cam_edge_use_start_param(use).t) <= geo_numeric_tolerance();
}

bool nearEnd(const cam_edge_use* use, double t)
{
    return std::fabs(t - cam_edge_use_end_param(use).t) <= geo_numeric_tolerance();
}

bool isCap(const cam_edge_use* use)
{
    return use && (use->flags & CAM_USE_CAP);
}

geo_point unitTangentOrZero(const cam_edge_use* use, bool atStart)
{
    geo_point t = {0, 0};
    if (atStart)
        cam_edge_use_start_tangent(use, &t);
    else
        cam_edge_use_end_tangent(use, &t);
    geo_vec_normalize(&t, &t);
    return t;
}

// Whether two vertices of one contour are one crossing found on both sides of a joint: on
// consecutive uses, very near each other and the joint, or about a joint where the contour goes
// straight on.
bool isNearPair(const cam_isect_vertex* a, const cam_isect_vertex* b)
{
    // Finding a use's neighbour walks its contour's list: the cheap tests go first.
    const double limit = kNearPair * geo_numeric_tolerance();
    if (a->use == b->use || geo_point_dist(&a->point, &b->point) >= limit)
        return false;
    const cam_edge_use* earlier = cam_edge_use_next(a->use) == b->use   ? a->use
                                  : cam_edge_use_next(b->use) == a->use ? b->use
                                                                        : nullptr;
    if (!earlier)
        return false;
    geo_point joint;
    cam_edge_use_end_point(earlier, &joint);
    if (geo_point_dist(&a->point, &joint) <= limit)
        return true;
    const geo_point t1 = unitTangentOrZero(earlier, false), t2 = unitTangentOrZero(cam_edge_use_next(earlier), true);
    return geo_vec_dot(&t1, &t2) > 0 && std::fabs(geo_vec_cross(&t1, &t2)) < kNearPairAngle;
}

// Whether of two vertices at one place a ends or begins a stretch shared with another raw
// contour and b does not: where a raw contour turns onto (or off) a shared stretch, the crossing
// found at its joint is that stretch's end seen from a neighbouring use, and its crossing sign
// says nothing about the sides. The shared stretch's mark stays; the crossing goes.
bool keepsOverlap(const cam_isect_vertex* a, const cam_isect_vertex* b)
{
    constexpr std::uint32_t overlap =
        CAM_ISECT_SAME_START | CAM_ISECT_SAME_END | CAM_ISECT_OPPOSITE_START | CAM_ISECT_OPPOSITE_END;
    return hasAny(a, overlap) && !hasAny(b, overlap);
}

// The last vertex of the list on the use, not at its end (the mirror: the first, not at its
// start); null when none is.
const cam_isect_vertex* innerVertexOn(const cam_contour* contour, const cam_edge_use* use, bool last)
{
    const cam_isect_vertex* found = nullptr;
    for (geo_list_node* n = geo_list_first(contour->vertices); n; n = geo_node_next(n)) {
        const auto* v = dataOf<cam_isect_vertex>(n);
        if (v->use != use || (last ? nearEnd(use, v->param.t) : nearStart(use, v->param.t)))
            continue;
        found = v;
        if (!last)
            break;
    }
    return found;
}

// The sample of a stretch running from one vertex (or use end) to the other, following the
// contour one way. The code reads in the "before" sense: back reads backwards, forward on.
struct Walk {
    bool back; // sampling the stretch before the vertex
    bool atNear(const cam_edge_use* u, double t) const { return back ? nearStart(u, t) : nearEnd(u, t); }
    bool atFar(const cam_edge_use* u, double t) const { return back ? nearEnd(u, t) : nearStart(u, t); }
    double nearParam(const cam_edge_use* u) const
    {
        return back ? cam_edge_use_start_param(u).t : cam_edge_use_end_param(u).t;
    }
    double farParam(const cam_edge_use* u) const
    {
        return back ? cam_edge_use_end_param(u).t : cam_edge_use_start_param(u).t;
    }
    cam_edge_use* toward(const cam_edge_use* u) const { return back ? cam_edge_use_prev(u) : cam_edge_use_next(u); }
    cam_edge_use* away(const cam_edge_use* u) const { return back ? cam_edge_use_next(u) : cam_edge_use_prev(u); }
    cam_edge_use* endUse(const cam_contour* c) const
    {
        return back ? cam_contour_first_use(c) : cam_contour_last_use(c);
    }
    cam_edge_use* otherEndUse(const cam_contour* c) const
    {
        return back ? cam_contour_last_use(c) : cam_contour_first_use(c);
    }
    geo_list_node* neighbour(const geo_list_node* n) const
    {
        return back ? cam_isect_prev_distinct(n) : cam_isect_next_distinct(n);
    }

    bool sample(const geo_list_node* node, geo_point* out) const
    {
        const auto* v = dataOf<cam_isect_vertex>(node);
        const cam_edge_use* u = v->use;
        const cam_contour* c = u->contour;
        double tv = v->param.t;
        if (const geo_list_node* wn = neighbour(node)) {
            const auto* w = dataOf<cam_isect_vertex>(wn);
            if (atNear(u, tv)) {
                u = toward(u);
                if (!u)
                    return false;
                tv = farParam(u);
            }
            const cam_edge_use* wu = w->use;
            double tw = w->param.t;
            if (atFar(wu, tw) && away(wu)) {
                wu = away(wu);
                tw = nearParam(wu);
            }
            if (wu == u)
                *out = cam_edge_use_mid_between(u, tw, tv);
            else if (back)
                cam_edge_use_start_point(u, out);
            else
                cam_edge_use_end_point(u, out);
            return true;
        }
        if (!atNear(u, tv)) {
            *out = cam_edge_use_mid_between(u, nearParam(u), tv);
            return true;
        }
        if (u == endUse(c)) {
            if (!c->closed)
                return false;
            // Round the seam: the stretch after the last vertex on the other end use.
            const cam_edge_use* o = otherEndUse(c);
            const cam_isect_vertex* inner = innerVertexOn(c, o, back);
            *out = inner && inner != v ? cam_edge_use_mid_between(o, inner->param.t, farParam(o)) : wholeUseMiddle(o);
            return true;
        }
        const cam_edge_use* next = toward(u);
        if (!next)
            return false;
        *out = wholeUseMiddle(next);
        return true;
    }
};

// Whether every raw offset use lies at the distance from its own stretch of the source, so that
// whatever lies on its source's side of it is nearer the source: not so for the lines of sharp or
// square corners, nor for the bridges where the distance changes.
bool crossingsExact(const cam_offset_options* options)
{
    return !options || (options->corner_mode == CAM_CORNER_MODE_ROUND && !geo_list_count(options->overrides));
}

// Whether the vertex and its partner both sit at joints of their uses: where the raw offset
// touches itself at a point (two join arcs between the same two corners shrunk to points), the
// tangents there give the crossing a sign that says nothing about the sides.
bool touchesAtJoints(const cam_isect_vertex* v)
{
    auto atJoint = [](const cam_isect_vertex* x) {
        return x && (nearStart(x->use, x->param.t) || nearEnd(x->use, x->param.t));
    };
    return atJoint(v) && atJoint(v->partner);
}

// The validity of the stretch on one side of the vertex: CAM_OFFSET_SIDE_*.
int offsetSide(const geo_list_node* node, bool before, const cam_nearest_uses& source, double d,
               const cam_offset_options* options)
{
    const auto* v = dataOf<cam_isect_vertex>(node);
    const std::uint32_t invalid = before ? CAM_ISECT_BEFORE_IN : CAM_ISECT_AFTER_IN;
    const std::uint32_t valid = before ? CAM_ISECT_BEFORE_OUT : CAM_ISECT_AFTER_OUT;
    // A crossing's sign tells only that the side nearer the crossed contour's source is invalid,
    // and that only where every raw use is an exact offset (round corners, one distance): the
    // other side is valid unless something else of the source comes nearer still, as where the
    // raw offset overlaps itself twice. Such a side is tested like any other.
    if (hasAny(v, invalid) && crossingsExact(options) && !touchesAtJoints(v))
        return CAM_OFFSET_SIDE_INVALID;
    const int known = hasAny(v, valid)     ? CAM_OFFSET_SIDE_VALID
                      : hasAny(v, invalid) ? CAM_OFFSET_SIDE_INVALID
                                           : CAM_OFFSET_SIDE_UNKNOWN;
    // The caps round the ends of an open source are joins about its end points (a crossing on
    // one is tested like any other: another cap may come nearer the source). Finding a use's
    // neighbours walks its contour: asked only where it decides.
    auto onCap = [v] {
        return isCap(v->use) || (nearStart(v->use, v->param.t) && isCap(cam_edge_use_prev(v->use))) ||
               (nearEnd(v->use, v->param.t) && isCap(cam_edge_use_next(v->use)));
    };
    if (known == CAM_OFFSET_SIDE_UNKNOWN && before && onCap())
        return CAM_OFFSET_SIDE_VALID;
    geo_point sample;
    if (!Walk{before}.sample(node, &sample))
        return known;
    return cam_offset_point_is_valid(source, d, options, &sample, v->use) ? CAM_OFFSET_SIDE_VALID
                                                                         : CAM_OFFSET_SIDE_INVALID;
}

void storeSide(cam_isect_vertex* v, int side, bool before)
{
    if (side != CAM_OFFSET_SIDE_UNKNOWN)
        v->flags &= ~(before ? CAM_ISECT_BEFORE_IN | CAM_ISECT_BEFORE_OUT : CAM_ISECT_AFTER_IN | CAM_ISECT_AFTER_OUT);
    if (side == CAM_OFFSET_SIDE_INVALID)
        cam_isect_set_side_flags(v, before ? CAM_ISECT_BEFORE_IN : CAM_ISECT_AFTER_IN);
    else if (side == CAM_OFFSET_SIDE_VALID)
        cam_isect_set_side_flags(v, before ? CAM_ISECT_BEFORE_OUT : CAM_ISECT_AFTER_OUT);
}

bool pointValid(const cam_edge_use* use, bool atStart, const cam_nearest_uses& source, double d,
                const cam_offset_options* options)
{
    geo_point p;
    if (!(atStart ? cam_edge_use_start_point(use, &p) : cam_edge_use_end_point(use, &p)))
        return false;
    return cam_offset_point_is_valid(source, d, options, &p, use);
}

// The vertex at one end of the contour's offset stretches: the list's first (last) vertex when
// it sits there already and stays (no vertex is made: null), else a new one, valid as known
// (when not null) or as tested, or, unasked, invalid until askEnds settles it. A vertex done
// there goes before the pieces are taken: the stretch to the end would close nowhere, as where
// a raw arc and the nearly tangent line after it touch at their joint.
cam_isect_vertex* addEndVertex(cam_contour* contour, cam_edge_use* use, bool atStart, const cam_nearest_uses& source,
                               double d, const cam_offset_options* options, const bool* known, bool unasked)
{
    const geo_param at = atStart ? cam_edge_use_start_param(use) : cam_edge_use_end_param(use);
    auto* v = static_cast<cam_isect_vertex*>(atStart ? geo_list_first_data(contour->vertices)
                                                      : geo_list_last_data(contour->vertices));
    if (v && !hasAny(v, CAM_ISECT_DONE) && v->use == use && std::fabs(v->param.t - at.t) <= geo_numeric_tolerance())
        return nullptr;
    const bool valid = known ? *known : !unasked && pointValid(use, atStart, source, d, options);
    const int kind = atStart ? (valid ? 16 : CAM_ISECT_KIND_OUT_IN) : (valid ? 4 : CAM_ISECT_KIND_IN_OUT);
    if (atStart)
        return cam_isect_vertex_new(use, &at, nullptr, nullptr, kind, nullptr);
    return cam_isect_vertex_new_last(use, &at, kind);
}

// The end vertices of a raw contour made without their questions (null where none was made so).
struct UnaskedEnds {
    cam_contour* contour;
    cam_isect_vertex* start;
    cam_isect_vertex* end;
};

UnaskedEnds addEndVertices(cam_contour* contour, const cam_nearest_uses& source, double d,
                           const cam_offset_options* options, bool unasked)
{
    cam_edge_use* first = cam_contour_first_use(contour);
    cam_edge_use* last = cam_contour_last_use(contour);
    if (!first || !last)
        return {contour, nullptr, nullptr};
    // A raw contour that crosses nothing and ends where it starts is valid or invalid as a
    // whole: its end is as valid as its start, which it shares.
    geo_point start, end;
    const bool whole = !geo_list_count(contour->vertices) && cam_edge_use_start_point(first, &start) &&
                       cam_edge_use_end_point(last, &end) && geo_point_dist(&start, &end) <= geo_point_tolerance();
    const bool startValid = whole && pointValid(first, true, source, d, options);
    const bool* known = whole ? &startValid : nullptr;
    cam_isect_vertex* a = addEndVertex(contour, first, true, source, d, options, known, unasked);
    cam_isect_vertex* b = addEndVertex(contour, last, false, source, d, options, known, unasked);
    return {contour, whole ? nullptr : a, whole ? nullptr : b};
}

// Asks the questions of a contour's unasked end vertices, once its vertices are settled, where
// the answers can matter. A stretch is kept only where neither of its vertices marks it invalid:
// where the vertex next to an end (of those that stay) marks their stretch so, the end's answer
// could keep nothing, and the end keeps the invalid mark it was made with. The raw offsets of
// short edges turning in cross near their ends, and the ends past those crossings lie within the
// point tolerance of the distance, where a search covers its whole reach: most of those
// questions go.
void askEnds(const UnaskedEnds& ends, const cam_nearest_uses& source, double d, const cam_offset_options* options)
{
    // The vertices next to the ends among those that stay (the done ones go before the pieces are
    // taken); the start vertex has its place at the front, the end vertex at the back.
    const cam_isect_vertex *previous = nullptr, *beforeStart = nullptr, *afterStart = nullptr, *beforeEnd = nullptr;
    for (geo_list_node* n = geo_list_first(ends.contour->vertices); n; n = geo_node_next(n)) {
        const auto* v = dataOf<cam_isect_vertex>(n);
        if (hasAny(v, CAM_ISECT_DONE))
            continue;
        if (ends.start && previous == ends.start)
            afterStart = v;
        if (v == ends.start)
            beforeStart = previous;
        if (v == ends.end)
            beforeEnd = previous;
        previous = v;
    }
    // An end vertex bears one mark of each side, so turning them all over makes it valid.
    auto ask = [&](cam_isect_vertex* v, bool atStart) {
        if (pointValid(v->use, atStart, source, d, options))
            v->flags ^= CAM_ISECT_SIDES;
    };
    // The start decides first: with no vertex between them, the end's mark is not yet its own.
    if (ends.start && (beforeStart || !afterStart || afterStart == ends.end || !hasAny(afterStart, CAM_ISECT_BEFORE_IN)))
        ask(ends.start, true);
    if (ends.end && !(beforeEnd && hasAny(beforeEnd, CAM_ISECT_AFTER_IN)))
        ask(ends.end, false);
}

// Parts the vertex from its partner, which stays or goes on its own.
void unpair(cam_isect_vertex* v)
{
    if (v->partner)
        v->partner->partner = nullptr;
    v->partner = nullptr;
}

// The middle of the longest of the parts of uses a stretch runs along, from vertex a on to
// vertex b (on a later use of the contour, or on a's).
geo_point stretchMiddle(const cam_isect_vertex* a, const cam_isect_vertex* b)
{
    geo_point middle = a->point;
    double longest = -1;
    int left = geo_list_count(a->use->contour->uses);
    for (const cam_edge_use* u = a->use; u && left-- > 0; u = cam_edge_use_next(u)) {
        const geo_param from = u == a->use ? a->param : cam_edge_use_start_param(u);
        const geo_param to = u == b->use ? b->param : cam_edge_use_end_param(u);
        if (const double length = cam_edge_use_length(u, &from, &to); length > longest) {
            longest = length;
            middle = cam_edge_use_mid_between(u, from.t, to.t);
        }
        if (u == b->use)
            break;
    }
    return middle;
}

// Whether the stretch from an end vertex of the contour to the vertex beside it, which goes as
// done, runs inside the distance. Once the crossings along a raw contour go (their sides alike),
// the stretch from its end runs on to the next vertex that stays, and its end's question alone
// decides it: where a region is thinner than twice the distance, the raw offsets run past the
// region's far side and end there at the distance from it, though nothing between them keeps it.
// The stretch is asked about away from both ends: the sides of the done vertex were sampled
// next to it, and a short use at the end lies about as far off as the end itself.
//
// Where the done vertex found both its sides valid, its side toward the end was sampled on its
// own use only, past a joint where the stretch turns valid: the join arc about the tip of a dent
// in an island's side keeps the distance only at its end, where the raw offset of the side goes
// on and the raw offset of the dent comes to touch it. The vertex then stays, without its
// partner, its side toward the end invalid.
bool invalidBesideDone(const cam_isect_vertex* end, bool atStart, const cam_nearest_uses& source, double d,
                       const cam_offset_options* options)
{
    // The start vertex has its place at the front of the list, the end vertex at the back.
    const geo_list* vertices = end ? end->use->contour->vertices : nullptr;
    const geo_list_node* node = atStart ? geo_list_first(vertices) : geo_node_next(vertices);
    if (!node || geo_node_data(node) != end)
        return false;
    const geo_list_node* beside = atStart ? cam_isect_next_distinct(node) : cam_isect_prev_distinct(node);
    auto* done = dataOf<cam_isect_vertex>(beside);
    if (!done || !hasAny(done, CAM_ISECT_DONE))
        return false;
    const geo_point middle = atStart ? stretchMiddle(end, done) : stretchMiddle(done, end);
    if (cam_offset_point_is_valid(source, d, options, &middle, end->use))
        return false;
    if (hasAny(done, CAM_ISECT_BEFORE_OUT) && hasAny(done, CAM_ISECT_AFTER_OUT)) {
        unpair(done);
        done->flags &= ~CAM_ISECT_DONE;
        storeSide(done, CAM_OFFSET_SIDE_INVALID, atStart);
    }
    return true;
}

// Collects the contour's valid stretches as pieces and empties its vertex list.
void takePieces(cam_contour* contour, cam_isect_pieces* pieces)
{
    cam_isect_collect_pieces(contour, cam_piece_pred_offset, pieces);
    cam_contour_clear_vertices(contour);
}

// Whether a vertex of the contour is partner to a done one.
bool partnersDone(const cam_contour* contour)
{
    for (geo_list_node* n = geo_list_first(contour->vertices); n; n = geo_node_next(n)) {
        const cam_isect_vertex* partner = dataOf<cam_isect_vertex>(n)->partner;
        if (partner && hasAny(partner, CAM_ISECT_DONE))
            return true;
    }
    return false;
}

// The first vertex stepping from the node's that lies at a different place.
geo_list_node* distinctFrom(const geo_list_node* vertex, geo_list_node* (*step)(const geo_list_node*))
{
    const auto* v = dataOf<cam_isect_vertex>(vertex);
    for (geo_list_node* n = step(vertex); n; n = step(n))
        if (cam_isect_vertex_compare(dataOf<cam_isect_vertex>(n), v) != 0)
            return n;
    return nullptr;
}

// Whether the vertex and its partner are a plain crossing of two stretches: not the end of a
// shared stretch, nor marked done.
bool plainCrossing(const cam_isect_vertex* v)
{
    constexpr std::uint32_t marks =
        CAM_ISECT_SAME_START | CAM_ISECT_SAME_END | CAM_ISECT_OPPOSITE_START | CAM_ISECT_OPPOSITE_END | CAM_ISECT_DONE;
    return v->partner && !hasAny(v, marks) && !hasAny(v->partner, marks);
}

// Where every raw use is an exact offset, a stretch between two crossings keeps the distance
// all along or nowhere, so at a crossing as many valid stretches leave as arrive: the crossing
// point itself is valid or not. The samples, weighed within the point tolerance, can say
// otherwise where raw uses run within the tolerance of each other over whole stretches (about
// the centres of curvature of a finely divided outline, and where its offset's two branches meet
// past them); a piece would then start where none ends, and the loop dead-end or close across
// a gap. At such a crossing the valid stretches go: the exact rule that kept the others out
// rules these out too. Each one dropped is weighed again at its other end. Crossings beside
// another at their place, or at a contour's first or last vertex, are left as they are. True
// when a stretch was dropped.
bool matchCrossingSides(geo_list* raw)
{
    struct Place {
        const std::vector<cam_isect_vertex*>* list;
        std::size_t index;
    };
    std::vector<std::vector<cam_isect_vertex*>> lists;
    std::size_t count = 0;
    for (geo_list_node* c = geo_list_first(raw); c; c = geo_node_next(c)) {
        lists.emplace_back();
        for (geo_list_node* n = geo_list_first(dataOf<cam_contour>(c)->vertices); n; n = geo_node_next(n))
            lists.back().push_back(dataOf<cam_isect_vertex>(n));
        count += lists.back().size();
    }
    std::unordered_map<const cam_isect_vertex*, Place> places;
    places.reserve(count);
    std::vector<const cam_isect_vertex*> pending;
    pending.reserve(count);
    for (const auto& list : lists)
        for (std::size_t k = 0; k < list.size(); ++k) {
            places.emplace(list[k], Place{&list, k});
            pending.push_back(list[k]);
        }
    // The vertex at the other end of the stretch before (after) the one at the place; null
    // where the list ends or that vertex shares the place. A vertex done goes before the pieces
    // are taken, and the stretch runs on past it: judged by its marks (it has none of a side),
    // the stretch from a contour's first crossing, done, to a crossing that mattered passed for
    // invalid, and the valid stretch leaving the partner there was dropped with it (the small
    // region a POCKET ring keeps between an island flush with the wall and two islands meeting at
    // a corner was lost, and the ring's offset failed).
    auto stretchEnd = [](const Place& at, bool before) -> cam_isect_vertex* {
        const auto& list = *at.list;
        for (std::size_t k = at.index; before ? k > 0 : k + 1 < list.size();) {
            k = before ? k - 1 : k + 1;
            cam_isect_vertex* other = list[k];
            if (!hasAny(other, CAM_ISECT_DONE))
                return cam_isect_vertex_compare(other, list[at.index]) == 0 ? nullptr : other;
        }
        return nullptr;
    };
    bool dropped = false;
    // Each round either finds a crossing matched or drops at least one valid stretch for good.
    while (!pending.empty()) {
        const cam_isect_vertex* next = pending.back();
        pending.pop_back();
        if (!plainCrossing(next))
            continue;
        const auto own = places.find(next), partner = places.find(next->partner);
        if (own == places.end() || partner == places.end())
            continue;
        cam_isect_vertex* ends[2][2]; // [vertex, partner][before, after]
        const Place* at[2] = {&own->second, &partner->second};
        bool valid[2][2];
        bool inner = true;
        for (int k = 0; k < 2; ++k)
            for (int side = 0; side < 2; ++side)
                inner = (ends[k][side] = stretchEnd(*at[k], side == 0)) != nullptr && inner;
        if (!inner)
            continue;
        for (int k = 0; k < 2; ++k) {
            cam_isect_vertex* v = (*at[k]->list)[at[k]->index];
            valid[k][0] = cam_piece_pred_offset(ends[k][0], v);
            valid[k][1] = cam_piece_pred_offset(v, ends[k][1]);
        }
        if (valid[0][0] + valid[1][0] == valid[0][1] + valid[1][1])
            continue;
        for (int k = 0; k < 2; ++k)
            for (int side = 0; side < 2; ++side)
                if (valid[k][side]) {
                    storeSide((*at[k]->list)[at[k]->index], CAM_OFFSET_SIDE_INVALID, side == 0);
                    pending.push_back(ends[k][side]);
                    dropped = true;
                }
    }
    return dropped;
}

// Whether another vertex of the contour stands at the node's place: the stretch between them is
// too short to sample, and the sides found at either are those of the stretches beyond both.
bool sharesPlace(const geo_list_node* vertex)
{
    const auto* v = dataOf<cam_isect_vertex>(vertex);
    for (const geo_list_node* n : {geo_list_first(vertex), geo_node_next(vertex)})
        if (n && cam_isect_vertex_compare(dataOf<cam_isect_vertex>(n), v) == 0)
            return true;
    return false;
}

// Whether the partner of the vertex, judged on its own contour, keeps the distance on one side
// and not on the other.
bool partnerSidesDiffer(const cam_isect_vertex* v, const cam_nearest_uses& source, double d,
                        const cam_offset_options* options)
{
    const cam_isect_vertex* partner = v->partner;
    const geo_list_node* node =
        partner && !hasAny(partner, CAM_ISECT_DONE) ? geo_list_find(partner->use->contour->vertices, partner) : nullptr;
    if (!node)
        return false;
    const int before = offsetSide(node, true, source, d, options);
    const int after = offsetSide(node, false, source, d, options);
    return before != CAM_OFFSET_SIDE_UNKNOWN && after != CAM_OFFSET_SIDE_UNKNOWN && before != after;
}

} // namespace

geo_list_node* cam_isect_prev_distinct(const geo_list_node* vertex)
{
    return distinctFrom(vertex, geo_list_first);
}

geo_list_node* cam_isect_next_distinct(const geo_list_node* vertex)
{
    return distinctFrom(vertex, geo_node_next);
}

bool cam_isect_sample_before(const geo_list_node* vertex, geo_point* sample)
{
    return vertex && sample && Walk{true}.sample(vertex, sample);
}

bool cam_isect_sample_after(const geo_list_node* vertex, geo_point* sample)
{
    return vertex && sample && Walk{false}.sample(vertex, sample);
}

bool cam_contour_settle_offset_vertices(cam_contour* contour)
{
    if (!contour || !contour->vertices)
        return false;
    bool changed = false;
    for (geo_list_node* n = geo_list_first(contour->vertices); n && geo_node_next(n); n = geo_node_next(n)) {
        auto* a = dataOf<cam_isect_vertex>(n);
        auto* b = dataOf<cam_isect_vertex>(geo_node_next(n));
        if (!hasAny(a, CAM_ISECT_DONE) && !hasAny(b, CAM_ISECT_DONE) && isNearPair(a, b)) {
            cam_isect_set_done(keepsOverlap(a, b) ? b : a, true);
            changed = true;
        }
    }
    for (geo_list_node* n = geo_list_first(contour->vertices); n && geo_node_next(n); n = geo_node_next(n)) {
        auto* a = dataOf<cam_isect_vertex>(n);
        auto* b = dataOf<cam_isect_vertex>(geo_node_next(n));
        if (hasAny(a, CAM_ISECT_DONE) || !cam_isect_same_place(a, b))
            continue;
        cam_isect_vertex* drop = keepsOverlap(a, b)   ? b
                                 : keepsOverlap(b, a) ? a
                                                      : cam_isect_duplicate_choice(a, b);
        if (drop && !hasAny(drop, CAM_ISECT_DONE)) {
            cam_isect_set_done(drop, true);
            changed = true;
        }
    }
    cam_contour_remove_done_vertices(contour, true);
    return changed;
}

void cam_isect_classify_offset(geo_list_node* vertex, const cam_nearest_uses& source, double d,
                               const cam_offset_options* options)
{
    auto* v = dataOf<cam_isect_vertex>(vertex);
    if (hasAny(v, CAM_ISECT_DONE))
        return;
    // Of a stretch two raw contours share running the same way, one copy is kept: the partner's
    // marks turn into those of a stretch that only bounds what lies before and after it.
    // The kept copy's free side is decided as the partner's would be: where two shared stretches
    // of this contour follow each other (consecutive raw uses running on within the point
    // tolerance of each other, overlapping at both ends), nothing else decides the stretch between.
    if (hasAny(v, CAM_ISECT_SAME_START | CAM_ISECT_SAME_END)) {
        const bool start = hasAny(v, CAM_ISECT_SAME_START);
        if (v->partner)
            v->partner->flags = start ? CAM_ISECT_OPPOSITE_START : CAM_ISECT_OPPOSITE_END;
        storeSide(v, offsetSide(vertex, start, source, d, options), start);
        return;
    }
    if (hasAny(v, CAM_ISECT_OPPOSITE_START)) {
        storeSide(v, offsetSide(vertex, true, source, d, options), true);
        return;
    }
    if (hasAny(v, CAM_ISECT_OPPOSITE_END)) {
        storeSide(v, offsetSide(vertex, false, source, d, options), false);
        return;
    }
    const cam_contour* contour = v->use->contour;
    if (contour->closed && geo_list_count(contour->vertices) == 1) {
        cam_isect_set_done(v, true);
        return;
    }
    const int before = offsetSide(vertex, true, source, d, options);
    const int after = offsetSide(vertex, false, source, d, options);
    storeSide(v, before, true);
    storeSide(v, after, false);
    if (before == CAM_OFFSET_SIDE_UNKNOWN || before != after)
        return;
    // Where three raw contours cross within the tolerance, the stretch of one between its two
    // crossings, too short to sample, may be all the offset keeps of it: a corner where the
    // offset turns from one of the others to the third. Its crossings then seem to cross nothing
    // that matters, but a partner whose own sides differ turns there from a valid stretch to an
    // invalid one: it stays, without this vertex, for the loop to turn there.
    if (sharesPlace(vertex) && partnerSidesDiffer(v, source, d, options)) {
        unpair(v);
        cam_isect_set_done(v, false);
        return;
    }
    cam_isect_set_done(v, true);
}

void cam_contour_add_offset_end_vertices(cam_contour* contour, const cam_nearest_uses& source, double d,
                                         const cam_offset_options* options)
{
    addEndVertices(contour, source, d, options, false);
}

bool cam_piece_pred_offset(const cam_isect_vertex* v, const cam_isect_vertex* w)
{
    if (v->use == w->use && std::fabs(v->param.t - w->param.t) <= geo_numeric_tolerance())
        return false;
    // A side found invalid at either end (a shared stretch's mark samples its free side too)
    // rules the stretch between out.
    if (hasAny(v, CAM_ISECT_AFTER_IN) || hasAny(w, CAM_ISECT_BEFORE_IN))
        return false;
    const bool leaves = hasAny(v, CAM_ISECT_AFTER_OUT);
    const bool arrives = hasAny(w, CAM_ISECT_BEFORE_OUT);
    return (leaves && (arrives || hasAny(w, CAM_ISECT_SAME_START | CAM_ISECT_OPPOSITE_START))) ||
           (arrives && hasAny(v, CAM_ISECT_SAME_END | CAM_ISECT_OPPOSITE_END)) ||
           (hasAny(v, CAM_ISECT_SAME_START) && hasAny(w, CAM_ISECT_SAME_END));
}

void cam_contours_untangle(const cam_contour* source, double d, const cam_offset_options* options, geo_list* raw)
{
    cam_contours_untangle(cam_nearest_uses(source), d, options, raw);
}

void cam_contours_untangle(const cam_nearest_uses& near, double d, const cam_offset_options* options, geo_list* raw,
                           bool crossesNothing, cam_offset_early_pieces* early, bool matchSides)
{
    const cam_contour* source = near.contour();
    if (!source || !raw || (!crossesNothing && !cam_contours_make_vertices(raw, true, source->closed, true)))
        return;
    // Each raw contour asks about its ends or its vertices, each vertex about its sides.
    int questions = 0;
    for (geo_list_node* c = geo_list_first(raw); c; c = geo_node_next(c)) {
        auto* contour = dataOf<cam_contour>(c);
        // Every pass that changes something removes a vertex.
        const int passes = geo_list_count(contour->vertices) + 1;
        for (int k = 0; k < passes && cam_contour_settle_offset_vertices(contour); ++k) {
        }
        questions += geo_list_count(contour->vertices) + 1;
    }
    near.expectQuestions(questions);
    for (geo_list_node* c = geo_list_first(raw); c; c = geo_node_next(c)) {
        const auto* contour = dataOf<cam_contour>(c);
        for (geo_list_node* n = geo_list_first(contour->vertices); n; n = geo_node_next(n))
            cam_isect_classify_offset(n, near, d, options);
    }
    if (matchSides && crossingsExact(options) && matchCrossingSides(raw) && early)
        early->sidesMatched = true;
    // From here on nothing marks a vertex done, and a contour's removal reaches another contour
    // only through the partners of its own done vertices: a contour with none, found so while its
    // end vertices have just brought its list near, is one the removal would leave as it is. The
    // others go through it in their order once every contour has its end vertices. The removal
    // changes no vertex of a contour with none done nor partner to one: such a contour's vertices
    // are settled, and its pieces taken while at hand when asked.
    // The end vertices are asked about once their contours' vertices are settled.
    std::vector<cam_contour*> withDone;
    std::vector<UnaskedEnds> unsettled;
    for (geo_list_node* c = geo_list_first(raw); c; c = geo_node_next(c)) {
        auto* contour = dataOf<cam_contour>(c);
        UnaskedEnds ends = addEndVertices(contour, near, d, options, true);
        const bool done = cam_contour_has_done_vertices(contour);
        if (done) {
            withDone.push_back(contour);
            // An end whose stretch runs inside the distance keeps the invalid mark it was made with.
            if (invalidBesideDone(ends.start, true, near, d, options))
                ends.start = nullptr;
            if (invalidBesideDone(ends.end, false, near, d, options))
                ends.end = nullptr;
        }
        if (!early || done || partnersDone(contour)) {
            unsettled.push_back(ends);
            if (early)
                early->ranges.push_back({-1, -1});
            continue;
        }
        askEnds(ends, near, d, options);
        const auto begin = static_cast<long>(early->pieces.items.size());
        takePieces(contour, &early->pieces);
        early->ranges.push_back({begin, static_cast<long>(early->pieces.items.size())});
    }
    for (cam_contour* contour : withDone)
        cam_contour_remove_done_vertices(contour, true);
    for (const UnaskedEnds& ends : unsettled)
        askEnds(ends, near, d, options);
}

geo_list* cam_contours_offset_to_loops(geo_list* contours, geo_list* out, bool takeUses,
                                       cam_known_orientations* known, cam_offset_early_pieces* early)
{
    if (!out)
        out = geo_list_new();
    if (!out)
        return out;
    // A piece holds its ends by value, and no later contour's pieces look at a vertex's partner:
    // each contour's vertices go as soon as its pieces are collected, while they are at hand.
    // The early pieces are taken over whole where every contour's are among them.
    const std::size_t count = static_cast<std::size_t>(geo_list_count(contours));
    const bool allEarly = early && early->ranges.size() == count &&
                          std::none_of(early->ranges.begin(), early->ranges.end(),
                                       [](const cam_offset_early_pieces::Range& r) { return r.begin < 0; });
    cam_isect_pieces pieces;
    if (allEarly)
        pieces = std::move(early->pieces);
    std::size_t k = 0;
    for (geo_list_node* c = geo_list_first(contours); c && !allEarly; c = geo_node_next(c), ++k) {
        if (!early || k >= early->ranges.size() || early->ranges[k].begin < 0) {
            takePieces(dataOf<cam_contour>(c), &pieces);
            continue;
        }
        for (long i = early->ranges[k].begin; i < early->ranges[k].end; ++i)
            pieces.add(early->pieces.items[static_cast<std::size_t>(i)]);
    }
    geo_list_node* before = geo_node_next(out);
    cam_loops_from_pieces(&pieces, out, takeUses, known);
    const double merge = kTangentMerge * geo_point_tolerance();
    cam_contours_merge_tangent_joins(before ? geo_node_next(before) : geo_list_first(out), out, merge, merge);
    return out;
}
