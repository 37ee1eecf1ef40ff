#include "geometry/kernel/LineArcIntersection.h"

#include "geometry/kernel/BulgePoint.h"
#include "geometry/kernel/Polynomial.h"
#include "geometry/kernel/Tolerance.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <utility>

namespace {

// Writes hits into the caller's four-slot arrays; a hit beyond the last slot is dropped.
struct HitSlots {
    double* p1;
    double* p2;
    geo_point* points;
    int* orders;
    unsigned char* flags;
    int count = 0;

    bool add(double t1, double t2, const geo_point& p, int order, unsigned char flag = 0)
    {
        if (count >= GEO_HIT_SLOTS)
            return false;
        p1[count] = t1;
        p2[count] = t2;
        points[count] = p;
        orders[count] = order;
        if (flags)
            flags[count] = flag;
        ++count;
        return true;
    }

    void remove(int index)
    {
        for (int i = index; i + 1 < count; ++i) {
            p1[i] = p1[i + 1];
            p2[i] = p2[i + 1];
            points[i] = points[i + 1];
            orders[i] = orders[i + 1];
            if (flags)
                flags[i] = flags[i + 1];
        }
        --count;
    }
};

geo_point lineStart(const geo_line* l) { return {l->x0, l->y0}; }
geo_point lineDir(const geo_line* l) { return {l->x1 - l->x0, l->y1 - l->y0}; }
double l1Norm(const geo_point& v) { return std::fabs(v.x) + std::fabs(v.y); }
bool isNullVector(const geo_point& v) { return std::fabs(v.x) <= geo_point_tolerance() && std::fabs(v.y) <= geo_point_tolerance(); }

// An arc's centre and radius carry rounding errors of about the radius times the machine
// epsilon, which the circle formulas then multiply, the more so the more nearly a crossing
// grazes the circle; the arc's own rational form keeps its numbers the size of its chord.
// It is taken past this share of the point tolerance, and for arcs flatter than this bulge
// (a radius over 25 chords), which a ray along them would meet at a graze.
constexpr double kCentreErrorGrowth = 100;
constexpr double kFlatBulge = 0.01;

bool takesRationalForm(const geo_arc* arc, double radius)
{
    return std::fabs(arc->bulge) < kFlatBulge
        || radius * kCentreErrorGrowth * std::numeric_limits<double>::epsilon() > geo_point_tolerance();
}

// The solver's simple root taken one Newton step further where that brings the value down.
double polishedRoot(double f0, double f1, double f2, double t)
{
    const auto value = [&](double x) { return f0 * (1 - x) * (1 - x) + 2 * f1 * x * (1 - x) + f2 * x * x; };
    const double slope = 2 * ((f1 - f0) * (1 - t) + (f2 - f1) * t);
    if (!(std::fabs(slope) > 0))
        return t;
    const double next = t - value(t) / slope;
    return std::fabs(value(next)) < std::fabs(value(t)) ? next : t;
}

// The roots the solver gives for the Bernstein quadratic f0 (1-t)^2 + 2 f1 t (1-t) + f2 t^2 of a
// record against another curve. The solver judges with a tolerance on coefficients scaled to the
// whole record, which for a long, nearly straight arc can take an end for a root, or two
// crossings for a tangency, far beyond the point tolerance. A simple root is taken one Newton
// step further (the solver drops a square term within its tolerance); a root whose point then
// lies beyond the point tolerance of the other curve (holds) becomes the quadratic's own root,
// taken without tolerance in extended precision where it has real ones: a simple root the
// nearer one, a double root the two where their points (at pointAt) lie apart beyond the point
// tolerance. found keeps the solver's root each one stands for; the count may grow from one to
// two.
template <class PointAt, class Holds>
int refineRoots(double f0, double f1, double f2, double roots[2], int multiplicities[2], int count, double found[2],
                PointAt pointAt, Holds holds)
{
    found[0] = roots[0];
    found[1] = roots[1];
    bool off[2] = {false, false};
    for (int i = 0; i < count; ++i) {
        if (multiplicities[i] == 1)
            roots[i] = polishedRoot(f0, f1, f2, roots[i]);
        off[i] = !holds(roots[i]);
    }
    if (!off[0] && !off[1])
        return count;
    using Wide = long double;
    const Wide a = Wide(f0) - 2 * Wide(f1) + Wide(f2), b = 2 * (Wide(f1) - Wide(f0)), c = f0;
    const Wide d = b * b - 4 * a * c;
    if (!(d >= 0) || a == 0)
        return count;
    const Wide q = -(b + std::copysign(std::sqrt(d), b)) / 2;
    if (q == 0)
        return count;
    double exact[2] = {static_cast<double>(q / a), static_cast<double>(c / q)};
    if (exact[1] < exact[0])
        std::swap(exact[0], exact[1]);
    if (count == 1 && multiplicities[0] == 2) {
        const geo_point p = pointAt(exact[0]), r = pointAt(exact[1]);
        if (geo_point_equal(&p, &r))
            return count;
        found[1] = found[0];
        roots[0] = exact[0];
        roots[1] = exact[1];
        multiplicities[0] = multiplicities[1] = 1;
        return 2;
    }
    for (int i = 0; i < count; ++i)
        if (off[i] && multiplicities[i] == 1)
            roots[i] = exact[std::fabs(exact[1] - roots[i]) < std::fabs(exact[0] - roots[i]) ? 1 : 0];
    return count;
}

// A point (a zero-length line or a degenerate arc) against a whole arc: one hit when it lies
// on the arc's circle span 0..2 within the point tolerance.
bool pointOnArc(const geo_arc* arc, const geo_point& p, double* t)
{
    if (arc->degenerate) {
        geo_point c;
        geo_bulge_center(arc, &c);
        *t = 0.0;
        return geo_point_equal(&c, &p);
    }
    geo_point foot;
    return geo_arc_param_of_point(arc, 0.0, 2.0, &p, t, &foot) && geo_point_equal(&foot, &p);
}

// A point against a line carrier.
bool pointOnLine(const geo_line* line, const geo_point& p, double* t)
{
    geo_point foot;
    *t = geo_line_param_of_point(line, &p, &foot);
    return geo_point_equal(&foot, &p);
}

// Hits of records and of their complements, the rational way. A record's equation holds its
// whole circle: a root it finds just past its own end (within the solver's tolerance) is one
// the complement's equation finds beside its start, which is given once. Each hit remembers, for
// either curve that has a complement, whether it lies on it or past the record's end.
class RationalHits {
public:
    RationalHits(HitSlots& hits, bool complement1, bool complement2)
        : hits_(hits), complement1_(complement1), complement2_(complement2)
    {
    }

