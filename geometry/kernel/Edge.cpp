// Edges, their constructors, and the line, arc and corner records they own.
#include "geometry/kernel/Edge.h"

#include "geometry/kernel/Memory.h"
#include "geometry/kernel/Polyline.h"
#include "geometry/kernel/RecordPools.h"
#include "geometry/kernel/Spline.h"
#include "geometry/kernel/Tolerance.h"

#include <cmath>
#include <new>

namespace {

// One pool of each kind per thread, released with the thread.
geo_cache& edgePool()
{
    // The function returns the calling thread's own pool, so no lock is taken, and a block goes
    // back to the pool of the thread that frees it, whichever thread took it.
    thread_local geo_cache pool(GEO_POOL_CAPACITY, GEO_POOL_RESERVE);
    return pool;
}

geo_cache& linePool()
{
    thread_local geo_cache pool(GEO_POOL_CAPACITY, GEO_POOL_RESERVE);
    return pool;
}

geo_cache& arcPool()
{
    thread_local geo_cache pool(GEO_POOL_CAPACITY, GEO_POOL_RESERVE);
    return pool;
}

// A corner's offset arc is written over the corner's record: the two share the arcs' pool.
static_assert(sizeof(geo_corner) == sizeof(geo_arc) && alignof(geo_corner) == alignof(geo_arc));
// An edge turned by geo_edge_corner_to_arc is freed as an arc though its block was taken as a
// corner, so both kinds must come from and return to one pool.
geo_cache& cornerPool() { return arcPool(); }

void freeCorner(void* corner) { geo_cache_give(&cornerPool(), corner, nullptr); }

// A null pointer counts as not finite, so the constructors turn away missing and non-finite points
// with one test.
bool finite(const geo_point* p) { return p && std::isfinite(p->x) && std::isfinite(p->y); }

// On null the caller still owns the curve and has to free it. The box starts as zeros, so each
// constructor fills it once the edge exists.
geo_edge* newEdge(int type, void* curve, double startT, int startSpan, double endT, int endSpan)
{
    geo_edge* edge = geo_edge_alloc();
    if (!edge)
        return nullptr;
    *edge = {.type = type,
             .curve = curve,
             .start = {startT, startSpan},
             .end = {endT, endSpan},
             .box = {0, 0, 0, 0},
             .tag = nullptr};
    return edge;
}

// The arc constructors' shared last step: the range 0..end over the record, or null (and the
// record freed) when there is none.
geo_edge* arcEdge(geo_arc* arc, double endT)
{
    // A null arc passes straight through, which lets the constructors nest the record's allocation
    // in the call without a test of their own.
    if (!arc)
        return nullptr;
    // An end of 1 lies on the arc itself, span 0; a circle's end of 2 lies on the complement, span
    // 1. The tolerance keeps an end of 1 plus rounding on span 0.
    const int endSpan = endT > 1 + geo_numeric_tolerance() ? 1 : 0;
    geo_edge* edge = newEdge(GEO_EDGE_ARC, arc, 0.0, 0, endT, endSpan);
    if (!edge) {
        geo_arc_free(arc);
        return nullptr;
    }
    geo_arc_bbox(arc, 0.0, endT, &edge->box);
    return edge;
}

// Only the bulge is tested here: one derived from finite points can still be infinite or NaN. The
// test comes before the allocation, so a refused record takes no block.
geo_arc* newArc(const geo_arc& record)
{
    if (!std::isfinite(record.bulge))
        return nullptr;
    geo_arc* arc = geo_arc_alloc();
    if (arc)
        geo_arc_copy_to(&record, arc);
    return arc;
}

// The shared gate of the arc queries: a null edge, another type or an edge without its record
// gives null, and the query then returns false before it writes its output.
const geo_arc* arcOrNull(const geo_edge* edge)
{
    return edge && edge->type == GEO_EDGE_ARC && edge->curve ? static_cast<const geo_arc*>(edge->curve) : nullptr;
}

} // namespace

