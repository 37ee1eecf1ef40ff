// Splitting the two operands of a boolean into pieces: cleaning, snapping onto each other,
// cutting every edge at its crossings with the other region and dropping the stretches two
// contours of one operand share.
#include "geometry/cam/boolean/BoolContext.h"
#include "geometry/cam/model/NodeData.h"

#include "geometry/cam/boolean/Snapping.h"
#include "geometry/cam/model/UseBoxes.h"
#include "geometry/cam/model/UseHelpers.h"
#include "geometry/kernel/EdgeIntersection.h"
#include "geometry/kernel/LineArcIntersection.h"
#include "geometry/kernel/EdgeOperations.h"
#include "geometry/kernel/Memory.h"
#include "geometry/kernel/Tolerance.h"

#include <algorithm>
#include <initializer_list>
#include <limits>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace {

// In numeric tolerances: edges shorter than this are removed before snapping; edges and
// joints this close to the other outline are snapped onto it; pieces no longer than
// kShortPiece are dropped.
constexpr double kTinyEdge = 100;
constexpr double kSnapDistance = 10;
// Near-tangent crossings this close are one touch: the stretch between them, cut once more,
// could leave two pieces no longer than kShortPiece.
constexpr double kCloseTouch = 2 * kShortPiece;
// In numeric tolerances: a touch beside an edge's end whose two edges keep this close up to
// the end is cut at the end alone, which shifts the outline by no more than this.
constexpr double kTightTouch = 0.01;
// In numeric tolerances, as radians: an outline passing a joint within the point tolerance runs
// along it where it turns from the uses on both sides by no more than this.
constexpr double kAlongTurn = 10;

// Edge parameters at which each use is cut.
using CutMap = std::unordered_map<const cam_edge_use*, std::vector<double>>;
using UseSet = std::unordered_set<const cam_edge_use*>;

// The point halfway between two parameters of the edge, and its parameter; false where it strays
// from the point halfway between their points by more than the limit (a pair across the edge's
// seam).
bool midwayParam(const geo_edge* edge, const geo_param& p, const geo_param& q, const geo_point& middle, double limit,
                 geo_param* mid, geo_point* at)
{
    *mid = {0.5 * (p.t + q.t), 0};
    geo_edge_param_span(edge, mid);
    return geo_edge_point_at(edge, mid, at) && geo_point_dist(at, &middle) <= limit;
}

// Turns each pair of crossings close to a tangency into one tangency halfway between them where
// they lie within the limit of each other or the lens between them is no deeper than the numeric
// tolerance. The stretch between such crossings stays within the point tolerance of the other
// edge; as a piece of its own it could be kept on one side while a third curve touching there too
// cuts the other side's stretch into two pieces dropped as short, leaving a gap in the other
// outline. Farther apart (at the kernel's default tolerance the crossings of a side tangent to a
// round hole lie a few e-9 apart, about the square root of the rounding times the radius), the
// pieces between are kept, but a third curve touching there too (a second round hole touching the
// first at the side) crosses the side at its own pair: the side is cut four times, the holes
// twice each, and the slivers between cannot all pair up, so a loop through the touch is left
// open.
void mergeCloseTouches(const geo_edge* first, const geo_edge* second, geo_list* hits, double limit)
{
    for (geo_list_node* n = geo_list_first(hits); n && geo_node_next(n); n = geo_node_next(n)) {
        auto* h = dataOf<geo_hit>(n);
        geo_list_node* next = geo_node_next(n);
        auto* h2 = dataOf<geo_hit>(next);
        if (h->near_tangent != GEO_NEAR_TANGENT_PAIR || h2->near_tangent != GEO_NEAR_TANGENT_PAIR)
            continue;
        const geo_point p = {h->x, h->y}, q = {h2->x, h2->y};
        const double apart = geo_point_dist(&p, &q);
        if (!(apart <= limit) && !(midwayGap(first, h->first.t, h2->first.t, second) <= geo_numeric_tolerance()))
            continue;
        geo_point middle, onFirstAt, onSecondAt;
        geo_point_mid(&p, &q, &middle);
        geo_param onFirst, onSecond;
        if (!midwayParam(first, h->first, h2->first, middle, std::max(limit, apart), &onFirst, &onFirstAt) ||
            !midwayParam(second, h->second, h2->second, middle, std::max(limit, apart), &onSecond, &onSecondAt))
            continue;
        geo_point_mid(&onFirstAt, &onSecondAt, &middle);
        *h = {middle.x, middle.y, h->quality, onFirst, onSecond, GEO_HIT_TANGENCY, 0};
        geo_free_data(h2);
        geo_list_remove(hits, next);
    }
}