    // A hit on the records (parameters of the records), or on a complement (parameters 1 + t).
    void add(double t1, double t2, const geo_point& p, int order, bool onComplement1, bool onComplement2)
    {
        const auto past = [](double t) { return t < 0 || t > 1; };
        const unsigned char side = (onComplement1 ? kOn1 : complement1_ && past(t1) ? kPast1 : 0)
            | (onComplement2 ? kOn2 : complement2_ && past(t2) ? kPast2 : 0);
        if ((onComplement1 || onComplement2) && repeats(p, side))
            return;
        if (hits_.add(t1, t2, p, order))
            sides_[hits_.count - 1] = side;
    }

    // A line or circle meets a circle twice at most. Beyond that, a hit a record gave past its
    // end repeats the complement's hit nearest to it, which a near-tangent crossing can leave
    // apart by more than the point tolerance: it goes.
    void dropRepeats()
    {
        while (hits_.count > 2) {
            int repeat = -1;
            double nearest = std::numeric_limits<double>::infinity();
            for (int i = 0; i < hits_.count; ++i)
                for (int j = 0; j < hits_.count; ++j)
                    if (pairs(sides_[i], sides_[j]))
                        if (const double d = geo_point_dist(&hits_.points[i], &hits_.points[j]); d < nearest) {
                            nearest = d;
                            repeat = i;
                        }
            if (repeat < 0)
                return;
            hits_.remove(repeat);
            std::copy(sides_ + repeat + 1, sides_ + GEO_HIT_SLOTS, sides_ + repeat);
        }
    }

private:
    enum : unsigned char { kPast1 = 1, kPast2 = 2, kOn1 = 4, kOn2 = 8 };

    // Whether a hit past a record's end may stand for one on that curve's complement.
    static bool pairs(unsigned char past, unsigned char on)
    {
        return ((past & kPast1) && (on & kOn1)) || ((past & kPast2) && (on & kOn2));
    }

    bool repeats(const geo_point& p, unsigned char side) const
    {
        for (int i = 0; i < hits_.count; ++i)
            if (pairs(sides_[i], side) && geo_point_equal(&hits_.points[i], &p))
                return true;
        return false;
    }

