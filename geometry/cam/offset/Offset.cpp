#include "geometry/cam/offset/Offset.h"

#include "geometry/cam/boolean/Boolean.h"
#include "geometry/cam/offset/Bridges.h"
#include "geometry/cam/classify/Classify.h"
#include "geometry/cam/classify/EdgeLists.h"
#include "geometry/cam/combine/Combine.h"
#include "geometry/cam/model/ContourQueries.h"
#include "geometry/cam/model/ContourUses.h"
#include "geometry/cam/model/JointClosing.h"
#include "geometry/cam/model/NodeData.h"
#include "geometry/cam/offset/OffsetResults.h"
#include "geometry/cam/offset/RawOffset.h"
#include "geometry/cam/offset/RegionLists.h"
#include "geometry/cam/model/ReturnCodes.h"
#include "geometry/cam/model/Turns.h"
#include "geometry/cam/offset/Untangle.h"
#include "geometry/cam/model/UseHelpers.h"
#include "geometry/cam/model/UseIndex.h"
#include "geometry/kernel/EdgeIntersection.h"
#include "geometry/kernel/EdgeOperations.h"
#include "geometry/kernel/Memory.h"
#include "geometry/kernel/Point.h"
#include "geometry/kernel/Tolerance.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>

namespace {

// A hit within this many point tolerances of a joint lies at the joint.
constexpr double kJointHit = 10;
// An offset use's middle lies within this many point tolerances of the distance from the source
// (the joints' closing moves its ends by up to one).
constexpr double kAtDistance = 2;
// Per unit of the distance: how far a joint of two open loops joined nearly in line may lie off
// the distance (startNearDistance).
constexpr double kJoinDrift = 1e-9;
// Turning angles (radians) within this count as going straight on; the total turning of a
// convex loop lies within the sum tolerance of one full turn.
constexpr double kStraightTurn = 1e-9;
constexpr double kFullTurnTolerance = 1e-6;
constexpr double kHalfTurn = 3.141592653589793;
// Room on a bound for the roundings it leaves out.
constexpr double kSeriesRoom = 1.01;

// A turn atan2(y, x) with x > 0 and |y| within this share of x is worked out as the odd series
// of atan(y / x) to its seventh term, the first left out (t^15 / 15) below a rounding of the
// result: within a few roundings of the arc tangent, for a small part of its work.
constexpr double kSeriesRatio = 1.0 / 32;
// Rounding of a double, and how many roundings the series and the arc tangent may differ by.
constexpr double kRounding = std::numeric_limits<double>::epsilon() / 2;
constexpr double kSeriesRoundings = 8;

// The turn from direction out to direction in; exactly atan2 unless the series may stand for it.
double jointTurn(const geo_point& out, const geo_point& in, bool exact)
{
    const double y = geo_vec_cross(&out, &in), x = geo_vec_dot(&out, &in);
    if (exact || !(x > 0 && std::fabs(y) <= kSeriesRatio * x))
        return std::atan2(y, x);
    const double t = y / x, t2 = t * t;
    const double turn =
        t * (1 + t2 * (-1.0 / 3 + t2 * (1.0 / 5 + t2 * (-1.0 / 7 + t2 * (1.0 / 9 + t2 * (-1.0 / 11 + t2 / 13))))));
    // Near the straight threshold the arc tangent decides.
    const double room = 2 * kSeriesRoundings * kRounding * kStraightTurn;
    return std::fabs(std::fabs(turn) - kStraightTurn) <= room ? std::atan2(y, x) : turn;
}

// convexTurn's tally over one walk of the uses in travel order: each use's sweep and the turn of
// the joint before it, and at the end the joint from the last back to the first. With exact
// unset the joints' turns may come from the series, and the total turning, where it lies too
// near the tolerance of a full turn for their roundings, is left undecided (kUndecidedTurn).
constexpr int kUndecidedTurn = 2;

class TurnTally {
public:
    explicit TurnTally(bool exact) : exact_(exact) {}

    void add(const cam_edge_use* use)
    {
        double sweep = 0;
        geo_point in, out;
        if (failed_ || !use->edge || !sweepOf(use, &sweep) || !tangents(use, &in, &out) ||
            (started_ && !addJoint(in))) {
            failed_ = true;
            return;
        }
        firstIn_ = started_ ? firstIn_ : in;
        started_ = true;
        lastOut_ = out;
        failed_ = !addAngle(sweep * use->direction);
    }

    int finish()
    {
        if (failed_ || !started_ || !addJoint(firstIn_))
            return 0;
        const double offTurn = std::fabs(std::fabs(total_) - kFullTurn);
        // Each turn within the series' roundings of its arc tangent, and both sums within a
        // rounding per term of the turning so far; and the roundings of the test itself.
        const double room = (kSeriesRoundings + 4.0 * (added_ + 2)) * kRounding * turned_ * kSeriesRoom +
                            4 * kRounding * (kFullTurn + std::fabs(total_));
        if (!exact_ && std::fabs(offTurn - kFullTurnTolerance) <= room)
            return kUndecidedTurn;
        return offTurn <= kFullTurnTolerance ? turn_ : 0;
    }

private:
    // An arc's sweep as its edge runs; a line sweeps nothing, and other types fail.
    static bool sweepOf(const cam_edge_use* use, double* sweep)
    {
        return use->edge->type == GEO_EDGE_ARC ? geo_edge_arc_sweep(use->edge, sweep)
                                               : use->edge->type == GEO_EDGE_LINE;
    }

    // The tangents at the use's start and end; a line's is its record's direction at either.
    static bool tangents(const cam_edge_use* use, geo_point* in, geo_point* out)
    {
        if (lineDirection(use, in)) {
            *out = *in;
            return true;
        }
        return cam_edge_use_start_tangent(use, in) && cam_edge_use_end_tangent(use, out);
    }

    bool addAngle(double angle)
    {
        if (std::fabs(angle) <= kStraightTurn)
            return true;
        const int sign = angle > 0 ? 1 : -1;
        if ((turn_ && sign != turn_) || std::fabs(angle) > kFullTurn + kFullTurnTolerance)
            return false;
        turn_ = sign;
        total_ += angle;
        turned_ += std::fabs(angle);
        ++added_;
        return true;
    }

    // The joint from the last use added into a use starting along in. One turning back on
    // itself is a spike, not a corner of a convex loop.
    bool addJoint(const geo_point& in)
    {
        const double joint = jointTurn(lastOut_, in, exact_);
        return std::fabs(joint) < kHalfTurn - kStraightTurn && addAngle(joint);
    }

    bool exact_;
    bool failed_ = false, started_ = false;
    int turn_ = 0, added_ = 0;
    double total_ = 0, turned_ = 0;
    geo_point firstIn_{}, lastOut_{};
};

int convexTurnPass(const cam_contour* contour, bool exact)
{
    TurnTally tally(exact);
    for (geo_list_node* n = geo_list_first(contour->uses); n; n = geo_node_next(n))
        tally.add(dataOf<cam_edge_use>(n));
    return tally.finish();
}

// +1 for a closed contour of lines and arcs that turns only left, once round (a convex loop,
// which cannot cross itself), -1 for one that turns only right, else 0.
int convexTurn(const cam_contour* contour)
{
    if (!contour || !contour->closed || !geo_list_count(contour->uses))
        return 0;
    const int turn = convexTurnPass(contour, false);
    return turn == kUndecidedTurn ? convexTurnPass(contour, true) : turn;
}

} // namespace

// --- Distances -------------------------------------------------------------------------

namespace {

// Distances beyond this would overflow the arc arithmetic (squares and products of lengths).
constexpr double kLargestDistance = 1e100;

// The signed distance of each use of a source: a use's own, else its contour's, else d. Without
// overrides every use is at d and no list of them is made.
struct UseDistances {
    double uniform = 0;
    std::vector<double> own; // in list order; empty where every use is at uniform

    double at(size_t k) const { return own.empty() ? uniform : own[k]; }

    // +1 when the offsets lie right of the source (the distances are positive), else -1.
    int turn() const
    {
        double side = own.empty() ? uniform : 0;
        for (double d : own)
            side = side ? side : d;
        return side > 0 ? 1 : -1;
    }

    double largest() const
    {
        double largest = own.empty() ? std::fabs(uniform) : 0;
        for (double du : own)
            largest = std::max(largest, std::fabs(du));
        return largest;
    }
};

// False when a distance is not a finite number within the largest distance or the distances do
// not all lie on one side.
bool useDistances(const cam_contour* c, double d, const cam_offset_options* options, UseDistances& distances)
{
    if (!c || !(std::fabs(d) <= kLargestDistance))
        return false;
    distances.uniform = d;
    if (!options || !geo_list_count(options->overrides))
        return true;
    // The overrides by key, each looked up once per use.
    std::unordered_map<const void*, const cam_offset_override*> own;
    for (geo_list_node* n = geo_list_first(options->overrides); n; n = geo_node_next(n))
        if (dataOf<cam_offset_override>(n)->key)
            own.emplace(dataOf<cam_offset_override>(n)->key, dataOf<cam_offset_override>(n));
    auto lookup = [&](const void* key, double base) {
        const auto found = own.find(key);
        return found == own.end() ? base : cam_offset_override_signed(found->second, base);
    };
    const double dc = lookup(c, d);
    bool right = false, left = false;
    distances.own.reserve(static_cast<size_t>(geo_list_count(c->uses)));
    for (geo_list_node* n = geo_list_first(c->uses); n; n = geo_node_next(n)) {
        const auto* use = dataOf<cam_edge_use>(n);
        const double du = lookup(use, lookup(use->source, dc));
        if (!(std::fabs(du) <= kLargestDistance))
            return false;
        right = right || du > geo_point_tolerance();
        left = left || du < -geo_point_tolerance();
        distances.own.push_back(du);
    }
    return !(right && left);
}

} // namespace

// --- The source ------------------------------------------------------------------------

