/*
 * Builds the curves parallel to polyline and spline edges at a signed distance, positive to the
 * right of travel. The dispatcher at the end picks a path by edge type: polylines are offset
 * segment by segment and joined by trimming or arcs, order 2 splines are offset as polygons with
 * mitred corners, and other splines are cut into regular ranges first. One source can give several
 * edges, because a run ends where its neighbours cannot be joined and a new run starts from there.
 * New edges go onto the caller's list, and those already appended stay there if a later step
 * fails.
 */
#include "geometry/kernel/CurveOffset.h"

#include "geometry/kernel/EdgeOperations.h"
#include "geometry/kernel/LineArcIntersection.h"
#include "geometry/kernel/Memory.h"
#include "geometry/kernel/Polynomial.h"
#include "geometry/kernel/Sizes.h"
#include "geometry/kernel/SplineCurvature.h"
#include "geometry/kernel/Tolerance.h"

#include <cmath>
#include <vector>

namespace {

// dir must have unit length. For dir (1,0) and d = 1 the point moves by (0,-1).
geo_point rightOf(const geo_point& p, const geo_point& dir, double d) { return {p.x + d * dir.y, p.y - d * dir.x}; }

// Coinciding points are refused before normalising, so out is not written for them.
bool unitLeg(const geo_point& a, const geo_point& b, geo_point* out)
{
    const geo_point v = {b.x - a.x, b.y - a.y};
    return !geo_point_equal(&a, &b) && geo_vec_normalize(&v, out);
}

// --- Polyline runs -------------------------------------------------------------------------

// Results of trimming two offset segments at their crossing.
enum Trim : int { TRIMMED = 1, NO_CHOICE = 0, AT_FIRST_START = -1, AT_SECOND_END = -2, NO_CROSSING = -3 };

// Vertices are triples of x, y and bulge, the bulge belonging to the segment that starts there.
// The polyline must hold at least two vertices.
geo_arc lastSegment(const geo_polyline* pl)
{
    const double* v = pl->vertices + 3 * sz(pl->count - 2);
    return {v[0], v[1], v[2], v[3], v[4], 0};
}

// The start point is not written, so only the end and bulge of the given arc take effect.
void setLastSegment(geo_polyline* pl, const geo_arc& arc)
{
    double* v = pl->vertices + 3 * sz(pl->count - 2);
    v[2] = arc.bulge;
    v[3] = arc.x1;
    v[4] = arc.y1;
}

// A becomes its part before the crossing, B its part after it.
int trimAtCrossing(geo_arc* a, geo_arc* b)
{
    // Changes the arcs only when it returns TRIMMED; the other results leave both as they were.
    double ta[GEO_HIT_SLOTS], tb[GEO_HIT_SLOTS];
    geo_point points[GEO_HIT_SLOTS];
    int orders[GEO_HIT_SLOTS];
    const int n = geo_arc_arc_rational(a, b, ta, tb, points, orders);
    if (n <= 0)
        return NO_CROSSING;
    int pick = 0;
    if (n >= 2) {
        // Of two crossings, the one later on a and earlier on b wins, as it cuts least from both.
        // With (0.3, 0.8) and (0.9, 0.2) the second is taken; if neither crossing is better on
        // both arcs, there is no choice.
        if (ta[1] > ta[0] && tb[1] < tb[0])
            pick = 1;
        else if (!(ta[0] > ta[1] && tb[0] < tb[1]))
            return NO_CHOICE;
    }
    const double ntol = geo_numeric_tolerance();
    // A crossing at the start of a, or at the end of b, would leave nothing of that arc.
    if (ta[pick] <= ntol)
        return AT_FIRST_START;
    if (tb[pick] >= 1 - ntol)
        return AT_SECOND_END;
    geo_arc ka, kb;
    geo_bulge_sub_arc(a, 0, ta[pick], &ka);
    geo_bulge_sub_arc(b, tb[pick], 1, &kb);
    *a = ka;
    *b = kb;
    return TRIMMED;
}

// Offsets the chain's segments from vertex s into out; the number of vertices consumed.
int offsetRun(const geo_polyline* chain, int s, double d, geo_polyline** outRef)
{
    geo_polyline* out = *outRef;
    const int n = chain->count;
    const double* v = chain->vertices;
    const double ntol = geo_numeric_tolerance();
    const auto segment = [&](int i) {
        const double* p = v + 3 * sz(s + i);
        return geo_arc{p[0], p[1], p[2], p[3], p[4], 0};
    };
    const auto append = [&](const geo_arc* arc) {
        out = geo_polyline_add_arc(out, arc);
        *outRef = out;
        return out != nullptr;
    };
    {
        const geo_arc first = segment(0);
        geo_point pd[2];
        geo_bulge_eval(&first, 0, 1, pd);
        const double flat[4] = {pd[0].x, pd[0].y, pd[1].x, pd[1].y};
        double moved[2] = {pd[0].x, pd[0].y};
        geo_offset_derivs(flat, d, 0, moved);
        geo_polyline_set_vertex(out, 0, moved[0], moved[1], 0);
    }
    const int segments = n - 1 - s;
    for (int i = 0; i < segments; ++i) {
        const geo_arc seg = segment(i);
        geo_arc o;
        if (!geo_bulge_offset(&seg, d, &o))
            continue; // the segment vanishes at this distance
        const geo_point V = {seg.x0, seg.y0}, S = {o.x0, o.y0};
        // Vertices before the first surviving segment do not count: its start replaces the
        // provisional vertex 0.
        if (out->count < 2) {
            geo_polyline_set_vertex(out, 0, S.x, S.y, 0);
            if (!append(&o))
                return i;
            continue;
        }
        const geo_point L = {out->vertices[3 * sz(out->count - 1)], out->vertices[3 * sz(out->count - 1) + 1]};
        const geo_point lv = {L.x - V.x, L.y - V.y}, sv = {S.x - V.x, S.y - V.y};
        // Both vectors run from the original corner to the offset ends, so for length |d| this is
        // the sine of the turn. The division relies on geo_polyline_offset refusing d = 0.
        const double a = geo_vec_cross(&lv, &sv) / (d * d);
        const bool sameSide = geo_vec_dot(&sv, &lv) > 0;
        if (std::fabs(a) <= ntol && sameSide) {
            if (!append(&o))
                return i;
            continue;
        }
        // With d = 1, going east then north gives a = 1: the offsets leave a gap, which an arc
        // fills. East then south gives a = -1: they overlap and must be trimmed at their crossing.
        const bool concave = std::fabs(a) > ntol && (a > 0) != (d > 0);
        if (concave || std::fabs(a) <= ntol) {
            geo_arc last = lastSegment(out);
            const int trim = trimAtCrossing(&last, &o);
            if (trim == TRIMMED)
                setLastSegment(out, last);
            // An inner corner without a usable crossing ends the run. Returning i lets the next
            // run begin with this segment, while i + 1 drops it. Here i is at least 1, because an
            // earlier segment was appended, so the caller moves on.
            if (concave && trim != TRIMMED)
                return trim == NO_CHOICE || trim == AT_SECOND_END ? i + 1 : i;
            if (trim != TRIMMED && !geo_polyline_add_tangent_arc(out, &S)) {
                *outRef = nullptr;
                return i + 1;
            }
        } else if (!geo_polyline_add_tangent_arc(out, &S)) {
            *outRef = nullptr;
            return i + 1;
        }
        if (!append(&o))
            return i + 1;
    }
    const geo_point first = {v[3 * sz(s)], v[3 * sz(s) + 1]}, lastVertex = {v[3 * sz(n - 1)], v[3 * sz(n - 1) + 1]};
    // A closed chain has one more corner, where the last segment meets the first. It follows the
    // same rule: an inner corner is trimmed, which moves both the end and vertex 0 to the
    // crossing, and an outer one gets an arc about the original vertex.
    if (out->count >= 3 && geo_point_equal(&first, &lastVertex)) {
        const geo_point F = {out->vertices[0], out->vertices[1]};
        const geo_point L = {out->vertices[3 * sz(out->count - 1)], out->vertices[3 * sz(out->count - 1) + 1]};
        const geo_point lv = {L.x - first.x, L.y - first.y}, fv = {F.x - first.x, F.y - first.y};
        const double a = geo_vec_cross(&lv, &fv) / (d * d);
        if (std::fabs(a) > ntol) {
            if ((a > 0) != (d > 0)) {
                geo_arc last = lastSegment(out);
                const double* f = out->vertices;
                geo_arc head = {f[0], f[1], f[2], f[3], f[4], 0};
                if (trimAtCrossing(&last, &head) == TRIMMED) {
                    setLastSegment(out, last);
                    geo_polyline_set_vertex(out, 0, head.x0, head.y0, head.bulge);
                }
            } else {
                *outRef = geo_polyline_add_arc_about(out, &first, &F);
            }
        }
    }
    return n - s;
}

bool offsetChain(const geo_polyline* chain, double d, geo_list* result)
{
    const int n = chain->count;
    int start = 0;
    while (start < n - 1) {
        geo_polyline* out = geo_polyline_new((n - start) * 3 / 2 + 2, 1);
        if (!out)
            return false;
        const int used = offsetRun(chain, start, d, &out);
        if (!out)
            return false;
        // The list owns the polyline once it is appended; a run without a segment, or one that
        // could not be appended, is freed here.
        if (out->count < 2 || !geo_list_append(result, out))
            geo_polyline_free(out);
        if (used <= 0)
            break;
        start += used;
    }
    return true;
}

// Edges over the points of one run, or nothing for a run of fewer than two points.
bool appendPolygonEdge(const geo_point* points, int count, geo_list* list, void* tag)
{
    geo_edge* e = geo_edge_new_spline_polygon(points, count, nullptr);
    if (!e)
        return false;
    e->tag = tag;
    if (!geo_list_append(list, e)) {
        geo_edge_free(e);
        return false;
    }
    return true;
}

int offsetPolygonInto(const geo_edge* edge, const geo_spline* s, double d, geo_list* list)
{
    const int n = s->count;
    std::vector<geo_point> points(sz(n)), out(sz(n));
    // Control points are stored weighted, so dividing by the weight gives the real positions.
    for (int i = 0; i < n; ++i)
        points[sz(i)] = {s->points[3 * i] / s->points[3 * i + 2], s->points[3 * i + 1] / s->points[3 * i + 2]};
    const bool closed = geo_point_equal(&points.front(), &points.back());
    int steps = 0, start = 0;
    while (start < n - 1) {
        const int used = geo_points_offset_chain(points.data() + start, n - start, d, out.data());
        if (used < 2) {
            ++start; // no run can start at this vertex
            ++steps;
            continue;
        }
        geo_point f, l;
        // When a single run covers the whole closed polygon, its plain ends would not meet. Both
        // are replaced by the mitre of the last and first legs, which closes the result.
        if (closed && start == 0 && used == n && unitLeg(points[sz(n - 2)], points[sz(n - 1)], &l)
            && unitLeg(points[0], points[1], &f)) {
            geo_point corner;
            if (geo_offset_vertex(&points[0], &l, &f, d, &corner))
                out[0] = out[sz(n - 1)] = corner;
        }
        if (!appendPolygonEdge(out.data(), used, list, edge->tag))
            return steps;
        ++steps;
        // The next run shares the vertex where this one ended: a run over points 0 to 2 has used =
        // 3, and the next starts at 2.
        start += used - 1;
    }
    return steps;
}

int offsetSplineInto(const geo_edge* edge, double d, geo_list* list)
{
    geo_spline* s = static_cast<geo_spline*>(edge->curve);
    if (!geo_spline_is_valid(s))
        return 0;
    // An order 2 spline is its own control polygon. Those points lie on the base curve, so the
    // offset it already carries is added to d.
    if (s->order == 2)
        return offsetPolygonInto(edge, s, s->offset + d, list);
    geo_spline_curvature_table(s);
    geo_list* ranges = geo_list_new();
    if (!ranges)
        return 0;
    geo_spline_regular_ranges(s, &edge->start, &edge->end, d, ranges);
    int added = 0;
    const geo_edge* previous = nullptr;
    for (geo_list_node* node = geo_list_first(ranges); node; node = geo_node_next(node)) {
        const auto* r = static_cast<const geo_offset_range*>(geo_node_data(node));
        // The first range offsets the source edge and later ones copy the previous result, so all
        // share one offset and differ only in the range set below.
        geo_edge* e = previous ? geo_edge_copy(previous) : geo_edge_offset(edge, d);
        if (!e)
            break;
        geo_edge_set_range(e, &r->start, &r->end);
        // Hands on the curvature table computed above.
        geo_spline_copy_table(s, static_cast<geo_spline*>(e->curve));
        if (!geo_list_append(list, e)) {
            geo_edge_free(e);
            break;
        }
        previous = e;
        ++added;
    }
    geo_list_delete_with(ranges, geo_free_data);
    return added;
}

int offsetPolylineInto(const geo_edge* edge, double d, geo_list* list)
{
    // Handled apart because geo_polyline_offset refuses zero and its corner test divides by d
    // squared.
    if (std::fabs(d) <= geo_point_tolerance()) {
        geo_edge* copy = geo_edge_copy(edge);
        if (copy && geo_list_append(list, copy))
            return 1;
        geo_edge_free(copy);
        return 0;
    }
    geo_list* runs = geo_polyline_offset(static_cast<const geo_polyline*>(edge->curve), d);
    if (!runs)
        return 0;
    int added = 0;
    bool failed = false;
    for (geo_list_node* node = geo_list_first(runs); node; node = geo_node_next(node)) {
        auto* pl = static_cast<geo_polyline*>(geo_node_data(node));
        geo_edge* e = failed ? nullptr : geo_edge_new_polyline(pl);
        // After a failure the loop goes on only to free the remaining runs.
        if (failed) {
            geo_polyline_free(pl);
            continue;
        }
        if (e) {
            e->tag = edge->tag;
            if (geo_list_append(list, e))
                ++added;
            else
                geo_edge_free(e);
        }
        // A run of fewer than two segments that gives no edge is merely skipped; a longer one
        // stops the conversion.
        failed = e == nullptr && geo_polyline_segment_total(pl) >= 2;
    }
    geo_list_delete(runs);
    return added;
}

} // namespace