// The address belongs to the calling thread's pool: another thread gets a different one, and the
// pointer must not be used after its thread ends.
geo_cache* geo_edge_pool() { return &edgePool(); }
geo_cache* geo_line_pool() { return &linePool(); }
geo_cache* geo_arc_pool() { return &arcPool(); }

// Only the block is taken here. geo_edge_free_curve reads type and curve, so both need values
// before the edge is freed; newEdge writes every field.
geo_edge* geo_edge_alloc() { return static_cast<geo_edge*>(geo_cache_take(&edgePool(), sizeof(geo_edge))); }

// Typed as a line but without a record; it can still be freed, because geo_edge_free_curve returns
// on a null curve before it looks at the type.
geo_edge* geo_edge_new_empty() { return newEdge(GEO_EDGE_LINE, nullptr, 0.0, 0, 0.0, 0); }

// Releases the record but not the edge's own block. The type alone decides how the curve is cast
// and which free function gets it, so type and curve must change together.
void geo_edge_free_curve(void* block)
{
    auto* edge = static_cast<geo_edge*>(block);
    if (!edge || !edge->curve)
        return;
    switch (edge->type) {
    case GEO_EDGE_LINE:
        geo_line_free(static_cast<geo_line*>(edge->curve));
        break;
    case GEO_EDGE_ARC:
        geo_arc_free(static_cast<geo_arc*>(edge->curve));
        break;
    case GEO_EDGE_CORNER:
        freeCorner(edge->curve);
        break;
    case GEO_EDGE_POLYLINE:
        geo_polyline_free(static_cast<geo_polyline*>(edge->curve));
        break;
    // Any type not named above is taken for a spline, so an edge of such a type must own a
    // geo_spline record.
    default:
        geo_spline_free(static_cast<geo_spline*>(edge->curve));
        break;
    }
    // With the pointer cleared, a second call finds nothing to free, and the edge can be given a
    // new record.
    edge->curve = nullptr;
}

void geo_edge_free(void* edge)
{
    if (edge)
        geo_cache_give(&edgePool(), edge, geo_edge_free_curve);
}

// The polyline belongs to this function from the call on: it ends up owned by the edge or is freed
// on each failing path, so the caller must not free it after a null.
geo_edge* geo_edge_new_polyline(geo_polyline* polyline)
{
    const int total = geo_polyline_segment_total(polyline);
    if (!geo_polyline_is_valid(polyline) || total < 2) {
        geo_polyline_free(polyline);
        return nullptr;
    }
    // The total is one more than the last parameter: a total of 4 gives the range 0..3 with its
    // end in span 2. The smallest accepted total, 2, gives 0..1 in span 0; a lower one would leave
    // an empty range and a negative span.
    geo_edge* edge = newEdge(GEO_EDGE_POLYLINE, polyline, 0.0, 0, total - 1, total - 2);
    if (!edge) {
        geo_polyline_free(polyline);
        return nullptr;
    }
    geo_polyline_bbox(polyline, 0.0, total - 1, &edge->box);
    return edge;
}

// Takes the spline over in the same way as geo_edge_new_polyline. The range is the one
// geo_spline_domain reports, not a fixed 0..1, and it is asked for only after the spline has
// passed the validity test.
geo_edge* geo_edge_new_spline(geo_spline* spline)
{
    if (!geo_spline_is_valid(spline)) {
        geo_spline_free(spline);
        return nullptr;
    }
    geo_param start, end;
    geo_spline_domain(spline, &start, &end);
    geo_edge* edge = newEdge(GEO_EDGE_SPLINE, spline, start.t, start.span, end.t, end.span);
    if (!edge) {
        geo_spline_free(spline);
        return nullptr;
    }
    geo_spline_bbox(spline, &edge->box);
    return edge;
}

// For an edge fresh from geo_edge_new_polyline this is one more than the end parameter, so 4 goes
// with a range of 0..3.
int geo_edge_polyline_segment_count(const geo_edge* edge)
{
    if (!edge || edge->type != GEO_EDGE_POLYLINE)
        return 0;
    return geo_polyline_segment_total(static_cast<const geo_polyline*>(edge->curve));
}

