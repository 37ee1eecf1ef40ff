/*
 * Finds where splines, lines, arcs and polylines meet each other or themselves, and turns edges
 * into spline edges. Splines are walked as rational Bezier pieces; a pair of pieces is halved
 * until Newton's method succeeds from the crossing of the chords, or until both are flat enough
 * for the tangency solver. For a line, the spline is turned so that the line becomes the x axis
 * and the pieces are searched for y = 0. Hits on splines go through geo_hits_add_local, which maps
 * piece parameters to curve parameters and merges repeats. Polylines instead compare their
 * segments pairwise as arcs.
 */
#include "geometry/kernel/SplineIntersection.h"

#include "geometry/kernel/Cone.h"
#include "geometry/kernel/EdgeOperations.h"
#include "geometry/kernel/HitLists.h"
#include "geometry/kernel/ListRecords.h"
#include "geometry/kernel/PolylineSegments.h"
#include "geometry/kernel/Polynomial.h"
#include "geometry/kernel/Roots.h"
#include "geometry/kernel/SplineEval.h"
#include "geometry/kernel/Tolerance.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Depth limits of the subdivisions. Each level halves a piece (or cuts it at a refined point),
// so these are far beyond what converging geometry needs; they stop rounding from recursing
// forever on pieces that never become flat, such as a piece whose end weight vanishes.
constexpr int kMaxAxisDepth = 64;
// Shared by pairSearch and tangentHits: the second goes on counting from the depth the first had
// reached, so one limit covers the whole chain of halvings.
constexpr int kMaxPairDepth = 64;
constexpr int kMaxSelfDepth = 40;
// Start values of the direct refinement must lie this close to the chords.
constexpr double kChordSlack = 0.1;
// Pieces one search may visit. Pruning keeps real searches far below it; it bounds the work on
// pieces whose tests never decide, such as coordinates so large that their products overflow.
constexpr int kMaxPieceVisits = 200000;

// Counts the visits of one search. It is passed by reference through the recursion, so the limit
// applies to all branches together; once it is spent, further visits return at once and the hits
// recorded so far remain.
struct Budget {
    int left = kMaxPieceVisits;
    bool spend() { return left-- > 0; }
};

double l1(const geo_point& a, const geo_point& b) { return std::fabs(a.x - b.x) + std::fabs(a.y - b.y); }

geo_point mid(const geo_point& a, const geo_point& b) { return {(a.x + b.x) / 2, (a.y + b.y) / 2}; }

// Moves the hits of `fresh` to the tail of `hits`; their number.
int spliceHits(geo_list* hits, geo_list* fresh)
{
    // Counted before the hits leave `fresh`. The list is deleted below, so the caller must not use
    // it again.
    const int n = geo_list_count(fresh);
    geo_list_splice(hits, fresh);
    geo_list_delete(fresh);
    return n;
}

// Removes the hits whose two parameters agree (a curve meeting itself where its pieces join).
int dropSelfJoins(geo_list* hits)
{
    const double ptol = geo_point_tolerance();
    int removed = 0;
    for (geo_list_node* node = geo_list_first(hits); node;) {
        // The successor is read before the node can be removed.
        geo_list_node* next = geo_node_next(node);
        // Both parameters belong to the same spline here. Pieces over [0, 1] and [1, 2] share the
        // point at t = 1, which is dropped; a loop crossing itself at 0.4 and 1.7 stays.
        if (std::fabs(hitOf(node)->first.t - hitOf(node)->second.t) <= ptol) {
            removeHit(hits, node);
            ++removed;
        }
        node = next;
    }
    return removed;
}

// --- Pieces of the pair search ----------------------------------------------------------------

struct Piece {
    // Weighted control points as triples (x w, y w, w), 3 * count values. The piece owns them, so
    // a half outlives the array it was cut from.
    std::vector<double> points;
    int count = 0;
    double offset = 0;
    // Range of the spline parameter covered by the local parameter 0 to 1; it shrinks with each
    // halving so that hits can be mapped back.
    double t0 = 0, t1 = 1;
    int span = 0;
    int cls = GEO_TURN_FLAT;
    geo_cone cone{};
    // A negative extent makes pairSearch split this piece before it compares sizes.
    double extent = 0;
    // End points of the offset curve, not of the control polygon.
    geo_point s{}, e{};

    geo_bezier_piece view() const { return {points.data(), count, offset, t0, t1, span}; }
};

// Derives class, cone, offset end points and extent from the points, so it has to run again
// whenever the points change. It fails when an offset end point cannot be computed; splitHalf
// passes the failure on and that branch of the search ends without a hit.
bool classify(Piece& p, int parentClass)
{
    p.cls = parentClass;
    geo_bezier_turn_class(p.points.data(), p.count, &p.cls, &p.cone);
    if (!geo_rbezier_start_point(p.points.data(), p.count, p.offset, &p.s)
        || !geo_rbezier_end_point(p.points.data(), p.count, p.offset, &p.e))
        return false;
    p.extent = geo_bezier_extent_or_split(&p.s, &p.e, p.cls, &p.cone);
    return true;
}

// A piece taken from outside has no parent, so it starts from the flat class; halves start from
// the class of the piece they came from.
bool pieceFrom(const geo_bezier_piece* b, Piece& p)
{
    p.points.assign(b->points, b->points + 3 * sz(b->count));
    p.count = b->count;
    p.offset = b->offset;
    p.t0 = b->t0;
    p.t1 = b->t1;
    p.span = b->span;
    return classify(p, GEO_TURN_FLAT);
}

bool splitHalf(const Piece& p, Piece& a, Piece& b)
{
    // The halves share the cut point, hence 2 * count - 1 points. With 4 control points there are
    // 7: the first half takes 0 to 3, the second 3 to 6.
    std::vector<double> halves(3 * sz(2 * p.count - 1));
    if (!geo_bezier_subdivide_half(p.points.data(), p.count, 3, halves.data()))
        return false;
    const double tm = (p.t0 + p.t1) / 2;
    // Copying the whole piece carries over count, offset and span; points and range are then
    // replaced, and classify renews the rest.
    a = p;
    b = p;
    a.points.assign(halves.begin(), halves.begin() + 3 * p.count);
    b.points.assign(halves.begin() + 3 * (p.count - 1), halves.end());
    a.t1 = tm;
    b.t0 = tm;
    return classify(a, p.cls) && classify(b, p.cls);
}

