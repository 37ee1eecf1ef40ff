/*
 * Computes the geometry of a part a..b of a line or arc record, and refits records so that such a
 * part gets a new end. Arc work with spans over 0..2 goes through splitSpan, which maps the span
 * onto the record and its complement; the results of the two parts are then added or compared.
 * Refits and joins read the points and tangents they need, choose the new point, and write the
 * records last, because a changed record gives other points for the same parameters. Nothing is
 * kept between calls: all state is in the caller's records and output arrays.
 */
#include "geometry/kernel/SpanQueries.h"

#include "geometry/kernel/LineArcIntersection.h"
#include "geometry/kernel/Tolerance.h"

#include <cmath>

namespace {

geo_point linePoint(const geo_line* line, double t)
{
    geo_point p;
    geo_line_point_tangent(line, t, &p, nullptr);
    return p;
}

geo_point arcPoint(const geo_arc* arc, double t)
{
    geo_point p;
    geo_arc_point_tangent(arc, t, &p, nullptr);
    return p;
}

// A line's points at the span's ends, snapped to the record's own ends.
void lineEnds(const geo_line* line, double a, double b, geo_point* p, geo_point* q)
{
    // Just a near 0 and b near 1 snap, so a whole record gives back its stored coordinates without
    // rounding. A span passed as 1..0 is evaluated at both ends instead.
    const double tol = geo_numeric_tolerance();
    *p = std::fabs(a) <= tol ? geo_point{line->x0, line->y0} : linePoint(line, a);
    *q = std::fabs(b - 1) <= tol ? geo_point{line->x1, line->y1} : linePoint(line, b);
}

// The parts of an arc span over 0..2: on the record and on its complement.
struct ArcParts {
    bool onArc = false;
    double a0 = 0, a1 = 0;
    bool onComplement = false;
    double c0 = 0, c1 = 0;
    geo_arc complement{};
};

// Needs a <= b, because b alone decides whether the complement is reached. A span 0.5..1.5 gives
// 0.5..1 on the record and 0..0.5 on the complement.
ArcParts splitSpan(const geo_arc* arc, double a, double b)
{
    const double tol = geo_numeric_tolerance();
    ArcParts parts;
    // The complement only where the span reaches it.
    if (b <= 1 + tol || !geo_bulge_complement(arc, &parts.complement)) {
        // This branch also serves an arc whose complement cannot be built. The span is then cut at
        // 1 + tol, so the record is not evaluated far beyond its end.
        parts.onArc = true;
        parts.a0 = a;
        parts.a1 = std::fmin(b, 1.0 + tol);
    } else if (a >= 1 - tol) {
        parts.onComplement = true;
        parts.c0 = a - 1;
        parts.c1 = b - 1;
    } else {
        parts.onArc = parts.onComplement = true;
        parts.a0 = a;
        parts.a1 = 1;
        parts.c0 = 0;
        parts.c1 = b - 1;
    }
    return parts;
}

geo_point unit(geo_point v)
{
    geo_vec_normalize(&v, &v);
    return v;
}

// The arc's unit tangent at t, reversed for a span used backwards.
geo_point arcTangent(const geo_arc* arc, double t, int flag)
{
    geo_point d;
    geo_arc_point_tangent(arc, t, nullptr, &d);
    d = unit(d);
    return flag == -1 ? geo_point{-d.x, -d.y} : d;
}

// Of two candidate meeting points, the one nearer to both joint ends (the second on a tie).
geo_point nearerToJoints(const geo_point& x0, const geo_point& x1, const geo_point& j1, const geo_point& j2)
{
    const double d0 = geo_point_dist(&x0, &j1) + geo_point_dist(&x0, &j2);
    const double d1 = geo_point_dist(&x1, &j1) + geo_point_dist(&x1, &j2);
    return d0 < d1 ? x0 : x1;
}

} // namespace

