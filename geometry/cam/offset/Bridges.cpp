#include "geometry/cam/offset/Bridges.h"

#include "geometry/cam/model/ContourEdits.h"
#include "geometry/cam/model/ContourQueries.h"
#include "geometry/cam/offset/RawOffset.h"
#include "geometry/cam/model/Turns.h"
#include "geometry/kernel/EdgeOperations.h"
#include "geometry/kernel/Tolerance.h"

#include <algorithm>
#include <cmath>

namespace {

// Offsets whose source vertices lie within this many point tolerances start from one vertex.
constexpr double kJointReach = 100;

bool contourUnitTangent(const cam_contour* contour, bool atStart, geo_point* t)
{
    return (atStart ? cam_edge_use_start_tangent(cam_contour_first_use(contour), t)
                    : cam_edge_use_end_tangent(cam_contour_last_use(contour), t)) &&
           geo_vec_normalize(t, t);
}

// Pushes a line between the points onto the contour's front or back.
void pushLine(cam_contour* contour, const geo_point* from, const geo_point* to, unsigned char front)
{
    if (!geo_point_equal(from, to))
        cam_contour_push_edge(contour, geo_edge_new_line(from, to), front);
}

// The edges of the arc (its corner polygon in the sharp and square modes) in order, in a new
// list; null when out of memory.
geo_list* arcEdges(geo_edge* arc, const cam_offset_options* options)
{
    geo_list* edges = arc ? geo_list_new() : nullptr;
    if (!edges || !geo_list_append(edges, arc)) {
        geo_edge_free(arc);
        geo_list_delete(edges);
        return nullptr;
    }
    cam_edge_offset_with_corner_mode(options, edges, arc);
    return edges;
}

// Where a bridge from an offset ending at `end` along t1 at distance da to one starting at
// `start` along t2 at db runs: on along t1 to p2, an arc of the smaller distance to p3, and on
// along t2 to the start.
struct BridgeShape {
    geo_point end, start, t1, t2, p2, p3;
    double h, u;
    bool growing; // the arc leaves a's line; otherwise it arrives on b's
};

// False when there is no bridge: the distances agree, the ends meet already, the tangents are
// (nearly) parallel or turn right.
bool bridgeShape(const geo_point& end, const geo_point& t1, const geo_point& start, const geo_point& t2, double da,
                 double db, BridgeShape& shape)
{
    const double p = geo_point_tolerance();
    if (std::fabs(da - db) <= p || (std::fabs(end.x - start.x) <= p && std::fabs(end.y - start.y) <= p))
        return false;
    // h runs on along a's end tangent and u back along b's start tangent (negative: before
    // b's start) to where an arc of the smaller distance m touches both offsets: its centre X
    // (from the corner) lies m nearer the source than each, X.n1 = da - m and X.n2 = db - m
    // for the right normals, and h = X.t1, u = X.t2.
    const double c = geo_vec_dot(&t1, &t2), s = geo_vec_cross(&t1, &t2), m = std::min(da, db);
    // (Nearly) parallel tangents leave no turn to bridge with: the lines would run off to
    // about the distance change over the turn.
    if (!(std::fabs(s) > kTurnThreshold))
        return false;
    shape.u = ((m - da) + c * (db - m)) / s;
    shape.h = ((db - m) + c * (m - da)) / s;
    // Closing up, the offsets meet without a bridge.
    if (s < 0)
        return false;
    // Turning less than a quarter, that circle touches the farther offset past its start (or the
    // nearer one before its end): the arc runs from the nearer offset's end (or the point p2 on
    // its line) straight to the farther one's start, touching only the line it leaves (arrives
    // on).
    shape.h = std::max(shape.h, 0.0);
    shape.u = std::min(shape.u, 0.0);
    shape.end = end;
    shape.start = start;
    shape.t1 = t1;
    shape.t2 = t2;
    geo_line_point_along(&end, &t1, shape.h, &shape.p2);
    geo_line_point_along(&start, &t2, shape.u, &shape.p3);
    shape.growing = std::fabs(db) > std::fabs(da);
    return true;
}

geo_list* bridgeArcEdges(const BridgeShape& shape, const cam_offset_options* options)
{
    return arcEdges(shape.growing ? geo_edge_new_arc_start_tangent(&shape.p2, &shape.t1, &shape.p3)
                                  : geo_edge_new_arc_end_tangent(&shape.p2, &shape.p3, &shape.t2),
                    options);
}

// Whether p lies within the point tolerance of the segment from a to b.
bool onSegment(const geo_point& a, const geo_point& b, const geo_point& p)
{
    geo_point foot;
    const double t = geo_point_equal(&a, &b) ? 0 : geo_point_project_segment(&a, &b, &p, &foot);
    const geo_point& nearest = t <= 0 ? a : t >= 1 ? b : foot;
    return geo_point_dist(&p, &nearest) <= geo_point_tolerance();
}

// Where the offset closes up at a corner (turning right) and the distance changes there, the
// offsets need not reach each other: the one that stops short runs on (a) or starts earlier (b)
// along its tangent to the other's line, so that untangling cuts them where they meet.
void meetAtClosingCorner(cam_contour* a, const geo_point& end, const geo_point& t1, double da, cam_contour* b,
                         const geo_point& start, const geo_point& t2, double db)
{
    const double n = geo_numeric_tolerance();
    // Only offsets of two uses meeting at one vertex of the source.
    const geo_point va = {end.x - da * t1.y, end.y + da * t1.x}, vb = {start.x - db * t2.y, start.y + db * t2.x};
    if (geo_point_dist(&va, &vb) > kJointReach * geo_point_tolerance())
        return;
    const geo_point gap = {start.x - end.x, start.y - end.y};
    const double s = geo_vec_cross(&t1, &t2);
    // The lines meet at end + k1 t1 = start + k2 t2.
    const double k1 = geo_vec_cross(&gap, &t2) / s, k2 = geo_vec_cross(&gap, &t1) / s;
    geo_point meet;
    geo_line_point_along(&end, &t1, k1, &meet);
    if (k1 > n)
        pushLine(a, &end, &meet, 0);
    if (k2 < -n)
        pushLine(b, &meet, &start, 1);
}

} // namespace

