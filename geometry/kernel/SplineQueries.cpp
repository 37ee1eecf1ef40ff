/*
 * Answers how far right a span of a curve reaches, how often a ray crosses it and what area it
 * contributes about a reference point. The spline routines work on Bezier pieces, or on a
 * temporary view whose control points were turned or moved, so the caller's spline stays as it is.
 * The edge functions at the end pick the routine by edge type. A polyline is cut into temporary
 * pieces, which go through the same dispatcher again and are freed, and a corner contributes zero.
 */
#include "geometry/kernel/SplineQueries.h"

#include "geometry/kernel/EdgeOperations.h"
#include "geometry/kernel/Memory.h"
#include "geometry/kernel/Polynomial.h"
#include "geometry/kernel/Sizes.h"
#include "geometry/kernel/SplineEval.h"
#include "geometry/kernel/SplineIntersection.h"
#include "geometry/kernel/Tolerance.h"

#include <cmath>
#include <vector>

namespace {

// Sums the answers of a polyline edge's pieces; the first negative answer decides.
template <class Ask> int overPieces(const geo_edge* edge, Ask ask)
{
    // The pieces are made on request and owned here. The first index that yields none ends the
    // loop, so an edge without pieces gives 0.
    int total = 0;
    for (int i = 0;; ++i) {
        geo_edge* piece = geo_edge_polyline_piece(edge, i);
        if (!piece)
            return total;
        const int k = ask(piece);
        // Freed before the answer is examined, so the early return for a negative one does not
        // leak the piece.
        geo_edge_free(piece);
        if (k < 0)
            return k;
        total += k;
    }
}

} // namespace

bool geo_spline_piece_max_x(const double* points, int count, double d, double* bestX, double* u)
{
    if (!points || count < 1 || count > GEO_MAX_BEZIER_ORDER)
        return false;
    // The x extreme needs only x and weight, so the triples are reduced to pairs: for i = 1,
    // points 3 and 5 go to slots 2 and 3.
    std::vector<double> pairs(2 * sz(count));
    for (int i = 0; i < count; ++i) {
        pairs[2 * sz(i)] = points[3 * i];
        pairs[2 * sz(i) + 1] = points[3 * i + 2];
    }
    // Without an offset the pairs alone settle the answer. An offset point also depends on the
    // curve's y, so below the candidates are evaluated on the full triples.
    if (std::fabs(d) <= geo_numeric_tolerance())
        return geo_bezier_extreme_value(pairs.data(), count, true, u, bestX);
    // The offset curve's x is stationary where the curve's is; its ends are candidates too.
    geo_list* candidates = geo_list_new();
    if (!candidates)
        return false;
    geo_bezier_axis_extrema(pairs.data(), count, 0, 1, 0, candidates);
    std::vector<double> at = {0.0, 1.0};
    for (geo_list_node* n = geo_list_first(candidates); n; n = geo_node_next(n))
        at.push_back(static_cast<const geo_extremum*>(geo_node_data(n))->t);
    geo_list_delete_with(candidates, geo_free_data);
    bool found = false;
    // The first candidate that evaluates is taken whatever bestX held before, so the caller need
    // not initialise it. A later one must lie strictly further right, and on a tie the earlier
    // parameter stays.
    for (const double t : at) {
        geo_point p;
        if (!geo_rbezier_point_offset(points, count, d, t, &p) || (found && !(p.x > *bestX)))
            continue;
        found = true;
        *bestX = p.x;
        *u = t;
    }
    return found;
}

bool geo_spline_rightmost(const geo_spline* spline, const geo_param* start, const geo_param* end, double* maxX,
                          geo_param* param)
{
    bool found = false;
    double best = 0;
    geo_param bestParam = {0, 0};
    geo_spline_walk(spline, start, end, geo_walk_short_start::go_on, [&](const geo_spline_piece& p) {
        double x, u;
        if (geo_spline_piece_max_x(p.points, p.count, spline->offset, &x, &u) && (!found || x > best)) {
            found = true;
            best = x;
            // The local parameter is mapped onto the knot range of the piece: u = 0.25 on a piece
            // from 2 to 4 gives 2 + 2 * 0.25 = 2.5.
            bestParam = {p.t0 + (p.t1 - p.t0) * u, p.span};
        }
        return true;
    });
    if (!found)
        return false;
    // The result says that a maximum exists, not that maxX moved: with maxX at 5 and a curve
    // reaching 4, both outputs stay as they were and the answer is still true.
    if (!maxX || best > *maxX) {
        if (maxX)
            *maxX = best;
        if (param)
            *param = bestParam;
    }
    return true;
}