// The x of a line changes linearly with t, so its maximum is at an end and no inner point needs a
// look. A tie between the ends goes to a. A span that just equals *maxX changes nothing, so over a
// run of calls the first span to reach a maximum keeps it.
bool geo_line_rightmost(const geo_line* line, double a, double b, double* maxX, double* t)
{
    geo_point p, q;
    lineEnds(line, a, b, &p, &q);
    const bool endWins = p.x < q.x;
    const double x = endWins ? q.x : p.x;
    if (!(x > *maxX))
        return false;
    *maxX = x;
    *t = endWins ? b : a;
    return true;
}

bool geo_arc_rightmost(const geo_arc* arc, double a, double b, double* maxX, double* t)
{
    if (arc->degenerate) {
        geo_point c;
        geo_bulge_center(arc, &c);
        *maxX = c.x;
        *t = a;
        return true;
    }
    ArcParts parts = splitSpan(arc, a, b);
    // Both parts start from the caller's maximum and work on their own copies, so *maxX and *t
    // stay untouched until the winner is known.
    double arcMax = *maxX, arcT = 0.0;
    const bool arcFound = parts.onArc && geo_bulge_rightmost(arc, parts.a0, parts.a1, &arcMax, &arcT);
    double compMax = *maxX, compT = 0.0;
    const bool compFound = parts.onComplement && geo_bulge_rightmost(&parts.complement, parts.c0, parts.c1, &compMax, &compT);
    // The complement wins only when it reaches strictly further than the record part. Its
    // parameter runs over 0..1, so 1 is added to return to the span's scale: 0.25 on the
    // complement is 1.25.
    if (compFound && (!arcFound || compMax > arcMax)) {
        *maxX = compMax;
        *t = compT + 1;
        return true;
    }
    if (arcFound) {
        *maxX = arcMax;
        *t = arcT;
        return true;
    }
    return false;
}

// Needs a <= b. The tests go from cheap to exact: the ends, then the position of the whole span,
// then a horizontal span, and last the crossing itself. Without the flag, a query point on the
// span gives 0 like a miss.
int geo_line_ray_crossings(const geo_line* line, double a, double b, const geo_point* q, bool flag)
{
    const double ptol = geo_point_tolerance(), tol = geo_numeric_tolerance();
    const int onSpan = flag ? GEO_RAY_ON_SPAN : 0;
    geo_point P, Q;
    lineEnds(line, a, b, &P, &Q);
    if (geo_point_equal(q, &P) || geo_point_equal(q, &Q))
        return onSpan;
    // A span wholly above, below or left of the ray cannot meet it. The margin of ptol keeps
    // borderline spans for the finer tests below.
    if ((P.y > q->y + ptol && Q.y > q->y + ptol) || (P.y < q->y - ptol && Q.y < q->y - ptol)
        || (P.x < q->x - ptol && Q.x < q->x - ptol))
        return 0;
    const double left = q->x - ptol;
    // A horizontal span at the height of the ray has no single crossing, and dividing by its
    // height would be useless. With both ends right of q the ray runs along it, which is
    // ambiguous; with one end on each side q lies on it.
    if (std::fabs(Q.y - P.y) <= ptol) {
        if (left >= P.x)
            return left >= Q.x ? 0 : onSpan;
        if (left < Q.x)
            return GEO_RAY_AMBIGUOUS;
        return onSpan;
    }
    // The parameter where the record reaches the height of q. For a record from (0, 0) to (4, 4)
    // and q = (1, 2), t is 0.5 and the crossing is at x = 2, right of q, so the result is 1.
    const double t = (q->y - line->y0) / (line->y1 - line->y0);
    // A crossing at an end could be counted twice or not at all, once for each span that shares
    // the end, so it is reported instead of counted.
    if (std::fabs(t - a) <= tol || std::fabs(t - b) <= tol)
        return GEO_RAY_AMBIGUOUS;
    if (t < a || t > b)
        return 0;
    const double u = linePoint(line, t).x;
    if (left >= u)
        return 0;
    if (u >= q->x + ptol)
        return 1;
    // The crossing is within ptol of q in x, so q itself lies on the span.
    return onSpan;
}