void cam_offset_bridge(cam_contour* b, double da, double db, const cam_offset_options* options, cam_contour* a)
{
    const double n = geo_numeric_tolerance();
    geo_point end, start, t1, t2;
    BridgeShape shape;
    if (!a || !b || !cam_contour_end_point(a, &end) || !cam_contour_start_point(b, &start) ||
        !contourUnitTangent(a, false, &t1) || !contourUnitTangent(b, true, &t2))
        return;
    if (std::fabs(da - db) > geo_point_tolerance() && geo_vec_cross(&t1, &t2) < -kTurnThreshold) {
        meetAtClosingCorner(a, end, t1, da, b, start, t2, db);
        return;
    }
    if (!bridgeShape(end, t1, start, t2, da, db, shape))
        return;
    if (shape.h > n)
        pushLine(a, &end, &shape.p2, 0);
    if (geo_list* edges = bridgeArcEdges(shape, options)) {
        while (geo_list_count(edges)) {
            auto* edge = static_cast<geo_edge*>(geo_list_first_data(edges));
            geo_list_remove_first(edges);
            cam_contour_push_edge(a, edge, 0);
        }
        geo_list_delete(edges);
    }
    if (-shape.u > n)
        pushLine(b, &shape.p3, &start, 1);
}

bool cam_offset_point_on_bridge(const geo_point* vertex, const geo_point* t1, const geo_point* t2, double da, double db,
                                const cam_offset_options* options, const geo_point* p)
{
    if (!vertex || !t1 || !t2 || !p)
        return false;
    // The offsets of the uses before and after the vertex end and start beside it.
    const geo_point end = {vertex->x + da * t1->y, vertex->y - da * t1->x};
    const geo_point start = {vertex->x + db * t2->y, vertex->y - db * t2->x};
    BridgeShape shape;
    if (!bridgeShape(end, *t1, start, *t2, da, db, shape))
        return false;
    if (onSegment(end, shape.p2, *p) || onSegment(shape.p3, start, *p))
        return true;
    geo_list* edges = bridgeArcEdges(shape, options);
    bool on = false;
    for (geo_list_node* e = geo_list_first(edges); e && !on; e = geo_node_next(e))
        on = cam_edge_distance(static_cast<geo_edge*>(geo_node_data(e)), p) <= geo_point_tolerance();
    geo_list_delete_with(edges, geo_edge_free);
    return on;
}

void cam_offset_bridge_all(geo_list* contours, bool closed, double d, const cam_offset_options* options,
                           const geo_list* pieceOverrides)
{
    auto distanceOf = [&](const cam_contour* c) { return cam_offset_override_lookup(pieceOverrides, c, nullptr, d); };
    for (geo_list_node* n = geo_list_first(contours); n && geo_node_next(n); n = geo_node_next(n)) {
        auto* a = static_cast<cam_contour*>(geo_node_data(n));
        auto* b = static_cast<cam_contour*>(geo_node_data(geo_node_next(n)));
        cam_offset_bridge(b, distanceOf(a), distanceOf(b), options, a);
    }
    if (closed && geo_list_count(contours) >= 2) {
        auto* last = static_cast<cam_contour*>(geo_list_last_data(contours));
        auto* first = static_cast<cam_contour*>(geo_list_first_data(contours));
        cam_offset_bridge(first, distanceOf(last), distanceOf(first), options, last);
    }
    for (geo_list_node* n = geo_list_first(contours); n; n = geo_node_next(n)) {
        auto* a = static_cast<cam_contour*>(geo_node_data(n));
        // Each join removes one contour, so this ends.
        while (geo_list_node* next = geo_node_next(n)) {
            auto* b = static_cast<cam_contour*>(geo_node_data(next));
            geo_point end, start;
            if (!cam_contour_end_point(a, &end) || !cam_contour_start_point(b, &start) || !geo_point_equal(&end, &start))
                break;
            cam_contour_append(a, b);
            geo_list_remove(contours, next);
            cam_contour_free(b);
        }
    }
}
