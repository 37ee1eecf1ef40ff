#include "geometry/cam/classify/Classify.h"

#include "geometry/cam/model/ContourQueries.h"
#include "geometry/cam/classify/EdgeChaining.h"
#include "geometry/cam/classify/EdgeLists.h"
#include "geometry/cam/model/NodeData.h"
#include "geometry/kernel/EdgeIntersection.h"
#include "geometry/kernel/EdgeOperations.h"
#include "geometry/kernel/Memory.h"
#include "geometry/kernel/Point.h"
#include "geometry/kernel/SplineQueries.h"
#include "geometry/kernel/Tolerance.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

const std::int32_t cam_contour_classify_mode = 1;

namespace {

template <class Each> int sumOfParts(const geo_list* list, Each each)
{
    int count = 0;
    for (geo_list_node* n = geo_list_first(list); n; n = geo_node_next(n)) {
        const int k = each(geo_node_data(n));
        if (k < 0)
            return k;
        count += k;
    }
    return count;
}

// The parameter step of the edge that moves its point by about the numeric tolerance.
double paramTolerance(const geo_edge* e)
{
    const double n = geo_numeric_tolerance();
    const geo_param a = e->start, b = {e->start.t + 100 * n, e->start.span};
    geo_point pa, pb;
    if (!geo_edge_point_at(e, &a, &pa) || !geo_edge_point_at(e, &b, &pb) || !(geo_point_dist(&pa, &pb) > 0))
        return n;
    return n * 100 * n / geo_point_dist(&pa, &pb);
}

bool atSpanEnd(const geo_edge* e, double t, double tp)
{
    return std::fabs(t - e->start.t) <= tp || std::fabs(t - e->end.t) <= tp;
}

// Whether the edge is a line lying along the ray's carrier within the point tolerance.
bool runsAlongRay(const geo_edge* e, const geo_point* p)
{
    const double ptol = geo_point_tolerance();
    geo_point s, t;
    return e->type == GEO_EDGE_LINE && geo_edge_start_point(e, &s) && geo_edge_end_point(e, &t) &&
           std::fabs(s.y - p->y) <= ptol && std::fabs(t.y - p->y) <= ptol;
}

// A line edge along the ray: the point on it, or the ray running along it, where the ends of
// its neighbours cannot tell whether the ray crosses or touches (cast again).
int alongRay(const geo_edge* e, const geo_point* p, double tp, bool boundary)
{
    geo_point foot;
    const double t = geo_line_param_of_point(static_cast<const geo_line*>(e->curve), p, &foot);
    return boundary && t > e->start.t - tp && t < e->end.t - tp ? GEO_RAY_ON_SPAN : GEO_RAY_AMBIGUOUS;
}

// Re-casts of an ambiguous classification before it gives up as undetermined.
constexpr int kMaxRecasts = 1000;

int answer(int crossings)
{
    return crossings == GEO_RAY_ON_SPAN ? CAM_ON_BOUNDARY : (crossings % 2 ? CAM_INSIDE : CAM_OUTSIDE);
}

// At a vertex the ray meets two edges; each counts the hit only when it leaves the vertex
// upwards, so a ray through a vertex where the outline passes on counts once, and one where the
// outline turns back (a notch's bottom, a tooth's tip) counts twice or not at all, whichever way
// the edges are travelled. 1 when the edge leaves its end at t above the ray, else 0.
int leavesUpwards(const geo_edge* edge, double t, double tp)
{
    const bool atStart = std::fabs(t - edge->start.t) <= tp;
    geo_point d;
    if (!geo_edge_tangent_at(edge, atStart ? &edge->start : &edge->end, &d))
        return 0;
    return (atStart ? d.y : -d.y) > 0 ? 1 : 0;
}

// Whether the horizontal ray from p keeps off the box by more than ptol: behind the ray's
// start, above or below it.
bool rayMissesBox(const geo_bbox& b, const geo_point* p, double ptol)
{
    return p->x - ptol > b.xmax || p->y - ptol > b.ymax || p->y + ptol < b.ymin;
}

// Horizontal-ray crossings of the edge.
int edgeRayCrossings(const geo_edge* edge, const geo_point* p, bool boundary)
{
    if (!edge || !edge->curve || !p || !geo_point_is_finite(p))
        return GEO_RAY_AMBIGUOUS;
    const double ptol = geo_point_tolerance();
    if (rayMissesBox(edge->box, p, ptol))
        return 0;
    if (edge->type != GEO_EDGE_LINE && edge->type != GEO_EDGE_ARC)
        return geo_edge_ray_crossings_dir(edge, p, 1, 0, boundary);
    const double tp = paramTolerance(edge);
    geo_point first, last;
    // A closed edge (a full circle) passes on through its own seam.
    const bool closed = geo_edge_start_point(edge, &first) && geo_edge_end_point(edge, &last) &&
                        geo_point_dist(&first, &last) <= geo_point_tolerance();
    const geo_point ahead = {p->x + 1, p->y};
    std::unique_ptr<geo_edge, void (*)(void*)> ray(geo_edge_new_line(p, &ahead), geo_edge_free);
    geo_list* hits = geo_list_new();
    if (!ray || !hits) {
        geo_list_delete(hits);
        return GEO_RAY_AMBIGUOUS;
    }
    const double tu = paramTolerance(ray.get());
    // Hits anywhere on the carriers; the edge's own span is taken half-open below.
    int count = 0;
    if (runsAlongRay(edge, p) || geo_edge_intersect_raw(edge, ray.get(), hits) < 0)
        count = alongRay(edge, p, tp, boundary);
    else
        for (geo_list_node* n = geo_list_first(hits); n && count >= 0; n = geo_node_next(n)) {
            const auto* hit = dataOf<geo_hit>(n);
            const double t = hit->first.t;
            if (t < edge->start.t - tp || t > edge->end.t + tp)
                continue;
            // The ray's parameter is a distance: its own tolerance, not the edge's, which on a
            // short edge stands for a far longer way along the ray.
            const double u = hit->second.t;
            const bool touching = hit->order % 2 == 0;
            if (std::fabs(u) <= tu && boundary)
                count = GEO_RAY_ON_SPAN;
            else if (u > tu && touching && atSpanEnd(edge, t, tp))
                count = GEO_RAY_AMBIGUOUS; // touching here, crossing or not by the next span
            else if (u > tu && !closed && atSpanEnd(edge, t, tp))
                count += leavesUpwards(edge, t, tp); // a vertex: once where the outline passes on
            else if (u > tu)
                count += touching ? 2 : 1; // a touching hit keeps the parity
        }
    geo_list_delete_with(hits, geo_free_data);
    return count;
}

} // namespace