int geo_arc_ray_crossings(const geo_arc* arc, double a, double b, const geo_point* q, bool flag)
{
    const double ptol = geo_point_tolerance();
    if (arc->degenerate) {
        geo_point c;
        geo_bulge_center(arc, &c);
        return std::fabs(c.y - q->y) <= ptol && c.x - q->x >= -ptol ? GEO_RAY_ON_SPAN : 0;
    }
    const ArcParts parts = splitSpan(arc, a, b);
    int count = 0;
    if (parts.onArc) {
        count = geo_bulge_ray_crossings(arc, parts.a0, parts.a1, q, flag);
        // Negative values are codes and not counts. Adding them would hide them: a crossing on one
        // part and GEO_RAY_ON_SPAN on the other would sum to 0.
        if (count < 0)
            return count;
    }
    if (parts.onComplement) {
        const int more = geo_bulge_ray_crossings(&parts.complement, parts.c0, parts.c1, q, flag);
        if (more < 0)
            return more;
        count += more;
    }
    return count;
}

int geo_line_ray_crossings_dir(const geo_line* line, double a, double b, const geo_point* q, double c, double s,
                               bool flag)
{
    // Turn the record so that the ray points along +x.
    geo_line turned;
    // The turn is about q, so q keeps its place and can be passed on unchanged. With (c, s) as the
    // cosine and sine of the ray's direction, -s turns by the opposite angle. The parameters a and
    // b still mean the same points on the turned copy, and the caller's record is not modified.
    geo_line_rotate_cs(line, q, c, -s, &turned);
    return geo_line_ray_crossings(&turned, a, b, q, flag);
}

int geo_arc_ray_crossings_dir(const geo_arc* arc, double a, double b, const geo_point* q, double c, double s, bool flag)
{
    geo_arc turned;
    geo_arc_rotate_cs(arc, q, c, -s, &turned);
    return geo_arc_ray_crossings(&turned, a, b, q, flag);
}

double geo_line_area_term(const geo_line* line, double a, double b, const geo_point* reference)
{
    const geo_point r = reference ? *reference : geo_point{0, 0};
    const geo_point p0 = {line->x0 - r.x, line->y0 - r.y}, p1 = {line->x1 - r.x, line->y1 - r.y};
    // The cross product of the points at a and b is (b - a) times that of the record's ends, so
    // the span's points need not be evaluated. For ends (1, 0) and (1, 1) about the origin the
    // whole record gives 0.5 and the span 0..0.5 gives 0.25. Swapping a and b changes the sign.
    return (b - a) / 2 * geo_vec_cross(&p0, &p1);
}

double geo_arc_area_term(const geo_arc* arc, double a, double b, const geo_point* reference)
{
    if (arc->degenerate)
        return 0.0;
    // Most spans lie on the record: the same term without splitting.
    if (b <= 1 + geo_numeric_tolerance())
        return 0.0 + geo_bulge_area_term(arc, a, b, reference);
    const ArcParts parts = splitSpan(arc, a, b);
    double area = 0.0;
    if (parts.onArc)
        area += geo_bulge_area_term(arc, parts.a0, parts.a1, reference);
    if (parts.onComplement)
        area += geo_bulge_area_term(&parts.complement, parts.c0, parts.c1, reference);
    return area;
}

double geo_line_span_length(const geo_line* line, double a, double b) { return geo_line_length(line, a, b); }

// The larger of the chord and the distance from the chord's middle to the point at the middle
// parameter. The chord alone would fail for an arc that nearly closes, where it is close to zero
// although the arc is large.
double geo_arc_span_extent(const geo_arc* arc, double a, double b)
{
    const geo_point pa = arcPoint(arc, a), pb = arcPoint(arc, b), pm = arcPoint(arc, (a + b) / 2);
    geo_point mid;
    geo_point_mid(&pa, &pb, &mid);
    return std::fmax(geo_point_dist(&pa, &pb), geo_point_dist(&mid, &pm));
}

