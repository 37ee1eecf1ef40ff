/*
 * Builds, owns and queries polylines: a main chain of vertices plus a list of child chains, each
 * vertex stored as x, y and the bulge of the segment that leaves it. One global parameter runs
 * over them all, one unit per segment, main chain first; forEachChain gives each chain the offset
 * where its part begins, and the queries add it to their local results. The geometry of a single
 * segment is left to the geo_bulge functions. Functions that append segments may free the polyline
 * on failure, so callers must go on with the returned pointer. The last part converts lines, arcs
 * and polylines to spline records.
 */
#include "geometry/kernel/Polyline.h"

#include "geometry/kernel/ListRecords.h"
#include "geometry/kernel/PolylineSegments.h"
#include "geometry/kernel/Polynomial.h"
#include "geometry/kernel/Tolerance.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Makes an empty record whose vertices are zeroed; a capacity of zero or less gives no vertex
// array at all. If the array cannot be had, the record is released again, so the caller gets both
// or null.
geo_polyline* allocRecord(int capacity)
{
    auto* pl = static_cast<geo_polyline*>(geo_alloc(sizeof(geo_polyline)));
    if (!pl)
        return nullptr;
    *pl = {nullptr, 0, capacity > 0 ? capacity : 0, nullptr};
    if (capacity > 0) {
        pl->vertices = static_cast<double*>(geo_alloc(sz(capacity) * 3 * sizeof(double)));
        if (!pl->vertices) {
            geo_free(pl);
            return nullptr;
        }
        std::memset(pl->vertices, 0, sz(capacity) * 3 * sizeof(double));
    }
    return pl;
}

// Adapter that lets the list delete its data as polylines, vertices included.
void freeChild(void* child) { geo_polyline_free(static_cast<geo_polyline*>(child)); }

// An empty chain and a chain of one vertex both take up no parameter range, so they do not shift
// the chains after them.
int segmentsOf(const geo_polyline* chain) { return chain->count > 1 ? chain->count - 1 : 0; }

// Calls visit(chain, offset) for the main chain and each child in order until it returns true.
template <class Visit> bool forEachChain(const geo_polyline* pl, Visit visit)
{
    if (!pl)
        return false;
    // A main chain of 4 vertices covers 0 to 3, so a first child of 3 vertices gets offset 3 and
    // covers 3 to 5. The parameter 3 is then both the end of one and the start of the other.
    int offset = 0;
    if (visit(pl, offset))
        return true;
    offset += segmentsOf(pl);
    // One level is walked, which matches geo_polyline_add_child refusing a child that has a child
    // list.
    for (geo_list_node* n = geo_list_first(pl->children); n; n = geo_node_next(n)) {
        const auto* child = static_cast<const geo_polyline*>(geo_node_data(n));
        if (visit(child, offset))
            return true;
        offset += segmentsOf(child);
    }
    return false;
}

// The chain, segment and local parameter that hold the global t.
struct Located {
    const geo_polyline* chain = nullptr;
    int segment = 0;
    double u = 0;
};

// Takes the first chain whose range, widened by the tolerance, holds t, so a value shared by two
// chains belongs to the earlier one. The local parameter may lie outside 0 to 1 by about the
// tolerance.
bool locate(const geo_polyline* pl, double t, Located* out)
{
    const double tol = geo_numeric_tolerance();
    // A NaN would pass the range comparisons below and reach the conversion to int, which is
    // undefined for it.
    if (!std::isfinite(t))
        return false;
    return forEachChain(pl, [&](const geo_polyline* chain, int c) {
        const int n = chain->count;
        if (n < 2 || t < c - tol || t > c + n - 1 + tol)
            return false;
        // Taking off the tolerance gives a vertex to the segment that ends there: t = 2 in a chain
        // at offset 0 yields segment 1 with u = 1. At the start the floor is -1, which the next
        // line brings back to 0.
        int i = static_cast<int>(std::floor(t - c - tol));
        i = i < 0 ? 0 : (i > n - 2 ? n - 2 : i);
        *out = {chain, i, t - c - i};
        return true;
    });
}

bool withinRange(double t, double a, double b) { return t >= a - geo_numeric_tolerance() && t <= b + geo_numeric_tolerance(); }

} // namespace

// --- Records -------------------------------------------------------------------------------

