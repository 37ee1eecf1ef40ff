/*
 * Measures contours and regions: signed area, length, orientation and the nearest point to a given
 * one. Orientation is the sign of the area, given only after a test that the contour is no sliver,
 * and callers that already hold an area can pass it in to save summing it again. The nearest-point
 * functions for contours and loose uses share one search, which differs by the uses it visits, the
 * filter and whether edge ends count. Searches over several contours compare the results of that
 * search.
 */
#include "geometry/cam/ContourQueries.h"

#include "geometry/cam/NodeData.h"
#include "geometry/kernel/EdgeOperations.h"
#include "geometry/kernel/Point.h"
#include "geometry/kernel/SplineQueries.h"
#include "geometry/kernel/Tolerance.h"

#include <cmath>
#include <initializer_list>
#include <limits>

// The edge's own term is negated when the use runs it backwards, so reversing a contour flips the
// sign of its area.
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
    // One reference has to serve all the uses, because it cancels out only over a closed contour
    // as a whole. Taking the box centre keeps the terms small when the contour lies far from the
    // origin.
    geo_point centre;
    geo_bbox_center(&contour->box, &centre);
    double area = 0.0;
    for (geo_list_node* n = geo_list_first(contour->uses); n; n = geo_node_next(n))
        area += cam_edge_use_area_term(dataOf<cam_edge_use>(n), &centre);
    return area;
}

// The areas are signed, so a clockwise island takes away from a counter-clockwise outer contour:
// 100 and -9 give 91.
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

bool cam_area_is_sliver(double area, double length)
{
    return 2 * std::fabs(area) <= geo_point_tolerance() * length;
}

namespace {

// A bound the contour's length cannot exceed, from the boxes of its edges: a line is no longer
// than its box's half perimeter, an arc (a convex curve) no longer than its box's perimeter.
// Infinite where an edge of another type has a length.
double lengthBoundOfBoxes(const cam_contour* contour)
{
    double bound = 0;
    for (geo_list_node* n = geo_list_first(contour->uses); n; n = geo_node_next(n)) {
        const geo_edge* edge = dataOf<cam_edge_use>(n)->edge;
        if (!edge)
            continue;
        if (edge->type != GEO_EDGE_LINE && edge->type != GEO_EDGE_ARC && edge->type != GEO_EDGE_CORNER)
            return std::numeric_limits<double>::infinity();
        // The full perimeter is what an arc needs; for a line it is twice the necessary bound,
        // which can only cost an extra length sum.
        bound += 2 * ((edge->box.xmax - edge->box.xmin) + (edge->box.ymax - edge->box.ymin));
    }
    return bound;
}

// Whether the closed contour of the given area is a sliver; its length is summed only where the
// area is small enough beside the bound of it for the length to decide.
bool closedContourIsSliver(const cam_contour* contour, double area)
{
    // A longer contour passes the sliver test more easily, so failing it at the upper bound
    // settles the matter. A square of side 10 has a bound of 80, and 200 far exceeds 80
    // tolerances, so its length is not summed. An infinite bound always leads to the exact sum.
    const double bound = lengthBoundOfBoxes(contour);
    if (bound >= 0 && !cam_area_is_sliver(area, bound))
        return false;
    return cam_area_is_sliver(area, cam_contour_length(contour));
}

} // namespace

bool cam_contour_is_sliver(const cam_contour* contour)
{
    return contour && contour->closed && closedContourIsSliver(contour, cam_contour_area(contour));
}

// The area must be that of the contour as it is now; it is not checked against the edges.
bool cam_contour_is_sliver(const cam_contour* contour, double area)
{
    return contour && contour->closed && closedContourIsSliver(contour, area);
}

int cam_contour_orientation(const cam_contour* contour)
{
    return contour && contour->closed ? cam_contour_orientation(contour, cam_contour_area(contour))
                                      : CAM_NO_ORIENTATION;
}

int cam_contour_orientation(const cam_contour* contour, double area)
{
    if (!contour || !contour->closed)
        return CAM_NO_ORIENTATION;
    // The sliver test comes first because the sign of a nearly vanishing area is down to rounding.
    return closedContourIsSliver(contour, area) ? CAM_NO_ORIENTATION : area > 0 ? CAM_CCW : CAM_CW;
}

// Uses the stored area when the loop is listed and computes it otherwise. Entries are matched by
// address, so one has to be dropped with cam_loop_areas_forget before its loop is changed or
// freed, or a stale area would decide.
int cam_loop_orientation(const cam_contour* loop, const cam_loop_areas* areas)
{
    if (areas)
        for (const cam_loop_area& known : *areas)
            if (known.loop == loop)
                return cam_contour_orientation(loop, known.area);
    return cam_contour_orientation(loop);
}

void cam_loop_areas_forget(cam_loop_areas* areas, const cam_contour* loop)
{
    if (areas)
        std::erase_if(*areas, [loop](const cam_loop_area& known) { return known.loop == loop; });
}

// Zero asks for clockwise and other values for counter-clockwise. Open contours are left alone.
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
    // The projection may have no foot on the edge, so both ends are measured too. With no point at
    // all the distance stays infinite.
    if (geo_edge_start_point(edge, &q))
        best = std::fmin(best, geo_point_dist(p, &q));
    if (geo_edge_end_point(edge, &q))
        best = std::fmin(best, geo_point_dist(p, &q));
    return best;
}