geo_edge* geo_edge_new_line(const geo_point* p0, const geo_point* p1)
{
    if (!finite(p0) || !finite(p1))
        return nullptr;
    geo_line* line = geo_line_new(p0, p1);
    if (!line)
        return nullptr;
    geo_edge* edge = newEdge(GEO_EDGE_LINE, line, 0.0, 1, 1.0, 2);
    if (!edge) {
        geo_line_free(line);
        return nullptr;
    }
    geo_line_bbox(line, 0.0, 1.0, &edge->box);
    return edge;
}

// v is the whole displacement, not just a direction: from (1, 2) with v = (3, 0) the line ends at
// (4, 2). A sum that overflows is caught by the finite test in geo_edge_new_line.
geo_edge* geo_edge_new_line_dir(const geo_point* p, const geo_point* v)
{
    if (!finite(p) || !finite(v))
        return nullptr;
    const geo_point end = {p->x + v->x, p->y + v->y};
    return geo_edge_new_line(p, &end);
}

// The angle is in radians, counter-clockwise from the x axis; p is tested further on, in
// geo_edge_new_line_dir.
geo_edge* geo_edge_new_line_at_angle(const geo_point* p, double angle)
{
    if (!std::isfinite(angle))
        return nullptr;
    const double length = geo_tolerance_ratio();
    const geo_point v = {length * std::cos(angle), length * std::sin(angle)};
    return geo_edge_new_line_dir(p, &v);
}

geo_edge* geo_edge_new_corner(const geo_point* vertex, const geo_point* tangentIn, const geo_point* tangentOut)
{
    if (!finite(vertex) || !finite(tangentIn) || !finite(tangentOut))
        return nullptr;
    geo_corner* corner = geo_corner_new(vertex, tangentIn, tangentOut);
    if (!corner)
        return nullptr;
    geo_edge* edge = newEdge(GEO_EDGE_CORNER, corner, 0.0, 0, 1.0, 0);
    if (!edge) {
        freeCorner(corner);
        return nullptr;
    }
    // A corner has no length, so its box is the vertex alone, whatever the tangents are. These are
    // stored as given and normalized only when an offset is made.
    geo_bbox_from_point(&edge->box, vertex);
    return edge;
}

geo_edge* geo_edge_new_arc_bulge(const geo_point* p0, const geo_point* p1, double bulge)
{
    if (!finite(p0) || !finite(p1) || !std::isfinite(bulge))
        return nullptr;
    geo_arc record;
    geo_arc_set_bulge(p0, p1, bulge, &record);
    return arcEdge(newArc(record), 1.0);
}

geo_edge* geo_edge_new_arc_3pt(const geo_point* start, const geo_point* mid, const geo_point* end)
{
    if (!finite(start) || !finite(mid) || !finite(end))
        return nullptr;
    return arcEdge(geo_arc_new_3pt(start, mid, end), 1.0);
}

geo_edge* geo_edge_new_arc_start_tangent(const geo_point* p0, const geo_point* tangent, const geo_point* p1)
{
    if (!finite(p0) || !finite(tangent) || !finite(p1))
        return nullptr;
    return arcEdge(geo_arc_new_start_tangent(p0, tangent, p1), 1.0);
}

geo_edge* geo_edge_new_arc_end_tangent(const geo_point* p0, const geo_point* p1, const geo_point* tangent)
{
    if (!finite(p0) || !finite(tangent) || !finite(p1))
        return nullptr;
    return arcEdge(geo_arc_new_end_tangent(p0, p1, tangent), 1.0);
}

// Works from the whole record: the source edge's range and tag play no part, and the new edge runs
// over 0..1 with no tag.
geo_edge* geo_edge_new_arc_complement(const geo_edge* edge)
{
    const geo_arc* arc = arcOrNull(edge);
    geo_arc complement;
    if (!arc || !geo_arc_complement(arc, &complement))
        return nullptr;
    return arcEdge(newArc(complement), 1.0);
}