// Hands local parameters to geo_hits_add_local together with the range of each piece. The result
// is 1 for a new hit, 0 when it merged with a stored one or could not be stored, and -1 when it
// cancelled one.
int record(geo_list* hits, const Piece& p, double u, const Piece& q, double v, const geo_point& point, double quality,
           int order)
{
    return geo_hits_add_local(hits, u, p.t0, p.t1, p.span, v, q.t0, q.t1, q.span, &point, quality, order);
}

bool pointAt(const Piece& p, double u, geo_point* out)
{
    return geo_rbezier_point_offset(p.points.data(), p.count, p.offset, u, out);
}

// Newton from the crossing of the two chords; true when it recorded the hit.
bool directRefine(const Piece& P, const Piece& Q, geo_list* hits, int* result)
{
    // Solves P.s + u dp = Q.s + v dq by cross products. For P from (0, 0) to (4, 0) and Q from (1,
    // -1) to (1, 3), c = 16 and both numerators are 4, so u = v = 0.25, the point (1, 0).
    const geo_point dp = {P.e.x - P.s.x, P.e.y - P.s.y}, dq = {Q.e.x - Q.s.x, Q.e.y - Q.s.y};
    const geo_point w = {Q.s.x - P.s.x, Q.s.y - P.s.y};
    const double c = geo_vec_cross(&dp, &dq);
    // Parallel or zero-length chords have no single crossing. Written as a negated comparison, the
    // test also turns away NaN.
    if (!(std::fabs(c) > 0))
        return false;
    double u = geo_vec_cross(&w, &dq) / c, v = geo_vec_cross(&w, &dp) / c;
    const auto near = [](double t) { return t >= -kChordSlack && t <= 1 + kChordSlack; };
    if (!near(u) || !near(v))
        return false;
    const double ntol = geo_numeric_tolerance();
    // The slack admits crossings a little beyond a chord end, because the curve may bulge past its
    // chord; the start values themselves must still lie on the pieces.
    u = std::clamp(u, 0.0, 1.0);
    v = std::clamp(v, 0.0, 1.0);
    // The tolerance is meant for the spline parameter, so it is divided by the width of the piece:
    // over a range of 0.25 the local parameter may be off by 4 * ntol.
    if (!geo_bezier_pair_newton(P.points.data(), P.count, P.offset, Q.points.data(), Q.count, Q.offset, &u, &v,
                                ntol / (P.t1 - P.t0), ntol / (Q.t1 - Q.t0)))
        return false;
    geo_point a, b;
    if (!pointAt(P, u, &a) || !pointAt(Q, v, &b))
        return false;
    // Converged parameters alone do not prove a hit; the two offset points must also coincide. On
    // failure the caller goes on subdividing.
    const double gap = l1(a, b);
    if (gap > geo_point_tolerance())
        return false;
    *result = record(hits, P, u, Q, v, mid(a, b), gap, GEO_HIT_CROSSING);
    return true;
}

// The ends of a common stretch of two nearly straight pieces on one line.
int overlapEnds(const Piece& P, const Piece& Q, geo_list* hits, bool* found)
{
    const double ntol = geo_numeric_tolerance(), ptol = geo_point_tolerance();
    geo_point dp = {P.e.x - P.s.x, P.e.y - P.s.y}, dq = {Q.e.x - Q.s.x, Q.e.y - Q.s.y};
    *found = false;
    if (!geo_vec_normalize(&dp, &dp) || !geo_vec_normalize(&dq, &dq))
        return 0;
    const double c = geo_vec_cross(&dp, &dq);
    const geo_point w = {Q.s.x - P.s.x, Q.s.y - P.s.y};
    // With unit directions, c is the sine of the angle between the chords and off the signed
    // distance of Q's start from P's chord line. Both are compared squared, so the limits are the
    // square roots of the tolerances.
    const double off = geo_vec_cross(&dp, &w);
    if (c * c > ntol || off * off > ptol)
        return 0;
    const geo_line chordP = {P.s.x, P.s.y, P.e.x, P.e.y}, chordQ = {Q.s.x, Q.s.y, Q.e.x, Q.e.y};
    double p1[GEO_HIT_SLOTS], p2[GEO_HIT_SLOTS];
    geo_point points[GEO_HIT_SLOTS];
    int orders[GEO_HIT_SLOTS];
    const int n = geo_line_line_overlap(&chordP, 0, 1, &chordQ, 0, 1, p1, p2, points, orders);
    int result = 0;
    for (int i = 0; i < n; ++i) {
        double u, v, du, dv;
        geo_point fu, fv;
        // The overlap was found on the chords, so its ends are projected onto the real pieces. An
        // end counts only if both feet agree within the point tolerance.
        if (!geo_bezier_closest_point(P.points.data(), P.count, P.offset, &points[i], &u, &fu, &du)
            || !geo_bezier_closest_point(Q.points.data(), Q.count, Q.offset, &points[i], &v, &fv, &dv)
            || l1(fu, fv) > ptol)
            continue;
        *found = true;
        // found is set apart from the count, because a merged or cancelled end adds nothing to the
        // result and yet settles the pair.
        result += record(hits, P, u, Q, v, mid(fu, fv), du + dv, GEO_HIT_OVERLAP_END);
    }
    return result;
}

int tangentHits(const Piece& P, const Piece& Q, geo_list* hits, int depth, Budget& budget);