int cam_edge_ray_crossings(const geo_edge* edge, const geo_point* p, bool boundary)
{
    return edgeRayCrossings(edge, p, boundary);
}

int cam_edge_ray_crossings_dir(const geo_edge* edge, const geo_point* p, double c, double s, bool boundary)
{
    if (!edge || !p || !geo_point_is_finite(p))
        return GEO_RAY_AMBIGUOUS;
    const geo_bbox& b = edge->box;
    const double tol = geo_point_tolerance();
    // A ray that cannot reach the box adds nothing.
    if ((c > 0 && p->x - tol > b.xmax) || (c < 0 && p->x + tol < b.xmin) || (s > 0 && p->y - tol > b.ymax) ||
        (s < 0 && p->y + tol < b.ymin))
        return 0;
    return geo_edge_ray_crossings_dir(edge, p, c, s, boundary);
}

int cam_edge_use_ray_crossings(const cam_edge_use* use, const geo_point* p, bool boundary)
{
    return use ? edgeRayCrossings(use->edge, p, boundary) : 0;
}

int cam_edge_use_ray_crossings_dir(const cam_edge_use* use, const geo_point* p, double c, double s, bool boundary)
{
    return use ? cam_edge_ray_crossings_dir(use->edge, p, c, s, boundary) : 0;
}

int cam_contour_ray_crossings(const cam_contour* contour, const geo_point* p, bool boundary)
{
    if (!contour)
        return 0;
    // The ray meets few of a long outline's uses: their boxes are tested here, without a call
    // for each (the same test the edge's count begins with).
    const bool finite = p && geo_point_is_finite(p);
    const double ptol = geo_point_tolerance();
    return sumOfParts(contour->uses, [&](void* data) {
        const auto* use = static_cast<cam_edge_use*>(data);
        if (finite && use && use->edge && use->edge->curve && rayMissesBox(use->edge->box, p, ptol))
            return 0;
        return cam_edge_use_ray_crossings(use, p, boundary);
    });
}