geo_edge* geo_edge_new_circle(const geo_point* centre, const geo_point* start)
{
    if (!finite(centre) || !finite(start))
        return nullptr;
    // The record holds half a circle; the range 0..2 covers that half up to 1 and its complement
    // from 1 to 2.
    return arcEdge(geo_arc_new_circle(centre, start), 2.0);
}

geo_edge* geo_edge_new_arc_center(const geo_point* centre, const geo_point* start, const geo_point* end, int direction)
{
    if (!finite(centre) || !finite(start) || !finite(end))
        return nullptr;
    // Coincident ends leave no chord to hang an arc on, so they ask for the full circle. The
    // direction is dropped in that case, as the circle is always made counter-clockwise.
    if (geo_point_equal(start, end))
        return geo_edge_new_circle(centre, start);
    return arcEdge(geo_arc_new_center(centre, start, end, direction), 1.0);
}

bool geo_edge_arc_radius(const geo_edge* edge, double* radius)
{
    const geo_arc* arc = arcOrNull(edge);
    if (!arc)
        return false;
    *radius = geo_arc_radius(arc);
    return true;
}

bool geo_edge_arc_center(const geo_edge* edge, geo_point* centre)
{
    const geo_arc* arc = arcOrNull(edge);
    if (!arc)
        return false;
    geo_arc_center(arc, centre);
    return true;
}

bool geo_edge_arc_direction(const geo_edge* edge, int* direction)
{
    const geo_arc* arc = arcOrNull(edge);
    if (!arc)
        return false;
    *direction = geo_arc_direction(arc);
    return true;
}

bool geo_edge_arc_start_angle(geo_edge* edge, double* angle)
{
    const geo_arc* arc = arcOrNull(edge);
    if (!arc)
        return false;
    // A start beyond 2, the end of the complement, is written back to the edge as 2: a start of
    // 2.5 becomes 2. This write is why the edge is not const.
    if (edge->start.t >= 2)
        edge->start.t = 2;
    geo_point p, c;
    geo_arc_point_tangent(arc, edge->start.t, &p, nullptr);
    geo_arc_center(arc, &c);
    // The vector runs from the centre to the point at the start of the range in use, so a trimmed
    // edge gives the angle where its range begins, not that of the record's first end.
    geo_point d = {p.x - c.x, p.y - c.y};
    geo_vec_normalize_l1(&d, &d);
    *angle = geo_angle_of(d.y, d.x);
    return true;
}

// Measured between the edge's start and end parameters, so trimming the edge changes the result
// while the record stays the same.
bool geo_edge_arc_sweep(const geo_edge* edge, double* sweep)
{
    const geo_arc* arc = arcOrNull(edge);
    if (!arc)
        return false;
    *sweep = geo_arc_sweep(arc, edge->start.t, edge->end.t);
    return true;
}

bool geo_edge_arc_info(geo_edge* edge, geo_point* centre, double* radius, double* startAngle, double* sweep,
                       int* direction)
{
    // Each output may be null to skip it. The single test here is enough: the queries below fail
    // only for an edge that is not an arc, so their results can be ignored.
    if (!arcOrNull(edge))
        return false;
    if (centre)
        geo_edge_arc_center(edge, centre);
    if (radius)
        geo_edge_arc_radius(edge, radius);
    if (direction)
        geo_edge_arc_direction(edge, direction);
    // Asked for before the sweep because it may pull the start back to 2, and the sweep is then
    // measured from that same start.
    if (startAngle)
        geo_edge_arc_start_angle(edge, startAngle);
    if (sweep)
        geo_edge_arc_sweep(edge, sweep);
    return true;
}

geo_line* geo_line_alloc() { return static_cast<geo_line*>(geo_cache_take(&linePool(), sizeof(geo_line))); }
void geo_line_free(geo_line* line) { geo_cache_give(&linePool(), line, nullptr); }

// The points are not tested here; geo_edge_new_line does that before it calls.
geo_line* geo_line_new(const geo_point* p0, const geo_point* p1)
{
    geo_line* line = geo_line_alloc();
    if (line)
        geo_line_set(p0, p1, line);
    return line;
}