geo_polyline* geo_polyline_new(int capacity, int count)
{
    // A negative capacity counts as zero and then allows only a count of zero. The count vertices
    // of a new polyline all start as zeros, to be filled by geo_polyline_set_vertex.
    if (capacity > GEO_MAX_POLYLINE_VERTICES || count < 0 || count > (capacity > 0 ? capacity : 0))
        return nullptr;
    geo_polyline* pl = allocRecord(capacity);
    if (pl)
        pl->count = count;
    return pl;
}

geo_polyline* geo_polyline_copy(const geo_polyline* pl)
{
    if (!pl)
        return nullptr;
    geo_polyline* copy = allocRecord(pl->capacity);
    if (!copy)
        return nullptr;
    copy->count = pl->count;
    // The spare vertices are copied too, so the copy has the same room to grow as the source.
    if (pl->capacity > 0)
        std::memcpy(copy->vertices, pl->vertices, sz(pl->capacity) * 3 * sizeof(double));
    for (geo_list_node* n = geo_list_first(pl->children); n; n = geo_node_next(n)) {
        geo_polyline* child = geo_polyline_copy(static_cast<const geo_polyline*>(geo_node_data(n)));
        if (!child || !geo_polyline_add_child(copy, child)) {
            geo_polyline_free(child);
            geo_polyline_free(copy);
            return nullptr;
        }
    }
    return copy;
}

// A polyline owns its vertices, its child list and the children, so pointers to a child die with
// the parent. Null is accepted.
void geo_polyline_free(geo_polyline* pl)
{
    if (!pl)
        return;
    geo_list_delete_with(pl->children, freeChild);
    geo_free(pl->vertices);
    geo_free(pl);
}

// Makes room for extra more vertices without changing the count. On success the record stays where
// it is, but the vertex array may move, so pointers into it must be taken afresh. On failure the
// whole polyline is freed and null returned.
geo_polyline* geo_polyline_grow(geo_polyline* pl, int extra)
{
    if (!pl)
        return nullptr;
    // Subtracting on the limit's side keeps the sum of count and extra from overflowing.
    if (extra < 0 || pl->count > GEO_MAX_POLYLINE_VERTICES - extra) {
        geo_polyline_free(pl);
        return nullptr;
    }
    if (pl->count + extra <= pl->capacity)
        return pl;
    // Ten spare vertices save reallocations: a full array of 5 grown by 1 gets capacity 16, enough
    // for ten more single additions.
    const int capacity = pl->count + extra + 10;
    auto* vertices = static_cast<double*>(geo_alloc(sz(capacity) * 3 * sizeof(double)));
    if (!vertices) {
        geo_polyline_free(pl);
        return nullptr;
    }
    std::memset(vertices, 0, sz(capacity) * 3 * sizeof(double));
    if (pl->count > 0)
        std::memcpy(vertices, pl->vertices, sz(pl->count) * 3 * sizeof(double));
    geo_free(pl->vertices);
    pl->vertices = vertices;
    pl->capacity = capacity;
    return pl;
}

// Appends only the end point and bulge of the arc; its start is not read, so it must match the
// last vertex. On an empty polyline just the end point is stored and the bulge dropped. A longer
// main chain also moves the global parameters of all children up by one.
geo_polyline* geo_polyline_add_arc(geo_polyline* pl, const geo_arc* arc)
{
    if (!pl || !arc)
        return pl;
    if (!geo_polyline_grow(pl, 1))
        return nullptr;
    // The bulge goes to the vertex the new segment leaves, and the new last vertex gets zero until
    // something follows it.
    if (pl->count > 0)
        pl->vertices[3 * sz(pl->count - 1) + 2] = arc->bulge;
    double* v = pl->vertices + 3 * sz(pl->count);
    v[0] = arc->x1;
    v[1] = arc->y1;
    v[2] = 0.0;
    ++pl->count;
    return pl;
}

namespace {

bool lastVertex(const geo_polyline* pl, geo_point* p)
{
    if (!pl || pl->count < 1)
        return false;
    const double* v = pl->vertices + 3 * sz(pl->count - 1);
    *p = {v[0], v[1]};
    return true;
}

// The end direction of the last segment; false when there is none.
bool lastEndDir(const geo_polyline* pl, geo_point* dir)
{
    if (!pl || pl->count < 2)
        return false;
    // The last segment starts at the vertex before the last: 3 vertices give segment 1.
    const geo_arc last = segmentOf(pl, pl->count - 2);
    geo_bulge_end_dir(&last, dir);
    return true;
}

} // namespace