bool geo_line_span_is_short(const geo_line* line, double a, double b, double limit)
{
    return geo_line_length(line, a, b) <= limit;
}

bool geo_arc_span_is_short(geo_arc* arc, double a, double b, double limit)
{
    const ArcParts parts = splitSpan(arc, a, b);
    // Here the caller's record itself is passed on, so this is the path on which it may be
    // straightened.
    if (parts.onArc && !parts.onComplement)
        return geo_bulge_is_short(arc, parts.a0, parts.a1, limit);
    // Spans on the complement are judged on a copy: straightening it would not straighten the
    // record. A span over both parts is the arc between its end points with its sweep.
    geo_arc part = parts.complement;
    double from = parts.c0, to = parts.c1;
    if (parts.onArc) {
        const geo_point pa = arcPoint(arc, a), pb = arcPoint(arc, b);
        // The bulge of an arc is the tangent of a quarter of its sweep: a half circle gives tan(pi
        // / 4) = 1. copysign takes the turning direction from the record, so the sign of the sweep
        // does not matter. The new arc is the span itself, hence the range 0..1.
        const double sweep = geo_bulge_sweep(arc, a, b);
        geo_bulge_set(&pa, &pb, std::copysign(std::tan(sweep / 4), arc->bulge), &part);
        from = 0;
        to = 1;
    }
    return geo_bulge_is_short(&part, from, to, limit);
}

// Solves for the record's ends so that the line passes p at a and q at b. With a = 0.25, b = 0.75,
// p.x = 1 and q.x = 2, the start gets x = 0.5 and the end x = 2.5. The formulas also hold for b <
// a. When a and b coincide within tolerance there is no solution to compute, and the line stays as
// it was.
void geo_line_fit_params(geo_line* line, const geo_point* p, const geo_point* q, double a, double b)
{
    const double span = b - a;
    if (std::fabs(span) <= geo_numeric_tolerance())
        return;
    const geo_point start = {(b * p->x - a * q->x) / span, (b * p->y - a * q->y) / span};
    const geo_point end = {((1 - a) * q->x - (1 - b) * p->x) / span, ((1 - a) * q->y - (1 - b) * p->y) / span};
    geo_line_set(&start, &end, line);
}

void geo_line_set_start(geo_line* line, const geo_point* p, double a, double b)
{
    // The point at the other end is read before the refit, which moves the whole record; it is
    // what keeps that end in place.
    const geo_point q = linePoint(line, b);
    geo_line_fit_params(line, p, &q, a, b);
}

void geo_line_set_end(geo_line* line, const geo_point* p, double a, double b)
{
    const geo_point q = linePoint(line, a);
    geo_line_fit_params(line, &q, p, a, b);
}

namespace {

// Refits the part of the record that holds the span; a span over both parts is left alone.
void refitArc(geo_arc* arc, const geo_point* p, const geo_point* q, double a, double b)
{
    const ArcParts parts = splitSpan(arc, a, b);
    if (parts.onArc && !parts.onComplement) {
        geo_bulge_refit(arc, p, q, parts.a0, parts.a1);
    } else if (!parts.onArc) {
        // The complement starts where the record ends, so its refitted ends go back swapped. The
        // refit runs on a copy, and just the four coordinates are written to the record.
        geo_arc complement = parts.complement;
        geo_bulge_refit(&complement, p, q, parts.c0, parts.c1);
        arc->x0 = complement.x1;
        arc->y0 = complement.y1;
        arc->x1 = complement.x0;
        arc->y1 = complement.y0;
    }
}

} // namespace

void geo_arc_set_start(geo_arc* arc, const geo_point* p, double a, double b)
{
    const geo_point q = arcPoint(arc, b);
    refitArc(arc, p, &q, a, b);
}

void geo_arc_set_end(geo_arc* arc, const geo_point* p, double a, double b)
{
    const geo_point q = arcPoint(arc, a);
    refitArc(arc, &q, p, a, b);
}

