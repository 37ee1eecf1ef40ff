#include "geometry/cam/model/ContourQueries.h"

#include "geometry/cam/model/NodeData.h"
#include "geometry/cam/model/UseHelpers.h"
#include "geometry/cam/model/WalkedOrientation.h"
#include "geometry/kernel/EdgeOperations.h"
#include "geometry/kernel/Point.h"
#include "geometry/kernel/SplineQueries.h"
#include "geometry/kernel/Tolerance.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>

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

double cam_contours_area(const geo_list* contours)
{
    double area = 0.0;
    for (geo_list_node* n = geo_list_first(contours); n; n = geo_node_next(n))
        area += cam_contour_area(dataOf<cam_contour>(n));
    return area;
}

double cam_region_area(const cam_region* region)
{
    return region ? cam_contours_area(region->contours) : 0.0;
}

double cam_edge_use_length(const cam_edge_use* use, const geo_param* from, const geo_param* to)
{
    if (!use || !use->edge)
        return 0.0;
    return geo_edge_length_between(use->edge, from ? from : cam_edge_use_start_place(use),
                                   to ? to : cam_edge_use_end_place(use));
}

bool cam_edge_curvature_at(const cam_edge_use* use, const geo_param* param, double* curvature)
{
    geo_point d[3];
    if (!param || !use || !use->edge || !geo_edge_eval(use->edge, param, 2, d))
        return false;
    const double speed = geo_vec_length(&d[1]);
    if (!(speed > geo_numeric_tolerance()))
        return false;
    if (curvature)
        *curvature = geo_vec_cross(&d[1], &d[2]) / (speed * speed * speed);
    return true;
}

void cam_edge_use_param_span(const cam_edge_use* use, geo_param* param)
{
    if (use && use->edge && param)
        geo_edge_param_span(use->edge, param);
}

bool cam_edge_use_project_point(const cam_edge_use* use, const geo_point* p, geo_param* param, geo_point* foot)
{
    return use && use->edge && p && geo_edge_project_point(use->edge, p, param, foot);
}

bool cam_double_less(double a, double b)
{
    return b > a;
}