    HitSlots& hits_;
    bool complement1_, complement2_;
    unsigned char sides_[GEO_HIT_SLOTS] = {};
};

// A straight or nearly straight arc against a line's carrier as rational curves: the record, then its
// complement when it has one, keeping the complement's hits strictly inside it.
int rationalArcLine(const geo_arc* arc, const geo_line* line, HitSlots& hits)
{
    double ta[GEO_HIT_SLOTS], tl[GEO_HIT_SLOTS];
    geo_point pts[GEO_HIT_SLOTS];
    int orders[GEO_HIT_SLOTS];
    const int n = geo_arc_line_implicit(arc, line, ta, tl, pts, orders);
    if (n < 0)
        return n;
    geo_arc complement;
    const bool hasComplement = geo_bulge_complement(arc, &complement) != nullptr;
    RationalHits found(hits, false, hasComplement);
    for (int i = 0; i < n; ++i)
        found.add(tl[i], ta[i], pts[i], orders[i], false, false);
    if (!hasComplement)
        return hits.count;
    const double tol = geo_numeric_tolerance();
    const int m = geo_arc_line_implicit(&complement, line, ta, tl, pts, orders);
    for (int i = 0; i < m; ++i)
        if (ta[i] > tol && ta[i] < 1 - tol)
            found.add(tl[i], 1 + ta[i], pts[i], orders[i], false, true);
    found.dropRepeats();
    return hits.count;
}

} // namespace

int geo_line_line_cross(const geo_line* l1, const geo_line* l2, double t1[], double t2[], geo_point points[],
                        int orders[], unsigned char flags[])
{
    const double ptol = geo_point_tolerance();
    if (flags)
        flags[0] = 0;
    const geo_point d1 = lineDir(l1), d2 = lineDir(l2);
    const geo_point s1 = lineStart(l1), s2 = lineStart(l2);
    const geo_point w = {s2.x - s1.x, s2.y - s1.y};
    const double L1 = l1Norm(d1), L2 = l1Norm(d2);
    const double longest = std::fmax(L1, L2);
    const double c = geo_vec_cross(&d1, &d2);
    if (!(longest > 0.0) || std::fabs(c) <= L1 * L2 * (ptol / longest)) {
        // Parallel: the longer line decides whether the other's start lies on it, so that a
        // zero-length line off the other's carrier is never taken for a collinear one.
        const double off = L1 >= L2 ? std::fabs(geo_vec_cross(&d1, &w)) / (L1 > 0 ? L1 : 1)
                                    : std::fabs(geo_vec_cross(&d2, &w)) / L2;
        return off > ptol ? 0 : GEO_COINCIDENT;
    }
    t1[0] = geo_vec_cross(&w, &d2) / c;
    t2[0] = geo_vec_cross(&w, &d1) / c;
    points[0] = {s1.x + t1[0] * d1.x, s1.y + t1[0] * d1.y};
    orders[0] = GEO_HIT_CROSSING;
    return 1;
}

int geo_line_arc_intersect(const geo_line* line, const geo_arc* arc, double lineParams[], double arcParams[],
                           geo_point points[], int orders[], unsigned char flags[])
{
    HitSlots hits{lineParams, arcParams, points, orders, flags};
    const geo_point d = lineDir(line);
    if (isNullVector(d) || arc->degenerate) {
        // One of the two is a point: it meets the other where it lies on it.
        double tl = 0.0, ta = 0.0;
        if (isNullVector(d)) {
            const geo_point p = lineStart(line);
            if (pointOnArc(arc, p, &ta))
                hits.add(0.0, ta, p, GEO_HIT_CROSSING);
        } else {
            geo_point c;
            geo_bulge_center(arc, &c);
            if (pointOnLine(line, c, &tl))
                hits.add(tl, 0.0, c, GEO_HIT_CROSSING);
        }
        return hits.count;
    }
    if (geo_bulge_is_straight(arc))
        return rationalArcLine(arc, line, hits);
    const double r = geo_bulge_radius(arc);
    if (takesRationalForm(arc, r))
        return rationalArcLine(arc, line, hits);
    const double ptol = geo_point_tolerance();
    geo_point centre, foot;
    geo_bulge_center(arc, &centre);
    geo_line_param_of_point(line, &centre, &foot);
    const double q = geo_point_dist(&foot, &centre);
    if (r - q < -ptol)
        return 0;
    const double h = r - q > 0 ? std::sqrt(r * r - q * q) / geo_vec_length(&d) : 0.0;
    const geo_point c0 = {foot.x + h * d.x, foot.y + h * d.y};
    const geo_point c1 = {foot.x - h * d.x, foot.y - h * d.y};
    const auto record = [&](const geo_point& p, int order, unsigned char flag) {
        double ta;
        if (geo_arc_param_of_point(arc, 0.0, 2.0, &p, &ta, nullptr))
            hits.add(geo_line_param_of_point(line, &p, nullptr), ta, p, order, flag);
    };
    if (geo_point_dist(&c0, &c1) <= ptol) {
        geo_point mid;
        geo_point_mid(&c0, &c1, &mid);
        record(mid, GEO_HIT_TANGENCY, 0);
    } else {
        const unsigned char nearTangent = r - q < ptol ? GEO_NEAR_TANGENT_PAIR : 0;
        record(c0, GEO_HIT_CROSSING, nearTangent);
        record(c1, GEO_HIT_CROSSING, nearTangent);
    }
    return hits.count;
}