// Calls hit(use, other, hit record) for every hit between a use of the region and a use of
// the boxes near it that pair(use, other) accepts; close near-tangent pairs come as one.
// met(use, other) hears of every such pair that meets (hits or coincides).
template <class Pair, class Hit, class Met>
void hitsNear(const cam_region* region, const cam_use_boxes& boxes, geo_list* scratch, Pair pair, Hit hit, Met met)
{
    for (geo_list_node* c = geo_list_first(region->contours); c; c = geo_node_next(c))
        for (geo_list_node* n = geo_list_first(dataOf<cam_contour>(c)->uses); n; n = geo_node_next(n)) {
            const auto* use = dataOf<cam_edge_use>(n);
            if (!use->edge)
                continue;
            boxes.near(use->edge->box, geo_point_tolerance(), [&](const cam_edge_use* other) {
                if (!pair(use, other))
                    return;
                if (geo_edge_intersect(use->edge, other->edge, scratch) != 0)
                    met(use, other);
                mergeCloseTouches(use->edge, other->edge, scratch, kCloseTouch * geo_numeric_tolerance());
                for (geo_list_node* h = geo_list_first(scratch); h; h = geo_node_next(h))
                    hit(use, other, *dataOf<geo_hit>(h));
                geo_list_for_each(scratch, geo_free_data);
                geo_list_clear(scratch);
            });
        }
}

// A tangency, or a crossing close to one: the edges touch rather than cross.
bool isTouch(const geo_hit& h)
{
    return h.order > GEO_HIT_CROSSING || (h.order == GEO_HIT_CROSSING && h.near_tangent);
}

// A cut of one of two touching edges beside an end of the other.
struct TouchCut {
    bool onFirst;
    double param;
    bool tight;
    geo_point end; // the other's end
};

// Where a tangent or near-tangent hit lies in the stretch over which the two edges touch, the
// cuts beside the ends of the edges that lie in it too: the parameter on the other edge beside
// such an end, where the touch is cut instead of at the hit. The kernel places such a hit
// anywhere in the stretch, and a cut there would leave a sliver between the hit and the end, a
// piece of the touch that the boolean keeps or drops as on the other outline although it belongs
// with its own neighbours (a hole's sliver dropped left the hole open). The end nearest the hit
// is taken, and the other edge's nearest where the two lie on either side of the hit, neither at
// it (both outlines have a joint at the touch, as two round holes touching), so that the sliver
// between them has a partner on both. Tight when the edges keep within kTightTouch of each
// other up to the end, where the cut moves there; otherwise both edges are cut at the hit as
// well, and the other beside the end gives the sliver a partner. None when there is no such end.
// The edges keep together from the hit to the end where they do at the middle: a tangency's gap
// grows towards the end.
std::vector<TouchCut> touchEnds(const geo_edge* first, const geo_edge* second, const geo_hit& h)
{
    if (!isTouch(h))
        return {};
    const geo_point hit = {h.x, h.y};
    std::optional<TouchCut> nearest[2]; // beside the first's ends, beside the second's
    double best[2] = {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity()};
    for (const bool endOfFirst : {true, false}) {
        const geo_edge* own = endOfFirst ? first : second;
        const geo_edge* other = endOfFirst ? second : first;
        const double from = endOfFirst ? h.first.t : h.second.t;
        const int side = endOfFirst ? 0 : 1;
        for (const double end : {own->start.t, own->end.t}) {
            geo_param endParam = {end, 0}, foot;
            geo_edge_param_span(own, &endParam);
            geo_point p, q;
            if (!geo_edge_point_at(own, &endParam, &p) || !(geo_point_dist(&p, &hit) < best[side]) ||
                !geo_edge_project_point(other, &p, &foot, &q) || geo_point_dist(&p, &q) > geo_point_tolerance() ||
                !keepsNearMidway(own, from, end, other))
                continue;
            best[side] = geo_point_dist(&p, &hit);
            nearest[side] = TouchCut{!endOfFirst, foot.t,
                                     std::max(geo_point_dist(&p, &q), midwayGap(own, from, end, other)) <=
                                         kTightTouch * geo_numeric_tolerance(),
                                     p};
        }
    }
    std::vector<TouchCut> found;
    const int closer = best[0] <= best[1] ? 0 : 1;
    if (!nearest[closer])
        return found;
    found.push_back(*nearest[closer]);
    if (const auto& across = nearest[1 - closer]; across && best[closer] > geo_numeric_tolerance()) {
        geo_point toCloser, toAcross;
        geo_vec_sub(&nearest[closer]->end, &hit, &toCloser);
        geo_vec_sub(&across->end, &hit, &toAcross);
        if (geo_vec_dot(&toCloser, &toAcross) < 0)
            found.push_back(*across);
    }
    return found;
}