int cam_contour_ray_crossings_dir(const cam_contour* contour, const geo_point* p, double c, double s, bool boundary)
{
    return contour ? sumOfParts(contour->uses,
                                [&](void* use) {
                                    return cam_edge_use_ray_crossings_dir(static_cast<cam_edge_use*>(use), p, c, s,
                                                                          boundary);
                                })
                   : 0;
}

int cam_region_ray_crossings(const cam_region* region, const geo_point* p, bool boundary)
{
    return region ? sumOfParts(region->contours,
                               [&](void* contour) {
                                   return cam_contour_ray_crossings(static_cast<cam_contour*>(contour), p, boundary);
                               })
                  : 0;
}

int cam_region_ray_crossings_dir(const cam_region* region, const geo_point* p, double c, double s, bool boundary)
{
    return region ? sumOfParts(region->contours,
                               [&](void* contour) {
                                   return cam_contour_ray_crossings_dir(static_cast<cam_contour*>(contour), p, c, s,
                                                                        boundary);
                               })
                  : 0;
}

int cam_region_classify_point(const cam_region* region, const geo_point* p)
{
    if (!region || !p || !geo_point_is_finite(p))
        return CAM_UNDETERMINED;
    int k = cam_region_ray_crossings(region, p, true);

    if (k >= GEO_RAY_ON_SPAN)
        return answer(k);
    // An ambiguous cast (through a vertex or along a span): cast again at other angles, with
    // ever finer steps, up to a number of casts no real contour needs.
    const double n = geo_numeric_tolerance();
    int casts = 0;
    for (double step = GEO_HALF_PI; step > n && casts < kMaxRecasts; step *= 0.51)
        for (double angle = step; angle < GEO_TWO_PI - n && casts++ < kMaxRecasts; angle += step) {
            k = cam_region_ray_crossings_dir(region, p, std::cos(angle), std::sin(angle), true);
            if (k >= GEO_RAY_ON_SPAN)
                return answer(k);
        }
    return CAM_UNDETERMINED;
}

int cam_contour_classify_point(const cam_contour* contour, const geo_point* p)
{
    return cam_contour_classify_point(contour, p, nullptr);
}

int cam_contour_classify_point(const cam_contour* contour, const geo_point* p, const cam_known_orientations* known)
{
    if (!contour)
        return CAM_UNDETERMINED;
    int result = CAM_UNDETERMINED;
    if (cam_contour_classify_mode) {
        result = cam_uses_classify_point(contour->uses, p);
    } else {
        // A region shell around the one contour, without taking it from its own region.
        geo_list list = {};
        geo_list_node node = {nullptr, nullptr, const_cast<cam_contour*>(contour)};
        list.first = list.last = &node;
        list.count = 1;
        cam_region shell = {&list, nullptr, 0};
        result = cam_region_classify_point(&shell, p);
    }
    return cam_contour_side_of_edges_answer(contour, result, known);
}

int cam_contour_side_of_edges_answer(const cam_contour* contour, int answer, const cam_known_orientations* known)
{
    if (answer >= CAM_ON_BOUNDARY || cam_contour_orientation(contour, known) == CAM_CCW)
        return answer;
    return answer == CAM_INSIDE ? CAM_OUTSIDE : CAM_INSIDE;
}

int cam_contour_classify_contour(const cam_contour* contour, const cam_contour* against, const geo_point* first,
                                 const cam_known_orientations* known)
{
    geo_point p;
    if (first)
        p = *first;
    else if (!cam_contour_start_point(contour, &p))
        return CAM_UNDETERMINED;
    int result = cam_contour_classify_point(against, &p, known);
    bool undetermined = result == CAM_UNDETERMINED;
    for (geo_list_node* n = geo_list_first(contour ? contour->uses : nullptr);
         n && result != CAM_INSIDE && result != CAM_OUTSIDE; n = geo_node_next(n)) {
        const auto* use = dataOf<cam_edge_use>(n);
        geo_param mid;
        if (!use->edge || !geo_edge_mid_param(use->edge, &mid) || !cam_edge_use_point_at(use, &mid, &p))
            continue;
        result = cam_contour_classify_point(against, &p, known);
        undetermined = undetermined || result == CAM_UNDETERMINED;
    }
    if (result == CAM_INSIDE || result == CAM_OUTSIDE)
        return result;
    return undetermined ? CAM_UNDETERMINED : CAM_ON_BOUNDARY;
}