// Picks one meeting point x and refits both lines through it, keeping aFar and bFar. All four
// points are taken first, since they would move with the records. The cross product of the unit
// directions is the sine of the turn at the joint and selects among the three cases.
bool geo_line_line_join(geo_line* a, double a0, double a1, geo_line* b, double b0, double b1)
{
    const double tol = geo_numeric_tolerance();
    const geo_point aFar = linePoint(a, a0), aJoint = linePoint(a, a1);
    const geo_point bJoint = linePoint(b, b0), bFar = linePoint(b, b1);
    const geo_point u = unit({aJoint.x - aFar.x, aJoint.y - aFar.y});
    const geo_point v = unit({bFar.x - bJoint.x, bFar.y - bJoint.y});
    const double cross = geo_vec_cross(&u, &v);
    geo_point x;
    double t1[GEO_HIT_SLOTS], t2[GEO_HIT_SLOTS];
    geo_point hit[GEO_HIT_SLOTS];
    int orders[GEO_HIT_SLOTS];
    // The second span runs straight back over the first, so the lines have no usable crossing and
    // the middle between the two joint ends serves.
    if (std::fabs(cross) <= tol && geo_vec_dot(&u, &v) < 0) {
        geo_point_mid(&aJoint, &bJoint, &x);
    } else if (std::fabs(cross) > 0.001 && geo_line_line_cross(a, b, t1, t2, hit, orders, nullptr) == 1) {
        x = hit[0];
    } else {
        // For a nearly straight passage the crossing could lie far from the joint. The point is
        // put on the segment between the far ends instead, divided by the span lengths: lengths 3
        // and 1 put it at three quarters. With both lengths zero it falls on aFar.
        const double la = geo_point_dist(&aFar, &aJoint), lb = geo_point_dist(&bJoint, &bFar);
        const double f = la + lb > 0 ? la / (la + lb) : 0.0;
        x = {aFar.x + f * (bFar.x - aFar.x), aFar.y + f * (bFar.y - aFar.y)};
    }
    geo_line_fit_params(a, &aFar, &x, a0, a1);
    geo_line_fit_params(b, &x, &bFar, b0, b1);
    return true;
}

bool geo_line_arc_join(geo_line* line, double a0, double a1, int flagLine, geo_arc* arc, double b0, double b1,
                       int flagArc)
{
    // A degenerate arc is refused before anything is written, so both records are unchanged on
    // false.
    if (arc->degenerate)
        return false;
    const double tol = geo_numeric_tolerance();
    geo_point r = unit({line->x1 - line->x0, line->y1 - line->y0});
    if (flagLine == -1)
        r = {-r.x, -r.y};
    const geo_point jointTangent = arcTangent(arc, b0, flagArc);
    const geo_point lineFar = linePoint(line, a0), lineJoint = linePoint(line, a1);
    const geo_point arcJoint = arcPoint(arc, b0), arcFar = arcPoint(arc, b1);
    double tl[GEO_HIT_SLOTS], ta[GEO_HIT_SLOTS];
    geo_point hits[GEO_HIT_SLOTS];
    int orders[GEO_HIT_SLOTS];
    unsigned char flags[GEO_HIT_SLOTS];
    geo_point x;
    bool refitLine = true;
    // A real corner with two intersections takes the one near the old joint. Nearly parallel
    // tangents, or any other number of intersections, lead to the tangential construction below.
    if (std::fabs(geo_vec_cross(&jointTangent, &r)) > tol
        && geo_line_arc_intersect(line, arc, tl, ta, hits, orders, flags) == 2) {
        x = nearerToJoints(hits[0], hits[1], arcJoint, lineJoint);
    } else {
        // The arc from the far end that meets the line tangentially, arriving along -r or r.
        const geo_point T = arcTangent(arc, b1, flagArc);
        const geo_point D = {arcFar.x - lineFar.x, arcFar.y - lineFar.y};
        // The tangents at both ends of an arc make equal angles with its chord D - l * r. Setting
        // T and -r, or T and r, equal against the chord and solving for the distance l gives l0
        // and l1. For r = (1, 0), T = (0, 1) and D = (3, 1), they are 4 and 2: quarter circles
        // from (4, 0) or (2, 0) to (3, 1).
        const double g = geo_vec_dot(&r, &D), m = geo_vec_dot(&T, &r), td = geo_vec_dot(&T, &D);
        // With T parallel to r, one of the two divisors below vanishes. The line then stays as it
        // is, and the arc alone is rebuilt to the line's end.
        if (std::fabs(m) >= 1 - tol) {
            x = lineJoint;
            refitLine = false;
        } else {
            const double l0 = (td + g) / (m + 1), l1 = (g - td) / (1 - m);
            const geo_point x0 = {lineFar.x + l0 * r.x, lineFar.y + l0 * r.y};
            const geo_point x1 = {lineFar.x + l1 * r.x, lineFar.y + l1 * r.y};
            x = nearerToJoints(x0, x1, arcJoint, lineJoint);
        }
    }
    if (refitLine)
        geo_line_fit_params(line, &lineFar, &x, a0, a1);
    geo_bulge_rebuild_from(arc, &x, b1, b0, flagArc);
    return true;
}