// Needs an existing segment to be tangent to. When there is none, or no such arc exists, the
// polyline comes back unchanged, so a non-null result does not prove that a vertex was added.
geo_polyline* geo_polyline_add_tangent_arc(geo_polyline* pl, const geo_point* end)
{
    geo_point start, dir;
    if (!lastVertex(pl, &start) || !lastEndDir(pl, &dir))
        return pl;
    geo_arc arc;
    if (!geo_bulge_from_start_tangent(&start, &dir, end, &arc))
        return pl;
    return geo_polyline_add_arc(pl, &arc);
}

// Of the two arcs about centre from the last vertex to end, appends the one that leaves closer to
// the direction in which the polyline arrives. If either cannot be made, nothing is added.
geo_polyline* geo_polyline_add_arc_about(geo_polyline* pl, const geo_point* centre, const geo_point* end)
{
    geo_point start, dir;
    if (!lastVertex(pl, &start) || !lastEndDir(pl, &dir))
        return pl;
    geo_arc ccw, cw;
    if (!geo_bulge_from_center(&start, end, centre, 1, &ccw) || !geo_bulge_from_center(&start, end, centre, -1, &cw))
        return pl;
    geo_point d1, d2;
    geo_bulge_start_dir(&ccw, &d1);
    geo_bulge_start_dir(&cw, &d2);
    // Brought to unit length so that the dot products compare directions and not the lengths of
    // the two vectors.
    geo_vec_normalize(&d1, &d1);
    geo_vec_normalize(&d2, &d2);
    // Starting at (1, 0) about the origin and arriving along (0, 1), the arc that leaves along (0,
    // 1) scores 1 and the other -1. An equal score takes cw.
    return geo_polyline_add_arc(pl, geo_vec_dot(&d1, &dir) > geo_vec_dot(&d2, &dir) ? &ccw : &cw);
}

// Moving a vertex reshapes the segments on both sides of it, while the bulge affects only the one
// that leaves it.
bool geo_polyline_set_vertex(geo_polyline* pl, int i, double x, double y, double bulge)
{
    if (!pl || i < 0 || i >= pl->count)
        return false;
    double* v = pl->vertices + 3 * sz(i);
    v[0] = x;
    v[1] = y;
    v[2] = bulge;
    return true;
}

// Takes over child whatever the outcome: it is freed when it cannot be added, so the caller must
// not use it after a false result.
bool geo_polyline_add_child(geo_polyline* pl, geo_polyline* child)
{
    if (!pl || !child || child->children) {
        geo_polyline_free(child);
        return false;
    }
    if (!pl->children)
        pl->children = geo_list_new();
    if (!pl->children || !geo_list_append(pl->children, child)) {
        geo_polyline_free(child);
        return false;
    }
    return true;
}

bool geo_polyline_is_valid(const geo_polyline* pl)
{
    if (!pl)
        return false;
    long total = 0;
    // The visitor returns true for a fault, which ends the walk early; hence the negation at the
    // end.
    const bool bad = forEachChain(pl, [&](const geo_polyline* chain, int) {
        if (chain->count < 0 || chain->count > chain->capacity || (chain->count > 0 && !chain->vertices))
            return true;
        total += chain->count;
        // Stops one short of the last vertex's bulge, which belongs to no segment and may hold
        // anything. An empty chain gives a bound of -1 and no step.
        for (int i = 0; i < 3 * chain->count - 1; ++i)
            if (!std::isfinite(chain->vertices[i]))
                return true;
        return total > GEO_MAX_POLYLINE_VERTICES;
    });
    return !bad;
}

// --- Queries -------------------------------------------------------------------------------

int geo_polyline_segment_total(const geo_polyline* pl)
{
    int segments = 0;
    forEachChain(pl, [&](const geo_polyline* chain, int) {
        segments += segmentsOf(chain);
        return false;
    });
    // One more than the number of segments, as for the vertices of a single chain, so callers that
    // want segments subtract one. Null gives 0.
    return pl ? segments + 1 : 0;
}