// Points are checked before anything is allocated. Order 2 makes the curve follow the points in
// straight legs; knots may be null, as appendPolygonEdge passes them.
geo_edge* geo_edge_new_spline_polygon(const geo_point* points, int count, const double* knots)
{
    if (!points || count < 2)
        return nullptr;
    for (int i = 0; i < count; ++i)
        if (!geo_point_is_finite(&points[i]))
            return nullptr;
    geo_spline* s = geo_spline_new(count, 2);
    if (!s)
        return nullptr;
    geo_spline_set_points(points, s);
    geo_spline_set_knots(knots, s);
    return geo_edge_new_spline(s);
}

// Offsets the first run of p and returns how many points of out belong to it, 0 if the first leg
// has no direction. Ends move square to their leg and inner points to the mitre: (0,0), (4,0),
// (4,4) at d = 1 become (0,-1), (5,-1), (5,4).
int geo_points_offset_chain(const geo_point* p, int m, double d, geo_point* out)
{
    if (!p || !out || m < 2)
        return 0;
    geo_point q;
    if (!unitLeg(p[0], p[1], &q))
        return 0;
    out[0] = rightOf(p[0], q, d);
    const double ntol = geo_numeric_tolerance();
    for (int i = 1; i < m - 1; ++i) {
        const geo_point r = q;
        if (!unitLeg(p[i], p[i + 1], &q) || !geo_offset_vertex(&p[i], &r, &q, d, &out[i])) {
            // A repeated point or a leg reversing the one before ends the run at this vertex.
            out[i] = rightOf(p[i], r, d);
            return i + 1;
        }
        // A step against the leg r means the leg is too short for this distance. For (0,0), (1,0),
        // (1,-4) at d = 2, out[0] is (0,-2) and the mitre (-1,-2), so the run ends with 1 point
        // and offsetPolygonInto moves on a vertex.
        const geo_point step = {out[i].x - out[i - 1].x, out[i].y - out[i - 1].y};
        if ((std::fabs(step.x) <= ntol && std::fabs(step.y) <= ntol) || geo_vec_dot(&step, &r) < 0) {
            // The mitre folds back: end the run at the vertex before, at its plain offset.
            out[i - 1] = rightOf(p[i - 1], r, d);
            return i;
        }
    }
    out[m - 1] = rightOf(p[m - 1], q, d);
    return m;
}