geo_line* geo_line_dup(const geo_line* line)
{
    geo_line* copy = geo_line_alloc();
    if (copy)
        *copy = *line;
    return copy;
}

void geo_line_set(const geo_point* p0, const geo_point* p1, geo_line* line) { *line = {p0->x, p0->y, p1->x, p1->y}; }
void geo_line_copy_to(const geo_line* src, geo_line* dst) { *dst = *src; }

// out needs room for n + 1 entries: the point, the first derivative and then zeros, as the higher
// derivatives of a line vanish. A negative n writes nothing and still succeeds.
bool geo_line_eval(const geo_line* line, double t, int n, geo_point* out)
{
    if (n < 0)
        return true;
    geo_line_point_tangent(line, t, &out[0], n >= 1 ? &out[1] : nullptr);
    for (int i = 2; i <= n; ++i)
        out[i] = {0.0, 0.0};
    return true;
}

double geo_line_param_of_point(const geo_line* line, const geo_point* p, geo_point* foot)
{
    const geo_point a = {line->x0, line->y0}, b = {line->x1, line->y1};
    // A line whose ends coincide has no direction to project on, so the answer is parameter 0 with
    // the start as the foot.
    if (geo_point_equal(&a, &b)) {
        if (foot)
            *foot = a;
        return 0.0;
    }
    return geo_point_project_segment(&a, &b, p, foot);
}

void geo_line_offset(const geo_line* line, double d, geo_line* out)
{
    // The direction is taken before out is written, so out may be the line. For (0, 0) to (10, 0)
    // and d = 2 it is (1, 0), and the line moves to (0, -2) to (10, -2), to the right of travel.
    geo_point u = {line->x1 - line->x0, line->y1 - line->y0};
    geo_vec_normalize(&u, &u);
    geo_line_offset_unit(line, d, &u, out);
}

void geo_line_rotate_cs(const geo_line* line, const geo_point* centre, double c, double s, geo_line* out)
{
    // The ends are copied out first, so the result may be written over the line itself.
    geo_point p0 = {line->x0, line->y0}, p1 = {line->x1, line->y1};
    geo_point_rotate_about_cs(&p0, centre, c, s, &p0);
    geo_point_rotate_about_cs(&p1, centre, c, s, &p1);
    geo_line_set(&p0, &p1, out);
}

// Compares the difference in height, not the slope, so a line shorter than the tolerance counts as
// horizontal in any direction.
bool geo_line_is_horizontal(const geo_line* line) { return std::fabs(line->y0 - line->y1) <= geo_point_tolerance(); }

geo_arc* geo_arc_alloc() { return static_cast<geo_arc*>(geo_cache_take(&arcPool(), sizeof(geo_arc))); }
void geo_arc_free(geo_arc* arc) { geo_cache_give(&arcPool(), arc, nullptr); }

void geo_arc_set_bulge(const geo_point* p0, const geo_point* p1, double bulge, geo_arc* arc)
{
    geo_bulge_set(p0, p1, bulge, arc);
    // Zero marks an ordinary arc; geo_arc_set_circle_radius is where the flag becomes 1, for a
    // circle that stands for a point.
    arc->degenerate = 0;
}

void geo_arc_copy_to(const geo_arc* src, geo_arc* dst) { *dst = *src; }

// Goes through newArc, so unlike geo_line_dup it also gives null for a record whose bulge is not
// finite. The degenerate flag is copied along.
geo_arc* geo_arc_dup(const geo_arc* arc) { return newArc(*arc); }

geo_arc* geo_arc_new_3pt(const geo_point* start, const geo_point* mid, const geo_point* end)
{
    geo_arc record;
    // No success flag is read here, so points that yield no finite bulge are turned away by
    // newArc.
    geo_bulge_from_3pt(start, mid, end, &record);
    record.degenerate = 0;
    return newArc(record);
}