bool geo_polyline_segment(const geo_polyline* pl, int index, geo_arc* out)
{
    // Needed because the visitor tests only the upper end; the order of the chains guarantees the
    // lower one for other indices. With 3 main segments, index 4 is segment 1 of the first child.
    if (index < 0)
        return false;
    return forEachChain(pl, [&](const geo_polyline* chain, int c) {
        if (index >= c + segmentsOf(chain))
            return false;
        *out = segmentOf(chain, index - c);
        return true;
    });
}

bool geo_polyline_segment_info(const geo_polyline* pl, int index, geo_point* start, geo_point* end, double* bulge)
{
    geo_arc arc;
    if (!geo_polyline_segment(pl, index, &arc))
        return false;
    if (start)
        *start = {arc.x0, arc.y0};
    if (end)
        *end = {arc.x1, arc.y1};
    if (bulge)
        *bulge = arc.bulge;
    return true;
}

// Writes the point and n derivatives, so out needs room for n + 1 entries.
bool geo_polyline_eval(const geo_polyline* pl, double t, int n, geo_point* out)
{
    if (!pl || pl->count < 1 || n < 0 || n > GEO_MAX_DERIVATIVES)
        return false;
    // Also true for NaN. Such a t gets the first vertex and zero derivatives but still returns
    // false, even if it is below zero by less than the tolerance.
    const bool below = !(t >= 0);
    Located at;
    if (below || !locate(pl, t, &at)) {
        if (pl->count == 1 || below) {
            out[0] = {pl->vertices[0], pl->vertices[1]};
            for (int i = 1; i <= n; ++i)
                out[i] = {0, 0};
            // A lone vertex acts as a constant curve for finite t from zero up. Past the end of a
            // longer polyline, out stays unwritten.
            return !below && pl->count == 1 && std::isfinite(t);
        }
        return false;
    }
    const geo_arc arc = segmentOf(at.chain, at.segment);
    return geo_bulge_eval(&arc, at.u, n, out);
}

bool geo_polyline_point_tangent(const geo_polyline* pl, double t, geo_point* point, geo_point* derivative)
{
    geo_point out[2];
    // Evaluating into a local array keeps the caller's records unchanged on failure, including the
    // first vertex written for a negative t.
    if (!geo_polyline_eval(pl, t, 1, out))
        return false;
    if (point)
        *point = out[0];
    if (derivative)
        *derivative = out[1];
    return true;
}

// At a vertex between two segments the curvature is that of the one ending there. A t outside the
// polyline gives 0.
double geo_polyline_curvature_at(const geo_polyline* pl, double t)
{
    Located at;
    if (!locate(pl, t, &at))
        return 0.0;
    const geo_arc arc = segmentOf(at.chain, at.segment);
    return geo_bulge_curvature(&arc);
}

// Leaves box untouched when no segment meets the range, so the caller must be ready for that.
void geo_polyline_bbox(const geo_polyline* pl, double a, double b, geo_bbox* box)
{
    bool first = true;
    forEachChain(pl, [&](const geo_polyline* chain, int c) {
        const int n = chain->count;
        if (n < 2)
            return false;
        const double la = a - c, lb = b - c;
        for (int i = 0; i < n - 1; ++i) {
            // For a = 0.5 and b = 2.25 at offset 0, the segments contribute 0.5 to 1, 0 to 1 and 0
            // to 0.25.
            const double from = la > i ? la - i : 0.0, to = lb < i + 1 ? lb - i : 1.0;
            // A range that only touches the end of a segment still adds that one point.
            if (from > 1 || to < 0 || from > to)
                continue;
            const geo_arc arc = segmentOf(chain, i);
            if (first)
                geo_bulge_bbox(&arc, from, to, box);
            else
                geo_bulge_bbox_add(&arc, from, to, box);
            first = false;
        }
        return false;
    });
}