int cam_regions_classify_point(const geo_list* regions, const geo_point* p)
{
    for (geo_list_node* n = geo_list_first(regions); n; n = geo_node_next(n)) {
        const int r = cam_region_classify_point(dataOf<cam_region>(n), p);
        if (r == CAM_INSIDE || r == CAM_ON_BOUNDARY)
            return r;
    }
    return CAM_OUTSIDE;
}

// --- Nesting ---------------------------------------------------------------------------

namespace {

cam_contour* loopOf(const cam_nest_candidate& candidate)
{
    return candidate.pos.use->contour;
}

// Whether the inner contour (from its start) lies inside the area the outer one bounds,
// whatever the outer one's orientation (as weighed before).
bool boundsContour(const cam_contour* outer, int outerOrientation, const cam_contour* inner, const geo_point& start)
{
    // Boxes of arcs may be a little loose: the filter leaves room.
    const double tol = cam_tolerance_scale * geo_point_tolerance();
    const geo_bbox &b = outer->box, &c = inner->box;
    if (c.xmin < b.xmin - tol || c.xmax > b.xmax + tol || c.ymin < b.ymin - tol || c.ymax > b.ymax + tol)
        return false;
    const int r = cam_contour_classify_contour(inner, outer, &start);
    return r == (outerOrientation == CAM_CCW ? CAM_INSIDE : CAM_OUTSIDE);
}

// Sets each candidate's direct-child byte: it lies inside no other candidate.
void markDirectChildren(std::vector<cam_nest_candidate>& candidates, const std::vector<int>& orientations,
                        const std::vector<geo_point>& starts)
{
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        candidates[i].direct_child = 1;
        for (std::size_t j = 0; j < candidates.size() && candidates[i].direct_child; ++j)
            if (j != i && boundsContour(loopOf(candidates[j]), orientations[j], loopOf(candidates[i]), starts[i]))
                candidates[i].direct_child = 0;
    }
}

} // namespace