namespace {

// Two arcs of which one at least is a point (degenerate).
int pointArcMeeting(const geo_arc* a1, const geo_arc* a2, HitSlots& hits)
{
    double t = 0.0;
    geo_point c;
    if (a1->degenerate) {
        geo_bulge_center(a1, &c);
        if (pointOnArc(a2, c, &t))
            hits.add(0.0, t, c, GEO_HIT_CROSSING);
    } else {
        geo_bulge_center(a2, &c);
        if (pointOnArc(a1, c, &t))
            hits.add(t, 0.0, c, GEO_HIT_CROSSING);
    }
    return hits.count;
}

// Both sides of a tangential pair: a pair straddling the closing point keeps the end near 0.
double mergedParam(double first, double second)
{
    if (second < 0.5 && first > 1.5)
        return second;
    if (first < 0.5 && second > 1.5)
        return first;
    return (first + second) / 2;
}

// Arcs of which one at least is straight: the records, then the complements, as rational
// curves.
int rationalArcArc(const geo_arc* a1, const geo_arc* a2, HitSlots& hits)
{
    const double tol = geo_numeric_tolerance();
    double p1[GEO_HIT_SLOTS], p2[GEO_HIT_SLOTS];
    geo_point pts[GEO_HIT_SLOTS];
    int orders[GEO_HIT_SLOTS];
    const int n = geo_arc_arc_rational(a1, a2, p1, p2, pts, orders);
    if (n < 0)
        return GEO_COINCIDENT;
    geo_arc c1, c2;
    const bool has1 = geo_bulge_complement(a1, &c1) != nullptr;
    const bool has2 = geo_bulge_complement(a2, &c2) != nullptr;
    RationalHits found(hits, has1, has2);
    for (int i = 0; i < n; ++i)
        found.add(p1[i], p2[i], pts[i], orders[i], false, false);
    const auto inside = [tol](double t) { return t > tol && t < 1 - tol; };
    const auto pass = [&](const geo_arc* x, const geo_arc* y, bool onComplement1, bool onComplement2) {
        const int m = geo_arc_arc_rational(x, y, p1, p2, pts, orders);
        for (int i = 0; i < m; ++i)
            if ((!onComplement1 || inside(p1[i])) && (!onComplement2 || inside(p2[i])))
                found.add(p1[i] + (onComplement1 ? 1 : 0), p2[i] + (onComplement2 ? 1 : 0), pts[i], orders[i],
                          onComplement1, onComplement2);
    };
    if (has1)
        pass(&c1, a2, true, false);
    if (has2)
        pass(a1, &c2, false, true);
    if (has1 && has2)
        pass(&c1, &c2, true, true);
    found.dropRepeats();
    return hits.count;
}

} // namespace