// Adds the cuts touches made on one operand's uses to every use of the other operand (indexed in
// to) passing within the point tolerance of them: a third contour touching one of two coinciding
// stretches cuts it, and the other must be cut there too, or the sliver the touch cuts off has no
// partner on the other operand, stays with neither its own outline nor the other, and the contour
// it belongs to does not close (a hole tangent to another hole at a joint, less a copy of that
// hole, lost both). The kernel need not find the two meeting: a side tangent to two round holes
// where they touch runs along an arc of the one that begins a few tolerances beside the touch
// and was not cut at the other's joint there. A crossing third contour cuts both itself.
void shareTouchCuts(const CutMap& touches, const cam_use_boxes& to, CutMap& cuts)
{
    const double tol = geo_point_tolerance();
    for (const auto& [from, at] : touches)
        for (const double t : at) {
            geo_param param = {t, 0};
            geo_edge_param_span(from->edge, &param);
            geo_point p;
            if (!geo_edge_point_at(from->edge, &param, &p))
                continue;
            const geo_bbox box = {p.x, p.y, p.x, p.y};
            to.near(box, tol, [&](const cam_edge_use* use) {
                geo_param foot;
                geo_point q;
                if (geo_edge_project_point(use->edge, &p, &foot, &q) && geo_point_dist(&p, &q) <= tol)
                    cuts[use].push_back(foot.t);
            });
        }
}

// The hit with each parameter at the foot of the hit's point on its edge, where the two edges'
// points at the kernel's parameters lie farther apart than the point tolerance. Two sides
// crossing at an angle of 1.6e-12 keep within the default tolerance of each other along a whole
// unit, and the kernel put the crossing's parameters 3.3e-8 apart along them: the operands were
// cut apart by that much, the piece of one between the two cuts had no partner, no loop closed
// through the crossing, and the difference lost two islands flush along a side.
geo_hit cutAtOnePoint(const geo_edge* first, const geo_edge* second, const geo_hit& h)
{
    geo_point a, b;
    if (!geo_edge_point_at(first, &h.first, &a) || !geo_edge_point_at(second, &h.second, &b) ||
        geo_point_dist(&a, &b) <= geo_point_tolerance())
        return h;
    const geo_point at = {h.x, h.y};
    geo_hit moved = h;
    geo_point foot;
    if (!geo_edge_project_point(first, &at, &moved.first, &foot) || !geo_edge_project_point(second, &at, &moved.second, &foot))
        return h;
    return moved;
}

// Intersects every use of a with the uses of b (indexed in ofB) near it, once per pair, and
// files each hit as a cut of both (a touch beside an edge's end as a cut beside that end): the
// two operands are cut at the same crossings even where the kernel would find a crossing from
// one side and miss it from the other, and where either runs along the other at a touch's cuts.
// The uses of both that meet the other region go to meeting.
CutMap cutsOf(const cam_region* a, const cam_use_boxes& ofA, const cam_use_boxes& ofB, geo_list* scratch,
              UseSet& meeting)
{
    CutMap cuts, touchesOfA, touchesOfB;
    hitsNear(
        a, ofB, scratch, [](const cam_edge_use*, const cam_edge_use*) { return true; },
        [&](const cam_edge_use* use, const cam_edge_use* other, const geo_hit& found) {
            const geo_hit h = cutAtOnePoint(use->edge, other->edge, found);
            const bool touch = isTouch(h);
            CutMap& madeOnA = touch ? touchesOfA : cuts;
            CutMap& madeOnB = touch ? touchesOfB : cuts;
            const std::vector<TouchCut> ends = touchEnds(use->edge, other->edge, h);
            for (const TouchCut& c : ends)
                (c.onFirst ? madeOnA[use] : madeOnB[other]).push_back(c.param);
            if (!ends.empty() && std::all_of(ends.begin(), ends.end(), [](const TouchCut& c) { return c.tight; }))
                return;
            madeOnA[use].push_back(h.first.t);
            madeOnB[other].push_back(h.second.t);
        },
        [&](const cam_edge_use* use, const cam_edge_use* other) {
            meeting.insert(use);
            meeting.insert(other);
        });
    shareTouchCuts(touchesOfA, ofB, cuts);
    shareTouchCuts(touchesOfB, ofA, cuts);
    for (const CutMap* touches : {&touchesOfA, &touchesOfB})
        for (const auto& [use, at] : *touches) {
            std::vector<double>& all = cuts[use];
            all.insert(all.end(), at.begin(), at.end());
        }
    return cuts;
}