// The tangency solver on copies turned so that the common direction is +x.
int tangentSolve(const Piece& P, const Piece& Q, geo_list* hits, bool* settled)
{
    *settled = true;
    geo_point b1, b2, c;
    geo_cone_bisector(&P.cone, &b1);
    geo_cone_bisector(&Q.cone, &b2);
    // Pieces touching each other may run in opposite directions. Then the bisectors are subtracted
    // instead of added, since their sum would nearly cancel and give no usable direction.
    c = geo_vec_dot(&b1, &b2) > 0 ? geo_point{b1.x + b2.x, b1.y + b2.y} : geo_point{b1.x - b2.x, b1.y - b2.y};
    if (!geo_vec_normalize(&c, &c))
        c = b1;
    const geo_point origin = {0, 0};
    std::vector<double> a(P.points.size()), b(Q.points.size());
    // Turning by (c.x, -c.y) maps the common direction c onto +x. Rotation changes neither the
    // weights nor the offset distance, so u and v mean the same on the copies and on the
    // originals.
    geo_wpoints_rotate_cs(P.points.data(), P.count, &origin, c.x, -c.y, a.data());
    geo_wpoints_rotate_cs(Q.points.data(), Q.count, &origin, c.x, -c.y, b.data());
    geo_point sa, ea, sb, eb;
    if (!geo_rbezier_start_point(a.data(), P.count, P.offset, &sa) || !geo_rbezier_end_point(a.data(), P.count, P.offset, &ea)
        || !geo_rbezier_start_point(b.data(), Q.count, Q.offset, &sb) || !geo_rbezier_end_point(b.data(), Q.count, Q.offset, &eb))
        return 0;
    // The pieces run mainly along x now, so a contact needs a common x range. Without one the pair
    // is settled as having no hit.
    const double lo = std::max(std::min(sa.x, ea.x), std::min(sb.x, eb.x));
    const double hi = std::min(std::max(sa.x, ea.x), std::max(sb.x, eb.x));
    if (lo > hi)
        return 0;
    const double xm = (lo + hi) / 2;
    const auto startValue = [xm](const geo_point& s, const geo_point& e) {
        // Linear guess of the parameter at the middle of the common range: ends at x = 2 and 6
        // with xm = 3 give 0.25. Equal end values divide by zero, which the finite test replaces
        // by 0.5.
        const double u = (xm - s.x) / (e.x - s.x);
        return std::isfinite(u) ? std::clamp(u, 0.01, 0.99) : 0.5;
    };
    double u = startValue(sa, ea), v = startValue(sb, eb);
    const double ntol = geo_numeric_tolerance();
    const double tolP = ntol / (P.t1 - P.t0), tolQ = ntol / (Q.t1 - Q.t0);
    // The piece with the longer x range goes first. Parameters and tolerances are swapped along
    // with the pieces, so u belongs to P and v to Q in either case.
    const bool pFirst = std::fabs(ea.x - sa.x) >= std::fabs(eb.x - sb.x);
    const int r = pFirst ? geo_bezier_tangent_newton(a.data(), P.count, P.offset, b.data(), Q.count, Q.offset, &u, &v, tolP, tolQ)
                         : geo_bezier_tangent_newton(b.data(), Q.count, Q.offset, a.data(), P.count, P.offset, &v, &u, tolQ, tolP);
    if (r > 0) {
        // The contact is checked on the original pieces, which gives the recorded point in
        // unrotated coordinates.
        geo_point pa, pb;
        if (!pointAt(P, u, &pa) || !pointAt(Q, v, &pb) || l1(pa, pb) > geo_point_tolerance())
            return 0;
        // r becomes the order of the hit, and geo_hits_add_local uses it to choose the distance
        // within which hits merge.
        return std::max(0, record(hits, P, u, Q, v, mid(pa, pb), l1(pa, pb), r));
    }
    if (r < 0)
        return 0;
    bool found = false;
    // The solver reached no verdict, as happens when the pieces run along each other. If they
    // share no common stretch either, settled is cleared and tangentHits splits further.
    const int ends = overlapEnds(P, Q, hits, &found);
    if (found)
        return ends;
    *settled = false;
    return 0;
}

int tangentHits(const Piece& P, const Piece& Q, geo_list* hits, int depth, Budget& budget)
{
    if (!budget.spend())
        return 0;
    bool settled = false;
    const int n = tangentSolve(P, Q, hits, &settled);
    // An unsettled pair leaves here only at the depth limit; otherwise it is split below.
    if (settled || depth > kMaxPairDepth)
        return n;
    const double ptol = geo_point_tolerance();
    // Both pieces have shrunk to the point tolerance without a verdict, so further halving would
    // add nothing.
    if (P.extent <= ptol && Q.extent <= ptol)
        return 0;
    // Splitting the larger piece keeps the two comparable in size.
    const bool splitP = P.extent > Q.extent;
    Piece a, b;
    if (!splitHalf(splitP ? P : Q, a, b))
        return 0;
    int result = 0;
    for (const Piece* half : {&a, &b}) {
        const Piece& x = splitP ? *half : P;
        const Piece& y = splitP ? Q : *half;
        // Halves whose hulls stay apart are pruned before they cost a visit of the budget.
        if (geo_bezier_hulls_may_meet(&x.s, &x.e, x.cls, &x.cone, &y.s, &y.e, y.cls, &y.cone))
            result += tangentHits(x, y, hits, depth + 1, budget);
    }
    return result;
}

int pairSearch(const Piece& P, const Piece& Q, geo_list* hits, int depth, Budget& budget)
{
    // The hull test comes last because depth and budget are cheaper to check. Since it runs on
    // each visit, callers need not prune the halves.
    if (depth > kMaxPairDepth || !budget.spend()
        || !geo_bezier_hulls_may_meet(&P.s, &P.e, P.cls, &P.cone, &Q.s, &Q.e, Q.cls, &Q.cone))
        return 0;
    // With disjoint direction cones the curves are nowhere parallel and can cross at most once, so
    // one successful refinement settles the pair. If it fails, subdivision continues.
    if (std::abs(P.cls) < GEO_TURN_WIDE && std::abs(Q.cls) < GEO_TURN_WIDE && !geo_cones_overlap(&P.cone, &Q.cone)) {
        int result = 0;
        if (directRefine(P, Q, hits, &result))
            return result;
    }
    const double g = P.extent, v = Q.extent, flat = std::sqrt(geo_point_tolerance());
    // P is split when its extent is negative, or when it is the larger and not yet flat; otherwise
    // Q is, unless both are flat. With flat = 0.01, extents 0.5 and 0.2 split P, 0.2 and 0.5 split
    // Q, and 0.005 and 0.002 go to tangentHits.
    const bool splitP = g < 0 || (v >= 0 && v < g && g >= flat);
    if (!splitP && v >= 0 && std::max(g, v) < flat)
        return tangentHits(P, Q, hits, depth, budget);
    Piece a, b;
    if (!splitHalf(splitP ? P : Q, a, b))
        return 0;
    if (splitP)
        return pairSearch(b, Q, hits, depth + 1, budget) + pairSearch(a, Q, hits, depth + 1, budget);
    return pairSearch(P, b, hits, depth + 1, budget) + pairSearch(P, a, hits, depth + 1, budget);
}

