#include "geometry/cam/Bridges.h"

#include "geometry/cam/ContourEdits.h"
#include "geometry/cam/RawOffset.h"
#include "geometry/cam/Turns.h"
#include "geometry/kernel/EdgeOperations.h"
#include "geometry/kernel/Tolerance.h"

#include <algorithm>
#include <cmath>

namespace {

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

// Appends the arc to the contour, in the sharp and square modes as its corner polygon.
void appendArc(cam_contour* contour, geo_edge* arc, const cam_offset_options* options)
{
    geo_list* edges = arc ? geo_list_new() : nullptr;
    if (!edges || !geo_list_append(edges, arc)) {
        geo_edge_free(arc);
        geo_list_delete(edges);
        return;
    }
    cam_edge_offset_with_corner_mode(options, edges, arc);
    while (geo_list_count(edges)) {
        auto* edge = static_cast<geo_edge*>(geo_list_first_data(edges));
        geo_list_remove_first(edges);
        cam_contour_push_edge(contour, edge, 0);
    }
    geo_list_delete(edges);
}

} // namespace

void cam_offset_bridge(cam_contour* b, double da, double db, const cam_offset_options* options, cam_contour* a)
{
    const double p = geo_point_tolerance(), n = geo_numeric_tolerance();
    geo_point end, start, t1, t2;
    if (!a || !b || std::fabs(da - db) <= p || !cam_contour_end_point(a, &end) || !cam_contour_start_point(b, &start) ||
        (std::fabs(end.x - start.x) <= p && std::fabs(end.y - start.y) <= p) || !contourUnitTangent(a, false, &t1) ||
        !contourUnitTangent(b, true, &t2))
        return;
    // h runs on along a's end tangent and u back along b's start tangent (negative: before
    // b's start) to where an arc between them keeps both distances' difference.
    const double c = geo_vec_dot(&t1, &t2), s = geo_vec_cross(&t1, &t2), m = std::min(da, db);
    // (Nearly) parallel tangents leave no turn to bridge with: the lines would run off to
    // about the distance change over the turn.
    if (!(std::fabs(s) > kTurnThreshold))
        return;
    const double u = ((m - da) + c * (m - db)) / s, h = ((db - m) + c * (m - da)) / s;
    if (h < -n || -u < -n)
        return;
    geo_point p2, p3;
    geo_line_point_along(&end, &t1, h, &p2);
    geo_line_point_along(&start, &t2, u, &p3);
    if (h > n)
        pushLine(a, &end, &p2, 0);
    // Growing, the arc leaves a's line; shrinking, it arrives on b's.
    appendArc(a,
              std::fabs(db) > std::fabs(da) ? geo_edge_new_arc_start_tangent(&p2, &t1, &p3)
                                             : geo_edge_new_arc_end_tangent(&p2, &p3, &t2),
              options);
    if (-u > n)
        pushLine(b, &p3, &start, 1);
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