namespace {

// Ends of neighbouring uses (and of the last and first of a closed source) lie within this many
// point tolerances of each other.
constexpr double kSourceJointGaps = 100;

// What one walk over a source's uses finds out, each use, its edge and its record read once:
// whether every use starts within the joint gap of where the one before it ends (the first, of
// a closed source, of where the last ends); the convex turn and orientation of a closed source;
// whether closing the joints of a copy would leave it as it is (every joint one point, every use
// a whole line, or arc within its own half turn, whose chord shows it longer than twice the gap
// the closing takes: none short, no two merged); and a copy of the uses when asked for one.
struct SourceWalk {
    bool connected = true;
    bool jointsMeet = true;
    // Whether a use runs back along the use before it within the point tolerance (foldsBack).
    bool folded = false;
    int convex = 0;
    int orientation = CAM_NO_ORIENTATION;
    cam_contour* copy = nullptr; // owned; null when none was asked for or out of memory
    // Whether every use's edge box keeps off the box the walk was given (by contactTolerance);
    // false when it was given none.
    bool keepsOff = false;
    // Whether a ray from a point of that box, cast over the uses of a closed source, shows the
    // point inside; false when it was given none (or the cast was ambiguous).
    bool keepOffInside = false;
    // The box closing the joints of the copy gives it, where the joints meet: the union of its
    // uses' boxes, as the copy gathered it, and the source's start.
    geo_bbox box{};
    ~SourceWalk() { cam_contour_free(copy); }
};

enum class SourceCopy { None, Forward, Reversed };

// Whether closing joints within the gap leaves the use as it is: a whole record (its chord, of
// the square given, no longer than the use; -1 for any other edge) longer than twice the gap
// with room for rounding, and an arc within its own half turn.
bool keepsJoints(const cam_edge_use* use, double chord2, double gap)
{
    if (!use->edge || !(chord2 > 4 * (2 * gap) * (2 * gap)))
        return false;
    return use->edge->type != GEO_EDGE_ARC ||
           std::fabs(geo_arc_bulge(static_cast<const geo_arc*>(use->edge->curve))) <= 1;
}

// The height of the ray cast from the box a source's walk is given, as a share of the box's
// height above its bottom.
constexpr double kKeepOffRayHeight = 0.382;

// How near two contours' uses may come before the search for their contact looks at them.
double contactTolerance()
{
    return 100 * geo_point_tolerance();
}

// Whether the chord from a to p and the one from p to b point apart.
bool turnsBack(const geo_point& a, const geo_point& p, const geo_point& b)
{
    return (p.x - a.x) * (b.x - p.x) + (p.y - a.y) * (b.y - p.y) < 0;
}

// Whether use b runs back along use a (lines or arcs): their tangents at the joint turn back on
// each other within the corner threshold, and the far end and the middle of the shorter lie
// within the point tolerance of the longer. The turn at the joint is then too slight to show a
// side: the stretch between the two bounds nothing (the kernel takes points so near for one).
bool foldsBack(const cam_edge_use* a, const cam_edge_use* b)
{
    const auto lineOrArc = [](const cam_edge_use* u) {
        return u->edge && (u->edge->type == GEO_EDGE_LINE || u->edge->type == GEO_EDGE_ARC);
    };
    geo_point ta, tb;
    if (!lineOrArc(a) || !lineOrArc(b) || !unitTangent(a, false, &ta) || !unitTangent(b, true, &tb) ||
        !(geo_vec_dot(&ta, &tb) < 0) || std::fabs(geo_vec_cross(&ta, &tb)) > kTurnThreshold)
        return false;
    const bool aShorter = geo_edge_length(a->edge) <= geo_edge_length(b->edge);
    const cam_edge_use* shorter = aShorter ? a : b;
    const geo_edge* longer = aShorter ? b->edge : a->edge;
    geo_point far, middle, foot;
    geo_param param;
    const auto near = [&](const geo_point& p) {
        return geo_edge_project_point(longer, &p, &param, &foot) &&
               geo_point_dist(&p, &foot) <= geo_point_tolerance();
    };
    return (aShorter ? cam_edge_use_start_point(shorter, &far) : cam_edge_use_end_point(shorter, &far)) &&
           cam_edge_use_mid_point(shorter, &middle) && near(far) && near(middle);
}

// Walks the source; where given a box, finds out too whether its uses keep off it.
void walkSource(const cam_contour* source, SourceCopy copying, SourceWalk& walk, const geo_bbox* keepOff = nullptr)
{
    const double contactTol = contactTolerance();
    walk.keepsOff = keepOff != nullptr;
    const double gap = kSourceJointGaps * geo_point_tolerance();
    const double closingGap = cam_tolerance_scale * geo_point_tolerance();
    const bool closed = source->closed;
    cam_contour_copier copier(copying == SourceCopy::None ? nullptr : source, copying == SourceCopy::Reversed);
    TurnTally turns(false);
    cam_orientation_tally area(source);
    geo_point start{}, end{}, first{}, previous{};
    bool havePrevious = false;
    // The last use walked and its start, and the first use and its end, for folds.
    const cam_edge_use *last = nullptr, *firstUse = nullptr;
    geo_point lastStart{}, firstEnd{};
    // The ray leaves the box off its middle height, where a symmetric source has a vertex: a
    // cast through a vertex is ambiguous.
    std::unique_ptr<cam_ray_casts> fromKeepOff;
    if (keepOff && closed) {
        const geo_point from = {(keepOff->xmin + keepOff->xmax) / 2,
                                keepOff->ymin + kKeepOffRayHeight * (keepOff->ymax - keepOff->ymin)};
        fromKeepOff = std::make_unique<cam_ray_casts>(std::vector<geo_point>{from});
    }
    cam_use_read_ahead ahead(geo_list_first(source->uses), true);
    for (geo_list_node* n = geo_list_first(source->uses); n; n = geo_node_next(n)) {
        ahead.step();
        const auto* use = dataOf<cam_edge_use>(n);
        if (fromKeepOff)
            fromKeepOff->read(use->edge);
        // The record's own ends, read once for the questions below, where the edge runs over a
        // whole line or arc record: the use's ends as travelled, as travelledEnds gives them.
        geo_point ends[2];
        geo_point &rs = ends[0], &re = ends[1];
        const bool whole = use->edge && wholeRecordEnds(use->edge, &rs, &re);
        if (whole) {
            start = use->direction < 0 ? re : rs;
            end = use->direction < 0 ? rs : re;
        }
        if (!whole && !travelledEnds(use, &start, &end)) {
            walk.connected = walk.jointsMeet = false;
        } else if (havePrevious) {
            // Most joints meet in one point, which needs no distance.
            const bool meets = start.x == previous.x && start.y == previous.y;
            walk.connected = walk.connected && (meets || !(geo_point_dist(&start, &previous) > gap));
            walk.jointsMeet = walk.jointsMeet && meets;
        } else {
            first = start;
            firstEnd = end;
            firstUse = whole ? use : nullptr;
        }
        // Only uses whose chords turn back on each other can fold: most joints go no further.
        walk.folded = walk.folded || (whole && last && turnsBack(lastStart, previous, end) && foldsBack(last, use));
        last = whole ? use : nullptr;
        lastStart = start;
        previous = end;
        havePrevious = true;
        walk.jointsMeet = walk.jointsMeet && keepsJoints(use, whole ? geo_point_dist2(&re, &rs) : -1, closingGap);
        if (closed) {
            turns.add(use);
            area.add(use, whole ? &ends : nullptr);
        }
        copier.add(use);
        walk.keepsOff = walk.keepsOff && use->edge && !geo_bbox_overlap_with(&use->edge->box, keepOff, contactTol);
    }
    walk.copy = copier.finish();
    walk.keepOffInside = fromKeepOff && fromKeepOff->answer(0) == CAM_INSIDE;
    if (!havePrevious)
        return;
    const bool closes = closed && geo_point_dist(&first, &previous) > gap;
    walk.connected = walk.connected && !closes;
    walk.folded = walk.folded || (closed && last && firstUse && turnsBack(lastStart, previous, firstEnd) &&
                                  foldsBack(last, firstUse));
    // The closing pair of a copy closed, or open with its ends within the closing gap.
    const bool copyClosed = walk.copy ? walk.copy->closed : closed;
    if (copyClosed || geo_point_dist(&previous, &first) <= closingGap)
        walk.jointsMeet = walk.jointsMeet && first.x == previous.x && first.y == previous.y;
    if (closed && walk.connected) {
        const int convex = turns.finish();
        walk.convex = convex == kUndecidedTurn ? convexTurnPass(source, true) : convex;
        walk.orientation = area.orientation();
    }
    geo_point s;
    walk.jointsMeet = walk.jointsMeet && cam_edge_use_start_point(cam_contour_first_use(source), &s);
    if (walk.jointsMeet && walk.copy) {
        walk.box = walk.copy->box;
        geo_bbox_add_point(&walk.box, &s);
    }
}

// A walked source that can be offset: a closed one bounding some area, or an open one of some
// length.
bool usableWalked(const cam_contour* c, const SourceWalk& walk)
{
    if (!geo_list_count(c->uses) || !walk.connected)
        return false;
    return c->closed ? walk.orientation != CAM_NO_ORIENTATION : cam_contour_length(c) > geo_point_tolerance();
}

bool usableSource(const cam_contour* c)
{
    SourceWalk walk;
    if (c && c->closed)
        walkSource(c, SourceCopy::None, walk);
    return c && c->closed && usableWalked(c, walk);
}

} // namespace

// --- Offsetting ------------------------------------------------------------------------