// Cuts the uses of the region's contours that run along another contour of the region where
// the common stretch begins and ends, and files them in shared: an island flush with the wall
// or with another island. The index of the region's uses is made here unless given.
void sharedStretchCuts(const cam_region* region, std::optional<cam_use_boxes>& boxes, geo_list* scratch,
                       CutMap& cuts, UseSet& shared)
{
    if (geo_list_count(region->contours) < 2)
        return;
    hitsNear(
        region, boxes ? *boxes : boxes.emplace(region, false), scratch,
        // Each pair of uses of two contours once.
        [](const cam_edge_use* use, const cam_edge_use* other) { return other->contour != use->contour && use < other; },
        [&](const cam_edge_use* use, const cam_edge_use* other, const geo_hit& h) {
            if (h.order >= 0)
                return;
            cuts[use].push_back(h.first.t);
            cuts[other].push_back(h.second.t);
            shared.insert(use);
            shared.insert(other);
        },
        [](const cam_edge_use*, const cam_edge_use*) {});
}

// The piece's start and end as its source use travels.
void travelEnds(const cam_bool_piece* piece, geo_point* start, geo_point* end)
{
    geo_edge_start_point(piece->edge, start);
    geo_edge_end_point(piece->edge, end);
    if (piece->source_use->direction < 0)
        std::swap(*start, *end);
}

// Drops the pieces of shared uses that another contour of the same region runs back along:
// the two bound nothing between them (the wall and the island flush with it are one notched
// outline, two islands sharing a side one hole).
void cancelShared(cam_bool_context* own, const UseSet& shared, double tol)
{
    if (shared.empty())
        return;
    struct Candidate {
        geo_list_node* node;
        geo_point start, end, middle;
        bool gone;
    };
    std::vector<Candidate> candidates;
    for (geo_list_node* n = geo_list_first(own->pieces); n; n = geo_node_next(n)) {
        const auto* piece = dataOf<cam_bool_piece>(n);
        if (!shared.count(piece->source_use))
            continue;
        Candidate c = {n, {}, {}, {}, false};
        travelEnds(piece, &c.start, &c.end);
        geo_param mid;
        if (geo_edge_mid_param(piece->edge, &mid) && geo_edge_point_at(piece->edge, &mid, &c.middle))
            candidates.push_back(c);
    }
    for (size_t i = 0; i < candidates.size(); ++i)
        for (size_t j = i + 1; j < candidates.size() && !candidates[i].gone; ++j) {
            Candidate &a = candidates[i], &b = candidates[j];
            if (b.gone || dataOf<cam_bool_piece>(a.node)->source_use->contour ==
                              dataOf<cam_bool_piece>(b.node)->source_use->contour)
                continue;
            if (geo_point_dist(&a.start, &b.end) <= tol && geo_point_dist(&a.end, &b.start) <= tol &&
                geo_point_dist(&a.middle, &b.middle) <= tol)
                a.gone = b.gone = true;
        }
    for (const Candidate& c : candidates)
        if (c.gone) {
            cam_bool_piece_drop(geo_node_data(c.node));
            geo_list_remove(own->pieces, c.node);
        }
}

// Whether each use of the list, or a use beside it (the last and the first taken as neighbours),
// meets the other region: the kernel may find a touch at a joint with one of its two uses only.
// A byte a use, read once each.
std::vector<char> nearMeeting(const std::vector<cam_edge_use*>& uses, const UseSet& meeting)
{
    const size_t count = uses.size();
    std::vector<char> meets(count), near(count);
    if (meeting.empty())
        return near;
    for (size_t i = 0; i < count; ++i)
        meets[i] = meeting.count(uses[i]) != 0;
    for (size_t i = 0; i < count; ++i)
        near[i] = meets[i] || meets[(i + 1) % count] || meets[(i + count - 1) % count];
    return near;
}