// Identical pieces (the same polygon, in the same or the reverse order) meet along their whole
// length: their common ends are recorded; -2 when they are not coincident.
int coincidentEnds(const Piece& P, const Piece& Q, geo_list* hits)
{
    const double ptol = geo_point_tolerance();
    if (P.count != Q.count || std::fabs(P.offset - Q.offset) > ptol)
        return -2;
    const auto same = [&](int i, int j) {
        const double* a = P.points.data() + 3 * i;
        const double* b = Q.points.data() + 3 * j;
        // Cross-multiplied form of comparing x / w and y / w, so no weight is divided by.
        return std::fabs(a[0] * b[2] - a[2] * b[0]) <= ptol && std::fabs(a[1] * b[2] - a[2] * b[1]) <= ptol;
    };
    const int n = P.count;
    bool forward = true, backward = true;
    for (int i = 0; i < n; ++i) {
        forward = forward && same(i, i);
        backward = backward && same(i, n - 1 - i);
    }
    if (!forward && !backward)
        return -2;
    // When the polygon matches both ways, the forward order wins.
    const bool reverse = !forward;
    int result = 0;
    const auto end = [&](double u, const geo_point& a, double v, const geo_point& b) {
        // The polygons agree, but the offset may have moved the paired ends apart; such ends are
        // not recorded.
        if (l1(a, b) <= ptol)
            result += record(hits, P, u, Q, v, mid(a, b), l1(a, b), GEO_HIT_OVERLAP_END);
    };
    end(0, P.s, reverse ? 1 : 0, reverse ? Q.e : Q.s);
    end(1, P.e, reverse ? 0 : 1, reverse ? Q.s : Q.e);
    return result;
}

// Finds crossings of a piece with itself: those inside each half by recursion, those between the
// halves by a pair search. A piece that turns too little to form a loop ends the recursion.
int pieceSelf(const Piece& R, geo_list* hits, int depth, Budget& budget)
{
    if (std::abs(R.cls) < GEO_TURN_WIDE || depth > kMaxSelfDepth || !budget.spend())
        return 0;
    Piece a, b;
    if (!splitHalf(R, a, b))
        return 0;
    int result = pieceSelf(a, hits, depth + 1, budget);
    const double* b0 = b.points.data();
    // Tangent direction where the halves join, from the first two control points of b: P1 * w0 -
    // P0 * w1 is parallel to the derivative there. The separation test uses it to skip the pair
    // search.
    const geo_point direction = {b0[3] * b0[2] - b0[0] * b0[5], b0[4] * b0[2] - b0[1] * b0[5]};
    if (!geo_bezier_halves_separated(&a.s, &a.e, a.cls, &a.cone, &b.s, &b.e, b.cls, &b.cone, &direction)) {
        // A list of its own confines dropSelfJoins to the hits of this pair; the halves always
        // meet at their join, which is not a crossing.
        geo_list* fresh = geo_list_new();
        if (fresh) {
            pairSearch(a, b, fresh, 0, budget);
            dropSelfJoins(fresh);
            result += spliceHits(hits, fresh);
        }
    }
    return result + pieceSelf(b, hits, depth + 1, budget);
}

// --- Axis search ------------------------------------------------------------------------------

struct AxisSearch {
    double offset;
    // 1 keeps hits with x >= 0, -1 those with x <= 0, both within the point tolerance; 0 keeps
    // either side.
    int side;
    geo_list* hits;
    Budget* budget;
};

bool sideKeeps(const AxisSearch& s, double x)
{
    const double ptol = geo_point_tolerance();
    return !(s.side == 1 && x < -ptol) && !(s.side == -1 && x > ptol);
}

// Records a point on the x axis unless it lies on the unwanted side. The second curve is the axis
// itself: with the range 0 to 1 the mapping leaves p.x unchanged, so second.t is the signed
// distance from the origin.
int axisRecord(const AxisSearch& s, double u, double t0, double t1, int span, const geo_point& p, int order)
{
    if (!sideKeeps(s, p.x))
        return 0;
    return geo_hits_add_local(s.hits, u, t0, t1, span, p.x, 0, 1, 1, &p, std::fabs(p.y), order);
}

// The number of control values after the first (or before the last) equal to it.
int runAtEnd(const double* pts, int n, bool fromEnd)
{
    const double ptol = geo_point_tolerance();
    const auto y = [&](int i) { return pts[3 * i + 1] / pts[3 * i + 2]; };
    // Counts from the chosen end inwards and stops at the first differing value. Control values 0,
    // 0, 0, 2 give 2 from the start and 0 from the end.
    const int first = fromEnd ? n - 1 : 0;
    int run = 0;
    for (int k = 1; k < n; ++k) {
        const int i = fromEnd ? n - 1 - k : k;
        if (std::fabs(y(i) - y(first)) > ptol)
            break;
        ++run;
    }
    return run;
}