geo_arc* geo_arc_new_start_tangent(const geo_point* p0, const geo_point* tangent, const geo_point* p1)
{
    geo_arc record;
    if (!geo_bulge_from_start_tangent(p0, tangent, p1, &record))
        return nullptr;
    record.degenerate = 0;
    return newArc(record);
}

geo_arc* geo_arc_new_end_tangent(const geo_point* p0, const geo_point* p1, const geo_point* tangent)
{
    // The arc from p1 leaving backwards along the tangent, then reversed.
    const geo_point back = {-tangent->x, -tangent->y};
    geo_arc record;
    if (!geo_bulge_from_start_tangent(p1, &back, p0, &record))
        return nullptr;
    // For an end tangent of (1, 0) the arc was built from p1 leaving along (-1, 0); reversed, it
    // runs from p0 and arrives at p1 along (1, 0) as asked.
    geo_bulge_reverse(&record, &record);
    record.degenerate = 0;
    return newArc(record);
}

geo_arc* geo_arc_new_center(const geo_point* centre, const geo_point* start, const geo_point* end, int direction)
{
    geo_arc record;
    if (!geo_bulge_from_center(start, end, centre, direction, &record))
        return nullptr;
    record.degenerate = 0;
    return newArc(record);
}

void geo_arc_set_circle_radius(const geo_point* centre, double r, geo_arc* arc)
{
    // A radius within the point tolerance, of either sign, would collapse the half circle. The
    // record is then built with a radius of 0.1 * geo_tolerance_ratio() and marked degenerate, so
    // its stored size says nothing about the radius asked for and the flag must travel with it.
    const bool point = std::fabs(r) <= geo_point_tolerance();
    geo_bulge_half_circle(centre, point ? 0.1 * geo_tolerance_ratio() : r, arc);
    arc->degenerate = point ? 1 : 0;
}

void geo_arc_set_circle(const geo_point* centre, const geo_point* start, geo_arc* arc)
{
    // A start at the centre gives neither radius nor direction. Radius 0 takes the point branch of
    // geo_arc_set_circle_radius, and the return keeps the flag set there from being cleared below.
    if (geo_point_equal(start, centre)) {
        geo_arc_set_circle_radius(centre, 0.0, arc);
        return;
    }
    geo_bulge_half_circle_from(centre, start, arc);
    arc->degenerate = 0;
}

geo_arc* geo_arc_new_circle(const geo_point* centre, const geo_point* start)
{
    geo_arc record;
    geo_arc_set_circle(centre, start, &record);
    return newArc(record);
}

geo_corner* geo_corner_new(const geo_point* vertex, const geo_point* tangentIn, const geo_point* tangentOut)
{
    auto* corner = static_cast<geo_corner*>(geo_cache_take(&cornerPool(), sizeof(geo_corner)));
    if (corner)
        *corner = {*vertex, *tangentIn, *tangentOut};
    return corner;
}

// The array's order is vertex, incoming tangent, outgoing tangent.
geo_corner* geo_corner_new_from_array(const geo_point points[3]) { return geo_corner_new(&points[0], &points[1], &points[2]); }

bool geo_corner_eval(const geo_corner* corner, double t, int n, geo_point* out)
{
    if (n < 0)
        return true;
    out[0] = corner->vertex;
    // With n of 1 or more this succeeds only at the two ends of the range, and out[0] has been
    // written even when it fails. With n = 0 any t will do.
    if (n >= 1 && !geo_corner_point_tangent(corner, t, nullptr, &out[1]))
        return false;
    for (int i = 2; i <= n; ++i)
        out[i] = {0.0, 0.0};
    return true;
}

bool geo_corner_point_tangent(const geo_corner* corner, double t, geo_point* point, geo_point* derivative)
{
    if (point)
        *point = corner->vertex;
    if (!derivative)
        return true;
    // The direction jumps at a corner: t = 0 has the incoming tangent, t = 1 the outgoing one, and
    // a value between, such as 0.5, has none. Without a derivative to fill, the function has
    // already returned true for any t.
    const double tol = geo_numeric_tolerance();
    if (std::fabs(t) <= tol)
        *derivative = corner->tangent_in;
    else if (std::fabs(t - 1) <= tol)
        *derivative = corner->tangent_out;
    else
        return false;
    return true;
}