namespace {

// The nearest point among the candidates of the uses that pass the filter: each projection
// inside its edge's range and, with ends, each use's start and end as travelled. Among nearly
// equal distances the candidate the point lies most squarely across wins; ties keep the
// earlier one.
template <class EachUse, class Keep>
bool nearestPoint(EachUse eachUse, const geo_point* p, bool ends, Keep keep, cam_contour_pos* pos, geo_point* foot)
{
    if (!p)
        return false;
    const double tol = geo_point_tolerance();
    double best = std::numeric_limits<double>::infinity(), bestAlong = 0;
    bool found = false;
    auto consider = [&](cam_edge_use* use, const geo_param& param, const geo_point& q) {
        const double d = geo_point_dist(p, &q);
        // Too far to win whatever its tangent: the rule below, without working that out.
        if (found && d > best + tol)
            return;
        geo_point tangent = {0, 0}, away;
        // How far p lies from the candidate along the tangent; zero means squarely across. It also
        // stays zero when there is no usable tangent.
        double along = 0;
        if (cam_edge_use_point_tangent_at(use, &param, nullptr, &tangent) && geo_vec_normalize(&tangent, &tangent)) {
            geo_vec_sub(p, &q, &away);
            along = std::fabs(geo_vec_dot(&away, &tangent));
        }
        // Decides between uses that share a corner. For p = (12, -1) and a corner at (10, 0), an
        // edge along x has 2 along its tangent and an edge along y has 1, so the second wins at
        // equal distance. Within the tolerance a slightly farther candidate can replace the best
        // one, and its distance then becomes the new measure.
        if (found && (d > best + tol || (!(d < best - tol) && !(along < bestAlong))))
            return;
        best = d;
        bestAlong = along;
        found = true;
        if (pos)
            *pos = {use, param};
        if (foot)
            *foot = q;
    };
    eachUse([&](cam_edge_use* use) {
        if (!use->edge || !keep(use))
            return;
        geo_point q;
        geo_param t;
        if (geo_edge_project_point(use->edge, p, &t, &q))
            consider(use, t, q);
        if (!ends)
            return;
        // The ends are needed where p projects beyond the edge, as it does outside a convex
        // corner.
        for (const geo_param& end : {cam_edge_use_start_param(use), cam_edge_use_end_param(use)})
            if (geo_edge_point_at(use->edge, &end, &q))
                consider(use, end, q);
    });
    return found;
}

// Visits the contour's uses in travel order.
auto usesOf(const cam_contour* contour)
{
    return [contour](auto visit) {
        for (geo_list_node* n = geo_list_first(contour ? contour->uses : nullptr); n; n = geo_node_next(n))
            visit(dataOf<cam_edge_use>(n));
    };
}

bool anyUse(const cam_edge_use*)
{
    return true;
}

} // namespace

bool cam_contour_nearest_point(const cam_contour* contour, const geo_point* p, cam_contour_pos* pos, geo_point* foot)
{
    return contour && nearestPoint(usesOf(contour), p, true, anyUse, pos, foot);
}

bool cam_contour_nearest_point(const cam_contour* contour, const geo_point* p, bool ends, cam_contour_pos* pos,
                               geo_point* foot)
{
    return contour && nearestPoint(usesOf(contour), p, ends, anyUse, pos, foot);
}

bool cam_contour_nearest_point_flagged(const cam_contour* contour, const geo_point* p, std::uint32_t bits, bool ends,
                                       cam_contour_pos* pos, geo_point* foot)
{
    // One shared bit is enough to pass, and with bits zero no use does.
    auto hasBits = [bits](const cam_edge_use* u) { return (u->flags & bits) != 0; };
    return contour && nearestPoint(usesOf(contour), p, ends, hasBits, pos, foot);
}

// Returns the list node, which lets the caller unlink the contour it found. Between contours only
// the distance counts, and on a tie the earlier one stays. When the result is null, pos and foot
// have not been written.
geo_list_node* cam_contours_closest_point(const geo_list* contours, const geo_point* p, bool ends,
                                          cam_contour_pos* pos, geo_point* foot)
{
    geo_list_node* bestNode = nullptr;
    double best = std::numeric_limits<double>::infinity();
    for (geo_list_node* n = geo_list_first(contours); n; n = geo_node_next(n)) {
        // Local results are used so that a contour that loses does not overwrite the caller's pos
        // and foot.
        cam_contour_pos at;
        geo_point q;
        if (!cam_contour_nearest_point(dataOf<cam_contour>(n), p, ends, &at, &q) || !(geo_point_dist(p, &q) < best))
            continue;
        best = geo_point_dist(p, &q);
        bestNode = n;
        if (pos)
            *pos = at;
        if (foot)
            *foot = q;
    }
    return bestNode;
}

cam_contour* cam_region_nearest_contour(const cam_region* region, const geo_point* p, bool ends,
                                        cam_contour_pos* pos, geo_point* foot)
{
    geo_list_node* n = cam_contours_closest_point(region ? region->contours : nullptr, p, ends, pos, foot);
    return n ? dataOf<cam_contour>(n) : nullptr;
}

// The uses may come from different contours, but the pointers must not be null, since the search
// reads each one's edge.
bool cam_uses_nearest_point(const std::vector<cam_edge_use*>& uses, const geo_point* p, bool ends,
                            cam_contour_pos* pos, geo_point* foot)
{
    auto each = [&uses](auto visit) {
        for (cam_edge_use* use : uses)
            visit(use);
    };
    return nearestPoint(each, p, ends, anyUse, pos, foot);
}