// Whether the point lies within the point tolerance of a use among the boxes; with tangents,
// of one running along each of them there (turned from it by no more than the turn).
bool nearOutline(const cam_use_boxes& boxes, const geo_point& p, std::initializer_list<geo_point> tangents = {},
                 double turn = 0)
{
    const double tol = geo_point_tolerance();
    bool near = false;
    boxes.near({p.x, p.y, p.x, p.y}, tol, [&](const cam_edge_use* use) {
        geo_param foot;
        geo_point q, along;
        if (near || !geo_edge_project_point(use->edge, &p, &foot, &q) || geo_point_dist(&p, &q) > tol)
            return;
        near = tangents.size() == 0 ||
               (geo_edge_tangent_at(use->edge, &foot, &along) && geo_vec_normalize(&along, &along) &&
                std::all_of(tangents.begin(), tangents.end(),
                            [&](const geo_point& t) { return std::fabs(geo_vec_cross(&t, &along)) <= turn; }));
    });
    return near;
}

// The joints of the region's contours, beside a use that meets the other region, where the
// other outline runs along the contour on both sides, each as a cut of the use after it: the
// other outline must be cut there too (shareTouchCuts), or the pieces along each other do not
// pair up. The other outline runs along both uses where their middles lie within the point
// tolerance of it, or along the joint where it passes that near and turns from neither use
// there by more than kAlongTurn (or the point tolerance over an arc's radius). A side bent
// 1.3e-13 off the other's side at a joint (at the default tolerance) met it in a crossing before
// the joint and ran along it from there: the other side was cut at the crossing alone, its piece
// ran along both of this side's pieces and paired with one, and the other was left out of the
// difference, which lost the loop through it; a circle's joint in the stretch of it that another
// outline's arc shares left the one arc along two pieces, which came out on either side of it.
// A joint of two arcs beside a tangent touch lies as near, but the arcs leave the other outline.
CutMap jointsAlong(const cam_region* region, const UseSet& meeting, const cam_use_boxes& other)
{
    CutMap joints;
    for (geo_list_node* c = geo_list_first(region->contours); c; c = geo_node_next(c)) {
        const std::vector<cam_edge_use*> uses = dataFrom<cam_edge_use>(geo_list_first(dataOf<cam_contour>(c)->uses));
        const std::vector<char> near = nearMeeting(uses, meeting);
        std::vector<signed char> along(uses.size(), -1); // unknown until asked
        const auto runsAlong = [&](size_t k) {
            if (along[k] < 0) {
                geo_param mid;
                geo_point middle;
                along[k] = uses[k]->edge && geo_edge_mid_param(uses[k]->edge, &mid) &&
                           geo_edge_point_at(uses[k]->edge, &mid, &middle) && nearOutline(other, middle);
            }
            return along[k] != 0;
        };
        // Snapping moves an arc's points by up to the point tolerance, which turns its ends by up
        // to that over its radius.
        const auto alongJoint = [&](const cam_edge_use* before, const cam_edge_use* after) {
            geo_point joint, in, out;
            double turn = kAlongTurn * geo_numeric_tolerance(), radius;
            for (const cam_edge_use* use : {before, after})
                if (geo_edge_arc_radius(use->edge, &radius) && radius > 0)
                    turn = std::max(turn, geo_point_tolerance() / radius);
            return cam_edge_use_start_point(after, &joint) && cam_edge_use_end_tangent(before, &in) &&
                   cam_edge_use_start_tangent(after, &out) && geo_vec_normalize(&in, &in) &&
                   geo_vec_normalize(&out, &out) && nearOutline(other, joint, {in, out}, turn);
        };
        for (size_t k = 0; k < uses.size(); ++k) {
            const size_t before = (k + uses.size() - 1) % uses.size();
            if ((near[k] || near[before]) && before != k && uses[k]->edge && uses[before]->edge &&
                ((runsAlong(k) && runsAlong(before)) || alongJoint(uses[before], uses[k])))
                joints[uses[k]].push_back(cam_edge_use_start_param(uses[k]).t);
        }
    }
    return joints;
}

// A stretch of a use between two of its cuts, about to become a piece.
struct Stretch {
    cam_edge_use* use;
    geo_param from, to;
    geo_edge* edge; // the piece's edge where kept, else null
    int run;
    bool whole;
    bool kept; // made, and longer than a short piece
};