bool geo_arc_line_join(geo_arc* arc, double a0, double a1, int flagArc, geo_line* line, double b0, double b1,
                       int flagLine)
{
    // Read backwards, an arc followed by a line is a line followed by an arc. So the spans trade
    // places, their parameters are swapped and the flags negated. This needs flags of 1 or -1,
    // because negating 0 would not reverse anything.
    return geo_line_arc_join(line, b1, b0, -flagLine, arc, a1, a0, -flagArc);
}

bool geo_arc_arc_join(geo_arc* a, double a0, double a1, int flagA, geo_arc* b, double b0, double b1, int flagB)
{
    if (a->degenerate || b->degenerate)
        return false;
    const double tol = geo_numeric_tolerance();
    const geo_point q = arcTangent(a, a1, flagA), s = arcTangent(b, b0, flagB);
    const geo_point aJoint = arcPoint(a, a1), bJoint = arcPoint(b, b0);
    double p1[GEO_HIT_SLOTS], p2[GEO_HIT_SLOTS];
    geo_point hits[GEO_HIT_SLOTS];
    int orders[GEO_HIT_SLOTS];
    unsigned char flags[GEO_HIT_SLOTS];
    geo_point x;
    if (std::fabs(geo_vec_cross(&s, &q)) > tol && geo_arc_arc_intersect(a, b, p1, p2, hits, orders, flags) == 2) {
        // Arcs that meet at an angle and intersect twice are joined at the intersection nearer to
        // the old joint ends.
        x = nearerToJoints(hits[0], hits[1], bJoint, aJoint);
    } else if (geo_vec_dot(&s, &q) >= 0) {
        // When the tangents agree in direction, or the arcs lack two intersections but do not run
        // against each other, two joined arcs are fitted. That routine's result is handed on, so
        // this join can report its own failure.
        return geo_bulge_biarc_join(a, a0, a1, flagA, &aJoint, &q, b, b1, b0, flagB, &bJoint, &s);
    } else {
        geo_point_mid(&aJoint, &bJoint, &x);
    }
    geo_bulge_rebuild_to(a, &x, a0, a1, flagA);
    geo_bulge_rebuild_from(b, &x, b1, b0, flagB);
    return true;
}

namespace {

// Up to two hits of the tolerant line intersection.
struct LineHits {
    // The arrays belong to the caller and need room for two hits. Points are taken from l1, so
    // both hits lie on the first line even when the lines differ within tolerance.
    double* t1;
    double* t2;
    geo_point* points;
    int* orders;
    const geo_line* l1;
    int count = 0;