// Sums over all chains; gaps between chains add nothing, and a range with a beyond b gives 0.
double geo_polyline_length(const geo_polyline* pl, double a, double b)
{
    const double tol = geo_numeric_tolerance();
    double length = 0;
    forEachChain(pl, [&](const geo_polyline* chain, int c) {
        for (int i = 0; i + 1 < chain->count; ++i) {
            const double from = a - c > i ? a - c - i : 0.0, to = b - c < i + 1 ? b - c - i : 1.0;
            // Pieces no longer than the tolerance in parameter are dropped before an arc is cut.
            if (to - from <= tol || from >= 1 || to <= 0)
                continue;
            const geo_arc arc = segmentOf(chain, i);
            // Whole segments are measured directly, without cutting.
            if (from <= 0 && to >= 1) {
                length += geo_bulge_length(&arc);
                continue;
            }
            geo_arc part;
            geo_bulge_sub_arc(&arc, from, to, &part);
            length += geo_bulge_length(&part);
        }
        return false;
    });
    return length;
}

bool geo_polyline_near_point(const geo_polyline* pl, double a, double b, const geo_point* p, double limit, double* t,
                             double* distance)
{
    // Later chains are searched only when the ones before gave no hit, so the main chain has
    // precedence over its children.
    return forEachChain(pl, [&](const geo_polyline* chain, int c) {
        bool found = false;
        double best = 0;
        for (int i = 0; i + 1 < chain->count; ++i) {
            const geo_arc arc = segmentOf(chain, i);
            double u, d;
            if (!geo_bulge_near_point(&arc, p, limit, &u, &d) || !withinRange(c + i + u, a, b))
                continue;
            // Without a distance to report, any hit will do and the first ends the search;
            // otherwise the whole chain is compared for the nearest.
            if (!distance) {
                *t = c + i + u;
                return true;
            }
            if (!found || d < best) {
                found = true;
                best = d;
                *t = c + i + u;
            }
        }
        if (found)
            *distance = best;
        return found && best <= limit;
    });
}

// Closest point of the first chain that has one in range. A segment whose closest point falls
// outside a to b is left out altogether, not clamped to the range.
bool geo_polyline_param_of_point(const geo_polyline* pl, double a, double b, const geo_point* p, double* t,
                                 geo_point* foot)
{
    return forEachChain(pl, [&](const geo_polyline* chain, int c) {
        bool found = false;
        double best = 0;
        for (int i = 0; i + 1 < chain->count; ++i) {
            const geo_arc arc = segmentOf(chain, i);
            double u;
            geo_point f;
            if (!geo_bulge_closest(&arc, p, &u, &f) || !withinRange(c + i + u, a, b))
                continue;
            // Squared distances order the same way and need no root. On a tie the earlier segment
            // stays.
            const double d = geo_point_dist2(&f, p);
            if (!found || d < best) {
                found = true;
                best = d;
                *t = c + i + u;
                if (foot)
                    *foot = f;
            }
        }
        return found;
    });
}

// Appends to list and returns the number added, or -1 when a record cannot be appended; those
// added before that stay in the list.
int geo_polyline_axis_extrema(const geo_polyline* pl, double a, double b, int axis, geo_list* list)
{
    if (!list)
        return 0;
    const double ptol = geo_point_tolerance();
    int added = 0;
    const bool failed = forEachChain(pl, [&](const geo_polyline* chain, int c) {
        for (int i = 0; i + 1 < chain->count; ++i) {
            const geo_arc arc = segmentOf(chain, i);
            double roots[2];
            const int n = geo_bulge_axis_roots(&arc, axis, roots);
            for (int r = 0; r < n; ++r) {
                const double g = c + i + roots[r];
                if (!withinRange(g, a, b))
                    continue;
                const auto* last = static_cast<const geo_extremum*>(geo_list_last_data(list));
                // Neighbouring segments can both report the vertex they share. Only the last
                // record is compared, including one that was in the list before the call.
                if (last && std::fabs(last->t - g) <= ptol)
                    continue;
                geo_point q;
                geo_bulge_point_deriv(&arc, roots[r], &q, nullptr);
                if (!geo_list_append_record(list, geo_extremum{g, c + i, axis == 0 ? q.x : q.y, 1}))
                    return true;
                ++added;
            }
        }
        return false;
    });
    return failed ? -1 : added;
}

// Bulges stay as they are, since turning a segment does not change its shape. The pair c and s
// must come from one angle, or the polyline is scaled as well.
void geo_polyline_rotate_cs(geo_polyline* pl, const geo_point* centre, double c, double s)
{
    forEachChain(pl, [&](const geo_polyline* chain, int) {
        for (int i = 0; i < chain->count; ++i) {
            double* v = chain->vertices + 3 * sz(i);
            geo_point p = {v[0], v[1]};
            geo_point_rotate_about_cs(&p, centre, c, s, &p);
            v[0] = p.x;
            v[1] = p.y;
        }
        return false;
    });
}