// The stretch's start or end as its use travels; false where it cannot be evaluated.
bool travelEnd(const Stretch& s, bool atStart, geo_point* p)
{
    return geo_edge_point_at(s.use->edge, atStart == (s.use->direction >= 0) ? &s.from : &s.to, p);
}

// A piece standing for a run of short stretches that follow each other along the contour: a
// line from the run's start to its end as the first stretch's use travels.
struct Chord {
    size_t at; // the stretch, by its index, after which the chord's piece is filed
    const Stretch* first;
    geo_edge* edge;
};

// The runs of stretches no longer than the limit that follow each other along the contour (in
// order, the indexes of its stretches as it travels) whose first start and last end lie farther
// apart than the limit, each as one line. Each dropped alone leaves a gap no wider than itself,
// which the result's pieces chain across; dropped together they would leave the contour open,
// and the classification of the other operand's pieces against it would see through the gap (an
// island's corner a few tolerances into the other region, its two sides there too short to be
// cut off, the other region's side across it longer: both the island and the other region were
// lost). The line lies within the short stretches' length of them.
std::vector<Chord> shortRunChords(const std::vector<Stretch>& stretches, const std::vector<size_t>& order, double limit)
{
    std::vector<Chord> chords;
    const size_t count = order.size();
    size_t first = 0;
    while (first < count && !stretches[order[first]].kept)
        ++first;
    if (first == count)
        return chords;
    std::vector<size_t> run;
    geo_point start{}, end{};
    const auto settle = [&] {
        if (run.size() > 1 && travelEnd(stretches[run.front()], true, &start) &&
            travelEnd(stretches[run.back()], false, &end) && geo_point_dist(&start, &end) > limit) {
            const Stretch& front = stretches[run.front()];
            geo_edge* edge =
                front.use->direction < 0 ? geo_edge_new_line(&end, &start) : geo_edge_new_line(&start, &end);
            if (edge)
                chords.push_back({*std::min_element(run.begin(), run.end()), &front, edge});
        }
        run.clear();
    };
    for (size_t k = 1; k <= count; ++k) {
        const size_t i = order[(first + k) % count];
        geo_point a, b;
        // A stretch that could not be made though longer than the limit ends a run as well.
        if (stretches[i].kept || !travelEnd(stretches[i], true, &a) || !travelEnd(stretches[i], false, &b) ||
            geo_point_dist(&a, &b) > limit)
            settle();
        else
            run.push_back(i);
    }
    std::sort(chords.begin(), chords.end(), [](const Chord& a, const Chord& b) { return a.at < b.at; });
    return chords;
}

// Files a piece of the context's, or frees an edge that is not a whole use's when it cannot.
void addPiece(cam_bool_context* own, cam_edge_use* use, geo_edge* edge, int run, bool whole)
{
    cam_bool_piece* piece = cam_bool_piece_new(own, use, edge, run, whole);
    if (piece && geo_list_append(own->pieces, piece))
        return;
    // Out of memory: a whole use keeps its edge.
    if (piece)
        piece->edge = nullptr;
    if (!whole)
        geo_edge_free(edge);
}