// Finds where the offset curve of one piece has y = 0. The control values decide the case: out of
// reach, monotone, mixed or unusable weights. Monotone pieces go to Newton, wide ones are split,
// and a flat remainder is tested for lying on the axis or for a multiple root.
int axisPiece(const AxisSearch& s, const double* pts, int n, double t0, double t1, int span, int depth)
{
    if (depth > kMaxAxisDepth || !s.budget->spend())
        return 0;
    const double ntol = geo_numeric_tolerance(), ptol = geo_point_tolerance();
    const double d = std::fabs(s.offset);
    int cls = 0;
    bool rises = false, falls = false, inner = true;
    double least = INFINITY, greatest = -INFINITY;
    int leastAt = 0, greatestAt = 0;
    for (int i = 0; i < n; ++i) {
        const double w = pts[3 * i + 2], y = pts[3 * i + 1] / w;
        if (i > 0 && i < n - 1 && !(w > ntol))
            inner = false;
        if (y < least) {
            least = y;
            leastAt = i;
        }
        if (y > greatest) {
            greatest = y;
            greatestAt = i;
        }
        if (i > 0) {
            // Has the sign of the difference between neighbouring y values when both weights are
            // positive, without dividing.
            const double step = pts[3 * (i - 1) + 2] * pts[3 * i + 1] - w * pts[3 * (i - 1) + 1];
            rises = rises || step > ptol;
            falls = falls || step < -ptol;
        }
    }
    // 1 means the values only rise, -1 that they only fall; 0 covers both a level polygon and one
    // that goes up and down.
    if (rises != falls)
        cls = rises ? 1 : -1;
    double split = 0.5;
    // A vanishing or negative end weight makes the shortcuts below unusable, so class -2 forces a
    // split in the middle.
    const bool badEnds = !(pts[2] > ntol) || !(pts[3 * (n - 1) + 2] > ntol);
    if (badEnds || (cls == 0 && !inner))
        cls = -2;
    // With positive weights the curve stays between the least and greatest control value, and the
    // offset moves it by at most d. Values from 3 to 5 with d = 2 cannot reach zero.
    if (least > d + ptol || greatest < -d - ptol)
        return 0;
    if (cls == 0) {
        // Cuts near the extreme control value closer to the middle, which tends to leave monotone
        // parts. For n = 4 with the least at 1 and the greatest at 3, the cut is at 1/3; the clamp
        // stops slivers at the ends.
        const int j = std::abs(2 * leastAt - (n - 1)) < std::abs(2 * greatestAt - (n - 1)) ? leastAt : greatestAt;
        split = std::clamp(static_cast<double>(j) / (n - 1), 0.1, 0.9);
    }
    geo_point S, E;
    const bool haveS = geo_rbezier_start_point(pts, n, s.offset, &S), haveE = geo_rbezier_end_point(pts, n, s.offset, &E);
    if (cls == 1 || cls == -1) {
        // A start on the axis is the hit itself. Its order is one more than the run of equal
        // control values: 0, 0, 2, 5 touches the axis with order 2.
        if (haveS && std::fabs(S.y) <= ptol)
            return axisRecord(s, 0, t0, t1, span, S, 1 + runAtEnd(pts, n, false));
        if (haveE && std::fabs(E.y) <= ptol)
            return axisRecord(s, 1, t0, t1, span, E, 1 + runAtEnd(pts, n, true));
        // A rising piece that starts above the axis or ends below it has no zero; a falling one is
        // the mirror case.
        if (haveS && haveE && ((cls == 1 && (S.y > ptol || E.y < -ptol)) || (cls == -1 && (S.y < -ptol || E.y > ptol))))
            return 0;
        double u = 0.5;
        if (geo_bezier_coord_newton(pts, n, s.offset, 1, 0.0, &u)) {
            geo_point P;
            if (geo_rbezier_point_offset(pts, n, s.offset, u, &P))
                return axisRecord(s, u, t0, t1, span, P, 1);
        }
        // After a failed Newton search, its last value becomes the cut if the piece is still wide
        // enough to split.
        split = u;
    }
    if (cls == -2 || greatest - least > std::sqrt(ptol)) {
        std::vector<double> halves(3 * sz(2 * n - 1));
        if (!geo_bezier_subdivide(pts, n, 3, split, halves.data()))
            return 0;
        // Maps the local cut to the spline parameter: a split of 0.25 on [2, 4] gives 2.5, which
        // bounds both halves.
        const double tm = (1 - split) * t0 + split * t1;
        return axisPiece(s, halves.data() + 3 * sz(n - 1), n, tm, t1, span, depth + 1)
            + axisPiece(s, halves.data(), n, t0, tm, span, depth + 1);
    }
    if (haveS && haveE && std::fabs(S.y) <= ptol) {
        // The flat piece lies on the line: its ends bound a coincident stretch.
        if ((s.side == 1 && S.x < -ptol && E.x < -ptol) || (s.side == -1 && S.x > ptol && E.x > ptol))
            return 0;
        // Stored directly, since axisRecord would test each end alone. When the stretch reaches
        // the wanted side at one end, both ends are kept.
        return geo_hits_add_local(s.hits, 0, t0, t1, span, S.x, 0, 1, 1, &S, std::fabs(S.y), GEO_HIT_TOUCHING_END)
            + geo_hits_add_local(s.hits, 1, t0, t1, span, E.x, 0, 1, 1, &E, std::fabs(E.y), GEO_HIT_TOUCHING_END);
    }
    double u = 0.5;
    // A flat piece off the axis at its start may still touch it inside; the multiplicity found
    // becomes the order of the hit.
    const int m = geo_bezier_coord_multiroot(pts, n, s.offset, 1, 0.0, &u);
    geo_point P;
    if (m >= 1 && geo_rbezier_point_offset(pts, n, s.offset, u, &P))
        return axisRecord(s, u, t0, t1, span, P, m);
    return 0;
}

// --- Polyline parts ---------------------------------------------------------------------------

template <class Visit> void forEachPart(const geo_polyline* pl, Visit visit)
{
    // Each segment takes one unit of the parameter, and the chains follow one another. If the
    // polyline has 4 points, its segments cover 0 to 3 and the first child starts at 3; a chain of
    // one point takes no room.
    int offset = 0;
    const auto segments = [](const geo_polyline* c) { return c->count > 1 ? c->count - 1 : 0; };
    visit(pl, offset);
    offset += segments(pl);
    for (geo_list_node* n = geo_list_first(pl->children); n; n = geo_node_next(n)) {
        const auto* child = static_cast<const geo_polyline*>(geo_node_data(n));
        visit(child, offset);
        offset += segments(child);
    }
}