int geo_arc_arc_intersect(const geo_arc* a1, const geo_arc* a2, double params1[], double params2[], geo_point points[],
                          int orders[], unsigned char flags[])
{
    HitSlots hits{params1, params2, points, orders, flags};
    if (a1->degenerate || a2->degenerate)
        return pointArcMeeting(a1, a2, hits);
    if (geo_bulge_is_straight(a1) || geo_bulge_is_straight(a2))
        return rationalArcArc(a1, a2, hits);
    const double rA = geo_bulge_radius(a1), rB = geo_bulge_radius(a2);
    if (takesRationalForm(a1, rA) || takesRationalForm(a2, rB))
        return rationalArcArc(a1, a2, hits);
    const double ptol = geo_point_tolerance();
    geo_point cA, cB;
    geo_bulge_center(a1, &cA);
    geo_bulge_center(a2, &cB);
    const geo_point e = {cB.x - cA.x, cB.y - cA.y};
    if (isNullVector(e))
        return std::fabs(rA - rB) <= ptol ? GEO_COINCIDENT : 0;
    const double D = geo_vec_length(&e);
    // The candidates are measured from the smaller circle's centre: from the larger one, h and
    // l both come near 1 when that circle is much the larger, and h - l * l cancels away the
    // offset b of a crossing, which then misses both arcs.
    const bool fromB = rB < rA;
    const geo_point base = fromB ? cB : cA;
    const geo_point axis = fromB ? geo_point{-e.x, -e.y} : e;
    const double rBase = fromB ? rB : rA, rFar = fromB ? rA : rB;
    const geo_point eBase = {axis.x / rBase, axis.y / rBase}, eFar = {axis.x / rFar, axis.y / rFar};
    const double h = 1 / geo_vec_dot(&eBase, &eBase);
    const double l = (h + 1 - 1 / geo_vec_dot(&eFar, &eFar)) / 2;
    const double b = h - l * l > 0 ? std::sqrt(h - l * l) : 0.0;
    const geo_point M = {base.x + l * axis.x, base.y + l * axis.y};
    const geo_point left = {M.x - b * axis.y, M.y + b * axis.x}, right = {M.x + b * axis.y, M.y - b * axis.x};
    // Seen from the other centre the sides swap: the candidate left of A's axis comes first.
    const geo_point candidates[2] = {fromB ? right : left, fromB ? left : right};
    for (const geo_point& candidate : candidates) {
        double tA, tB;
        geo_point fA, fB;
        if (geo_arc_param_of_point(a1, 0.0, 2.0, &candidate, &tA, &fA)
            && geo_arc_param_of_point(a2, 0.0, 2.0, &candidate, &tB, &fB) && geo_point_equal(&fA, &fB)) {
            geo_point mid;
            geo_point_mid(&fA, &fB, &mid);
            hits.add(tA, tB, mid, GEO_HIT_CROSSING);
        }
    }
    if (hits.count == 2 && geo_point_equal(&points[0], &points[1])) {
        geo_point mid;
        geo_point_mid(&points[0], &points[1], &mid);
        params1[0] = mergedParam(params1[0], params1[1]);
        params2[0] = mergedParam(params2[0], params2[1]);
        points[0] = mid;
        orders[0] = GEO_HIT_TANGENCY;
        if (flags)
            flags[0] = 0;
        return 1;
    }
    if (hits.count == 2 && flags) {
        const bool nearTangent = std::fabs(D - (rA + rB)) <= ptol || std::fabs(D - (rA - rB)) <= ptol
            || std::fabs(D - (rB - rA)) <= ptol;
        flags[0] = flags[1] = nearTangent ? GEO_NEAR_TANGENT_PAIR : 0;
    }
    return hits.count;
}

int geo_arc_line_implicit(const geo_arc* arc, const geo_line* line, double arcParams[], double lineParams[],
                          geo_point points[], int orders[])
{
    HitSlots hits{arcParams, lineParams, points, orders, nullptr};
    const geo_point dir = lineDir(line);
    const double norm = l1Norm(dir);
    if (!(norm > geo_point_tolerance()))
        return 0;
    const double tol = geo_numeric_tolerance();
    const geo_point n = {dir.x / norm, dir.y / norm};
    const geo_point s = lineStart(line);
    const geo_point q0 = {arc->x0 - s.x, arc->y0 - s.y}, q2 = {arc->x1 - s.x, arc->y1 - s.y};
    const geo_point chord = {arc->x1 - arc->x0, arc->y1 - arc->y0};
    const double f0 = geo_vec_cross(&q0, &n), f2 = geo_vec_cross(&q2, &n);
    const double f1 = (geo_bulge_half_sin(arc->bulge) * geo_vec_dot(&n, &chord) + geo_bulge_half_cos(arc->bulge) * (f0 + f2)) / 2;
    double roots[2];
    int multiplicities[2];
    const int m = geo_bernstein_quadratic_roots(f0, f1, f2, roots, multiplicities);
    if (m < 0) {
        // The whole record lies on the line: the ends of its chord along the line.
        const geo_line chordLine = {arc->x0, arc->y0, arc->x1, arc->y1};
        return geo_line_line_overlap(&chordLine, 0.0, 1.0, line, 0.0, 1.0, arcParams, lineParams, points, orders);
    }
    // The record's range is the solver's to judge; the hit lies where the root does.
    double found[2];
    const double length = std::hypot(dir.x, dir.y);
    const auto holds = [&](double t) {
        const geo_point p = bulgePoint(arc, t), q = {p.x - s.x, p.y - s.y};
        return std::fabs(geo_vec_cross(&q, &dir)) <= geo_point_tolerance() * length;
    };
    const int count = refineRoots(f0, f1, f2, roots, multiplicities, m, found,
                                  [arc](double t) { return bulgePoint(arc, t); }, holds);
    for (int i = 0; i < count; ++i) {
        if (found[i] < -tol || found[i] > 1 + tol)
            continue;
        const geo_point p = bulgePoint(arc, roots[i]);
        hits.add(roots[i], geo_line_param_of_point(line, &p, nullptr), p, multiplicities[i]);
    }
    return hits.count;
}