namespace {

// geo_corner_offset from the tangents as geo_bulge_corner_arc_unit takes them.
bool unitCornerOffset(const geo_point* vertex, double d, const geo_point* u, const geo_point* v, geo_arc* out)
{
    // Written as a negated comparison so that a NaN distance fails too; the second test stops an
    // infinite one. A distance within the tolerance would make an arc without size.
    if (!(std::fabs(d) > geo_point_tolerance()) || !std::isfinite(d))
        return false;
    geo_bulge_corner_arc_unit(vertex, d, u, v, out);
    out->degenerate = 0;
    return true;
}

// The same where the arc is finite, as an edge's record must be. Inline: a raw offset makes an
// arc so at each convex joint.
inline bool finiteCornerArc(const geo_point* vertex, double d, const geo_point* u, const geo_point* v, geo_arc* out)
{
    // out may already be written when this returns false, so both callers pass a local record and
    // copy it only on success.
    if (!unitCornerOffset(vertex, d, u, v, out))
        return false;
    const geo_point p0 = {out->x0, out->y0}, p1 = {out->x1, out->y1};
    return finite(&p0) && finite(&p1) && std::isfinite(out->bulge);
}

// The corner's tangents as geo_bulge_corner_arc takes them.
void unitTangents(const geo_corner* corner, geo_point* u, geo_point* v)
{
    *u = corner->tangent_in;
    *v = corner->tangent_out;
    geo_vec_normalize(u, u);
    geo_vec_normalize(v, v);
}

} // namespace

// Unlike geo_edge_corner_to_arc, this does not test that the resulting arc is finite, and it
// writes straight into out.
bool geo_corner_offset(const geo_corner* corner, double d, geo_arc* out)
{
    geo_point u, v;
    unitTangents(corner, &u, &v);
    return unitCornerOffset(&corner->vertex, d, &u, &v, out);
}

bool geo_edge_corner_to_arc(geo_edge* edge, double d)
{
    if (!edge || edge->type != GEO_EDGE_CORNER || !edge->curve)
        return false;
    const auto* corner = static_cast<const geo_corner*>(edge->curve);
    geo_point u, v;
    unitTangents(corner, &u, &v);
    // Built in a local because its destination is the block that still holds the corner, and a
    // failure must leave the edge as it was.
    geo_arc record;
    if (!finiteCornerArc(&corner->vertex, d, &u, &v, &record))
        return false;
    // The corner ends here and must not be read again. The block is reused, so no allocation can
    // fail and edge->curve keeps its address; from here the type has to say arc, or the record
    // would be read as a corner. The tag stays with the edge.
    auto* arc = new (edge->curve) geo_arc(record);
    edge->type = GEO_EDGE_ARC;
    edge->start = {0.0, 0};
    edge->end = {1.0, 0};
    geo_arc_record_bbox(arc, &edge->box);
    return true;
}

geo_edge* geo_edge_new_corner_arc(const geo_point* vertex, const geo_point* u, const geo_point* v, double d)
{
    // The corner's own checks, that its vertex and tangents are finite, hold where the arc is
    // finite: d is finite and not zero, so anything not finite among them makes an end of the
    // arc infinite or NaN. The record is finite, as newArc asks, and whole: arcEdge's range
    // and box, without its questions.
    geo_arc record;
    if (!finiteCornerArc(vertex, d, u, v, &record))
        return nullptr;
    geo_arc* arc = geo_arc_alloc();
    // A failed arc allocation skips the edge and shares the failure path below. The record is
    // copied in only when both blocks exist.
    geo_edge* edge = arc ? newEdge(GEO_EDGE_ARC, arc, 0.0, 0, 1.0, 0) : nullptr;
    if (!edge) {
        geo_arc_free(arc);
        return nullptr;
    }
    *arc = record;
    // Has to follow the copy, since the box is computed from the pooled record.
    geo_arc_record_bbox(arc, &edge->box);
    return edge;
}