// Segment pairs of two parts (or of one part, i < j, when same).
int partPair(const geo_polyline* a, int ca, const geo_polyline* b, int cb, bool same, geo_list* hits)
{
    int added = 0;
    const double ptol = geo_point_tolerance();
    for (int j = 0; j + 1 < b->count; ++j) {
        const geo_arc sb = segmentOf(b, j);
        for (int i = 0; i + 1 < a->count; ++i) {
            // Within one chain each pair is tested once, and no segment against itself.
            if (same && i >= j)
                continue;
            const geo_arc sa = segmentOf(a, i);
            double ta[GEO_HIT_SLOTS], tb[GEO_HIT_SLOTS];
            geo_point points[GEO_HIT_SLOTS];
            int orders[GEO_HIT_SLOTS];
            int n = geo_arc_arc_rational(&sa, &sb, ta, tb, points, orders);
            // Segments on the same carrier have no separate crossings; the ends of their common
            // stretch are taken instead.
            if (n == GEO_COINCIDENT)
                n = geo_arc_arc_overlap_local(&sa, &sb, ta, tb, points, orders);
            for (int k = 0; k < n; ++k) {
                const double t1 = ca + i + ta[k], t2 = cb + j + tb[k];
                if (same && std::fabs(t1 - t2) <= ptol)
                    continue; // neighbours meeting at their common vertex
                if (geo_polyline_hit_add(t1, i, t2, j, &points[k], orders[k], hits, added))
                    ++added;
            }
        }
    }
    return added;
}

// Takes over the spline, which is freed here if it is invalid. The start and end parameters carry
// over unchanged, so the conversion has to keep the parametrisation of the source curve.
geo_edge* splineEdge(int type, geo_spline* spline, const geo_edge* like)
{
    if (!geo_spline_is_valid(spline)) {
        geo_spline_free(spline);
        return nullptr;
    }
    geo_edge* e = geo_edge_new_spline(spline);
    if (!e)
        return nullptr;
    e->type = type;
    e->start.t = like->start.t;
    e->end.t = like->end.t;
    // The span numbers of the source edge mean nothing for the new knots, so they are looked up
    // again.
    geo_spline_param_span(spline, &e->start);
    geo_spline_param_span(spline, &e->end);
    e->box = like->box;
    e->tag = like->tag;
    return e;
}

} // namespace

// --- Hit recording ----------------------------------------------------------------------------

int geo_hits_add_local(geo_list* hits, double u1, double a1, double b1, int span1, double u2, double a2, double b2,
                       int span2, const geo_point* point, double quality, int order)
{
    // Maps the local parameters to the curves: u = 0.25 on [2, 4] becomes 2.5. Comparing mapped
    // values lets hits found from neighbouring pieces at their common end merge.
    const double t1 = a1 + (b1 - a1) * u1, t2 = a2 + (b2 - a2) * u2;
    for (geo_list_node* node = geo_node_next(hits); node; node = geo_list_first(node)) {
        geo_hit* h = hitOf(node);
        // The higher order of the two sets the tolerance, because a multiple root is located less
        // exactly than a simple one.
        const double tol = orderTolerance(std::max(std::abs(order), std::abs(h->order)));
        if (std::fabs(h->first.t - t1) > tol || std::fabs(h->second.t - t2) > tol)
            continue;
        // A negative order marks the end of a common stretch and replaces a plain hit regardless
        // of quality. Otherwise the smaller value wins, since quality measures the remaining gap.
        if ((order < 0 && h->order > 0) || quality < h->quality) {
            *h = {point->x, point->y, quality, {t1, span1}, {t2, span2}, order, 0};
            return 0;
        }
        // Two stretches meeting here continue each other, so their common end is no end of the
        // whole and both disappear. The -1 keeps the caller's running sum in step with the list.
        if (order < 0 && order == h->order) {
            removeHit(hits, node);
            return -1;
        }
        if (order > 0 && h->order > 0)
            return 0;
    }
    const geo_hit hit = {point->x, point->y, quality, {t1, span1}, {t2, span2}, order, 0};
    return geo_list_append_record(hits, hit) ? 1 : 0;
}

// --- Splines ------------------------------------------------------------------------------------

int geo_bezier_pair_hits(const geo_bezier_piece* p, const geo_bezier_piece* q, geo_list* hits)
{
    if (!p || !q || !hits)
        return 0;
    Piece P, Q;
    if (!pieceFrom(p, P) || !pieceFrom(q, Q))
        return 0;
    // Coincident pieces would never be separated by subdivision, so they are settled first. A
    // result of 0 also ends the search; only -2 leads on to it.
    const int same = coincidentEnds(P, Q, hits);
    if (same != -2)
        return same;
    Budget budget;
    return pairSearch(P, Q, hits, 0, budget);
}

int geo_spline_axis_hits(const geo_spline* spline, const geo_param* start, const geo_param* end,
                         const geo_point* origin, int side, geo_list* hits)
{
    if (!hits || !origin || !geo_point_is_finite(origin) || !geo_spline_is_valid(spline))
        return 0;
    // Works on a copy moved so that `origin` becomes (0, 0); the spline passed in stays unchanged.
    std::vector<double> moved(3 * sz(spline->count));
    geo_wpoints_translate(spline->points, spline->count, origin, moved.data());
    const geo_spline view = geo_spline_view(spline, moved.data());
    geo_list* fresh = geo_list_new();
    if (!fresh)
        return 0;
    Budget budget;
    const AxisSearch search = {spline->offset, side, fresh, &budget};
    geo_spline_walk(&view, start, end, geo_walk_short_start::stop, [&](const geo_spline_piece& p) {
        axisPiece(search, p.points, p.count, p.t0, p.t1, p.span, 0);
        return true;
    });
    // Only the points move back. second.t stays the signed distance along the axis from `origin`.
    for (geo_list_node* n = geo_list_first(fresh); n; n = geo_node_next(n)) {
        hitOf(n)->x += origin->x;
        hitOf(n)->y += origin->y;
    }
    return spliceHits(hits, fresh);
}