geo_list* cam_regions_from_contours(geo_list* contours, geo_list* out, bool byOrientation)
{
    if (!out)
        out = geo_list_new();
    if (!out || !contours)
        return out;
    // Open contours and those of no area bound nothing: they go now. The others' orientations
    // come from the area and length the candidates were measured by, as cam_contour_orientation
    // has them (its sums are the same, and its bound on the length is no shorter): no contour
    // changes before it is made an outer contour or an island.
    std::vector<cam_nest_candidate> candidates;
    std::vector<int> orientations;
    for (const cam_nest_candidate& c : cam_contours_nesting_candidates(contours)) {
        const int orientation = !loopOf(c)->closed || cam_area_is_sliver(c.area, c.length) ? CAM_NO_ORIENTATION
                                : c.area > 0                                               ? CAM_CCW
                                                                                           : CAM_CW;
        if (orientation == CAM_NO_ORIENTATION)
            continue;
        candidates.push_back(c);
        orientations.push_back(orientation);
    }
    for (geo_list_node* n = geo_list_first(contours); n; n = geo_node_next(n)) {
        auto* c = dataOf<cam_contour>(n);
        if (std::none_of(candidates.begin(), candidates.end(),
                         [c](const cam_nest_candidate& k) { return loopOf(k) == c; }))
            cam_contour_free(c);
    }
    geo_list_clear(contours);
    // Every round takes the first candidate, the one reaching farthest right.
    while (!candidates.empty()) {
        cam_contour* outer = loopOf(candidates.front());
        const int outerOrientation = orientations.front();
        candidates.erase(candidates.begin());
        orientations.erase(orientations.begin());
        if (byOrientation && outerOrientation != CAM_CCW) {
            cam_contour_free(outer);
            continue;
        }
        cam_contour_orient(outer, outerOrientation, 1);
        std::vector<geo_point> starts(candidates.size(), geo_point{0, 0});
        for (std::size_t i = 0; i < candidates.size(); ++i)
            cam_contour_start_point(loopOf(candidates[i]), &starts[i]);
        markDirectChildren(candidates, orientations, starts);
        geo_list* members = geo_list_new();
        if (!members || !geo_list_append(members, outer)) {
            geo_list_delete(members);
            cam_contour_free(outer);
            continue;
        }
        // The islands: the candidates directly inside the outer contour (or on it).
        std::vector<bool> taken(candidates.size(), false);
        for (std::size_t i = 0; i < candidates.size(); ++i) {
            const cam_nest_candidate& c = candidates[i];
            if (c.rightmost < outer->box.xmin || !c.direct_child || (byOrientation && c.ccw))
                continue;
            const int r = cam_contour_classify_contour(loopOf(c), outer, &starts[i]);
            if (r != CAM_INSIDE && r != CAM_ON_BOUNDARY)
                continue;
            cam_contour* island = loopOf(c);
            if (!byOrientation)
                cam_contour_orient(island, orientations[i], 0);
            if (!geo_list_append(members, island))
                cam_contour_free(island);
            taken[i] = true;
        }
        for (std::size_t i = candidates.size(); i-- > 0;)
            if (taken[i]) {
                candidates.erase(candidates.begin() + static_cast<std::ptrdiff_t>(i));
                orientations.erase(orientations.begin() + static_cast<std::ptrdiff_t>(i));
            }
        cam_region* region = cam_region_new(members);
        if (!region || !geo_list_append(out, region)) {
            if (region)
                cam_region_free(region);
            else
                geo_list_delete_with(members, cam_contour_free);
        }
    }
    return out;
}

geo_list* cam_regions_from_contours_by_nesting(geo_list* contours, geo_list* out)
{
    return cam_regions_from_contours(contours, out, false);
}

namespace {

// Moves the uses at the nodes into a new contour; null when out of memory (nothing moved).
cam_contour* takeUses(cam_contour* from, const std::vector<geo_list_node*>& nodes)
{
    cam_contour* part = cam_contour_new(from->region, nullptr);
    if (!part)
        return nullptr;
    for (geo_list_node* n : nodes) {
        auto* use = dataOf<cam_edge_use>(n);
        geo_list_remove(from->uses, n);
        use->contour = nullptr;
        if (!cam_contour_push_use_deferred(part, use, 0))
            cam_edge_use_free(use);
    }
    part->flags = from->flags;
    cam_contour_update_closed(part);
    return part;
}

// How far the point lies from the line or circle the use runs along (beyond its ends too);
// infinite for other edges.
double carrierDistance(const cam_edge_use* use, const geo_point& p)
{
    const geo_edge* edge = use->edge;
    geo_point a, b;
    if (edge->type == GEO_EDGE_ARC) {
        double radius = 0;
        if (geo_edge_arc_center(edge, &a) && geo_edge_arc_radius(edge, &radius))
            return std::fabs(geo_point_dist(&a, &p) - radius);
    } else if (edge->type == GEO_EDGE_LINE && cam_edge_use_start_point(use, &a) && cam_edge_use_end_point(use, &b) &&
               !geo_point_equal(&a, &b)) {
        geo_point foot;
        geo_point_project_segment(&a, &b, &p, &foot);
        return geo_point_dist(&foot, &p);
    }
    return std::numeric_limits<double>::infinity();
}

// Whether the point lies on the curves of both uses meeting at a joint, within the point
// tolerance, where those are two curves: the middle of the one lies off the other's curve.
bool onBothCurves(const cam_edge_use* before, const cam_edge_use* after, const geo_point& p)
{
    const double tol = geo_point_tolerance();
    geo_point middle;
    return cam_edge_use_mid_point(after, &middle) && carrierDistance(before, middle) > tol &&
           carrierDistance(before, p) <= tol && carrierDistance(after, p) <= tol;
}

// A closed contour's uses and the points where each ends, in the contour's order.
struct ContourJoints {
    std::vector<geo_list_node*> uses;
    std::vector<geo_point> ends;

