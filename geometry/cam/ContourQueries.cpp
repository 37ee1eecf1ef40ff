#include "geometry/cam/ContourQueries.h"

#include "geometry/kernel/EdgeOperations.h"
#include "geometry/kernel/Point.h"
#include "geometry/kernel/SplineQueries.h"
#include "geometry/kernel/Tolerance.h"

#include <cmath>
#include <initializer_list>
#include <limits>

namespace {

template <class T> T* dataOf(const geo_list_node* node)
{
    return static_cast<T*>(geo_node_data(node));
}

} // namespace

double cam_edge_use_area_term(const cam_edge_use* use, const geo_point* reference)
{
    if (!use || !use->edge)
        return 0.0;
    const double term = geo_edge_area_term(use->edge, reference);
    return use->direction < 0 ? -term : term;
}

double cam_contour_area(const cam_contour* contour)
{
    if (!contour)
        return 0.0;
    geo_point centre;
    geo_bbox_center(&contour->box, &centre);
    double area = 0.0;
    for (geo_list_node* n = geo_list_first(contour->uses); n; n = geo_node_next(n))
        area += cam_edge_use_area_term(dataOf<cam_edge_use>(n), &centre);
    return area;
}

double cam_region_area(const cam_region* region)
{
    double area = 0.0;
    if (region)
        for (geo_list_node* n = geo_list_first(region->contours); n; n = geo_node_next(n))
            area += cam_contour_area(dataOf<cam_contour>(n));
    return area;
}

double cam_contour_length(const cam_contour* contour)
{
    double length = 0.0;
    if (contour)
        for (geo_list_node* n = geo_list_first(contour->uses); n; n = geo_node_next(n))
            length += geo_edge_length(dataOf<cam_edge_use>(n)->edge);
    return length;
}

int cam_contour_orientation(const cam_contour* contour)
{
    if (!contour || !contour->closed)
        return CAM_NO_ORIENTATION;
    const double area = cam_contour_area(contour);
    const double p = geo_point_tolerance();
    return area > p ? CAM_CCW : area < -p ? CAM_CW : CAM_NO_ORIENTATION;
}

void cam_contour_set_orientation(cam_contour* contour, int ccw)
{
    if (!contour || !contour->closed)
        return;
    const int o = cam_contour_orientation(contour);
    if (ccw ? o != CAM_CCW : o == CAM_CCW)
        cam_contour_reverse(contour);
}

double cam_edge_distance(const geo_edge* edge, const geo_point* p)
{
    double best = std::numeric_limits<double>::infinity();
    geo_point q;
    geo_param t;
    if (geo_edge_project_point(edge, p, &t, &q))
        best = geo_point_dist(p, &q);
    if (geo_edge_start_point(edge, &q))
        best = std::fmin(best, geo_point_dist(p, &q));
    if (geo_edge_end_point(edge, &q))
        best = std::fmin(best, geo_point_dist(p, &q));
    return best;
}

bool cam_contour_nearest_point(const cam_contour* contour, const geo_point* p, cam_contour_pos* pos, geo_point* foot)
{
    if (!contour || !p)
        return false;
    const double tol = geo_point_tolerance();
    double best = std::numeric_limits<double>::infinity();
    bool found = false;
    auto consider = [&](cam_edge_use* use, const geo_param& param, const geo_point& q) {
        const double d = geo_point_dist(p, &q);
        if (found && d >= best - tol)
            return;
        best = d;
        found = true;
        if (pos)
            *pos = {use, param};
        if (foot)
            *foot = q;
    };
    for (geo_list_node* n = geo_list_first(contour->uses); n; n = geo_node_next(n)) {
        auto* use = dataOf<cam_edge_use>(n);
        geo_point q;
        geo_param t;
        if (geo_edge_project_point(use->edge, p, &t, &q))
            consider(use, t, q);
        for (const geo_param& end : {cam_edge_use_start_param(use), cam_edge_use_end_param(use)})
            if (geo_edge_point_at(use->edge, &end, &q))
                consider(use, end, q);
    }
    return found;
}
