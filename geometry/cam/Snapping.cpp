/*
 * Cleans up and aligns region outlines in place: one entry point drops edges shorter than a length
 * and joins their neighbours, the other pulls the joints of region a onto region b. Snapping
 * visits each joint, searches b for the nearest target within the distance, and moves both edge
 * ends that share the joint so the outline stays connected. Region b is only read. Both refresh a
 * contour's box and closed state after changing it.
 */
#include "geometry/cam/Snapping.h"

#include "geometry/cam/ContourUses.h"
#include "geometry/kernel/EdgeOperations.h"
#include "geometry/kernel/Point.h"

#include <initializer_list>
#include <limits>

namespace {

template <class T> T* dataOf(const geo_list_node* node)
{
    return static_cast<T*>(geo_node_data(node));
}

bool nearBox(const geo_bbox& b, const geo_point& p, double d)
{
    // A cheap reject that may let through points slightly too far: with d = 1, a point 0.9 beyond
    // a corner in both x and y passes though it is about 1.27 away.
    return p.x >= b.xmin - d && p.x <= b.xmax + d && p.y >= b.ymin - d && p.y <= b.ymax + d;
}

// The nearest start of a use of the region within the distance, or the nearest point of its
// outline when byOutline is set; false when none lies within it.
bool nearestOf(const cam_region* region, const geo_point& p, double distance, bool byOutline, geo_point* out)
{
    double best = std::numeric_limits<double>::infinity();
    for (geo_list_node* c = geo_list_first(region->contours); c; c = geo_node_next(c)) {
        const auto* contour = dataOf<cam_contour>(c);
        if (!nearBox(contour->box, p, distance))
            continue;
        for (geo_list_node* n = geo_list_first(contour->uses); n; n = geo_node_next(n)) {
            const auto* use = dataOf<cam_edge_use>(n);
            if (!use->edge || !nearBox(use->edge->box, p, distance))
                continue;
            geo_point q;
            geo_param t;
            const bool found = byOutline ? geo_edge_project_point(use->edge, &p, &t, &q)
                                         : cam_edge_use_start_point(use, &q);
            // A failed query yields best itself, so the comparison below fails and the unset q is
            // never copied.
            const double d = found ? geo_point_dist(&p, &q) : best;
            if (d < best) {
                best = d;
                *out = q;
            }
        }
    }
    // best stays infinite when nothing was found. out may already hold a point beyond the
    // distance, so callers must use it only on true.
    return best <= distance;
}

// Moves the joint where prev ends and next starts to the point.
void moveJoint(cam_edge_use* prev, cam_edge_use* next, const geo_point& q)
{
    if (prev)
        cam_edge_use_set_end_point(prev, &q);
    cam_edge_use_set_start_point(next, &q);
}

// Every joint of the contour: the start of each use with the use before it (the last one for
// a closed contour's first use).
template <class Visit> void forEachJoint(cam_contour* contour, Visit visit)
{
    const bool closed = cam_contour_update_closed(contour);
    for (geo_list_node* n = geo_list_first(contour->uses); n; n = geo_node_next(n)) {
        // On an open contour the first use has no predecessor, so visit must accept a null prev.
        cam_edge_use* prev = n->previous ? dataOf<cam_edge_use>(n->previous)
                                         : closed ? cam_contour_last_use(contour) : nullptr;
        visit(prev, dataOf<cam_edge_use>(n));
    }
}

} // namespace

void cam_region_remove_tiny_edges(cam_region* region, double length)
{
    for (geo_list_node* c = geo_list_first(region ? region->contours : nullptr); c; c = geo_node_next(c)) {
        auto* contour = dataOf<cam_contour>(c);
        const bool closed = cam_contour_update_closed(contour);
        // The count is tested again after each removal, so at least two uses survive: of four
        // short edges, the first two go and the last two stay.
        for (geo_list_node* n = geo_list_first(contour->uses); n && geo_list_count(contour->uses) > 2;) {
            geo_list_node* next = geo_node_next(n);
            auto* use = dataOf<cam_edge_use>(n);
            if (!use->edge || !(geo_edge_length(use->edge) < length)) {
                n = next;
                continue;
            }
            // Both neighbours are looked up while the use is still listed, wrapping round the ends
            // only on a closed contour.
            cam_edge_use* before = n->previous ? dataOf<cam_edge_use>(n->previous)
                                               : closed ? cam_contour_last_use(contour) : nullptr;
            cam_edge_use* after = next ? dataOf<cam_edge_use>(next) : closed ? cam_contour_first_use(contour) : nullptr;
            geo_list_remove(contour->uses, n);
            cam_edge_use_free(use);
            if (before && after)
                cam_edge_uses_meet(before, after);
            n = next;
        }
        cam_contour_update_bbox(contour);
        cam_contour_update_closed(contour);
    }
}

void cam_region_snap_vertices(cam_region* a, const cam_region* b, double distance)
{
    if (!a || !b)
        return;
    // Starts of b's uses take precedence over nearer points along its edges, because the outline
    // pass runs only after every contour has tried them.
    for (const bool byOutline : {false, true})
        for (geo_list_node* c = geo_list_first(a->contours); c; c = geo_node_next(c)) {
            auto* contour = dataOf<cam_contour>(c);
            forEachJoint(contour, [&](cam_edge_use* prev, cam_edge_use* next) {
                geo_point p, q;
                if (cam_edge_use_start_point(next, &p) && nearestOf(b, p, distance, byOutline, &q) &&
                    !geo_point_equal(&p, &q))
                    moveJoint(prev, next, q);
            });
            // An open contour's end is a joint too.
            cam_edge_use* last = cam_contour_last_use(contour);
            geo_point p, q;
            // The closed state tested here was refreshed by forEachJoint before any joint moved.
            if (!contour->closed && cam_edge_use_end_point(last, &p) && nearestOf(b, p, distance, byOutline, &q))
                cam_edge_use_set_end_point(last, &q);
            cam_contour_update_bbox(contour);
            cam_contour_update_closed(contour);
        }
}