int geo_spline_ray_crossings(const geo_spline* spline, const geo_param* start, const geo_param* end,
                             const geo_point* q, bool flag)
{
    geo_list* hits = geo_list_new();
    if (!hits || !start || !end)
        return GEO_RAY_AMBIGUOUS;
    geo_spline_axis_hits(spline, start, end, q, 1, hits);
    const double ntol = geo_numeric_tolerance(), ptol = geo_point_tolerance();
    int count = 0;
    // The loop relies on the special codes being negative: the first one stops it, so a later hit
    // cannot count upwards from a code.
    for (geo_list_node* n = geo_list_first(hits); n && count >= 0; n = geo_node_next(n)) {
        const auto* h = static_cast<const geo_hit*>(geo_node_data(n));
        const bool atEnd = std::fabs(h->first.t - start->t) <= ntol || std::fabs(h->first.t - end->t) <= ntol;
        const bool onQ = std::fabs(h->x - q->x) <= ptol && std::fabs(h->y - q->y) <= ptol;
        // Lying on q is tested first, so with the flag set a hit on q gives GEO_RAY_ON_SPAN even
        // at an end of the span. Without the flag, a plain crossing at q in mid-span counts like
        // the others.
        if (onQ && flag)
            count = GEO_RAY_ON_SPAN;
        else if (atEnd || h->order != GEO_HIT_CROSSING)
            count = GEO_RAY_AMBIGUOUS; // an end, a touching or a stretch along the ray
        else
            ++count;
    }
    geo_list_delete_with(hits, geo_free_data);
    return count;
}

int geo_spline_ray_crossings_dir(const geo_spline* spline, const geo_param* start, const geo_param* end,
                                 const geo_point* q, double c, double s, bool flag)
{
    if (!geo_spline_is_valid(spline) || !q || !std::isfinite(c) || !std::isfinite(s))
        return GEO_RAY_AMBIGUOUS;
    std::vector<double> turned(3 * sz(spline->count));
    // Turning the points about q against the ray's angle lays the ray on the +x direction, which
    // is what the axis routine expects; a ray straight up, (0, 1), is turned with a sine of -1.
    // Knot parameters do not change, so start and end still fit.
    geo_wpoints_rotate_cs(spline->points, spline->count, q, c, -s, turned.data());
    const geo_spline view = geo_spline_view(spline, turned.data());
    return geo_spline_ray_crossings(&view, start, end, q, flag);
}

double geo_spline_area_term(const geo_spline* spline, const geo_param* start, const geo_param* end,
                            const geo_point* reference)
{
    if (!geo_spline_is_valid(spline))
        return 0.0;
    const geo_point origin = {0, 0};
    std::vector<double> moved(3 * sz(spline->count));
    // The reference is moved to the origin, so the integrand needs no reference of its own. A null
    // reference means the origin itself.
    geo_wpoints_translate(spline->points, spline->count, reference ? reference : &origin, moved.data());
    const geo_spline view = geo_spline_view(spline, moved.data());
    double area = 0;
    // A failed integration answers 0, as an invalid spline does, so a caller cannot tell either
    // from a span without area.
    if (!geo_spline_integrate(&view, start, end, 1, 1, 10 * geo_point_tolerance(), geo_integrand_area, &area))
        return 0.0;
    return area;
}

int geo_edge_ray_crossings_dir(const geo_edge* e, const geo_point* q, double c, double s, bool flag)
{
    if (!e || !e->curve || !q)
        return GEO_RAY_AMBIGUOUS;
    switch (e->type) {
    case GEO_EDGE_LINE:
        return geo_line_ray_crossings_dir(static_cast<const geo_line*>(e->curve), e->start.t, e->end.t, q, c, s, flag);
    case GEO_EDGE_ARC:
        return geo_arc_ray_crossings_dir(static_cast<geo_arc*>(e->curve), e->start.t, e->end.t, q, c, s, flag);
    case GEO_EDGE_POLYLINE:
        return overPieces(e, [&](const geo_edge* piece) { return geo_edge_ray_crossings_dir(piece, q, c, s, flag); });
    case GEO_EDGE_CORNER:
        return 0;
    // Whatever type has no case above is cast to a spline, so a new edge type needs its own case
    // here and in curveAreaTerm.
    default:
        return geo_spline_ray_crossings_dir(static_cast<const geo_spline*>(e->curve), &e->start, &e->end, q, c, s,
                                            flag);
    }
}

namespace {

// The area term of the edge types made of pieces or of a spline.
double curveAreaTerm(const geo_edge* e, const geo_point* reference)
{
    switch (e->type) {
    case GEO_EDGE_POLYLINE: {
        double area = 0;
        // overPieces adds up integers only, so the area is gathered in the captured variable;
        // returning 0 keeps its early stop from triggering.
        overPieces(e, [&](const geo_edge* piece) {
            area += geo_edge_area_term(piece, reference);
            return 0;
        });
        return area;
    }
    case GEO_EDGE_CORNER:
        return 0.0;
    default:
        return geo_spline_area_term(static_cast<const geo_spline*>(e->curve), &e->start, &e->end, reference);
    }
}

} // namespace

// Lines and arcs, the edges of every offset, apart from the rest: a contour's area is asked
// several times an offset.
double geo_edge_area_term(const geo_edge* e, const geo_point* reference)
{
    if (!e || !e->curve)
        return 0.0;
    if (e->type == GEO_EDGE_LINE)
        return geo_line_area_term(static_cast<const geo_line*>(e->curve), e->start.t, e->end.t, reference);
    if (e->type == GEO_EDGE_ARC)
        return geo_arc_area_term(static_cast<const geo_arc*>(e->curve), e->start.t, e->end.t, reference);
    return curveAreaTerm(e, reference);
}