void* cam_identity(void* x)
{
    return x;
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

// A bound the contour's length cannot exceed, from the boxes of its edges; infinite where an edge
// of another type than a line, an arc or a corner has a length.
double lengthBoundOfBoxes(const cam_contour* contour)
{
    double bound = 0;
    for (geo_list_node* n = geo_list_first(contour->uses); n; n = geo_node_next(n)) {
        const geo_edge* edge = dataOf<cam_edge_use>(n)->edge;
        if (!edge)
            continue;
        if (edge->type != GEO_EDGE_LINE && edge->type != GEO_EDGE_ARC && edge->type != GEO_EDGE_CORNER)
            return std::numeric_limits<double>::infinity();
        bound += cam_edge_length_bound(edge);
    }
    return bound;
}

// Whether the closed contour of the given area is a sliver; its length is summed only where the
// area is small enough beside the bound of it for the length to decide.
bool closedContourIsSliver(const cam_contour* contour, double area)
{
    const double bound = lengthBoundOfBoxes(contour);
    if (bound >= 0 && !cam_area_is_sliver(area, bound))
        return false;
    return cam_area_is_sliver(area, cam_contour_length(contour));
}

// The rounding of one operation on doubles, and room on the segments' bound for the kernel's
// rounding of each segment.
constexpr double kUnitRoundoff = std::numeric_limits<double>::epsilon() / 2;
constexpr double kSegmentRoom = 1.01;

// One use's share of the estimate: its term about the reference and the bounds' parts. The ends
// of its record come from endsOf(edge, &s, &e), as wholeRecordEnds gives them where the use runs
// over its whole line or arc record (false elsewhere). Inline in the loops over every use of a
// contour, where the sums stay in registers.
template <class EndsOf>
inline void addTermOf(cam_area_sums& sums, const geo_point& r, const cam_edge_use* use, EndsOf endsOf)
{
    ++sums.count;
    const geo_edge* edge = use->edge;
    if (!edge)
        return;
    const bool bounded = edge->type == GEO_EDGE_LINE || edge->type == GEO_EDGE_ARC || edge->type == GEO_EDGE_CORNER;
    sums.lengthBound += bounded ? cam_edge_length_bound(edge) : std::numeric_limits<double>::infinity();
    geo_point s, e;
    double term;
    if (endsOf(edge, &s, &e)) {
        const geo_point p0 = {s.x - r.x, s.y - r.y}, p1 = {e.x - r.x, e.y - r.y};
        term = (p0.x * p1.y - p0.y * p1.x) / 2;
        sums.products += std::fabs(p0.x * p1.y) + std::fabs(p0.y * p1.x);
        if (edge->type == GEO_EDGE_ARC)
            sums.segments += cam_arc_segment_bound(edge, s, e);
    } else
        term = geo_edge_area_term(edge, &r);
    sums.area += use->direction < 0 ? -term : term;
    sums.magnitude += std::fabs(term);
}

inline void addTerm(cam_area_sums& sums, const geo_point& r, const cam_edge_use* use)
{
    addTermOf(sums, r, use, wholeRecordEnds);
}

geo_point referenceOf(const cam_contour* contour)
{
    geo_point r{};
    if (contour)
        geo_bbox_center(&contour->box, &r);
    return r;
}

// A bound on the roundings of the sums' terms and of their sum: the estimate lies within it of
// the exact sum of the chord triangles about the same reference.
double roundingOf(const cam_area_sums& sums)
{
    return 8 * kUnitRoundoff * sums.products +
           4 * (sums.count + 4) * kUnitRoundoff * (sums.magnitude + sums.segments + sums.products);
}

// How far cam_contour_area, about the reference of the sums, lies from their estimate.
double errorOf(const cam_area_sums& sums)
{
    return kSegmentRoom * (sums.segments + roundingOf(sums)) + 8 * kUnitRoundoff * std::fabs(sums.area);
}

// Whether an area this far at most from the estimate of the sums is no sliver's: the test
// closedContourIsSliver makes first.
bool signDecides(const cam_area_sums& sums, double error)
{
    return sums.lengthBound >= 0 && 2 * (std::fabs(sums.area) - error) > geo_point_tolerance() * sums.lengthBound;
}

// The orientation from the sums of every use, as cam_contour_orientation gives it.
int orientationOf(const cam_contour* contour, cam_area_sums sums)
{
    if (!contour || !contour->closed)
        return CAM_NO_ORIENTATION;
    if (signDecides(sums, errorOf(sums)))
        return sums.area > 0 ? CAM_CCW : CAM_CW;
    const double area = cam_contour_area(contour);
    return closedContourIsSliver(contour, area) ? CAM_NO_ORIENTATION : area > 0 ? CAM_CCW : CAM_CW;
}

int closedContourOrientation(const cam_contour* contour)
{
    const geo_point r = referenceOf(contour);
    cam_area_sums sums;
    for (geo_list_node* n = geo_list_first(contour->uses); n; n = geo_node_next(n))
        addTerm(sums, r, dataOf<cam_edge_use>(n));
    return orientationOf(contour, sums);
}

} // namespace

cam_orientation_tally::cam_orientation_tally(const cam_contour* contour)
    : contour_(contour), reference_(referenceOf(contour))
{
}

cam_orientation_tally::cam_orientation_tally(const cam_contour* contour, const geo_point& reference)
    : contour_(contour), reference_(reference)
{
}

void cam_orientation_tally::add(const cam_edge_use* use) { addTerm(sums_, reference_, use); }

void cam_orientation_tally::add(const cam_edge_use* use, const geo_point (*ends)[2])
{
    addTermOf(sums_, reference_, use, [ends](const geo_edge*, geo_point* s, geo_point* e) {
        if (ends) {
            *s = (*ends)[0];
            *e = (*ends)[1];
        }
        return ends != nullptr;
    });
}

void cam_orientation_tally::add(const cam_edge_use* const* uses, int count)
{
    // The sums stay in registers over the run.
    cam_area_sums sums = sums_;
    for (int k = 0; k < count; ++k)
        addTerm(sums, reference_, uses[k]);
    sums_ = sums;
}

int cam_orientation_tally::orientation() const { return orientationOf(contour_, sums_); }