int geo_spline_line_intersect(const geo_spline* spline, const geo_param* start, const geo_param* end,
                              const geo_line* line, geo_list* hits)
{
    if (!line || !hits || !geo_spline_is_valid(spline))
        return 0;
    const double L = std::hypot(line->x1 - line->x0, line->y1 - line->y0);
    // A line shorter than the tolerance has no usable direction, and L is a divisor below. The
    // negated test also catches NaN.
    if (!(L > geo_point_tolerance()) || !std::isfinite(L))
        return 0;
    const double c = (line->x1 - line->x0) / L, s = (line->y1 - line->y0) / L;
    const geo_point origin = {line->x0, line->y0};
    std::vector<double> turned(3 * sz(spline->count));
    // Turns the spline about the line's start so that the line points along +x; the loop below
    // turns the hits back with (c, s).
    geo_wpoints_rotate_cs(spline->points, spline->count, &origin, c, -s, turned.data());
    const geo_spline view = geo_spline_view(spline, turned.data());
    geo_list* fresh = geo_list_new();
    if (!fresh)
        return 0;
    // Side 0 keeps hits on both sides of the start, so the line counts as unbounded and second.t
    // may fall outside 0 to 1.
    geo_spline_axis_hits(&view, start, end, &origin, 0, fresh);
    for (geo_list_node* n = geo_list_first(fresh); n; n = geo_node_next(n)) {
        geo_hit* h = hitOf(n);
        geo_point p = {h->x, h->y};
        geo_point_rotate_about_cs(&p, &origin, c, s, &p);
        h->x = p.x;
        h->y = p.y;
        // Turns distance into line parameter: for L = 4, a hit 3 units from the start gets 0.75.
        h->second.t /= L;
    }
    return spliceHits(hits, fresh);
}

int geo_spline_arc_intersect(const geo_spline* spline, const geo_param* start, const geo_param* end,
                             const geo_arc* arc, geo_list* hits)
{
    if (!arc || !hits || !geo_spline_is_valid(spline))
        return 0;
    // Nine weighted points of three values: four quadratic pieces, each sharing its end point with
    // the next.
    double circle[27];
    if (geo_arc_bezier_points(arc, true, circle) != 9)
        return 0;
    geo_bbox arcBox;
    geo_arc_bbox(arc, 0, 2, &arcBox);
    // The box of a piece covers its control points without the offset, so the margin has to make
    // up for it.
    const double margin = geo_point_tolerance() + std::fabs(spline->offset);
    int result = 0;
    geo_spline_walk(spline, start, end, geo_walk_short_start::go_on, [&](const geo_spline_piece& p) {
        geo_bbox box;
        if (!geo_bbox_of_weighted_points(p.points, p.count, &box) || !geo_bbox_overlap_margin(&box, &arcBox, margin))
            return true;
        const geo_bezier_piece piece = {p.points, p.count, spline->offset, p.t0, p.t1, p.span};
        for (int q = 0; q < 4; ++q) {
            // Pieces start two points, or 6 values, apart and each covers half a unit of the
            // parameter, so piece 2 runs from 1 to 1.5 and the whole circle from 0 to 2.
            const geo_bezier_piece quarter = {circle + 6 * q, 3, 0.0, q / 2.0, (q + 1) / 2.0, q};
            result += geo_bezier_pair_hits(&piece, &quarter, hits);
        }
        return true;
    });
    return result;
}

namespace {

struct StoredPiece {
    std::vector<double> points;
    geo_bbox box;
    geo_bezier_piece piece;
};

std::vector<StoredPiece> piecesOf(const geo_spline* s, const geo_param* start, const geo_param* end)
{
    std::vector<StoredPiece> out;
    geo_spline_walk(s, start, end, geo_walk_short_start::go_on, [&](const geo_spline_piece& p) {
        StoredPiece stored;
        // Copied because the pieces are compared after the walk has ended.
        stored.points.assign(p.points, p.points + 3 * sz(p.count));
        if (geo_bbox_of_weighted_points(p.points, p.count, &stored.box)) {
            stored.piece = {nullptr, p.count, s->offset, p.t0, p.t1, p.span};
            out.push_back(std::move(stored));
        }
        return true;
    });
    // Set only once the list has stopped growing: each piece must point into the points of its own
    // element, which a copy made during growth would break.
    for (StoredPiece& p : out)
        p.piece.points = p.points.data();
    return out;
}

} // namespace

int geo_spline_spline_intersect(const geo_spline* s1, const geo_param* start1, const geo_param* end1,
                                const geo_spline* s2, const geo_param* start2, const geo_param* end2, geo_list* hits)
{
    if (!hits || !geo_spline_is_valid(s1) || !geo_spline_is_valid(s2))
        return 0;
    const std::vector<StoredPiece> first = piecesOf(s1, start1, end1), second = piecesOf(s2, start2, end2);
    // The boxes ignore the offsets, and each curve may lie off its polygon by its own.
    const double margin = std::fabs(s1->offset) + std::fabs(s2->offset) + geo_point_tolerance();
    int result = 0;
    for (const StoredPiece& p : first)
        for (const StoredPiece& q : second)
            if (geo_bbox_overlap_margin(&p.box, &q.box, margin))
                result += geo_bezier_pair_hits(&p.piece, &q.piece, hits);
    return result;
}

int geo_spline_self_intersect(const geo_spline* spline, const geo_param* start, const geo_param* end, geo_list* hits)
{
    if (!hits || !geo_spline_is_valid(spline))
        return 0;
    int cls = GEO_TURN_FLAT;
    geo_cone cone;
    geo_bezier_turn_class(spline->points, spline->count, &cls, &cone);
    if (std::abs(cls) < GEO_TURN_WIDE)
        return 0; // a polygon turning less than a half turn cannot cross itself
    const std::vector<StoredPiece> pieces = piecesOf(spline, start, end);
    // Both pieces carry the same offset, so it counts twice.
    const double margin = 2 * std::fabs(spline->offset) + geo_point_tolerance();
    int result = 0;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        // Each piece is first searched for loops of its own and then against the later pieces
        // only, so no pair is tested twice.
        Piece whole;
        Budget budget;
        if (pieceFrom(&pieces[i].piece, whole))
            result += pieceSelf(whole, hits, 0, budget);
        for (std::size_t j = i + 1; j < pieces.size(); ++j) {
            if (!geo_bbox_overlap_margin(&pieces[i].box, &pieces[j].box, margin))
                continue;
            // Kept apart so that the joins of neighbouring pieces can be dropped without touching
            // earlier hits.
            geo_list* fresh = geo_list_new();
            if (!fresh)
                return result;
            geo_bezier_pair_hits(&pieces[i].piece, &pieces[j].piece, fresh);
            dropSelfJoins(fresh);
            result += spliceHits(hits, fresh);
        }
    }
    return result;
}