    void add(double a, double b, int order)
    {
        if (count >= 2)
            return;
        t1[count] = a;
        t2[count] = b;
        points[count] = linePoint(l1, a);
        orders[count] = order;
        ++count;
    }
};

// The bounds are inclusive, without tolerance, and may come in either order.
bool betweenEnds(double t, double a, double b) { return t >= std::fmin(a, b) && t <= std::fmax(a, b); }

// Two collinear spans: the ends of their common stretch.
int collinearOverlap(const geo_line* l1, double a, double b, const geo_line* l2, double c, double d, LineHits& hits)
{
    const double tol = geo_numeric_tolerance();
    const geo_point A = linePoint(l1, a), B = linePoint(l1, b), C = linePoint(l2, c), D = linePoint(l2, d);
    const bool point1 = geo_point_equal(&A, &B), point2 = geo_point_equal(&C, &D);
    if (point1) {
        if (point2) {
            if (geo_point_equal(&A, &C))
                hits.add(a, c, GEO_HIT_OVERLAP_END);
            return hits.count;
        }
        // A span that is a point must also lie on the other line, not only project into it.
        geo_point foot;
        const double u = geo_line_param_of_point(l2, &A, &foot);
        if (betweenEnds(u, c, d) && geo_point_equal(&foot, &A))
            hits.add(a, u, GEO_HIT_OVERLAP_END);
        return hits.count;
    }
    if (point2) {
        geo_point foot;
        const double t = geo_line_param_of_point(l1, &C, &foot);
        if (betweenEnds(t, a, b) && geo_point_equal(&foot, &C))
            hits.add(t, c, GEO_HIT_OVERLAP_END);
        return hits.count;
    }
    // The directions are compared along the axis on which the first span extends further, since on
    // the other axis the sign may be mere rounding noise.
    const bool alongY = std::fabs(B.y - A.y) > std::fabs(B.x - A.x);
    const bool sameWay = alongY ? ((B.y - A.y > 0) == (D.y - C.y > 0)) : ((B.x - A.x > 0) == (D.x - C.x > 0));
    const double uA = geo_line_param_of_point(l2, &A, nullptr), uB = geo_line_param_of_point(l2, &B, nullptr);
    // The common stretch is bounded by ends of either span that lie on the other. Take spans from
    // x = 0 to 4 and from 3 to 6: B lies on the second at 1/3 and C on the first at 0.75, so the
    // hits are at 0.75 and 1. If A and B both lie on the second span, the search is over.
    if (betweenEnds(uA, c, d))
        hits.add(a, uA, GEO_HIT_OVERLAP_END);
    if (betweenEnds(uB, c, d))
        hits.add(b, uB, GEO_HIT_OVERLAP_END);
    if (hits.count == 2)
        return geo_hit_arrays_sort(hits.t1, hits.t2, hits.points, hits.orders, 2);
    const double tC = geo_line_param_of_point(l1, &C, nullptr);
    if (betweenEnds(tC, a, b)) {
        hits.add(tC, c, GEO_HIT_OVERLAP_END);
        if (hits.count == 2) {
            if (std::fabs(hits.t1[0] - hits.t1[1]) > tol)
                return geo_hit_arrays_sort(hits.t1, hits.t2, hits.points, hits.orders, 2);
            // C gave the same place as the earlier hit, so one is dropped. If that place is where
            // the second span begins after the first, as with 0 to 4 followed by 4 to 6, the spans
            // just touch. In opposite directions the place to compare is a.
            hits.count = 1;
            if (std::fabs(hits.t1[0] - (sameWay ? b : a)) <= tol) {
                hits.orders[0] = GEO_HIT_TOUCHING_END;
                return 1;
            }
        }
    }
    const double tD = geo_line_param_of_point(l1, &D, nullptr);
    if (betweenEnds(tD, a, b)) {
        hits.add(tD, d, GEO_HIT_OVERLAP_END);
        if (hits.count == 2) {
            if (std::fabs(hits.t1[0] - hits.t1[1]) > tol)
                return geo_hit_arrays_sort(hits.t1, hits.t2, hits.points, hits.orders, 2);
            // The mirror case for D, the end of the second span: running the same way it touches
            // at a, running the opposite way at b.
            if (std::fabs(hits.t1[0] - (sameWay ? a : b)) <= tol) {
                hits.count = 1;
                hits.orders[0] = GEO_HIT_TOUCHING_END;
                return 1;
            }
            if (sameWay)
                hits.orders[0] = GEO_HIT_TOUCHING_END;
            return geo_hit_arrays_sort(hits.t1, hits.t2, hits.points, hits.orders, 2);
        }
    }
    if (hits.count == 1 && sameWay)
        hits.orders[0] = GEO_HIT_TOUCHING_END;
    return geo_hit_arrays_sort(hits.t1, hits.t2, hits.points, hits.orders, hits.count);
}

} // namespace

