#include "geometry/cam/combine/TangentJoins.h"

#include "geometry/cam/model/ContourEdits.h"
#include "geometry/cam/model/NodeData.h"
#include "geometry/cam/model/UseHelpers.h"

#include <cmath>

namespace {

geo_point unitTangentOrZero(const cam_edge_use* use, bool atStart)
{
    geo_point t;
    bool line = false;
    return use && unitTangent(use, atStart, &t, &line) ? t : geo_point{0, 0};
}

// Whether b takes up where a leaves off: both open, a's end within distance of b's start, and
// their tangents there within angle of each other. Tangents turned back on each other have no
// cross product either: a stretch running back the other way (the offset of a fold's far side
// beside the offset of its near one) does not continue a.
bool continues(const cam_contour* a, const cam_contour* b, double distance, double angle)
{
    geo_point end, start;
    if (a->closed || b->closed || !cam_contour_end_point(a, &end) || !cam_contour_start_point(b, &start) ||
        geo_point_dist(&end, &start) > distance)
        return false;
    const geo_point t1 = unitTangentOrZero(cam_contour_last_use(a), false);
    const geo_point t2 = unitTangentOrZero(cam_contour_first_use(b), true);
    return std::fabs(geo_vec_cross(&t1, &t2)) <= angle && geo_vec_dot(&t1, &t2) >= 0;
}

} // namespace

void cam_contours_merge_tangent_joins(geo_list_node* start, geo_list* list, double distance, double angle)
{
    // Each join takes one contour out of the list, so this ends.
    for (geo_list_node* n = start ? start : geo_list_first(list); n;) {
        auto* a = dataOf<cam_contour>(n);
        geo_list_node* m = geo_node_next(n);
        auto* b = m ? dataOf<cam_contour>(m) : nullptr;
        if (!b || !continues(a, b, distance, angle) || !cam_contour_append(a, b)) {
            n = m;
            continue;
        }
        geo_list_remove(list, m);
        cam_contour_free(b);
        cam_contour_update_closed(a);
    }
}