bool cam_walked_orientation::proven(const geo_bbox& box, int* orientation) const
{
    if (!weighable_ || !sums_.count)
        return false;
    geo_point r;
    geo_bbox_center(&box, &r);
    // Every end lies in the box, so within these of the centre as the loop's terms take it, and
    // within its extents of the first start (subtracting rounds monotonically): each product of
    // either sums is within their product, its sums with twice the room.
    const double hx = std::fmax(std::fabs(box.xmax - r.x), std::fabs(box.xmin - r.x));
    const double hy = std::fmax(std::fabs(box.ymax - r.y), std::fabs(box.ymin - r.y));
    cam_area_sums loop = sums_, walked = sums_;
    loop.products = loop.magnitude = loop.area = 4 * sums_.count * hx * hy;
    walked.products = walked.magnitude = 4 * sums_.count * (box.xmax - box.xmin) * (box.ymax - box.ymin);
    // The gaps sum the chords' vectors, negated; the cross product is within the larger offset
    // times their length on both axes, here with four times the room for the roundings.
    const double gaps = gaps_ + std::fabs(firstStart_.x - lastEnd_.x) + std::fabs(firstStart_.y - lastEnd_.y);
    const double shift = 2 * std::fmax(std::fabs(r.x - firstStart_.x), std::fabs(r.y - firstStart_.y)) * gaps;
    // From the loop's area to its estimate, to the exact sums about either reference, to the
    // tally's estimate.
    const double error = errorOf(loop) + roundingOf(loop) + shift + roundingOf(walked);
    if (!signDecides(sums_, error))
        return false;
    *orientation = sums_.area > 0 ? CAM_CCW : CAM_CW;
    return true;
}

bool cam_contour_uses_keep_off(const cam_contour* contour, const geo_bbox* box)
{
    const double tol = geo_point_tolerance();
    for (geo_list_node* n = geo_list_first(contour->uses); n; n = geo_node_next(n)) {
        const auto* use = static_cast<const cam_edge_use*>(geo_node_data(n));
        if (!use->edge || geo_bbox_overlap_with(&use->edge->box, box, tol))
            return false;
    }
    return true;
}

bool cam_region_resolved(const cam_region* region, double reach)
{
    for (geo_list_node* n = geo_list_first(region->contours); n; n = geo_node_next(n)) {
        const auto* contour = static_cast<const cam_contour*>(geo_node_data(n));
        if (geo_list_count(contour->uses) && !geo_bbox_resolved(&contour->box, reach))
            return false;
    }
    return true;
}

bool cam_contour_is_sliver(const cam_contour* contour)
{
    return contour && contour->closed && closedContourOrientation(contour) == CAM_NO_ORIENTATION;
}

int cam_contour_orientation(const cam_contour* contour)
{
    return contour && contour->closed ? closedContourOrientation(contour) : CAM_NO_ORIENTATION;
}

int cam_contour_orientation(const cam_contour* contour, const cam_known_orientations* known)
{
    if (known)
        for (const cam_known_orientation& k : *known)
            if (k.loop == contour)
                return k.orientation;
    return cam_contour_orientation(contour);
}

void cam_known_orientations_forget(cam_known_orientations* known, const cam_contour* loop)
{
    if (known)
        std::erase_if(*known, [loop](const cam_known_orientation& k) { return k.loop == loop; });
}

void cam_contour_set_orientation(cam_contour* contour, int ccw)
{
    if (!contour || !contour->closed)
        return;
    cam_contour_orient(contour, cam_contour_orientation(contour), ccw);
}