int geo_arc_arc_rational(const geo_arc* a1, const geo_arc* a2, double params1[], double params2[], geo_point points[],
                         int orders[])
{
    const geo_point chord1 = {a1->x1 - a1->x0, a1->y1 - a1->y0};
    const geo_point chord2 = {a2->x1 - a2->x0, a2->y1 - a2->y0};
    if (l1Norm(chord1) > l1Norm(chord2))
        return geo_arc_arc_implicit(a1, a2, params1, params2, points, orders);
    return geo_arc_arc_implicit(a2, a1, params2, params1, points, orders);
}

int geo_arc_arc_implicit(const geo_arc* x, const geo_arc* y, double paramsX[], double paramsY[], geo_point points[],
                         int orders[])
{
    HitSlots hits{paramsX, paramsY, points, orders, nullptr};
    const double ptol = geo_point_tolerance();
    const geo_point chordX = {x->x1 - x->x0, x->y1 - x->y0};
    const geo_point chordY = {y->x1 - y->x0, y->y1 - y->y0};
    const double norm = std::hypot(l1Norm(chordX), l1Norm(chordY));
    if (!(norm > ptol))
        return 0;
    const double sX = geo_bulge_half_sin(x->bulge), wX = geo_bulge_half_cos(x->bulge);
    const double sY = geo_bulge_half_sin(y->bulge), wY = geo_bulge_half_cos(y->bulge);
    const geo_point u0 = {(x->x0 - y->x0) / norm, (x->y0 - y->y0) / norm};
    const geo_point u2 = {(x->x1 - y->x0) / norm, (x->y1 - y->y0) / norm};
    const geo_point c = {chordY.x / norm, chordY.y / norm};
    // F vanishes on the circle of y (relative to y's start, in units of the normaliser).
    const auto F = [&](const geo_point& q) { return sY * (geo_vec_dot(&q, &q) - geo_vec_dot(&q, &c)) + wY * geo_vec_cross(&q, &c); };
    const double f0 = F(u0), f2 = F(u2);
    const double f1 = (sY * (2 * (sX * geo_vec_cross(&u0, &u2) + wX * geo_vec_dot(&u0, &u2)) - wX * (geo_vec_dot(&u0, &c) + geo_vec_dot(&u2, &c))
                             + sX * (geo_vec_cross(&u2, &c) - geo_vec_cross(&u0, &c)))
                       + wY * (wX * (geo_vec_cross(&u0, &c) + geo_vec_cross(&u2, &c)) + sX * (geo_vec_dot(&u2, &c) - geo_vec_dot(&u0, &c))))
        / 2;
    double roots[2];
    int multiplicities[2];
    const int m = geo_bernstein_quadratic_roots(f0, f1, f2, roots, multiplicities);
    if (m < 0) {
        const bool xStraight = geo_bulge_is_straight(x), yStraight = geo_bulge_is_straight(y);
        if (!xStraight && !yStraight) {
            const double rx = geo_bulge_radius(x), ry = geo_bulge_radius(y);
            // The vanishing equation already puts x on y's circle; centres too coarse for the
            // point tolerance, or of arcs too flat, could only deny it.
            if (takesRationalForm(x, rx) || takesRationalForm(y, ry))
                return GEO_COINCIDENT;
            geo_point cx, cy;
            geo_bulge_center(x, &cx);
            geo_bulge_center(y, &cy);
            return geo_point_equal(&cx, &cy) && std::fabs(rx - ry) <= ptol ? GEO_COINCIDENT : 0;
        }
        const geo_line lx = {x->x0, x->y0, x->x1, x->y1}, ly = {y->x0, y->y0, y->x1, y->y1};
        double t1[GEO_HIT_SLOTS], t2[GEO_HIT_SLOTS];
        geo_point p[GEO_HIT_SLOTS];
        int o[GEO_HIT_SLOTS];
        return geo_line_line_cross(&lx, &ly, t1, t2, p, o, nullptr) == GEO_COINCIDENT ? GEO_COINCIDENT : 0;
    }
    double found[2];
    // F is sY times a point's power in units of the normaliser, and |sY| times twice the radius is
    // the chord: |F| norm^2 / chord is the power over twice the radius, within a factor of two
    // the point's distance from y's circle.
    const double chordLength = std::hypot(chordY.x, chordY.y);
    const auto holds = [&](double t) {
        const geo_point p = bulgePoint(x, t), q = {(p.x - y->x0) / norm, (p.y - y->y0) / norm};
        return std::fabs(F(q)) * norm * norm <= geo_point_tolerance() * chordLength;
    };
    const int count = refineRoots(f0, f1, f2, roots, multiplicities, m, found,
                                  [x](double t) { return bulgePoint(x, t); }, holds);
    for (int i = 0; i < count; ++i) {
        if (found[i] < 0 || found[i] > 1)
            continue;
        const double t = roots[i];
        const geo_point p = bulgePoint(x, t);
        double ty;
        if (geo_bulge_closest(y, &p, &ty, nullptr))
            hits.add(t, ty, p, multiplicities[i]);
    }
    return hits.count;
}