// Cuts each use of the context's region at its cuts; every stretch between two cuts longer than
// the limit becomes a piece, and so does each chord shortRunChords draws. The uses that neither
// meet the other region nor lie beside one that does make runs along their contour, each ending
// at such a use or at a joint open by more than the gap: the other outline crosses the contour
// nowhere along a run, so its pieces lie on one side of it. The pieces of the other uses are
// classified alone.
void cut(cam_bool_context* own, CutMap& cuts, const UseSet& meeting, double shortPiece, double gap)
{
    std::vector<double> bounds;
    std::vector<Stretch> stretches;
    std::vector<size_t> order;
    for (geo_list_node* c = geo_list_first(own->region->contours); c; c = geo_node_next(c)) {
        const std::vector<cam_edge_use*> uses = dataFrom<cam_edge_use>(geo_list_first(dataOf<cam_contour>(c)->uses));
        const std::vector<char> alone = nearMeeting(uses, meeting);
        int run = kAloneRun;
        geo_point last{};
        stretches.clear();
        order.clear();
        for (size_t k = 0; k < uses.size(); ++k) {
            cam_edge_use* use = uses[k];
            geo_point start{}, end{};
            if (!use->edge || alone[k] || !cam_edge_use_start_point(use, &start) || !cam_edge_use_end_point(use, &end))
                run = kAloneRun;
            else if (run == kAloneRun || !(geo_point_dist(&last, &start) <= gap))
                run = own->runs++;
            last = end;
            if (!use->edge)
                continue;
            bounds.assign(1, use->edge->start.t);
            if (const auto found = cuts.find(use); found != cuts.end()) {
                std::vector<double>& at = found->second;
                std::sort(at.begin(), at.end());
                for (double t : at)
                    if (t > use->edge->start.t && t < use->edge->end.t)
                        bounds.push_back(t);
            }
            bounds.push_back(use->edge->end.t);
            // A use cut nowhere is one piece, which takes the use's edge over (the region is
            // the boolean's own copy).
            const bool whole = bounds.size() == 2;
            const size_t firstOfUse = stretches.size();
            for (size_t i = 0; i + 1 < bounds.size(); ++i) {
                geo_param from = {bounds[i], 0}, to = {bounds[i + 1], 0};
                geo_edge_param_span(use->edge, &from);
                geo_edge_param_span(use->edge, &to);
                geo_edge* edge = !whole ? geo_edge_copy_between(use->edge, &from, &to)
                                 : use->edge->curve ? use->edge
                                                    : nullptr;
                const bool kept = edge && geo_edge_length(edge) > shortPiece;
                if (edge && !kept && !whole)
                    geo_edge_free(edge);
                stretches.push_back({use, from, to, kept ? edge : nullptr, run, whole, kept});
            }
            const size_t made = stretches.size() - firstOfUse;
            for (size_t i = 0; i < made; ++i)
                order.push_back(use->direction < 0 ? firstOfUse + made - 1 - i : firstOfUse + i);
        }
        const std::vector<Chord> chords = shortRunChords(stretches, order, shortPiece);
        auto chord = chords.begin();
        for (size_t i = 0; i < stretches.size(); ++i) {
            const Stretch& s = stretches[i];
            if (s.kept)
                addPiece(own, s.use, s.edge, s.run, s.whole);
            for (; chord != chords.end() && chord->at == i; ++chord)
                addPiece(own, chord->first->use, chord->edge, chord->first->run, false);
        }
    }
}

} // namespace

void cam_bool_split(cam_bool_context* a, cam_bool_context* b, bool apart)
{
    if (!a || !a->region || (b ? !b->region : !apart))
        return;
    const double tol = geo_numeric_tolerance();
    cam_region_remove_tiny_edges(a->region, kTinyEdge * tol);
    if (b)
        cam_region_remove_tiny_edges(b->region, kTinyEdge * tol);
    // The indexes of the regions' uses, made again only where a snap moved something.
    std::optional<cam_use_boxes> boxesA, boxesB;
    if (!apart) {
        boxesA.emplace(a->region, false);
        cam_region_snap_edges(b->region, *boxesA, kSnapDistance * tol);
        // Snapping a leaves b as it is: one index of b's uses serves both.
        boxesB.emplace(b->region, false);
        const bool movedEdges = cam_region_snap_edges(a->region, *boxesB, kSnapDistance * tol);
        if (cam_region_snap_vertices(a->region, *boxesB, tol) || movedEdges)
            boxesA.emplace(a->region, false);
        if (cam_region_snap_vertices(b->region, *boxesA, tol))
            boxesB.emplace(b->region, false);
    }
    geo_list* scratch = geo_list_new();
    if (!scratch)
        return;
    UseSet meeting, shared;
    CutMap cuts = apart ? CutMap{} : cutsOf(a->region, *boxesA, *boxesB, scratch, meeting);
    if (!meeting.empty()) {
        shareTouchCuts(jointsAlong(a->region, meeting, *boxesB), *boxesB, cuts);
        shareTouchCuts(jointsAlong(b->region, meeting, *boxesA), *boxesA, cuts);
    }
    sharedStretchCuts(a->region, boxesA, scratch, cuts, shared);
    if (b)
        sharedStretchCuts(b->region, boxesB, scratch, cuts, shared);
    geo_list_delete(scratch);
    for (cam_bool_context* own : {a, b})
        if (own)
            cut(own, cuts, meeting, kShortPiece * tol, geo_point_tolerance());
    for (cam_bool_context* own : {a, b})
        if (own)
            cancelShared(own, shared, kSnapDistance * tol);
}