void cam_contour_orient(cam_contour* contour, int orientation, int ccw)
{
    if (ccw ? orientation != CAM_CCW : orientation == CAM_CCW)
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

double cam_edge_candidate_room(const geo_edge* edge, double numeric)
{
    const geo_bbox& b = edge->box;
    if ((edge->type != GEO_EDGE_LINE && edge->type != GEO_EDGE_ARC) || !edge->curve ||
        !(b.xmin <= b.xmax && b.ymin <= b.ymax))
        return std::numeric_limits<double>::infinity();
    if (edge->type != GEO_EDGE_LINE)
        return 0;
    const auto* line = static_cast<const geo_line*>(edge->curve);
    return numeric * (std::fabs(line->x1 - line->x0) + std::fabs(line->y1 - line->y0));
}

namespace {

// Whether every candidate a line's or an arc's use offers (its ends, and a projection inside its
// range) lies farther from p than the distance: its box does, with room for rounding and for a
// line's projections.
bool candidatesBeyond(const geo_edge* edge, const geo_point& p, double distance, double numeric)
{
    const double room = cam_edge_candidate_room(edge, numeric);
    if (!(room < std::numeric_limits<double>::infinity()))
        return false;
    const geo_bbox& b = edge->box;
    const double dx = std::max(std::max(b.xmin - p.x, p.x - b.xmax), 0.0);
    const double dy = std::max(std::max(b.ymin - p.y, p.y - b.ymax), 0.0);
    const double away2 = dx * dx + dy * dy;
    if (!(away2 > distance * distance))
        return false;
    const double scale = std::max(std::max(std::fabs(p.x), std::fabs(p.y)),
                                  std::max(std::max(std::fabs(b.xmin), std::fabs(b.xmax)),
                                           std::max(std::fabs(b.ymin), std::fabs(b.ymax))));
    const double reach = distance + room + cam_box_distance_room * scale;
    return away2 > reach * reach;
}

// A use's projection and its two ends.
constexpr int kCandidatesPerUse = 3;

// The nearest point among the candidates of the uses that pass the filter: each projection
// inside its edge's range and, with ends, each use's start and end as travelled. Among nearly
// equal distances the candidate the point lies most squarely across wins; ties keep the
// earlier one.
template <class EachUse, class Keep>
bool nearestPoint(EachUse eachUse, const geo_point* p, bool ends, Keep keep, cam_contour_pos* pos, geo_point* foot)
{
    if (!p)
        return false;
    const double tol = geo_point_tolerance(), numeric = geo_numeric_tolerance();
    // How squarely p lies across a candidate: |(p - q) . t| for the unit tangent t there.
    auto alongOf = [p](const cam_edge_use* use, const geo_param& param, const geo_point& q) {
        geo_point tangent = {0, 0}, away;
        if (!cam_edge_use_point_tangent_at(use, &param, nullptr, &tangent) || !geo_vec_normalize(&tangent, &tangent))
            return 0.0;
        geo_vec_sub(p, &q, &away);
        return std::fabs(geo_vec_dot(&away, &tangent));
    };
    double best = std::numeric_limits<double>::infinity(), bestAlong = 0;
    bool found = false, alongKnown = false;
    cam_contour_pos bestPos{};
    geo_point bestFoot{};
    auto take = [&](cam_edge_use* use, const geo_param& param, const geo_point& q, double d) {
        best = d;
        found = true;
        bestPos = {use, param};
        bestFoot = q;
    };
    auto consider = [&](cam_edge_use* use, const geo_param& param, const geo_point& q) {
        const double d = geo_point_dist(p, &q);
        if (found && d > best + tol)
            return;
        // Nearer by more than the tolerance (or the first) wins whatever the tangents: how
        // squarely p lies across it is worked out once a candidate about as near needs it.
        if (!found || d < best - tol) {
            take(use, param, q, d);
            alongKnown = false;
            return;
        }
        const double along = alongOf(use, param, q);
        if (!alongKnown)
            bestAlong = alongOf(bestPos.use, bestPos.param, bestFoot);
        alongKnown = true;
        if (!(along < bestAlong))
            return;
        take(use, param, q, d);
        bestAlong = along;
    };
    eachUse([&](cam_edge_use* use) {
        if (!use->edge || !keep(use))
            return;
        // Every candidate of a use whose box lies farther than that loses at once.
        if (found && candidatesBeyond(use->edge, *p, best + tol, numeric))
            return;
        // The use's candidates in order, weighed at one place, where the weighing is inlined.
        geo_point q[kCandidatesPerUse];
        geo_param at[kCandidatesPerUse];
        int count = geo_edge_project_point(use->edge, p, &at[0], &q[0]) ? 1 : 0;
        if (ends)
            for (const geo_param& end : {cam_edge_use_start_param(use), cam_edge_use_end_param(use)})
                if (geo_edge_point_at(use->edge, &end, &q[count]))
                    at[count++] = end;
        for (int k = 0; k < count; ++k)
            consider(use, at[k], q[k]);
    });
    if (found && pos)
        *pos = bestPos;
    if (found && foot)
        *foot = bestFoot;
    return found;
}

// Visits the contour's uses in travel order.
auto usesOf(const cam_contour* contour)
{
    return [contour](auto visit) {
        forEachDataFrom<cam_edge_use>(geo_list_first(contour ? contour->uses : nullptr), visit);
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
    auto hasBits = [bits](const cam_edge_use* u) { return (u->flags & bits) != 0; };
    return contour && nearestPoint(usesOf(contour), p, ends, hasBits, pos, foot);
}

geo_list_node* cam_contours_closest_point(const geo_list* contours, const geo_point* p, bool ends,
                                          cam_contour_pos* pos, geo_point* foot)
{
    geo_list_node* bestNode = nullptr;
    double best = std::numeric_limits<double>::infinity();
    for (geo_list_node* n = geo_list_first(contours); n; n = geo_node_next(n)) {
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

bool cam_uses_nearest_point(const std::vector<cam_edge_use*>& uses, const geo_point* p, bool ends,
                            cam_contour_pos* pos, geo_point* foot)
{
    auto each = [&uses](auto visit) {
        for (cam_edge_use* use : uses)
            visit(use);
    };
    return nearestPoint(each, p, ends, anyUse, pos, foot);
}