int geo_line_line_intersect(const geo_line* l1, double a, double b, const geo_line* l2, double c, double d, bool force,
                            double t1[], double t2[], geo_point points[], int orders[])
{
    const double tol = geo_numeric_tolerance(), ptol = geo_point_tolerance();
    LineHits hits{t1, t2, points, orders, l1};
    const bool sameLine = std::fabs(l1->x0 - l2->x0) <= ptol && std::fabs(l1->y0 - l2->y0) <= ptol
        && std::fabs(l1->x1 - l2->x1) <= ptol && std::fabs(l1->y1 - l2->y1) <= ptol;
    if (sameLine) {
        // The records coincide, so their parameters can be compared directly. Touching ends are
        // tested first, because the general case would report such a place twice. Spans 0..0.6 and
        // 0.4..1 give the hits 0.4 and 0.6.
        const double lo1 = std::fmin(a, b), hi1 = std::fmax(a, b), lo2 = std::fmin(c, d), hi2 = std::fmax(c, d);
        if (std::fabs(hi1 - lo2) <= tol) {
            hits.add(hi1, lo2, GEO_HIT_OVERLAP_END);
        } else if (std::fabs(lo1 - hi2) <= tol) {
            hits.add(lo1, hi2, GEO_HIT_OVERLAP_END);
        } else if (hi1 >= lo2 && hi2 >= lo1) {
            const double from = std::fmax(lo1, lo2), to = std::fmin(hi1, hi2);
            hits.add(from, from, GEO_HIT_OVERLAP_END);
            hits.add(to, to, GEO_HIT_OVERLAP_END);
        }
        return hits.count;
    }
    const geo_point d1 = {l1->x1 - l1->x0, l1->y1 - l1->y0}, d2 = {l2->x1 - l2->x0, l2->y1 - l2->y0};
    const geo_point w = {l2->x0 - l1->x0, l2->y0 - l1->y0};
    const double D = geo_vec_cross(&d1, &d2);
    // |D| divided by the length of d1 is how far the second record departs from the first one's
    // direction over its own length. Both records must depart by more than ptol to count as
    // crossing, unless the caller forces it.
    const bool firstTest = std::fabs(D) > geo_vec_length(&d1) * ptol;
    const bool secondTest = std::fabs(D) > geo_vec_length(&d2) * ptol;
    if (force || (firstTest && secondTest)) {
        // Solves l1(s) = l2(u); the range test needs a <= b and c <= d. If force is set for
        // exactly parallel records, D is zero, and the infinite or NaN parameters fail the test,
        // so there is no hit.
        const double s = geo_vec_cross(&w, &d2) / D, u = geo_vec_cross(&w, &d1) / D;
        if (a - tol < s && s < b + tol && c - tol < u && u < d + tol)
            hits.add(s, u, GEO_HIT_CROSSING);
        return hits.count;
    }
    // Measures the distance between the parallel lines, from the start of one record to the line
    // of the other. Beyond ptol they cannot overlap.
    const bool apart = !firstTest ? std::fabs(geo_vec_cross(&w, &d1)) > geo_vec_length(&d1) * ptol
                                  : std::fabs(geo_vec_cross(&w, &d2)) > geo_vec_length(&d2) * ptol;
    if (apart)
        return 0;
    return collinearOverlap(l1, a, b, l2, c, d, hits);
}