int geo_line_line_overlap(const geo_line* l1, double t0, double t1, const geo_line* l2, double u0, double u1,
                          double params1[], double params2[], geo_point points[], int orders[])
{
    HitSlots hits{params1, params2, points, orders, nullptr};
    const double tol = geo_numeric_tolerance();
    geo_point P, Q, R, S;
    geo_line_point_tangent(l1, t0, &P, nullptr);
    geo_line_point_tangent(l1, t1, &Q, nullptr);
    geo_line_point_tangent(l2, u0, &R, nullptr);
    geo_line_point_tangent(l2, u1, &S, nullptr);
    const auto inSpan = [](double t, double a, double b) { return t >= std::fmin(a, b) && t <= std::fmax(a, b); };
    const bool alongY = std::fabs(Q.y - P.y) >= std::fabs(Q.x - P.x);
    const bool sameWay = alongY ? (P.y < Q.y) == (R.y < S.y) : (P.x < Q.x) == (R.x < S.x);
    const geo_point pq = {Q.x - P.x, Q.y - P.y}, rs = {S.x - R.x, S.y - R.y};
    if (isNullVector(pq)) {
        if (isNullVector(rs)) {
            if (geo_point_equal(&P, &R))
                hits.add(t0, u0, P, GEO_HIT_OVERLAP_END);
        } else {
            const double u = geo_line_param_of_point(l2, &P, nullptr);
            if (inSpan(u, u0, u1))
                hits.add(t0, u, P, GEO_HIT_OVERLAP_END);
        }
        return hits.count;
    }
    if (isNullVector(rs)) {
        const double t = geo_line_param_of_point(l1, &R, nullptr);
        if (inSpan(t, t0, t1))
            hits.add(t, u0, R, GEO_HIT_OVERLAP_END);
        return hits.count;
    }
    const double uP = geo_line_param_of_point(l2, &P, nullptr);
    if (inSpan(uP, u0, u1))
        hits.add(t0, uP, P, GEO_HIT_OVERLAP_END);
    const double uQ = geo_line_param_of_point(l2, &Q, nullptr);
    if (inSpan(uQ, u0, u1))
        hits.add(t1, uQ, Q, GEO_HIT_OVERLAP_END);
    if (hits.count == 2)
        return geo_hit_arrays_sort(params1, params2, points, orders, 2);
    // One of l2's ends: a second hit at the same place is a touching point or a repeat.
    const auto tryEnd = [&](const geo_point& end, double u, double touchSame, double touchOpposite) {
        const double t = geo_line_param_of_point(l1, &end, nullptr);
        if (!inSpan(t, t0, t1))
            return false;
        hits.add(t, u, end, GEO_HIT_OVERLAP_END);
        if (hits.count < 2)
            return false;
        if (std::fabs(params1[0] - params1[1]) > tol)
            return true;
        const double touch = sameWay ? touchSame : touchOpposite;
        hits.count = 1;
        if (std::fabs(params1[0] - touch) <= tol) {
            orders[0] = GEO_HIT_TOUCHING_END;
            return true;
        }
        return false;
    };
    if (tryEnd(R, u0, t1, t0) || tryEnd(S, u1, t0, t1))
        return geo_hit_arrays_sort(params1, params2, points, orders, hits.count);
    if (hits.count == 1 && sameWay)
        orders[0] = GEO_HIT_TOUCHING_END;
    return geo_hit_arrays_sort(params1, params2, points, orders, hits.count);
}

namespace {

// An end of one arc span found on the other arc's span.
void addArcOverlapEnd(HitSlots& hits, double t1, double t2, const geo_point& p, bool anyFull, double otherStart,
                      double otherEnd, double otherParam)
{
    const double tol = geo_numeric_tolerance();
    const bool atOtherEnd = std::fabs(otherParam - otherStart) <= tol || std::fabs(otherParam - otherEnd) <= tol;
    const int order = !anyFull && atOtherEnd ? GEO_HIT_TOUCHING_END : GEO_HIT_OVERLAP_END;
    const int index = hits.count;
    if (index >= GEO_HIT_SLOTS)
        return;
    hits.p1[index] = t1;
    hits.p2[index] = t2;
    if (geo_overlap_end_is_new(index, hits.p2, hits.p1, order))
        hits.add(t1, t2, p, order);
}

bool sameParams(double a1, double a2, double b1, double b2)
{
    const double tol = geo_numeric_tolerance();
    return std::fabs(a1 - b1) <= tol && std::fabs(a2 - b2) <= tol;
}

} // namespace