// --- Conversion to NURBS records -------------------------------------------------------------

geo_spline* geo_spline_from_line(const geo_line* line)
{
    // Two control points of order 2 need four knots; the doubled ends make the curve run from one
    // end point to the other over 0 to 1.
    if (!line)
        return nullptr;
    geo_spline* s = geo_spline_new(2, 2);
    if (!s)
        return nullptr;
    const geo_point p[2] = {{line->x0, line->y0}, {line->x1, line->y1}};
    geo_spline_set_points(p, s);
    const double knots[4] = {0, 0, 1, 1};
    geo_spline_set_knots(knots, s);
    return s;
}

geo_spline* geo_spline_from_arc(const geo_arc* arc, bool both)
{
    if (!arc)
        return nullptr;
    // Room for nine control points of three numbers each, the largest of the three counts handled
    // below.
    double control[27];
    const int n = geo_arc_bezier_points(arc, both, control);
    if (n == 0)
        return nullptr;
    geo_spline* s = geo_spline_new(n, 3);
    if (!s)
        return nullptr;
    geo_doubles_copy(control, 3 * n, s->points);
    // Order 3 needs n + 3 knots: 6, 8 or 12. Each inner knot is doubled, so the control point
    // shared by two quadratic pieces lies on the curve. Three and five points run over 0 to 1,
    // nine over 0 to 2.
    static const double three[6] = {0, 0, 0, 1, 1, 1};
    static const double five[8] = {0, 0, 0, 0.5, 0.5, 1, 1, 1};
    static const double nine[12] = {0, 0, 0, 0.5, 0.5, 1, 1, 1.5, 1.5, 2, 2, 2};
    geo_spline_set_knots(n == 3 ? three : (n == 5 ? five : nine), s);
    return s;
}

geo_spline* geo_spline_from_polyline(const geo_polyline* pl)
{
    if (!geo_polyline_is_valid(pl))
        return nullptr;
    const double limit = 1 - geo_numeric_tolerance();
    const int segments = geo_polyline_segment_total(pl) - 1;
    if (segments < 1)
        return nullptr;
    int m = 0;
    for (int i = 0; i < segments; ++i) {
        geo_arc arc;
        geo_polyline_segment(pl, i, &arc);
        // A segment whose bulge is about one or more in size takes two quadratic pieces, any other
        // one.
        m += 1 + (std::fabs(arc.bulge) >= limit ? 1 : 0);
    }
    // Pieces share their end points: three segments with one split give m = 4, so 9 points and 12
    // knots.
    const int count = 2 * m + 1;
    geo_spline* s = geo_spline_new(count, 3);
    if (!s)
        return nullptr;
    double* points = s->points;
    double* knots = s->knots;
    int p = 0, k = 0;
    knots[k++] = 0;
    for (int i = 0; i < segments; ++i) {
        geo_arc arc;
        geo_polyline_segment(pl, i, &arc);
        double control[27];
        // Must be the same test as in the counting loop, or the points and knots would not fit the
        // size allocated from it.
        const int n = std::fabs(arc.bulge) >= limit ? 5 : 3;
        if (n == 5) {
            double whole[9];
            geo_bulge_control_points(&arc, whole);
            geo_bezier_subdivide_half(whole, 3, 3, control);
        } else {
            geo_bulge_control_points(&arc, control);
        }
        // The first point of each segment overwrites the last of the one before.
        if (p > 0)
            --p;
        geo_doubles_copy(control, 3 * n, points + 3 * sz(p));
        p += n;
        // Segment i keeps the range i to i + 1 it has in the polyline, with a split one halved at
        // i + 0.5. The zero stored before the loop makes the first knot triple.
        knots[k++] = i;
        knots[k++] = i;
        if (n == 5) {
            knots[k++] = i + 0.5;
            knots[k++] = i + 0.5;
        }
    }
    // The triple end knot brings the total to count + 3, and p has reached count.
    for (int r = 0; r < 3; ++r)
        knots[k++] = segments;
    s->count = p;
    return s;
}