    explicit ContourJoints(const cam_contour* c)
    {
        uses.reserve(static_cast<size_t>(geo_list_count(c->uses)));
        ends.reserve(uses.capacity());
        for (geo_list_node* u = geo_list_first(c->uses); u; u = geo_node_next(u)) {
            geo_point p = {0, 0};
            cam_edge_use_end_point(dataOf<cam_edge_use>(u), &p);
            uses.push_back(u);
            ends.push_back(p);
        }
    }
    cam_edge_use* use(size_t k) const { return dataOf<cam_edge_use>(uses[k % uses.size()]); }
};

// The first two joints i < j at one point, with at least two uses on either side of them; none
// where the contour passes through no point twice. Joints apart within the point tolerance are one
// point; farther apart within tol, where each, and the point halfway, lies on the two curves
// meeting at the other (a tangent touch found as two crossings a little apart; two curves crossing
// at both joints part between them).
std::optional<std::pair<size_t, size_t>> repeatedJoint(const ContourJoints& joints, double tol)
{
    const std::vector<geo_point>& ends = joints.ends;
    const size_t m = ends.size();
    // The joints' abscissas with their indices, sorted by the abscissas.
    std::vector<std::pair<double, size_t>> order(m);
    for (size_t k = 0; k < m; ++k)
        order[k] = {ends[k].x, k};
    std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (size_t a = 0; a < m; ++a)
        for (size_t b = a + 1; b < m && order[b].first - order[a].first <= tol; ++b) {
            const size_t i = std::min(order[a].second, order[b].second),
                         j = std::max(order[a].second, order[b].second);
            if (j - i < 2 || m - (j - i) < 2 || geo_point_dist(&ends[i], &ends[j]) > tol)
                continue;
            if (!geo_point_equal(&ends[i], &ends[j])) {
                const geo_point halfway = {(ends[i].x + ends[j].x) / 2, (ends[i].y + ends[j].y) / 2};
                if (!onBothCurves(joints.use(i), joints.use(i + 1), ends[j]) ||
                    !onBothCurves(joints.use(j), joints.use(j + 1), ends[i]) ||
                    !onBothCurves(joints.use(i), joints.use(i + 1), halfway))
                    continue;
            }
            return std::make_pair(i, j);
        }
    return std::nullopt;
}

} // namespace

bool cam_contour_passes_twice(const cam_contour* contour, double tol)
{
    return contour->closed && repeatedJoint(ContourJoints(contour), tol);
}

void cam_contours_split_at_repeated_joints(geo_list* contours, double tol)
{
    for (geo_list_node* n = geo_list_first(contours); n; n = geo_node_next(n)) {
        auto* c = dataOf<cam_contour>(n);
        if (!c->closed)
            continue;
        for (;;) {
            const ContourJoints joints(c);
            const auto found = repeatedJoint(joints, tol);
            if (!found)
                break;
            const auto [i, j] = *found;
            // Each part is closed where its ends meet halfway.
            if (!geo_point_equal(&joints.ends[i], &joints.ends[j])) {
                cam_edge_uses_meet(joints.use(j), joints.use(i + 1));
                cam_edge_uses_meet(joints.use(i), joints.use(j + 1));
            }
            cam_contour* part =
                takeUses(c, std::vector<geo_list_node*>(joints.uses.begin() + static_cast<std::ptrdiff_t>(i + 1),
                                                        joints.uses.begin() + static_cast<std::ptrdiff_t>(j + 1)));
            if (!part || !geo_list_append(contours, part)) {
                cam_contour_free(part);
                return;
            }
            cam_contour_update_closed(c);
            cam_contour_update_bbox(c);
        }
    }
}

geo_list* cam_regions_from_edges(geo_list* edges, const geo_edge* firstEdge, double gap, geo_list* out,
                                 const cam_edge_direction& backward)
{
    geo_list* contours = cam_contours_from_edge_soup(nullptr, edges, firstEdge, false, gap, backward);
    if (!contours)
        return nullptr;
    cam_contours_split_at_repeated_joints(contours, geo_point_tolerance());
    out = cam_regions_from_contours_by_nesting(contours, out);
    geo_list_delete(contours);
    return out;
}