// --- Polylines ----------------------------------------------------------------------------------

bool geo_polyline_hit_add(double t1, int span1, double t2, int span2, const geo_point* point, int order,
                          geo_list* hits, int n)
{
    const double ptol = geo_point_tolerance();
    geo_list_node* node = geo_node_next(hits);
    for (int i = 0; i < n && node; ++i, node = geo_list_first(node)) {
        geo_hit* h = hitOf(node);
        if (std::fabs(h->first.t - t1) <= ptol || std::fabs(h->second.t - t2) <= ptol) {
            // The stored hit takes over the negative order, so the end of a common stretch is not
            // lost although no new record is added.
            if (order < 0)
                h->order = order;
            return false;
        }
    }
    const geo_hit hit = {point->x, point->y, 0.0, {t1, span1}, {t2, span2}, order, 0};
    return geo_list_append_record(hits, hit) != nullptr;
}

int geo_polyline_line_intersect(const geo_polyline* polyline, const geo_line* line, geo_list* hits)
{
    if (!hits || !line || !geo_polyline_is_valid(polyline))
        return 0;
    int added = 0;
    forEachPart(polyline, [&](const geo_polyline* chain, int c) {
        for (int i = 0; i + 1 < chain->count; ++i) {
            const geo_arc seg = segmentOf(chain, i);
            double ta[GEO_HIT_SLOTS], tl[GEO_HIT_SLOTS];
            geo_point points[GEO_HIT_SLOTS];
            int orders[GEO_HIT_SLOTS];
            // Parameters on the chain are its start c, the segment index and the position in the
            // segment; the parameter on the line is stored as it comes.
            const int n = geo_arc_line_implicit(&seg, line, ta, tl, points, orders);
            for (int k = 0; k < n; ++k)
                if (geo_polyline_hit_add(c + i + ta[k], i, tl[k], 1, &points[k], orders[k], hits, added))
                    ++added;
        }
    });
    return added;
}

int geo_polyline_arc_intersect(const geo_polyline* polyline, const geo_arc* arc, bool complement, geo_list* hits)
{
    if (!hits || !arc || !geo_polyline_is_valid(polyline))
        return 0;
    geo_arc rest;
    // If no complementary arc can be formed, only the arc itself is tested.
    const bool hasRest = complement && geo_bulge_complement(arc, &rest);
    int added = 0;
    forEachPart(polyline, [&](const geo_polyline* chain, int c) {
        for (int i = 0; i + 1 < chain->count; ++i) {
            const geo_arc seg = segmentOf(chain, i);
            for (int pass = 0; pass < (hasRest ? 2 : 1); ++pass) {
                double ta[GEO_HIT_SLOTS], tb[GEO_HIT_SLOTS];
                geo_point points[GEO_HIT_SLOTS];
                int orders[GEO_HIT_SLOTS];
                const int n = geo_arc_arc_rational(&seg, pass ? &rest : arc, ta, tb, points, orders);
                // The rest of the circle continues the arc's parameter: 0.3 on it is stored as 1.3
                // with span 1.
                for (int k = 0; k < n; ++k)
                    if (geo_polyline_hit_add(c + i + ta[k], i, pass + tb[k], pass, &points[k], orders[k], hits, added))
                        ++added;
            }
        }
    });
    return added;
}

int geo_polyline_polyline_intersect(const geo_polyline* p1, const geo_polyline* p2, geo_list* hits)
{
    if (!hits || !geo_polyline_is_valid(p1) || !geo_polyline_is_valid(p2))
        return 0;
    int added = 0;
    forEachPart(p2, [&](const geo_polyline* b, int cb) {
        // Parts are compared by address. Passing the same polyline twice, as
        // geo_polyline_self_intersect does, therefore tests each chain against itself with i < j.
        forEachPart(p1, [&](const geo_polyline* a, int ca) { added += partPair(a, ca, b, cb, a == b, hits); });
    });
    return added;
}

int geo_polyline_self_intersect(const geo_polyline* polyline, geo_list* hits)
{
    return geo_polyline_polyline_intersect(polyline, polyline, hits);
}

// --- Conversion ---------------------------------------------------------------------------------

geo_edge* geo_edge_to_spline_edge(const geo_edge* edge)
{
    if (!edge || !edge->curve)
        return nullptr;
    const double ntol = geo_numeric_tolerance();
    switch (edge->type) {
    case GEO_EDGE_LINE:
        return splineEdge(GEO_EDGE_SPLINE, geo_spline_from_line(static_cast<const geo_line*>(edge->curve)), edge);
    case GEO_EDGE_ARC:
        // The arc itself covers the parameters 0 to 1, so an edge ending beyond 1 asks for more
        // than the arc.
        return splineEdge(GEO_EDGE_ARC_SPLINE,
                          geo_spline_from_arc(static_cast<const geo_arc*>(edge->curve), edge->end.t >= 1 + ntol), edge);
    case GEO_EDGE_POLYLINE:
        return splineEdge(GEO_EDGE_SPLINE, geo_spline_from_polyline(static_cast<const geo_polyline*>(edge->curve)),
                          edge);
    case GEO_EDGE_CORNER:
        return nullptr;
    // Types not named above are taken to hold a geo_spline. A new edge type with another kind of
    // curve needs its own case, or this cast misreads it.
    default: {
        const auto* s = static_cast<const geo_spline*>(edge->curve);
        if (!geo_spline_is_valid(s))
            return nullptr;
        // Only a range inside the spline is worth cutting out; otherwise a copy of the edge serves
        // as the result.
        if (!geo_spline_range_inside(s, edge->start.t, edge->end.t))
            return geo_edge_copy(edge);
        geo_spline* sub = geo_spline_sub(s, &edge->start, &edge->end);
        if (!sub)
            return nullptr;
        // The cut edge has to follow the same offset curve as the source, not the plain spline.
        sub->offset = s->offset;
        geo_edge* e = geo_edge_new_spline(sub);
        if (e)
            e->tag = edge->tag;
        return e;
    }
    }
}