int geo_arc_arc_overlap(const geo_arc* a1, double t0, double t1, const geo_arc* a2, double u0, double u1,
                        double params1[], double params2[], geo_point points[], int orders[])
{
    HitSlots hits{params1, params2, points, orders, nullptr};
    const double tol = geo_numeric_tolerance();
    const auto full = [tol](double a, double b) { return std::fabs(a) <= tol && std::fabs(b - 2) <= tol; };
    const bool full1 = full(t0, t1), full2 = full(u0, u1);
    const bool anyFull = full1 || full2;
    // The ends of one span found on the other span, recorded in the caller's order of arcs.
    const auto endsOn = [&](const geo_arc* own, double a, double b, const geo_arc* other, double c, double d, bool ownFirst) {
        for (const double t : {a, b}) {
            geo_point p;
            double u;
            geo_arc_point_tangent(own, t, &p, nullptr);
            if (geo_arc_param_of_point(other, c, d, &p, &u, nullptr))
                addArcOverlapEnd(hits, ownFirst ? t : u, ownFirst ? u : t, p, anyFull, c, d, u);
        }
    };
    endsOn(a1, t0, t1, a2, u0, u1, true);
    if (!(full1 && full2 && hits.count == 2))
        endsOn(a2, u0, u1, a1, t0, t1, false);
    if (hits.count == 2 && orders[0] == GEO_HIT_TOUCHING_END && orders[1] == GEO_HIT_TOUCHING_END && sameParams(params1[0], params2[0], t0, u0)
        && sameParams(params1[1], params2[1], t1, u1))
        orders[0] = orders[1] = GEO_HIT_OVERLAP_END;
    return geo_hit_arrays_sort(params1, params2, points, orders, hits.count);
}

int geo_arc_arc_overlap_local(const geo_arc* a1, const geo_arc* a2, double params1[], double params2[],
                              geo_point points[], int orders[])
{
    HitSlots hits{params1, params2, points, orders, nullptr};
    for (const double t : {0.0, 1.0}) {
        const geo_point p = bulgePoint(a1, t);
        double u;
        if (geo_bulge_closest(a2, &p, &u, nullptr))
            addArcOverlapEnd(hits, t, u, p, false, 0.0, 1.0, u);
    }
    const auto bothMinusOne = [&] { return hits.count == 2 && orders[0] == GEO_HIT_TOUCHING_END && orders[1] == GEO_HIT_TOUCHING_END; };
    if (hits.count == 2) {
        if (bothMinusOne() && sameParams(params1[0], params2[0], 0, 0) && sameParams(params1[1], params2[1], 1, 0)) {
            params2[1] = 1.0;
            orders[0] = orders[1] = GEO_HIT_OVERLAP_END;
        }
        return geo_hit_arrays_sort(params1, params2, points, orders, hits.count);
    }
    for (const double u : {0.0, 1.0}) {
        const geo_point p = bulgePoint(a2, u);
        double t;
        if (geo_bulge_closest(a1, &p, &t, nullptr))
            addArcOverlapEnd(hits, t, u, p, false, 0.0, 1.0, t);
    }
    if (bothMinusOne() && sameParams(params1[0], params2[0], 0, 0) && sameParams(params1[1], params2[1], 1, 1))
        orders[0] = orders[1] = GEO_HIT_OVERLAP_END;
    return geo_hit_arrays_sort(params1, params2, points, orders, hits.count);
}

int geo_hit_arrays_sort(double params1[], double params2[], geo_point points[], int orders[], int count)
{
    // Bubble passes until one makes no swap; count passes always suffice.
    for (int pass = 0; pass < count; ++pass) {
        bool swapped = false;
        for (int i = 0; i + 1 < count; ++i) {
            if (params1[i + 1] < params1[i]) {
                std::swap(params1[i], params1[i + 1]);
                std::swap(params2[i], params2[i + 1]);
                std::swap(points[i], points[i + 1]);
                std::swap(orders[i], orders[i + 1]);
                swapped = true;
            }
        }
        if (!swapped)
            break;
    }
    return count;
}

bool geo_overlap_end_is_new(int index, const double params2[], const double params1[], int order)
{
    if (order != GEO_HIT_TOUCHING_END || index <= 0)
        return true;
    const double tol = geo_numeric_tolerance();
    const auto same = [tol](double a, double b) { return std::fabs(a - b) <= tol || std::fabs(std::fabs(a - b) - 2) <= tol; };
    for (int i = 0; i < index; ++i)
        if (same(params1[i], params1[index]) && same(params2[i], params2[index]))
            return false;
    return true;
}