// Tests x against the stretch of the line from parameter a to b, widened by r at both ends. On
// success t is not clamped and may fall slightly outside a to b; t and distance may be null.
bool geo_line_near_point(const geo_line* line, double a, double b, const geo_point* x, double r, double* t,
                         double* distance)
{
    const geo_point p = {line->x1 - line->x0, line->y1 - line->y0};
    const double length2 = geo_vec_dot(&p, &p);
    // A line of no length, or a NaN, stops here, before the two divisions below.
    if (!(length2 > 0))
        return false;
    const geo_point w = {x->x - line->x0, x->y - line->y0};
    const double s = geo_vec_dot(&w, &p) / length2;
    // Turns r into a parameter step. The larger component never exceeds the length, so the window
    // is at least r wide: from (0,0) to (10,0) with r = 0.5 it is 0.05, and x = (10.3,0.2) passes
    // with s = 1.03.
    const double g = r / std::fmax(std::fabs(p.x), std::fabs(p.y));
    if (s < a - g || s > b + g)
        return false;
    const geo_point foot = {line->x0 + s * p.x, line->y0 + s * p.y};
    const double h = geo_point_dist(x, &foot);
    if (h > r)
        return false;
    if (t)
        *t = s;
    if (distance)
        *distance = h;
    return true;
}

geo_list* geo_polyline_offset(const geo_polyline* polyline, double d)
{
    if (!geo_polyline_is_valid(polyline) || !std::isfinite(d) || d == 0)
        return nullptr;
    geo_list* result = geo_list_new();
    if (!result)
        return nullptr;
    // Runs of the polyline and of its direct children go into one flat list. A failure stops the
    // loop, but the runs collected so far are still returned.
    bool ok = offsetChain(polyline, d, result);
    for (geo_list_node* n = geo_list_first(polyline->children); ok && n; n = geo_node_next(n))
        ok = offsetChain(static_cast<const geo_polyline*>(geo_node_data(n)), d, result);
    return result;
}

int geo_curve_edge_offset_into(const geo_edge* edge, double d, geo_list* list)
{
    if (!edge || !edge->curve || !list || !std::isfinite(d))
        return 0;
    switch (edge->type) {
    case GEO_EDGE_POLYLINE:
        return offsetPolylineInto(edge, d, list);
    // Lines, arcs and corners add nothing here; any type not named is treated as a spline.
    case GEO_EDGE_LINE:
    case GEO_EDGE_ARC:
    case GEO_EDGE_CORNER:
        return 0;
    default:
        return offsetSplineInto(edge, d, list);
    }
}
