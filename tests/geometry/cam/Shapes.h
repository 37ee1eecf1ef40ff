// Owning handles and short builders of contours and regions for the contour tests.
#pragma once

#include "geometry/cam/model/Contour.h"
#include "geometry/kernel/Edge.h"

#include <cmath>
#include <memory>
#include <vector>

struct ContourFree {
    void operator()(cam_contour* c) const { cam_contour_free(c); }
};
struct RegionFree {
    void operator()(cam_region* r) const { cam_region_free(r); }
};
struct ContourListFree {
    void operator()(geo_list* l) const { geo_list_delete_with(l, cam_contour_free); }
};
struct RegionListFree {
    void operator()(geo_list* l) const { geo_list_delete_with(l, cam_region_free); }
};
using ContourPtr = std::unique_ptr<cam_contour, ContourFree>;
using RegionPtr = std::unique_ptr<cam_region, RegionFree>;
using ContourListPtr = std::unique_ptr<geo_list, ContourListFree>;
using RegionListPtr = std::unique_ptr<geo_list, RegionListFree>;
struct EdgeListFree {
    void operator()(geo_list* l) const { geo_list_delete_with(l, geo_edge_free); }
};
using EdgeListPtr = std::unique_ptr<geo_list, EdgeListFree>;
struct UseListFree {
    void operator()(geo_list* l) const { geo_list_delete_with(l, cam_edge_use_free); }
};
using UseListPtr = std::unique_ptr<geo_list, UseListFree>;
// A closed (or open) contour of lines through the points in order.
inline cam_contour* polygonContour(const std::vector<geo_point>& pts, bool closed = true)
{
    cam_contour* c = cam_contour_new(nullptr, nullptr);
    const size_t n = pts.size();
    for (size_t i = 0; i + (closed ? 0 : 1) < n; ++i) {
        cam_edge_use* use = cam_edge_use_new(c, geo_edge_new_line(&pts[i], &pts[(i + 1) % n]), 1);
        if (!cam_contour_push_use(c, use, 0))
            cam_edge_use_free(use);
    }
    return c;
}

// The use at the index in travel order; null past the last.
// The use's start and end as travelled; not numbers when it has no edge.
inline geo_point startOf(const cam_edge_use* use)
{
    geo_point p = {NAN, NAN};
    cam_edge_use_start_point(use, &p);
    return p;
}

inline geo_point endOf(const cam_edge_use* use)
{
    geo_point p = {NAN, NAN};
    cam_edge_use_end_point(use, &p);
    return p;
}

inline cam_edge_use* useAt(const cam_contour* c, int index)
{
    geo_list_node* n = geo_list_first(c->uses);
    while (n && index--)
        n = geo_node_next(n);
    return n ? static_cast<cam_edge_use*>(geo_node_data(n)) : nullptr;
}

inline std::vector<geo_point> rectangle(double x0, double y0, double x1, double y1)
{
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

inline std::vector<geo_point> reversed(std::vector<geo_point> pts)
{
    return {pts.rbegin(), pts.rend()};
}

// A full counter-clockwise circle as one arc use.
inline cam_contour* circleContour(double cx, double cy, double r)
{
    const geo_point c = {cx, cy}, s = {cx + r, cy};
    cam_contour* contour = cam_contour_new(nullptr, nullptr);
    cam_contour_push_use(contour, cam_edge_use_new(contour, geo_edge_new_circle(&c, &s), 1), 0);
    return contour;
}

inline cam_region* regionOf(std::vector<cam_contour*> contours)
{
    geo_list* list = geo_list_new();
    for (cam_contour* c : contours)
        geo_list_append(list, c);
    return cam_region_new(list);
}

// A list holding the contours (not owning them).
inline geo_list* contourList(std::vector<cam_contour*> contours)
{
    geo_list* list = geo_list_new();
    for (cam_contour* c : contours)
        geo_list_append(list, c);
    return list;
}

inline std::vector<geo_point> ellipse(double a, double b, int n)
{
    std::vector<geo_point> pts;
    for (int i = 0; i < n; ++i) {
        const double t = 2 * 3.141592653589793 * i / n;
        pts.push_back({a * std::cos(t), b * std::sin(t)});
    }
    return pts;
}

// A use of a ring taken from a run: a line, or the arc through the middle point, from a to b.
struct RingUse {
    bool arc;
    geo_point a, middle, b;
};

// The closed ring of the uses, in their order.
inline ContourPtr ringOfUses(const std::vector<RingUse>& uses)
{
    ContourPtr ring(cam_contour_new(nullptr, nullptr));
    for (const RingUse& u : uses)
        cam_contour_push_edge(ring.get(), u.arc ? geo_edge_new_arc_3pt(&u.a, &u.middle, &u.b) : geo_edge_new_line(&u.a, &u.b),
                              0);
    ring->closed = 1;
    cam_contour_update_bbox(ring.get());
    return ring;
}

// A ring of lines climbing by the gap at each joint along a run of the given length, and one
// line back to its start: about its box's centre its terms sum to next to nothing, about its
// start (a reference far from that centre) to more than a sliver's area.
inline std::vector<RingUse> climbingRing(double length, double gap, int steps)
{
    std::vector<RingUse> uses;
    double y = 0;
    for (int i = 0; i < steps; ++i, y += gap)
        uses.push_back({false, {length * i / steps, y}, {}, {length * (i + 1) / steps, y}});
    uses.push_back({false, {length, y - gap}, {}, {0, 0}});
    return uses;
}

// A ring of 10 x 10 of lines along the bottom and the top and arcs bulging out at the sides.
inline ContourPtr barrelRing()
{
    return ringOfUses({{false, {0, 0}, {}, {10, 0}},
                       {true, {10, 0}, {12, 5}, {10, 10}},
                       {false, {10, 10}, {}, {0, 10}},
                       {true, {0, 10}, {-2, 5}, {0, 0}}});
}