namespace {

// The working source of an offset: a copy of the contour with its joints closed, travelled so
// that the offset lies on its right, and options giving each of its uses whose distance is not
// the contour's that distance as a magnitude. Where none of that edited the copy, the source
// itself stands for it and the copy's uses become the working uses of the raw offset: one
// copy is made, not two.
struct WorkSource {
    const cam_contour* contour = nullptr; // the copy, or the source as the copy's twin
    cam_contour* copy = nullptr;
    cam_offset_options options;
    ~WorkSource() { cam_contour_free(copy); }
    bool twin() const { return contour != copy; }
};

// Takes out the uses of no length (a repeated vertex), which turn nowhere, unless no other is left.
void dropPointUses(cam_contour* contour)
{
    const double tol = geo_point_tolerance();
    for (geo_list_node* n = geo_list_first(contour->uses); n && geo_list_count(contour->uses) > 1;) {
        geo_list_node* next = geo_node_next(n);
        auto* use = dataOf<cam_edge_use>(n);
        // A whole record's chord past twice the tolerance shows the use long without weighing it.
        if (!(use->edge && wholeRecordChord2(use->edge) > 4 * tol * tol) && geo_edge_length(use->edge) <= tol) {
            geo_list_remove(contour->uses, n);
            cam_edge_use_free(use);
        }
        n = next;
    }
}

// Makes the use start (or end) where the point lies on it: a line at the point itself, an arc at
// the point's foot, cut there on its own circle (a refit to the point would bend the whole arc).
bool cutAt(cam_edge_use* use, const geo_point& p, bool atStart)
{
    if (use->edge->type == GEO_EDGE_LINE)
        return atStart ? cam_edge_use_set_start_point(use, &p) : cam_edge_use_set_end_point(use, &p);
    geo_param param;
    geo_point foot;
    if (!geo_edge_project_point(use->edge, &p, &param, &foot))
        return false;
    cam_edge_use_set_span(use, atStart ? &param : nullptr, atStart ? nullptr : &param);
    return true;
}

// Takes out the folds foldsBack finds, a joint at a time (the joint left is weighed again): the
// longer of the two uses ends (or starts) where the shorter ends (starts) and the shorter goes;
// two of one length both go. The stretch they ran back along bounds nothing, and the offset of
// the fold's far side, beyond it, would be taken for one of the loop's stretches. Never the last
// two uses of a contour.
void unfold(cam_contour* contour)
{
    const double ptol = geo_point_tolerance();
    geo_list_node* n = geo_list_first(contour->uses);
    // Each joint that is no fold moves the walk on, and each fold takes a use out and the walk
    // one joint back: three steps a use reach the end.
    for (int steps = 3 * geo_list_count(contour->uses) + 1; n && steps > 0 && geo_list_count(contour->uses) > 2;
         --steps) {
        geo_list_node* m = geo_node_next(n);
        if (!m && contour->closed)
            m = geo_list_first(contour->uses);
        if (!m)
            break;
        auto* a = dataOf<cam_edge_use>(n);
        auto* b = dataOf<cam_edge_use>(m);
        geo_point as, be;
        if (!foldsBack(a, b) || !cam_edge_use_start_point(a, &as) || !cam_edge_use_end_point(b, &be)) {
            n = geo_node_next(n);
            continue;
        }
        const double la = geo_edge_length(a->edge), lb = geo_edge_length(b->edge);
        const bool shortensA = lb < la - ptol, shortensB = la < lb - ptol;
        if ((shortensA && !cutAt(a, be, false)) || (shortensB && !cutAt(b, as, true))) {
            n = geo_node_next(n);
            continue;
        }
        geo_list_node* before = n->previous ? n->previous : contour->closed ? contour->uses->last : nullptr;
        geo_list_node* after = m->next ? m->next : contour->closed ? geo_list_first(contour->uses) : nullptr;
        // The uses either side of the joint left, whose ends the fold's thickness keeps apart.
        cam_edge_use* from = nullptr;
        cam_edge_use* to = nullptr;
        if (shortensA) {
            from = a;
            to = after && after != n ? dataOf<cam_edge_use>(after) : nullptr;
            geo_list_remove(contour->uses, m);
            cam_edge_use_free(b);
        } else if (shortensB) {
            from = before && before != m ? dataOf<cam_edge_use>(before) : nullptr;
            to = b;
            geo_list_remove(contour->uses, n);
            cam_edge_use_free(a);
            n = m;
        } else {
            from = before && before != m ? dataOf<cam_edge_use>(before) : nullptr;
            to = after && after != n ? dataOf<cam_edge_use>(after) : nullptr;
            geo_list_remove(contour->uses, m);
            geo_list_remove(contour->uses, n);
            cam_edge_use_free(a);
            cam_edge_use_free(b);
            n = nullptr;
        }
        // Left open, a gap within the point tolerance stays so through the closing of the joints,
        // and the raw offset breaks there.
        if (from && to && from != to)
            cam_edge_uses_meet_near(from, to);
        // The joint before the one that changed is weighed again.
        n = before && before != m ? before : n ? n : geo_list_first(contour->uses);
    }
}

// Takes the walk's copy over as the working source's. A copy the walk made backwards, where the
// offset lies left of the source, runs forward again while its joints are closed, unless closing
// them would leave it as it is.
bool makeWorkSource(const cam_contour* source, SourceWalk& walk, const UseDistances& distances, double base,
                    int turn, const cam_offset_options* options, WorkSource& work)
{
    work.contour = work.copy = std::exchange(walk.copy, nullptr);
    if (!work.copy)
        return false;
    work.options.corner_mode = options ? options->corner_mode : CAM_CORNER_MODE_ROUND;
    // Per-use distances come with a forward copy.
    size_t k = 0;
    for (geo_list_node* n = distances.own.empty() ? nullptr : geo_list_first(work.copy->uses); n;
         n = geo_node_next(n), ++k)
        if (std::fabs(std::fabs(distances.at(k)) - base) > geo_point_tolerance() &&
            !cam_offset_options_set_distance(&work.options, dataOf<cam_edge_use>(n), std::fabs(distances.at(k))))
            return false;
    bool backwards = turn < 0 && distances.own.empty();
    const int count = geo_list_count(work.copy->uses);
    bool jointsMoved = false;
    if (walk.jointsMeet && !walk.folded) {
        work.copy->flags |= CAM_CONTOUR_JOINTS_CLOSED;
        work.copy->box = walk.box;
    } else {
        if (backwards)
            cam_contour_reverse(work.copy);
        backwards = false;
        if (walk.folded)
            unfold(work.copy);
        dropPointUses(work.copy);
        // Joints within the point tolerance are left as they are; tidying them takes uses out.
        jointsMoved =
            cam_contour_close_joints(work.copy, cam_tolerance_scale * geo_point_tolerance()) > geo_point_tolerance();
    }
    if (turn < 0 && !backwards)
        cam_contour_reverse(work.copy);
    // Per-use distances are keyed by the copy's uses, which the index of the source would not know.
    if (turn > 0 && !jointsMoved && geo_list_count(work.copy->uses) == count && work.copy->closed == source->closed &&
        !geo_list_count(work.options.overrides))
        work.contour = source;
    return true;
}

void freeOverrides(geo_list* overrides)
{
    geo_list_delete_with(overrides, geo_free_data);
}

// The raw offset of the working source by its distances (base where a use has none of its
// own), cut into pieces at its concave corners and where the distance changes, those changes
// bridged; null when out of memory.
geo_list* rawOffsetPieces(const WorkSource& work, double base)
{
    geo_list* workingOverrides = geo_list_new();
    geo_list* pieceOverrides = geo_list_new();
    geo_list* uses = !workingOverrides || !pieceOverrides ? nullptr
                     : work.twin() ? cam_contour_offset_take(work.copy, base, work.options.overrides, workingOverrides)
                                   : cam_contour_offset_copy(work.contour, base, work.options.overrides, workingOverrides);
    geo_list* raw =
        uses ? cam_contour_offset_cut(work.contour, uses, base, &work.options, workingOverrides, pieceOverrides) : nullptr;
    if (raw && work.options.overrides)
        cam_offset_bridge_all(raw, work.contour->closed, base, &work.options, pieceOverrides);
    freeOverrides(workingOverrides);
    freeOverrides(pieceOverrides);
    return raw;
}

// A closed loop offset to the left of the source begins, as one offset to the right does, where
// the offset of the source's first use begins, when it passes there.
void startBesideSourceStart(cam_contour* loop, const cam_contour* source, double base)
{
    geo_point start, tangent;
    cam_edge_use* first = cam_contour_first_use(source);
    if (!loop->closed || !cam_edge_use_start_point(first, &start) || !cam_edge_use_start_tangent(first, &tangent) ||
        !geo_vec_normalize(&tangent, &tangent))
        return;
    const geo_point beside = {start.x - base * tangent.y, start.y + base * tangent.x};
    cam_contour_pos pos;
    geo_point foot;
    if (cam_contour_nearest_point(loop, &beside, true, &pos, &foot) &&
        geo_point_dist(&foot, &beside) <= geo_point_tolerance())
        cam_contour_start_at(loop, &pos);
}

// The corners of a source offset on its left are joined by arcs run backwards once the loop is
// reversed: every use of a line or an arc (not a whole circle) is made to run forward again, as
// the other uses of the loop do and as the strategies take their loops.
void runForward(cam_contour* loop)
{
    for (geo_list_node* n = geo_list_first(loop->uses); n; n = geo_node_next(n)) {
        auto* use = dataOf<cam_edge_use>(n);
        geo_point start, end;
        if (use->direction < 0 && cam_edge_use_start_point(use, &start) && cam_edge_use_end_point(use, &end) &&
            geo_point_dist(&start, &end) > geo_point_tolerance())
            cam_edge_use_rebuild_end(use, &end, true);
    }
}

// Whether an open loop of a closed source is a stretch of the offset that failed to close: longer
// than the distance, and its start, the middle of its middle use and its end all keep the
// distance on the offset's side of the source (an offset into a region thinner than twice the
// distance leaves raw stretches beyond the region's far side, at the distance from it too). (A
// raw contour that crosses nothing is judged by its ends alone, so a loop of one that turns away
// from the distance between them, as across a region thinner than the distance, is left out as
// open; so are the short valid scraps where many raw uses cross at one place, as about the cusps
// of an ellipse's inward offset.)
bool lostStretch(const WorkSource& work, const cam_nearest_uses& near, double base, const cam_contour* loop)
{
    if (!work.contour->closed || loop->closed || !(cam_contour_length(loop) > base))
        return false;
    geo_point start, middle, end;
    const cam_edge_use* mid = nullptr;
    int k = geo_list_count(loop->uses) / 2;
    for (geo_list_node* n = geo_list_first(loop->uses); n && !mid; n = geo_node_next(n), --k)
        mid = k == 0 ? dataOf<cam_edge_use>(n) : nullptr;
    // The offset lies right of the working source, off its material side: the middle, last,
    // shows the side of a stretch that keeps the distance.
    return cam_contour_start_point(loop, &start) && cam_edge_use_mid_point(mid, &middle) &&
           cam_contour_end_point(loop, &end) && cam_offset_point_is_valid(near, base, &work.options, &start) &&
           cam_offset_point_is_valid(near, base, &work.options, &middle) &&
           cam_offset_point_is_valid(near, base, &work.options, &end) &&
           cam_contour_classify_point(work.contour, &middle) == CAM_OUTSIDE;
}

// Takes the loop at the node out of the list, and out of the known orientations, and frees it.
void dropLoop(geo_list* loops, geo_list_node* n, cam_known_orientations* known)
{
    auto* loop = dataOf<cam_contour>(n);
    cam_known_orientations_forget(known, loop);
    geo_list_remove(loops, n);
    cam_contour_free(loop);
}

// Whether a closed loop bounds nothing: thinner than the point tolerance on average, or no
// longer than it (its area then all rounding, whatever sign that gives). The orientation of a
// loop not among the known ones is worked out and joins them, when they are given.
bool boundsNothing(const cam_contour* loop, cam_known_orientations* known, bool isKnown)
{
    if (!loop->closed)
        return false;
    // A closed loop is at least twice as long as its box is wide or high.
    const geo_bbox& box = loop->box;
    if (!(2 * std::fmax(box.xmax - box.xmin, box.ymax - box.ymin) > geo_point_tolerance()) &&
        cam_contour_length(loop) <= geo_point_tolerance())
        return true;
    const int orientation = cam_contour_orientation(loop, isKnown ? known : nullptr);
    if (known && !isKnown)
        known->push_back({loop, orientation});
    return orientation == CAM_NO_ORIENTATION;
}

// Whether the middle of the loop's longest use keeps the distance from the working source. A
// loop can start at a point where it touches another at the distance (join arcs about two tips
// meeting at the corners they both reach) and run within the distance everywhere else.
bool longestUseKeepsDistance(const WorkSource& work, const cam_nearest_uses& near, double base, const cam_contour* loop)
{
    const cam_edge_use* longest = nullptr;
    double length = -1;
    for (geo_list_node* u = geo_list_first(loop->uses); u; u = geo_node_next(u))
        if (const double l = geo_edge_length(dataOf<cam_edge_use>(u)->edge); l > length) {
            length = l;
            longest = dataOf<cam_edge_use>(u);
        }
    geo_point middle;
    return !longest || !cam_edge_use_mid_point(longest, &middle) ||
           cam_offset_point_is_valid(near, base, &work.options, &middle, longest);
}

// Whether the loop's start lies within kJoinDrift of the distance from the working source, and
// within the joint closing distance: open raw loops continuing one another are joined where
// their lines run nearly in line, at a point on the chord between their far ends, which lies off
// both lines by up to the bend times their lengths. At the kernel's default tolerance, where an
// arc about an island corner shrank to the corner beside a kink 5e-6 deep, such a joint stood
// 1.4e-10 off the distance of 1.56, beyond the point tolerance, and the island's loop was
// dropped. Where the point tolerance is coarser than that drift the start's own test allows it.
bool startNearDistance(const cam_nearest_uses& near, double base, const cam_contour* loop)
{
    geo_point start, foot;
    cam_contour_pos pos;
    const double drift = std::min(kJoinDrift * base, cam_tolerance_scale * geo_point_tolerance());
    return loop->closed && cam_contour_start_point(loop, &start) && near.nearest(&start, &pos, &foot) &&
           std::fabs(geo_point_dist(&start, &foot) - base) <= drift;
}

// Whether the loop lies at the distance from the working source: its start (or, joined there,
// near it) and the middle of its longest use.
bool loopKeepsDistance(const WorkSource& work, const cam_nearest_uses& near, double base, const cam_contour* loop)
{
    return (cam_offset_result_is_valid(near, loop, base, &work.options) || startNearDistance(near, base, loop)) &&
           longestUseKeepsDistance(work, near, base, loop);
}

// Keeps the loops of the list after the node (from the start when null) that lie at the
// distance from the working source, each given the source's flags and the source's direction
// of travel; frees the others. A closed loop thinner than the point tolerance bounds nothing
// and goes too: where raw uses cross within the tolerance all along the offset, as near the
// radius of curvature of a finely divided outline, their stretches close into such slivers and
// loops of no length beside the true loop. The loops freed or edited leave the known
// orientations. False when a stretch of the offset was lost (lostStretch).
bool keepValidLoops(const WorkSource& work, const cam_nearest_uses& near, double base, int turn,
                    const cam_contour* source, geo_list* loops, geo_list_node* last, cam_known_orientations* known)
{
    bool kept = true;
    for (geo_list_node* n = last ? geo_node_next(last) : geo_list_first(loops); n;) {
        geo_list_node* next = geo_node_next(n);
        auto* loop = dataOf<cam_contour>(n);
        if (!loopKeepsDistance(work, near, base, loop)) {
            kept = kept && !lostStretch(work, near, base, loop);
            dropLoop(loops, n, known);
        } else {
            // A loop whose joints were closed as it was assembled (which, as joining open loops,
            // left its box up to date) and which runs on as it is, stays as it was.
            const bool asAssembled = turn > 0 && (loop->flags & CAM_CONTOUR_JOINTS_CLOSED);
            if (!asAssembled)
                cam_known_orientations_forget(known, loop);
            cam_contour_close_joints(loop, cam_tolerance_scale * geo_point_tolerance());
            loop->source = source->source ? source->source : const_cast<cam_contour*>(source);
            loop->flags |= source->flags;
            if (turn < 0) {
                cam_contour_reverse(loop);
                startBesideSourceStart(loop, source, base);
                runForward(loop);
            }
            if (!asAssembled)
                cam_contour_update_bbox(loop);
            if (boundsNothing(loop, known, asAssembled))
                dropLoop(loops, n, known);
        }
        n = next;
    }
    return kept;
}

// Whether a closed source's offset into its inside, round at one distance, came out empty though
// the centre of the source's box lies inside it, farther than the distance (and the point
// tolerance) from its working source: a point of the region the offset bounds (the working
// source runs within that of the source, and so has the point inside it too). Where raw uses cross within the
// tolerance all along the offset, near the radius of curvature of a finely divided outline,
// the untangling can lose the whole loop.
bool lostLoop(const WorkSource& work, const cam_contour* source, double base, int turn, const geo_list* loops,
              geo_list_node* last)
{
    if ((last ? geo_node_next(last) : geo_list_first(loops)) || !source->closed ||
        work.options.corner_mode != CAM_CORNER_MODE_ROUND || geo_list_count(work.options.overrides))
        return false;
    const int orientation = cam_contour_orientation(source);
    if (!(orientation == CAM_CCW ? turn < 0 : orientation == CAM_CW && turn > 0))
        return false;
    geo_bbox box = {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity(),
                    -std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
    for (geo_list_node* n = geo_list_first(source->uses); n; n = geo_node_next(n))
        if (const geo_edge* edge = dataOf<cam_edge_use>(n)->edge)
            geo_bbox_add_box(&box, &edge->box);
    geo_point centre, foot;
    cam_contour_pos pos;
    geo_bbox_center(&box, &centre);
    return cam_contour_classify_point(source, &centre) == CAM_INSIDE &&
           cam_contour_nearest_point(work.contour, &centre, &pos, &foot) &&
           geo_point_dist(&foot, &centre) > base + geo_point_tolerance();
}

// Whether the middle of every use of the loops from the node after last on lies at the distance
// from the working source, within the room on either side.
bool loopsAtDistance(const cam_nearest_uses& near, double base, const geo_list* loops, geo_list_node* last)
{
    const double room = kAtDistance * geo_point_tolerance();
    for (geo_list_node* n = last ? geo_node_next(last) : geo_list_first(loops); n; n = geo_node_next(n))
        for (geo_list_node* u = geo_list_first(dataOf<cam_contour>(n)->uses); u; u = geo_node_next(u)) {
            geo_point middle, foot;
            cam_contour_pos pos;
            if (!cam_edge_use_mid_point(dataOf<cam_edge_use>(u), &middle) || !near.nearest(&middle, &pos, &foot) ||
                !(std::fabs(geo_point_dist(&middle, &foot) - base) <= room))
                return false;
        }
    return true;
}

// Takes the half turns round an open source's ends off its raw offset: the cap uses that begin
// the first raw contour and end the last; a contour left empty goes.
void dropEndCaps(geo_list* raw)
{
    for (const bool atStart : {true, false}) {
        geo_list_node* node = atStart ? geo_list_first(raw) : geo_node_next(raw);
        auto* contour = static_cast<cam_contour*>(geo_node_data(node));
        if (!contour)
            continue;
        for (int left = geo_list_count(contour->uses); left > 0; --left) {
            auto* use = atStart ? cam_contour_first_use(contour) : cam_contour_last_use(contour);
            if (!(use->flags & CAM_USE_CAP))
                break;
            atStart ? geo_list_remove_first(contour->uses) : geo_list_remove_last(contour->uses);
            cam_edge_use_free(use);
        }
        if (!geo_list_count(contour->uses)) {
            geo_list_remove(raw, node);
            cam_contour_free(contour);
            continue;
        }
        cam_contour_update_closed(contour);
        cam_contour_update_bbox(contour);
    }
}

int offsetContour(const cam_contour* source, SourceWalk& walk, const UseDistances& distances, double d,
                  const cam_offset_options* options, geo_list* loops, cam_known_orientations* known, bool capped,
                  bool matchSides = true);

// Offsets one walked contour by its distances from its working source and that source's index,
// as offsetContour does. Where the working source is not the contour itself, the offset leaves
// it (and so the index) as it was.
int offsetWorkSource(const cam_contour* source, const SourceWalk& walk, const UseDistances& distances, double d,
                     const cam_offset_options* options, const WorkSource& work, const cam_nearest_uses& near,
                     geo_list* loops, cam_known_orientations* known, bool capped, bool matchSides)
{
    const int turn = distances.turn();
    const double base = std::fabs(cam_offset_options_lookup(options, source, d));
    geo_list* raw = rawOffsetPieces(work, base);
    if (!raw)
        return CAM_OFFSET_FAILED;
    if (!capped && !source->closed)
        dropEndCaps(raw);
    // The offset of a convex loop to its outside, at one distance, is one convex loop: it
    // crosses nothing, and looking for crossings between its neighbouring uses was most of
    // its untangling. The working source runs with the offset on its right: reversed when
    // turn is negative, turning left when it is convex.
    const bool crossesNothing =
        !geo_list_count(work.options.overrides) && geo_list_count(raw) == 1 && walk.convex * turn > 0;
    cam_offset_early_pieces early;
    cam_contours_untangle(near, base, &work.options, raw, crossesNothing, &early, matchSides);
    geo_list_node* last = geo_node_next(loops);
    // The raw contours go once their stretches are assembled: the loops take their uses over.
    cam_contours_offset_to_loops(raw, loops, true, known, &early);
    geo_list_delete_with(raw, cam_contour_free);
    const bool kept = keepValidLoops(work, near, base, turn, source, loops, last, known) &&
                      !lostLoop(work, source, base, turn, loops, last);
    // Where the untangling had to drop stretches whose crossings did not pair, a loop that took
    // a chord across the offset, or a stretch inside the distance, instead of the stretches
    // between is not given: the offset is made again as the untangling makes it without them.
    if (early.sidesMatched && !loopsAtDistance(near, base, loops, last)) {
        while (geo_list_node* n = last ? geo_node_next(last) : geo_list_first(loops))
            dropLoop(loops, n, known);
        SourceWalk again;
        walkSource(source, turn < 0 && distances.own.empty() ? SourceCopy::Reversed : SourceCopy::Forward, again);
        return offsetContour(source, again, distances, d, options, loops, known, capped, false);
    }
    return kept ? CAM_OK : CAM_OFFSET_FAILED;
}

// Offsets one walked contour, closed or open, by its distances (all on one side): the raw offset
// of its working source is untangled and the loops at the distance are appended to loops, the
// closed ones' orientations to known when given.
int offsetContour(const cam_contour* source, SourceWalk& walk, const UseDistances& distances, double d,
                  const cam_offset_options* options, geo_list* loops, cam_known_orientations* known, bool capped,
                  bool matchSides)
{
    const double base = std::fabs(cam_offset_options_lookup(options, source, d));
    WorkSource work;
    if (!makeWorkSource(source, walk, distances, base, distances.turn(), options, work))
        return CAM_OUT_OF_MEMORY;
    // One index of the working source answers the untangling and the result check.
    const cam_nearest_uses near(work.contour);
    return offsetWorkSource(source, walk, distances, d, options, work, near, loops, known, capped, matchSides);
}

// How contours meet: whether one crosses another (or itself), and whether two of them run
// along each other over a stretch.
struct ContourContact {
    bool crossed = false;
    bool shareStretch = false;
};

// The contact of the contours (cam_contours_cross without its test of convexity).
ContourContact contactOf(const std::vector<const cam_contour*>& contours);

bool contoursCross(const std::vector<const cam_contour*>& contours)
{
    return contactOf(contours).crossed;
}

// Whether the source crosses itself once its folds are taken out: a fold's tip may reach past
// the stretch it ran back along, within the tolerance, where the offset never looks.
bool crossesUnfolded(const cam_contour* source, const SourceWalk& walk)
{
    if (!walk.folded)
        return contoursCross({source});
    cam_contour* unfolded = cam_contour_copy_span(source, nullptr, nullptr);
    if (!unfolded)
        return contoursCross({source});
    unfold(unfolded);
    const bool crossed = contoursCross({unfolded});
    cam_contour_free(unfolded);
    return crossed;
}

// A source walked for its offset, with the distance of each of its uses.
struct PreparedSource {
    UseDistances distances;
    SourceWalk walk;
    bool offsetting = false;
};

// Walks the source for its offset by d (making the working copy), finding out on the way
// whether its uses keep off the box when given one; CAM_OFFSET_FAILED when it cannot be offset,
// CAM_COORDINATES_TOO_LARGE when the point tolerance does not resolve the copy's box grown by
// the largest distance.
int prepareSource(const cam_contour* source, double d, const cam_offset_options* options, PreparedSource& prepared,
                  const geo_bbox* keepOff = nullptr)
{
    UseDistances& distances = prepared.distances;
    if (!useDistances(source, d, options, distances))
        return CAM_OFFSET_FAILED;
    prepared.offsetting = distances.largest() > geo_point_tolerance();
    // The working copy runs with the offset on its right: where no use has a distance of its own
    // it is made backwards for an offset on the left, as it is copied.
    const bool backwards = prepared.offsetting && distances.turn() < 0 && distances.own.empty();
    walkSource(source, backwards ? SourceCopy::Reversed : SourceCopy::Forward, prepared.walk, keepOff);
    const cam_contour* copy = prepared.walk.copy;
    if (copy && geo_list_count(copy->uses) && !geo_bbox_resolved(&copy->box, distances.largest()))
        return CAM_COORDINATES_TOO_LARGE;
    return usableWalked(source, prepared.walk) ? CAM_OK : CAM_OFFSET_FAILED;
}

// Offsets the prepared source (closed, or open) by its distances, the closed loops'
// orientations to known when given. The caller may have checked already that it crosses
// nowhere.
int offsetPrepared(const cam_contour* source, PreparedSource& prepared, double d, const cam_offset_options* options,
                   geo_list* loops, bool crossingsChecked = false, cam_known_orientations* known = nullptr,
                   bool capped = true)
{
    SourceWalk& walk = prepared.walk;
    // A convex loop cannot cross itself.
    if (!crossingsChecked && !walk.convex && crossesUnfolded(source, walk))
        return CAM_OFFSET_FAILED;
    if (prepared.offsetting)
        return offsetContour(source, walk, prepared.distances, d, options, loops, known, capped);
    if (!walk.copy || !geo_list_append(loops, walk.copy))
        return CAM_OUT_OF_MEMORY;
    walk.copy = nullptr;
    return CAM_OK;
}

int offsetContours(const cam_contour* source, double d, const cam_offset_options* options, geo_list* loops,
                   bool crossingsChecked = false, cam_known_orientations* known = nullptr, bool capped = true)
{
    PreparedSource prepared;
    const int result = prepareSource(source, d, options, prepared);
    return result != CAM_OK ? result : offsetPrepared(source, prepared, d, options, loops, crossingsChecked, known, capped);
}

} // namespace

int cam_contour_offset(const cam_contour* contour, double d, geo_list* out)
{
    return cam_contour_offset(contour, d, nullptr, out);
}

int cam_contour_offset(const cam_contour* contour, double d, const cam_offset_options* options, geo_list* out)
{
    if (!out)
        return CAM_OUT_OF_MEMORY;
    return offsetContours(contour, d, options, out);
}

int cam_contour_offset_uncapped(const cam_contour* contour, double d, const cam_offset_options* options,
                                geo_list* out)
{
    if (!out)
        return CAM_OUT_OF_MEMORY;
    return offsetContours(contour, d, options, out, false, nullptr, false);
}

int cam_contour_offset_by_pieces(const cam_contour* contour, double d, const cam_offset_options* options,
                                 geo_list* out)
{
    if (!out)
        return CAM_OUT_OF_MEMORY;
    return offsetContours(contour, d, options, out, true);
}

namespace {

// The contour walked for its offsets to one side, with its working source and that source's
// index. A working source that is the contour itself gives its copy's uses to the offset: it
// serves one offset.
struct OffsetSide : cam_contour_offsets::Side {
    int turn = 0;
    SourceWalk walk; // its copy taken by the working source
    bool usable = false;
    bool copied = false; // the walk's copy was made and had uses
    geo_bbox copyBox{};  // as the walk gave it
    bool workMade = false;
    WorkSource work;
    std::optional<cam_nearest_uses> near;
};

} // namespace

cam_contour_offsets::cam_contour_offsets(const cam_contour* contour) : contour_(contour) {}

cam_contour_offsets::~cam_contour_offsets() = default;

int cam_contour_offsets::offset(double d, bool crossingsChecked, geo_list* out)
{
    if (!out)
        return CAM_OUT_OF_MEMORY;
    UseDistances distances;
    if (!useDistances(contour_, d, nullptr, distances))
        return CAM_OFFSET_FAILED;
    const bool checked = crossingsChecked || crossesNothing_;
    // A copy of the contour itself is the offset: nothing is left to share.
    if (!(distances.largest() > geo_point_tolerance()))
        return offsetContours(contour_, d, nullptr, out, checked);
    const int turn = distances.turn();
    auto* made = static_cast<OffsetSide*>(side_.get());
    if (!made || made->turn != turn) {
        side_ = std::make_unique<OffsetSide>();
        made = static_cast<OffsetSide*>(side_.get());
        made->turn = turn;
        walkSource(contour_, turn < 0 ? SourceCopy::Reversed : SourceCopy::Forward, made->walk);
        const cam_contour* copy = made->walk.copy;
        made->copied = copy && geo_list_count(copy->uses);
        made->copyBox = copy ? copy->box : geo_bbox{};
        made->usable = usableWalked(contour_, made->walk);
        made->workMade = made->copied && made->usable &&
                         makeWorkSource(contour_, made->walk, distances, std::fabs(d), turn, nullptr, made->work);
        if (made->workMade)
            made->near.emplace(made->work.contour);
    }
    OffsetSide& side = *made;
    if (side.copied && !geo_bbox_resolved(&side.copyBox, distances.largest()))
        return CAM_COORDINATES_TOO_LARGE;
    if (!side.usable)
        return CAM_OFFSET_FAILED;
    // A convex loop cannot cross itself.
    if (!checked && !side.walk.convex) {
        if (crossesUnfolded(contour_, side.walk))
            return CAM_OFFSET_FAILED;
        crossesNothing_ = true;
    }
    if (!side.workMade)
        return CAM_OUT_OF_MEMORY;
    const int result = offsetWorkSource(contour_, side.walk, distances, d, nullptr, side.work, *side.near, out,
                                        nullptr, true, true);
    if (side.work.twin())
        side_.reset();
    return result;
}

int cam_region_offset(const cam_region* region, double d, geo_list* out)
{
    return cam_region_offset(region, d, nullptr, out);
}

namespace {

geo_list* combineLoops(geo_list* loops, bool closed, geo_list* out, geo_list* extra,
                       const cam_known_orientations* known, const cam_enclosing_loop* enclosing);

// The outer contour's one loop, where it encloses the islands' loops (the rest of the list) with
// its uses off their boxes: given that the outer contour is convex, its copy is itself, its uses
// keep off the islands' box (by contactTolerance) which lies inside it, and its offset is round
// and outward by d. Its loop is then the outline of the outer contour grown by d, a convex
// area round the islands' box grown by d, and each of its uses lies within d of a use of the
// outer contour (an offset line, or an arc about a vertex): within d and a tolerance for the
// roundings of that use's box. The islands' loops lie in their islands; where their box keeps
// off the islands' box's outline by d and a tolerance less the contact tolerance, the loop's
// uses keep off it by the point tolerance, and its rightmost point lies beyond theirs by 2d.
// Null loop where the list does not show it so.
cam_enclosing_loop enclosingLoop(const geo_list* loops, const geo_bbox& islands, double d)
{
    geo_list_node* first = geo_list_first(loops);
    if (!first || !dataOf<cam_contour>(first)->closed)
        return {};
    geo_bbox inner = islands;
    const double inset = std::fmax(0.0, d + 2 * geo_point_tolerance() - contactTolerance());
    inner.xmin += inset;
    inner.ymin += inset;
    inner.xmax -= inset;
    inner.ymax -= inset;
    for (geo_list_node* n = geo_node_next(first); n; n = geo_node_next(n)) {
        const geo_bbox& box = dataOf<cam_contour>(n)->box;
        if (!(box.xmin >= inner.xmin && box.ymin >= inner.ymin && box.xmax <= inner.xmax && box.ymax <= inner.ymax))
            return {};
    }
    return {dataOf<cam_contour>(first), islands, d};
}

// Offsets each contour of the region (their contact checked) and combines the loops; the
// contours come prepared in the order given, or are prepared here. enclosed, when given, is the
// islands' box, where enclosingLoop may find the outer contour's loop round the islands' loops.
int offsetRegion(const std::vector<const cam_contour*>& sources, double d, const cam_offset_options* options,
                 geo_list* out, std::vector<PreparedSource>* prepared = nullptr, const geo_bbox* enclosed = nullptr)
{
    const bool several = sources.size() > 1;
    // The outer contour's loops and the islands' clockwise loops bound the area together;
    // the islands' counter-clockwise loops (inside an island offset inwards) nest on their own.
    geo_list* loops = geo_list_new();
    geo_list* extra = geo_list_new();
    geo_list* scratch = geo_list_new();
    int result = loops && extra && scratch ? CAM_OK : CAM_OUT_OF_MEMORY;
    // The orientations the loops were assembled with.
    cam_known_orientations known, fromSource;
    bool oneOuterLoop = false;
    for (size_t k = 0; k < sources.size() && result == CAM_OK; ++k) {
        fromSource.clear();
        result = prepared ? offsetPrepared(sources[k], (*prepared)[k], d, options, scratch, several, &fromSource)
                          : offsetContours(sources[k], d, options, scratch, several, &fromSource);
        while (geo_list_count(scratch)) {
            auto* loop = static_cast<cam_contour*>(geo_list_first_data(scratch));
            geo_list_remove_first(scratch);
            geo_list_append(k == 0 || cam_contour_orientation(loop, &fromSource) == CAM_CW ? loops : extra, loop);
        }
        known.insert(known.end(), fromSource.begin(), fromSource.end());
        oneOuterLoop = oneOuterLoop || (k == 0 && geo_list_count(loops) == 1);
    }
    const cam_enclosing_loop enclosing =
        enclosed && oneOuterLoop ? enclosingLoop(loops, *enclosed, d) : cam_enclosing_loop{};
    if (result == CAM_OK)
        combineLoops(loops, sources.front()->closed, out, extra, &known, enclosing.loop ? &enclosing : nullptr);
    geo_list_delete_with(scratch, cam_contour_free);
    geo_list_delete_with(extra, cam_contour_free);
    geo_list_delete_with(loops, cam_contour_free);
    return result;
}

std::vector<const cam_contour*> contoursOf(const cam_region* region)
{
    std::vector<const cam_contour*> contours;
    for (geo_list_node* n = geo_list_first(region->contours); n; n = geo_node_next(n))
        contours.push_back(dataOf<cam_contour>(n));
    return contours;
}

const cam_contour* originOf(const cam_contour* c)
{
    return c->source ? c->source : c;
}

// Gives each contour of the merged regions the origin (source and flags) of a contour of the
// region it was made from: an outer contour that of the outer contour, an island that of an
// island lying within it (of the outer contour when none does).
void adoptOrigins(const geo_list* merged, const std::vector<const cam_contour*>& sources)
{
    for (geo_list_node* r = geo_list_first(merged); r; r = geo_node_next(r))
        for (geo_list_node* n = geo_list_first(dataOf<cam_region>(r)->contours); n; n = geo_node_next(n)) {
            auto* c = dataOf<cam_contour>(n);
            const cam_contour* from = sources.front();
            for (size_t k = 1; k < sources.size() && n != geo_list_first(dataOf<cam_region>(r)->contours); ++k) {
                // Within the clockwise island: on its outside as a material side goes.
                const int side = cam_contour_classify_contour(sources[k], c, nullptr);
                if (side == CAM_OUTSIDE || side == CAM_ON_BOUNDARY) {
                    from = sources[k];
                    break;
                }
            }
            c->source = const_cast<cam_contour*>(originOf(from));
            c->flags = from->flags;
        }
}

// How far apart the joints of a pinch in a region may lie: the joint gaps, or where a curve
// touches another tangentially (a circle on a side), the two crossings the union finds a rounding
// from tangency lie apart along the tangent by up to 2 sqrt(2 R t), R no greater than the region.
double pinchReach(const cam_region* region)
{
    const double tol = geo_point_tolerance();
    const geo_bbox& box = dataOf<cam_contour>(geo_list_first(region->contours))->box;
    const double size = std::max(box.xmax - box.xmin, box.ymax - box.ymin);
    return std::max(kSourceJointGaps * tol, 2 * std::sqrt(2 * size * tol));
}

// Nests the contours of each region again where one of them passes twice through a point where
// two of its uses meet (within the joint gap, as a tangent touch is found), split there: islands
// touching at a point, merged into one loop, are two islands, and an area pinched at a point two
// areas. The offset of a loop through a point twice may keep it on one side of the point only.
// False when out of memory.
bool splitPinchedContours(geo_list* regions)
{
    for (geo_list_node* n = geo_list_first(regions), *next = nullptr; n; n = next) {
        next = geo_node_next(n);
        auto* region = dataOf<cam_region>(n);
        const int before = geo_list_count(region->contours);
        cam_contours_split_at_repeated_joints(region->contours, pinchReach(region));
        if (geo_list_count(region->contours) == before)
            continue;
        geo_list* contours = geo_list_new();
        if (!contours)
            return false;
        geo_list_splice(contours, region->contours);
        for (geo_list_node* c = geo_list_first(contours); c; c = geo_node_next(c))
            dataOf<cam_contour>(c)->region = nullptr;
        cam_region_free(region);
        geo_list_remove(regions, n);
        cam_regions_from_contours_by_nesting(contours, regions);
        geo_list_delete(contours);
    }
    return true;
}

// What shrinkPinched answers for a contour that passes through no point twice.
constexpr int kNotPinched = 1 << 20;

// Shrinks the region of one contour passing twice through a point (a whole circle hung at a
// vertex) as the regions it makes split there, each on its own: offset whole, the inward loop
// kept one side of the point only, and a lobe of two uses was lost with success. kNotPinched
// where the contour passes through no point twice.
int shrinkPinched(const cam_region* region, double d, const cam_offset_options* options, geo_list* out)
{
    if (!cam_contour_passes_twice(dataOf<cam_contour>(geo_list_first(region->contours)), pinchReach(region)))
        return kNotPinched;
    cam_owned_regions parts;
    cam_region* copy = parts.list ? cam_region_copy(region) : nullptr;
    if (!copy || !geo_list_append(parts.list, copy)) {
        cam_region_free(copy);
        return CAM_OUT_OF_MEMORY;
    }
    if (!splitPinchedContours(parts.list))
        return CAM_OUT_OF_MEMORY;
    if (parts.count() == 1 && geo_list_count(parts.first()->contours) == 1)
        return kNotPinched;
    for (geo_list_node* n = geo_list_first(parts.list); n; n = geo_node_next(n))
        if (const int result = cam_region_offset(dataOf<cam_region>(n), d, options, out); result != CAM_OK)
            return result;
    return CAM_OK;
}

// Grows the material of a region whose contours run along each other over some stretch. The
// material a grown island leaves does not reach into a stretch it shares (an island flush with
// the wall stays a notch, two islands sharing a side one hole), which offsetting each contour on
// its own misses: the outer contour minus the islands is made first, so that every stretch
// bounds the material once, and the offsets of its regions are united.
int offsetMerged(const cam_region* region, const std::vector<const cam_contour*>& sources, double d,
                 const cam_offset_options* options, geo_list* out)
{
    cam_owned_regions merged, grown;
    const bool ok = merged.list && grown.list && cam_region_material(region, merged.list) &&
                    splitPinchedContours(merged.list);
    if (!ok)
        return CAM_OUT_OF_MEMORY;
    adoptOrigins(merged.list, sources);
    int result = CAM_OK;
    for (geo_list_node* n = geo_list_first(merged.list); n && result == CAM_OK; n = geo_node_next(n))
        result = offsetRegion(contoursOf(dataOf<cam_region>(n)), d, options, grown.list);
    if (result != CAM_OK)
        return result;
    if (geo_list_count(grown.list) < 2) {
        geo_list_splice(out, grown.list);
        return CAM_OK;
    }
    return cam_regions_union_all(grown.list, out) ? CAM_OK : CAM_OUT_OF_MEMORY;
}

// Prepares the contours of a region for its offset, the islands first: the box of their copies
// (set in islands) shows, as the outer contour is walked, whether its uses keep off it and
// whether it lies inside.
int prepareRegion(const std::vector<const cam_contour*>& sources, double d, const cam_offset_options* options,
                  std::vector<PreparedSource>& prepared, geo_bbox& islands)
{
    bool boxed = true;
    for (size_t k = 1; k < sources.size(); ++k) {
        const int result = prepareSource(sources[k], d, options, prepared[k]);
        if (result != CAM_OK)
            return result;
        const cam_contour* copy = prepared[k].walk.copy;
        boxed = boxed && copy;
        if (copy && k == 1)
            islands = copy->box;
        else if (copy)
            geo_bbox_add_box(&islands, &copy->box);
    }
    return prepareSource(sources.front(), d, options, prepared.front(), boxed ? &islands : nullptr);
}

// The contours whose contact has to be searched for: a convex outer contour whose uses keep off
// the islands' boxes meets no island and does not cross itself, and a lone convex contour left
// does not cross itself either.
std::vector<const cam_contour*> searchedForContact(const std::vector<const cam_contour*>& sources,
                                                   const std::vector<PreparedSource>& prepared)
{
    const SourceWalk& outer = prepared.front().walk;
    if (!(outer.convex && outer.keepsOff))
        return sources;
    if (sources.size() == 2 && prepared[1].walk.convex)
        return {};
    return {sources.begin() + 1, sources.end()};
}

// Whether the outer contour's offset is its outline grown by d round the islands' box, as
// enclosingLoop takes it: convex, its copy itself, keeping off the islands' box and round it,
// offset round at d outwards.
bool enclosesIslands(const PreparedSource& outer, double d, const cam_offset_options* options)
{
    const SourceWalk& walk = outer.walk;
    return walk.convex > 0 && walk.jointsMeet && walk.keepsOff && walk.keepOffInside && outer.offsetting &&
           outer.distances.own.empty() && d > 0 && (!options || options->corner_mode == CAM_CORNER_MODE_ROUND);
}

} // namespace

namespace {

int offsetAnyRegion(const cam_region* region, double d, const cam_offset_options* options, geo_list* out)
{
    const std::vector<const cam_contour*> sources = contoursOf(region);
    // A lone contour is checked as it is offset.
    if (sources.size() == 1) {
        if (d < 0 && !(options && geo_list_count(options->overrides)))
            if (const int shrunk = shrinkPinched(region, d, options, out); shrunk != kNotPinched)
                return shrunk;
        return offsetRegion(sources, d, options, out);
    }
    std::vector<PreparedSource> prepared(sources.size());
    geo_bbox islands{};
    const int usable = prepareRegion(sources, d, options, prepared, islands);
    if (usable != CAM_OK)
        return usable;
    const ContourContact contact = contactOf(searchedForContact(sources, prepared));
    if (contact.crossed)
        return CAM_OFFSET_FAILED;
    // Distances of their own belong to the contours as they are.
    const bool ownDistances = options && geo_list_count(options->overrides);
    if (contact.shareStretch && !ownDistances && d > geo_point_tolerance() && sources.front()->closed &&
        cam_contour_orientation(sources.front()) == CAM_CCW)
        return offsetMerged(region, sources, d, options, out);
    const bool enclosed = enclosesIslands(prepared.front(), d, options);
    return offsetRegion(sources, d, options, out, &prepared, enclosed ? &islands : nullptr);
}

// Whether the region's offset by d grows it: its outer loop closed and counter-clockwise, the
// distance outwards beyond the point tolerance. Such an offset always leaves a region.
bool grows(const cam_region* region, double d)
{
    const cam_contour* outer = cam_region_outer(region);
    return d > geo_point_tolerance() && outer && outer->closed && cam_contour_orientation(outer) == CAM_CCW;
}

} // namespace

int cam_region_offset(const cam_region* region, double d, const cam_offset_options* options, geo_list* out)
{
    if (!out)
        return CAM_OUT_OF_MEMORY;
    if (!region || !geo_list_count(region->contours))
        return CAM_OFFSET_FAILED;
    const int before = geo_list_count(out);
    const int made = offsetAnyRegion(region, d, options, out);
    // Untangling can lose every loop where the raw offset's pieces stand at odds within the
    // tolerances (arcs shrunk nearly to their centres beside join arcs that cross there): an
    // outward offset that leaves nothing has failed.
    if (made == CAM_OK && geo_list_count(out) == before && grows(region, d))
        return CAM_OFFSET_FAILED;
    return made;
}

namespace {

// Nests the one closed loop left of a combination as nesting by orientation would, without
// weighing its area four times: a counter-clockwise loop round some area bounds a region, which
// goes to out; any other loop stays in the list.
void takeLoneLoop(geo_list* combined, geo_list* out, const cam_known_orientations* known)
{
    auto* loop = static_cast<cam_contour*>(geo_list_first_data(combined));
    if (cam_contour_orientation(loop, known) != CAM_CCW)
        return;
    geo_list* members = geo_list_new();
    cam_region* region = members && geo_list_append(members, loop) ? cam_region_new(members) : nullptr;
    if (!region) {
        if (members)
            geo_list_clear(members);
        geo_list_delete(members);
        return;
    }
    if (!geo_list_append(out, region)) {
        geo_list_clear(region->contours);
        loop->region = nullptr;
        cam_region_free(region);
        return;
    }
    geo_list_remove_first(combined);
}

// Whether no two loops can cross: of every two, the uses of one keep off the other's box
// (where they cross, a use of each comes into the other's box). Looking at the boxes costs far
// less than the search for crossings, which would find none.
bool loopsApart(const geo_list* loops)
{
    for (geo_list_node* i = geo_list_first(loops); i; i = geo_node_next(i))
        for (geo_list_node* j = geo_node_next(i); j; j = geo_node_next(j)) {
            const cam_contour *a = dataOf<cam_contour>(i), *b = dataOf<cam_contour>(j);
            if (!a->closed || !b->closed ||
                !(cam_contour_uses_keep_off(a, &b->box) || cam_contour_uses_keep_off(b, &a->box)))
                return false;
        }
    return true;
}

// Drops (frees) the loops lying inside another clockwise loop of the list, as combining would.
void dropInsideIslands(geo_list* loops, const cam_known_orientations* known)
{
    std::vector<geo_list_node*> inside;
    for (geo_list_node* i = geo_list_first(loops); i; i = geo_node_next(i)) {
        geo_point p;
        if (!cam_contour_probe_point(dataOf<cam_contour>(i), &p, nullptr))
            continue;
        for (geo_list_node* j = geo_list_first(loops); j; j = geo_node_next(j))
            if (j != i && cam_contour_orientation(dataOf<cam_contour>(j), known) == CAM_CW &&
                cam_contour_classify_point(dataOf<cam_contour>(j), &p) == CAM_OUTSIDE) {
                inside.push_back(i);
                break;
            }
    }
    for (geo_list_node* n : inside) {
        cam_contour_free(geo_node_data(n));
        geo_list_remove(loops, n);
    }
}

} // namespace

geo_list* cam_region_offset_combine(geo_list* loops, bool closed, geo_list* out, geo_list* extra,
                                    const cam_known_orientations* known)
{
    return combineLoops(loops, closed, out, extra, known, nullptr);
}

namespace {

geo_list* combineLoops(geo_list* loops, bool closed, geo_list* out, geo_list* extra,
                       const cam_known_orientations* known, const cam_enclosing_loop* enclosing)
{
    if (!out)
        out = geo_list_new();
    if (!out || !loops)
        return out;
    // One loop crosses nothing, nor do loops apart: they are their own combination. A few loops
    // are walked once for that and for their nesting.
    const bool alone = geo_list_count(loops) == 1;
    const cam_loop_walks walks(alone ? nullptr : loops, enclosing);
    const bool apart = !alone && (walks.walked() ? walks.apart() : loopsApart(loops));
    geo_list* combined = alone || apart ? geo_list_splice(geo_list_new(), loops) : cam_contours_combine(loops, nullptr);
    if (!combined)
        return out;
    if (apart)
        dropInsideIslands(combined, known);
    if (closed)
        cam_contours_drop_open(combined, nullptr);
    cam_contours_open_to_regions(combined, out);
    // A lone loop is one of the loops as they were given, its orientation known when the list has it.
    if (geo_list_count(combined) == 1)
        takeLoneLoop(combined, out, alone || apart ? known : nullptr);
    else
        cam_regions_from_loops(combined, out, apart ? &walks : nullptr);
    if (extra)
        cam_regions_from_loops(extra, out);
    geo_list_delete_with(combined, cam_contour_free);
    return out;
}

} // namespace

namespace {

// How a contour passes a point: the direction it comes from and the one it leaves along (unit
// vectors pointing away from the point). False at an open end, which cannot cross anything.
bool passAt(const std::vector<cam_edge_use*>& uses, bool closed, const cam_use_place& place, const geo_point& p,
            double tol, geo_point* from, geo_point* to)
{
    const int n = static_cast<int>(uses.size());
    const cam_edge_use* use = uses[place.index];
    geo_point s, e;
    cam_edge_use_start_point(use, &s);
    cam_edge_use_end_point(use, &e);
    const cam_edge_use* before = use;
    const cam_edge_use* after = use;
    geo_param in = {place.t, 0};
    geo_edge_param_span(use->edge, &in);
    geo_param out = in;
    if (geo_point_dist(&p, &e) <= tol) {
        if (!closed && place.index == n - 1)
            return false;
        after = uses[(place.index + 1) % n];
        in = cam_edge_use_end_param(use);
        out = cam_edge_use_start_param(after);
    } else if (geo_point_dist(&p, &s) <= tol) {
        if (!closed && place.index == 0)
            return false;
        before = uses[(place.index + n - 1) % n];
        in = cam_edge_use_end_param(before);
        out = cam_edge_use_start_param(use);
    }
    if (!cam_edge_use_point_tangent_at(before, &in, nullptr, from) ||
        !cam_edge_use_point_tangent_at(after, &out, nullptr, to) || !geo_vec_normalize(from, from) ||
        !geo_vec_normalize(to, to))
        return false;
    geo_vec_neg(from, from);
    return true;
}

// The angle from u counter-clockwise to v, in [0, 2 pi).
double turnFrom(const geo_point& u, const geo_point& v)
{
    const double a = std::atan2(geo_vec_cross(&u, &v), geo_vec_dot(&u, &v));
    return a < 0 ? a + GEO_TWO_PI : a;
}

// Whether one pass goes from one side of the other to the other side: exactly one of its two
// directions lies in the turn from the other's way out to its way in. A direction along one of
// the other's is a touch.
bool passesCross(const geo_point& fromA, const geo_point& toA, const geo_point& fromB, const geo_point& toB)
{
    const double left = turnFrom(toA, fromA);
    bool inside[2];
    int k = 0;
    for (const geo_point* v : {&fromB, &toB}) {
        const double a = turnFrom(toA, *v);
        if (a <= kTurnThreshold || std::fabs(a - left) <= kTurnThreshold || a >= GEO_TWO_PI - kTurnThreshold)
            return false;
        inside[k++] = a < left;
    }
    return inside[0] != inside[1];
}

// The point of the loop at the given length along it from the place (backwards for a negative
// length), walking over joints (round a closed loop); false past an open loop's end. A line's
// or an arc's parameter runs evenly enough with its length for a probe.
bool pointAlong(const std::vector<cam_edge_use*>& uses, bool closed, const cam_use_place& place, double length,
                geo_point* p)
{
    const int n = static_cast<int>(uses.size());
    const int step = length < 0 ? -1 : 1;
    double left = std::fabs(length);
    geo_param from = {place.t, 0};
    geo_edge_param_span(uses[place.index]->edge, &from);
    for (int k = 0, i = place.index; k <= n; ++k) {
        const cam_edge_use* use = uses[i];
        const geo_param to = step > 0 ? cam_edge_use_end_param(use) : cam_edge_use_start_param(use);
        const bool ahead = from.t < to.t;
        const double there = geo_edge_length_between(use->edge, ahead ? &from : &to, ahead ? &to : &from);
        if (left <= there) {
            geo_param at = {from.t + (to.t - from.t) * (there > 0 ? left / there : 0), 0};
            geo_edge_param_span(use->edge, &at);
            return cam_edge_use_point_at(use, &at, p);
        }
        left -= there;
        i += step;
        if (i < 0 || i >= n) {
            if (!closed)
                return false;
            i = (i + n) % n;
        }
        from = step > 0 ? cam_edge_use_start_param(uses[i]) : cam_edge_use_end_param(uses[i]);
    }
    return false;
}

// Whether the loop turns at a corner between two places on it, along the way from one to the
// other whose joints all lie within reach of the point: a vertex of the loop lies there.
bool cornerBetween(const std::vector<cam_edge_use*>& uses, bool closed, const cam_use_place& from,
                   const cam_use_place& to, const geo_point& point, double reach)
{
    const int n = static_cast<int>(uses.size());
    for (const int step : {1, -1}) {
        bool kept = true, corner = false;
        int i = from.index;
        for (int k = 0; kept && i != to.index && k < n; ++k) {
            int j = i + step;
            if (j < 0 || j >= n) {
                if (!closed)
                    break;
                j = (j + n) % n;
            }
            const cam_edge_use *first = uses[step > 0 ? i : j], *second = uses[step > 0 ? j : i];
            geo_point at, out, in;
            kept = cam_edge_use_end_point(first, &at) && geo_point_dist(&at, &point) <= reach &&
                   unitTangent(first, false, &out) && unitTangent(second, true, &in);
            corner = corner || (kept && std::fabs(jointTurn(out, in, true)) > kTurnThreshold);
            i = j;
        }
        if (kept && i == to.index)
            return corner;
    }
    return false;
}

// Probes of a pass judged a crossing start at the search's tolerance from the hit and double
// until they leave the other contour's boundary, at most this many times.
constexpr int kProbeDoublings = 40;
// Two crossings bound a lens when they lie within this many of the search's tolerances of each
// other: a probe that lands on the other contour's boundary at the partner doubles past it.
constexpr double kLensReach = 2;

// Whether the loop passing the place goes from one side of the other (closed) contour to its
// other side: points along it before and after the place, at ever greater lengths from it until
// both lie off the other's boundary, lie on opposite sides. The directions at a near-tangent
// meeting, taken within the tolerance of it, may show a crossing where the loop only grazes
// the other within the point tolerance (a circle on a wall, a vertex beside a tangent); the
// sides show the touch at any scale. Without an answer the pass counts as the crossing.
bool sidesCross(const std::vector<cam_edge_use*>& uses, bool closed, const cam_use_place& place,
                const cam_contour* other, double tol)
{
    if (!other->closed)
        return true;
    double reach = tol;
    for (int k = 0; k < kProbeDoublings; ++k, reach *= 2) {
        geo_point before, after;
        if (!pointAlong(uses, closed, place, -reach, &before) || !pointAlong(uses, closed, place, reach, &after))
            return true;
        const int a = cam_contour_classify_point(other, &before), b = cam_contour_classify_point(other, &after);
        if ((a == CAM_INSIDE || a == CAM_OUTSIDE) && (b == CAM_INSIDE || b == CAM_OUTSIDE))
            return a != b;
    }
    return true;
}

} // namespace

namespace {

ContourContact contactOf(const std::vector<const cam_contour*>& contours)
{
    if (contours.empty())
        return {};
    std::vector<cam_contour*> list;
    for (const cam_contour* c : contours)
        list.push_back(const_cast<cam_contour*>(c));
    const std::vector<std::vector<cam_edge_use*>> loops = cam_loops_of(list);
    const double tol = contactTolerance(), atJoint = kJointHit * geo_point_tolerance();
    bool crossed = false, shareStretch = false;
    // A contour crossing itself is taken at its word.
    const auto sidesShowCrossing = [&](const cam_use_crossing& x) {
        return x.a.loop == x.b.loop || sidesCross(loops[x.a.loop], list[x.a.loop]->closed, x.a, list[x.b.loop], tol);
    };
    // Crossings inside two uses, each waiting for a partner; those and the passes near a joint
    // whose sides show only a graze, as the ends of a lens.
    std::vector<cam_use_crossing> inside, lensEnds;
    // Touching (at a vertex, tangentially or along a stretch) is allowed; crossing is not, also
    // where one contour passes through a vertex of the other (or of itself).
    cam_use_index_crossings(list, tol, [&](const cam_use_crossing& x) {
        if (crossed)
            return;
        if (x.order < 0 && x.a.loop != x.b.loop)
            shareStretch = true; // an end of a stretch two contours have in common
        if (x.a.interior && x.b.interior) {
            if (x.order == GEO_HIT_CROSSING) {
                inside.push_back(x);
                lensEnds.push_back(x);
            }
            return;
        }
        // A hit of two uses of one loop at a joint that a run of uses shorter in all than the
        // point tolerance stands in for (as a boolean can leave at a peak): the passes through
        // the two ends of the run are the loop's one pass there, which cannot cross itself.
        const std::vector<cam_edge_use*>& own = loops[x.a.loop];
        if (x.a.loop == x.b.loop &&
            cam_uses_meet_across_short_run(own[x.a.index], x.a.index, own[x.b.index], x.b.index,
                                           static_cast<int>(own.size()), &x.point, atJoint))
            return;
        // Near a joint by the search's wide tolerance, the pass is taken through the joint only
        // where the hit lies at it: on a short use the hit may lie well inside the use. A pass
        // between two contours that looks like a crossing is one where the sides show it.
        geo_point fromA, toA, fromB, toB;
        const bool passes = passAt(loops[x.a.loop], list[x.a.loop]->closed, x.a, x.point, atJoint, &fromA, &toA) &&
                            passAt(loops[x.b.loop], list[x.b.loop]->closed, x.b, x.point, atJoint, &fromB, &toB) &&
                            passesCross(fromA, toA, fromB, toB);
        crossed = passes && sidesShowCrossing(x);
        if (passes && !crossed && x.order == GEO_HIT_CROSSING)
            lensEnds.push_back(x);
    });
    // A tangent touch found as two crossings of the same two uses (the curves overlap by a
    // rounding error there) passes in and back out: no crossing. Between the two, the one curve
    // keeps within the point tolerance of the other. A crossing left without a partner (the two
    // merged into one, or the other beyond the use) is one where the sides show it.
    const auto same = [](const cam_use_place& p, const cam_use_place& q) {
        return p.loop == q.loop && p.index == q.index;
    };
    const auto touch = [&](const cam_use_crossing& x, const cam_use_crossing& y) {
        const bool straight = same(x.a, y.a) && same(x.b, y.b);
        if (!straight && !(same(x.a, y.b) && same(x.b, y.a)))
            return false;
        return geo_point_dist(&x.point, &y.point) <= tol ||
               keepsNearMidway(loops[x.a.loop][x.a.index]->edge, x.a.t, straight ? y.a.t : y.b.t,
                               loops[x.b.loop][x.b.index]->edge);
    };
    // Two uses that follow each other nearly along one tangent meet as much at their joint as at
    // a hit found within a rounding of tangency beside it: the joint stands in as its partner.
    const auto joint = [&](const cam_use_crossing& x) {
        const std::vector<cam_edge_use*>& uses = loops[x.a.loop];
        const int n = static_cast<int>(uses.size());
        const bool wraps = list[x.a.loop]->closed;
        const bool aThenB = x.b.index == x.a.index + 1 || (wraps && x.b.index == (x.a.index + 1) % n);
        const bool bThenA = x.a.index == x.b.index + 1 || (wraps && x.a.index == (x.b.index + 1) % n);
        if (x.a.loop != x.b.loop || !(aThenB || bThenA))
            return false;
        const cam_edge_use *a = uses[x.a.index], *b = uses[x.b.index];
        cam_use_crossing at = x;
        at.a.t = (aThenB ? cam_edge_use_end_param(a) : cam_edge_use_start_param(a)).t;
        at.b.t = (aThenB ? cam_edge_use_start_param(b) : cam_edge_use_end_param(b)).t;
        return (aThenB ? cam_edge_use_end_point(a, &at.point) : cam_edge_use_start_point(a, &at.point)) &&
               touch(x, at);
    };
    // Two crossings of one use with another contour nearer each other than kLensReach search
    // tolerances bound a lens where the use between them lies on the other side of that contour
    // from the use beyond them: they cross. The distance alone would take them for a touch, and
    // the sides, probed from that tolerance out, lie beyond both (as at 1e-6 on circles of 0.001,
    // or where a probe lands on the partner and the next doubles past it). So do two
    // crossings on uses that follow each other, where their joint lies on the other side (a ring
    // cutting an island's rounded corner at scale 0.001 with a vertex). Where the other contour
    // turns at a corner between them, that vertex lies within the tolerance of the use: a touch
    // at a vertex, as the sides show.
    const auto lens = [&](const cam_use_place& x, const cam_use_place& y, const cam_use_place& xOther,
                          const cam_use_place& yOther, const geo_point& near, const geo_point& farEnd) {
        const cam_contour* other = list[xOther.loop];
        const std::vector<cam_edge_use*>& uses = loops[x.loop];
        const bool closed = list[x.loop]->closed;
        const int n = static_cast<int>(uses.size());
        const bool yAfter = x.loop == y.loop && (y.index == x.index + 1 || (closed && y.index == (x.index + 1) % n));
        const bool yBefore = x.loop == y.loop && (x.index == y.index + 1 || (closed && x.index == (y.index + 1) % n));
        if (!(same(x, y) || yAfter || yBefore) ||
            (!same(xOther, yOther) && cornerBetween(loops[xOther.loop], other->closed, xOther, yOther, near, tol)))
            return false;
        const cam_edge_use* use = uses[x.index];
        geo_point between, beyond;
        if (same(x, y)) {
            geo_param mid = {(x.t + y.t) / 2, 0};
            geo_edge_param_span(use->edge, &mid);
            if (!cam_edge_use_point_at(use, &mid, &between))
                return false;
        } else if (!(yAfter ? cam_edge_use_end_point(use, &between) : cam_edge_use_start_point(use, &between))) {
            return false;
        }
        // Beyond x, away from y: forward where y lies behind x. Two hits of one use within the
        // tolerance take the point the tolerance back, beyond the lens whichever way y lies.
        const bool forward = same(x, y) ? geo_point_dist(&near, &farEnd) > tol && (use->direction > 0) != (y.t > x.t)
                                        : yBefore;
        if (!pointAlong(uses, closed, x, forward ? tol : -tol, &beyond))
            return false;
        const int in = cam_contour_classify_point(other, &between), out = cam_contour_classify_point(other, &beyond);
        return (in == CAM_INSIDE || in == CAM_OUTSIDE) && (out == CAM_INSIDE || out == CAM_OUTSIDE) && in != out;
    };
    // Sorted by x, partners lie within their reach in x.
    const double lensReach = kLensReach * tol;
    std::sort(lensEnds.begin(), lensEnds.end(),
              [](const cam_use_crossing& x, const cam_use_crossing& y) { return x.point.x < y.point.x; });
    for (size_t i = 0; i < lensEnds.size() && !crossed; ++i)
        for (size_t j = i + 1;
             j < lensEnds.size() && lensEnds[j].point.x - lensEnds[i].point.x <= lensReach && !crossed; ++j) {
            const cam_use_crossing &x = lensEnds[i], &y = lensEnds[j];
            if (x.a.loop == x.b.loop || geo_point_dist(&x.point, &y.point) > lensReach)
                continue;
            const bool straight = x.a.loop == y.a.loop && x.b.loop == y.b.loop;
            if (!straight && !(x.a.loop == y.b.loop && x.b.loop == y.a.loop))
                continue;
            const cam_use_place& ya = straight ? y.a : y.b;
            const cam_use_place& yb = straight ? y.b : y.a;
            crossed = lens(x.a, ya, x.b, yb, x.point, y.point) || lens(x.b, yb, x.a, ya, x.point, y.point);
        }
    for (size_t i = 0; i < inside.size() && !crossed; ++i) {
        size_t j = i + 1;
        while (j < inside.size() && !touch(inside[i], inside[j]))
            ++j;
        if (j < inside.size())
            inside.erase(inside.begin() + static_cast<std::ptrdiff_t>(j));
        else
            crossed = !joint(inside[i]) && sidesShowCrossing(inside[i]);
    }
    return {crossed, shareStretch};
}

} // namespace

bool cam_contours_cross(const std::vector<const cam_contour*>& contours)
{
    return !(contours.size() == 1 && convexTurn(contours.front())) && contoursCross(contours);
}

bool cam_contours_meet(const std::vector<const cam_contour*>& contours)
{
    const ContourContact contact = contactOf(contours);
    return contact.crossed || contact.shareStretch;
}

int cam_region_offset_outer(const cam_region* region, double d, const cam_offset_options* options, geo_list* out)
{
    if (!out)
        return CAM_OUT_OF_MEMORY;
    std::vector<const cam_contour*> contours;
    for (geo_list_node* n = geo_list_first(region ? region->contours : nullptr); n; n = geo_node_next(n))
        contours.push_back(dataOf<cam_contour>(n));
    if (region && !cam_region_resolved(region, d))
        return CAM_COORDINATES_TOO_LARGE;
    for (const cam_contour* c : contours)
        if (!usableSource(c))
            return CAM_OFFSET_FAILED;
    if (contours.empty() || cam_contours_cross(contours))
        return CAM_OFFSET_FAILED;
    geo_list* loops = geo_list_new();
    int result = loops ? offsetContours(contours.front(), d, options, loops, true) : CAM_OUT_OF_MEMORY;
    // The islands, as they are, bound the offset outer contour's area.
    for (size_t k = 1; k < contours.size() && result == CAM_OK; ++k) {
        cam_contour* island = cam_contour_copy_span(contours[k], nullptr, nullptr);
        if (!island || !geo_list_append(loops, island)) {
            cam_contour_free(island);
            result = CAM_OUT_OF_MEMORY;
            break;
        }
        cam_contour_set_orientation(island, 0);
    }
    if (result == CAM_OK)
        cam_region_offset_combine(loops, true, out, nullptr);
    geo_list_delete_with(loops, cam_contour_free);
    return result;
}
