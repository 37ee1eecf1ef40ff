#include "geometry/cam/strategy/ContourPasses.h"

#include "geometry/cam/boolean/Boolean.h"
#include "geometry/cam/classify/Classify.h"
#include "geometry/cam/model/ContourCuts.h"
#include "geometry/cam/model/ContourEdits.h"
#include "geometry/cam/model/ContourQueries.h"
#include "geometry/cam/model/ContourUses.h"
#include "geometry/cam/model/NodeData.h"
#include "geometry/cam/offset/Offset.h"
#include "geometry/cam/pocket/PocketTree.h"
#include "geometry/cam/offset/RegionLists.h"
#include "geometry/cam/offset/RenestOffset.h"
#include "geometry/cam/model/UseHelpers.h"
#include "geometry/kernel/Tolerance.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

namespace {

// Offsets every region of the list by d into out; false when an offset fails.
bool offsetEach(const geo_list* regions, double d, geo_list* out)
{
    for (geo_list_node* n = geo_list_first(regions); n; n = geo_node_next(n))
        if (cam_region_offset(dataOf<cam_region>(n), d, out) != CAM_OK)
            return false;
    return true;
}

// Offset runs whose ends lie within this many point tolerances still close into one contour.
constexpr double kJointGapFactor = 100;

geo_point referencePoint(const cam_region* region)
{
    geo_point p = {0, 0};
    cam_contour_start_point(cam_region_outer(region), &p);
    return p;
}

// The areas in cutting order: the leftmost first, then each time the nearest to the last.
std::vector<const cam_region*> nearestFirst(const geo_list* areas)
{
    std::vector<const cam_region*> left;
    for (geo_list_node* n = geo_list_first(areas); n; n = geo_node_next(n))
        left.push_back(dataOf<cam_region>(n));
    std::vector<const cam_region*> order;
    while (!left.empty()) {
        size_t best = 0;
        double bestKey = std::numeric_limits<double>::infinity();
        for (size_t i = 0; i < left.size(); ++i) {
            const geo_point p = referencePoint(left[i]);
            geo_point q;
            const double key = order.empty() ? p.x : (q = referencePoint(order.back()), geo_point_dist(&p, &q));
            if (key < bestKey) {
                bestKey = key;
                best = i;
            }
        }
        order.push_back(left[best]);
        left.erase(left.begin() + static_cast<long>(best));
    }
    return order;
}

void markOrigin(cam_contour* contour, std::uint32_t origin)
{
    for (geo_list_node* n = geo_list_first(contour->uses); n; n = geo_node_next(n))
        dataOf<cam_edge_use>(n)->flags = (dataOf<cam_edge_use>(n)->flags & ~kOrigins) | origin;
}

bool isIslandRun(const cam_contour* run)
{
    return (run->flags & kOrigins) == CAM_USE_ISLAND;
}

// The runs of one origin of a closed contour; when the contour starts inside a run, that run's
// two ends are one run again.
geo_list* runsOf(const cam_contour* contour)
{
    geo_list* runs = cam_contour_split_by_origin(contour);
    if (!runs || geo_list_count(runs) < 2)
        return runs;
    auto* first = static_cast<cam_contour*>(geo_list_first_data(runs));
    auto* last = static_cast<cam_contour*>(geo_list_last_data(runs));
    if ((first->flags & kOrigins) != (last->flags & kOrigins))
        return runs;
    cam_contour_append(last, first);
    cam_contour_free(first);
    geo_list_remove_first(runs);
    geo_list_remove_last(runs);
    if (!(geo_list_count(runs) ? geo_list_insert_before(runs, geo_list_first(runs), last) : geo_list_append(runs, last))) {
        cam_contour_free(last);
        geo_list_delete_with(runs, cam_contour_free);
        return nullptr;
    }
    return runs;
}

// One run of a rest area's contour offset on its side, the walls into the area and the
// opening's outline out of it: where the smaller tool's centre runs.
struct OffsetRun {
    cam_contour* contour;
    bool island;
};

struct OffsetRuns {
    std::vector<OffsetRun> runs;
    OffsetRuns() = default;
    OffsetRuns(const OffsetRuns&) = delete;
    OffsetRuns& operator=(const OffsetRuns&) = delete;
    ~OffsetRuns()
    {
        for (OffsetRun& run : runs)
            cam_contour_free(run.contour);
    }
};

// The walls offset inwards by p, the opening's outline outwards; false when an offset fails.
// *lost is set when a wall's offset came out empty: joining the runs round it would let the
// tool through that wall.
bool offsetRuns(const geo_list* runs, double p, OffsetRuns& out, bool* lost)
{
    for (geo_list_node* n = geo_list_first(runs); n; n = geo_node_next(n)) {
        const bool island = isIslandRun(dataOf<cam_contour>(n));
        geo_list* pieces = geo_list_new();
        bool ok = pieces && cam_contour_offset_side(dataOf<cam_contour>(n), island ? p : -p, nullptr, pieces) == CAM_OK;
        *lost = *lost || (ok && !island && !geo_list_count(pieces));
        while (geo_list_count(pieces)) {
            auto* piece = static_cast<cam_contour*>(geo_list_first_data(pieces));
            geo_list_remove_first(pieces);
            if (!geo_list_count(piece->uses)) {
                cam_contour_free(piece);
                continue;
            }
            markOrigin(piece, island ? CAM_USE_ISLAND : CAM_USE_BOUNDARY);
            out.runs.push_back({piece, island});
        }
        geo_list_delete(pieces);
        if (!ok)
            return false;
    }
    return true;
}

// Where the ray from p along dir, up to the length, first meets the contour beyond p.
bool firstHit(const cam_contour* contour, const geo_point& p, const geo_point& dir, double length,
              cam_contour_pos* pos, geo_point* at)
{
    geo_point unit, end;
    if (!geo_vec_normalize(&dir, &unit))
        return false;
    geo_line_point_along(&p, &unit, length, &end);
    return cam_contour_segment_hit(contour, &p, &end, geo_point_tolerance(), pos, at);
}

bool addConnector(cam_contour* contour, geo_edge* edge, bool front, std::uint32_t origin)
{
    cam_edge_use* use = cam_contour_push_edge(contour, edge, front ? 1 : 0);
    if (use)
        use->flags = origin;
    return use != nullptr;
}

double diagonal(const geo_bbox& a, const geo_bbox& b)
{
    geo_bbox box;
    geo_bbox_union(&a, &b, &box);
    return std::hypot(box.xmax - box.xmin, box.ymax - box.ymin);
}

// Halvings that bring a horn's cut near the joint gap's width.
constexpr int kHornHalvings = 4;

// Where run b turns back along run a at their joint (an opening's outline meeting a wall
// tangentially, as a fillet of the opening does), the two leave a horn whose sides stay within
// the point tolerance of each other over a stretch: a boolean clipping the region then cuts one
// side there and not the other, and the outline no longer closes. The horn is cut off where its
// sides stand the joint gap apart (a cut no longer than a boolean's tiny edges would be lost),
// by a wall's line from a to b; the tool centre loses less than that width of the rest area
// there. False when out of memory.
bool cutHorn(OffsetRun& a, OffsetRun& b, const geo_point& ta, const geo_point& tb)
{
    const double width = kJointGapFactor * geo_point_tolerance();
    geo_point start, ua, ub;
    if (!geo_vec_normalize(&ta, &ua) || !geo_vec_normalize(&tb, &ub) || geo_vec_dot(&ua, &ub) >= 0 ||
        !cam_contour_start_point(b.contour, &start))
        return true;
    struct Across {
        cam_contour_pos onA, onB;
        geo_point a, b;
    };
    // The horn's sides at a distance along b from the joint; false when a's nearest point lies
    // off the joint (no horn).
    const auto across = [&](double along, Across* at) {
        geo_point ahead;
        geo_line_point_along(&start, &ub, along, &ahead);
        return cam_contour_nearest_point(b.contour, &ahead, &at->onB, &at->b) &&
               cam_contour_nearest_point(a.contour, &at->b, &at->onA, &at->a) &&
               geo_point_dist(&at->a, &start) <= 2 * along + width;
    };
    Across at;
    if (!across(width, &at) || geo_point_dist(&at.a, &at.b) >= width / 2) // the sides part at an angle
        return true;
    // The sides part quadratically: doubled along b until they stand the width apart, then
    // halved back to it.
    const double limit = std::min(cam_contour_length(a.contour), cam_contour_length(b.contour)) / 2;
    double near = width, far = 2 * width;
    for (; far <= limit; near = far, far *= 2) {
        if (!across(far, &at))
            return true;
        if (geo_point_dist(&at.a, &at.b) >= width)
            break;
    }
    if (far > limit)
        return true;
    for (int i = 0; i < kHornHalvings; ++i) {
        const double mid = (near + far) / 2;
        Across m;
        if (!across(mid, &m))
            break;
        if (geo_point_dist(&m.a, &m.b) >= width)
            far = mid, at = m;
        else
            near = mid;
    }
    cam_contour_trim(a.contour, nullptr, nullptr, at.onA.use, &at.onA.param);
    cam_contour_trim(b.contour, at.onB.use, &at.onB.param, nullptr, nullptr);
    return addConnector(b.contour, geo_edge_new_line(&at.a, &at.b), true, CAM_USE_BOUNDARY);
}

// Joins run b after run a. Where they do not meet, the wall's side is carried on to the
// opening's: after an opening run, a line back from b's start along its tangent to where it
// meets a (cut back there), else an arc from a's end arriving along b; after a wall run, a line
// on from a's end along its tangent to where it meets b (cut to start there), else an arc
// leaving a's end along it. A horn where b turns back along a is cut off first. False when out
// of memory.
bool joinRuns(OffsetRun& a, OffsetRun& b)
{
    geo_point end, start, ta, tb, at;
    const auto joint = [&] {
        return cam_contour_end_point(a.contour, &end) && cam_contour_start_point(b.contour, &start) &&
               cam_edge_use_end_tangent(cam_contour_last_use(a.contour), &ta) &&
               cam_edge_use_start_tangent(cam_contour_first_use(b.contour), &tb);
    };
    if (!joint())
        return true;
    if (geo_point_dist(&end, &start) <= kJointGapFactor * geo_point_tolerance()) {
        if (!cutHorn(a, b, ta, tb))
            return false;
        if (!joint())
            return true;
    }
    if (geo_point_equal(&end, &start))
        return true;
    const double reach = diagonal(a.contour->box, b.contour->box);
    cam_contour_pos pos;
    if (a.island) {
        const std::uint32_t origin = b.island ? CAM_USE_ISLAND : CAM_USE_BOUNDARY;
        const geo_point back = {-tb.x, -tb.y};
        if (firstHit(a.contour, start, back, reach, &pos, &at)) {
            cam_contour_trim(a.contour, nullptr, nullptr, pos.use, &pos.param);
            return addConnector(b.contour, geo_edge_new_line(&at, &start), true, origin);
        }
        geo_edge* arc = geo_edge_new_arc_end_tangent(&end, &start, &tb);
        return addConnector(b.contour, arc ? arc : geo_edge_new_line(&end, &start), true, origin);
    }
    if (firstHit(b.contour, end, ta, reach, &pos, &at)) {
        cam_contour_trim(b.contour, pos.use, &pos.param, nullptr, nullptr);
        return addConnector(a.contour, geo_edge_new_line(&end, &at), false, CAM_USE_BOUNDARY);
    }
    geo_edge* arc = geo_edge_new_arc_start_tangent(&end, &ta, &start);
    return addConnector(a.contour, arc ? arc : geo_edge_new_line(&end, &start), false, CAM_USE_BOUNDARY);
}

// Closes the joined runs into one contour where its gaps are small; false when out of memory.
bool closeRuns(OffsetRuns& offset, const cam_contour* from, geo_list* out)
{
    for (size_t i = 0; i < offset.runs.size(); ++i)
        if (!joinRuns(offset.runs[i], offset.runs[(i + 1) % offset.runs.size()]))
            return false;
    cam_contour* joined = offset.runs.front().contour;
    for (size_t i = 1; i < offset.runs.size(); ++i)
        cam_contour_append(joined, offset.runs[i].contour);
    geo_point start, end;
    const double gap = kJointGapFactor * geo_point_tolerance();
    if (cam_contour_start_point(joined, &start) && cam_contour_end_point(joined, &end) &&
        geo_point_dist(&start, &end) <= gap && cam_contour_is_connected(joined, gap)) {
        joined->closed = 1;
        // The runs' own joints were closed; the joints between them are new.
        joined->flags &= ~std::uint32_t{CAM_CONTOUR_JOINTS_CLOSED};
        cam_contour_close_joints(joined, gap);
    }
    cam_contour_update_closed(joined);
    cam_contour_update_bbox(joined);
    joined->flags = from->flags;
    joined->source = from->source;
    if (!geo_list_append(out, joined))
        return false;
    offset.runs.front().contour = nullptr;
    return true;
}

// The contour offset run by run (walls inwards by p, the opening outwards) into out: one
// contour, or the loops of a contour of one origin. False when out of memory or an offset fails.
bool offsetPiecewise(const cam_contour* contour, double p, geo_list* out)
{
    geo_list* runs = runsOf(contour);
    if (!runs)
        return false;
    // The contour offset whole, as a wall or as the opening's outline.
    const auto offsetWhole = [&](const cam_contour* whole, bool island) {
        const int before = geo_list_count(out);
        const bool done = cam_contour_offset(whole, island ? p : -p, out) == CAM_OK;
        geo_list_node* n = geo_list_first(out);
        for (int i = 0; n && i < before; ++i)
            n = geo_node_next(n);
        for (; n; n = geo_node_next(n)) {
            markOrigin(dataOf<cam_contour>(n), island ? CAM_USE_ISLAND : CAM_USE_BOUNDARY);
            dataOf<cam_contour>(n)->flags = contour->flags;
            dataOf<cam_contour>(n)->source = contour->source;
        }
        return done;
    };
    bool ok = true;
    if (geo_list_count(runs) == 1) {
        auto* run = static_cast<cam_contour*>(geo_list_first_data(runs));
        ok = offsetWhole(run, isIslandRun(run));
    } else if (geo_list_count(runs) > 1) {
        OffsetRuns offset;
        bool lost = false;
        ok = offsetRuns(runs, p, offset, &lost);
        // Without a wall's offset the whole contour is taken as wall: the small tool then keeps
        // off the opening's outline too, which leaves a little uncut but never cuts a wall.
        if (ok && lost)
            ok = offsetWhole(contour, false);
        else
            ok = ok && (offset.runs.empty() || closeRuns(offset, contour, out));
    }
    geo_list_delete_with(runs, cam_contour_free);
    return ok;
}

// Regions where the smaller tool's centre runs to cut one rest area, appended to out, each
// remembered with the area; false when out of memory or an offset fails. The contours are
// combined as an offset's loops are: where walls stand nearer than twice the pass offset their
// offsets cross, and what lies on the wrong side of either is dropped.
bool offsetRestArea(const cam_region* area, double p, geo_list* out, std::vector<const cam_region*>& areaOf)
{
    geo_list* contours = geo_list_new();
    bool ok = contours != nullptr;
    for (geo_list_node* n = geo_list_first(area->contours); n && ok; n = geo_node_next(n))
        ok = offsetPiecewise(dataOf<cam_contour>(n), p, contours);
    // Where the area is narrower than the small tool, the offset runs joined into one contour
    // cross each other, which no region can hold: the tool centre then keeps the pass offset
    // from the opening's outline too, and the area's tips the tool cannot enter stay.
    bool crossing = false;
    for (geo_list_node* n = geo_list_first(contours); n && ok && !crossing; n = geo_node_next(n))
        crossing = cam_contours_cross({dataOf<cam_contour>(n)});
    if (crossing)
        ok = cam_region_offset(area, -p, out) == CAM_OK;
    else
        ok = ok && cam_region_offset_combine(contours, true, out, nullptr) != nullptr;
    geo_list_delete_with(contours, cam_contour_free);
    areaOf.resize(static_cast<size_t>(geo_list_count(out)), area);
    return ok;
}

double areaOf(const geo_list* regions)
{
    double area = 0;
    for (geo_list_node* n = geo_list_first(regions); n; n = geo_node_next(n))
        area += cam_region_area(dataOf<cam_region>(n));
    return area;
}

// Whether the opening covers a point inside one of the region's islands: it lies within the
// region, so its growing lost that island.
bool coversAnIsland(const geo_list* opening, const cam_region* region)
{
    for (geo_list_node* n = geo_list_second(region->contours); n; n = geo_node_next(n)) {
        geo_point inside;
        if (cam_contour_interior_point(dataOf<cam_contour>(n), &inside) &&
            cam_regions_classify_point(opening, &inside) == CAM_INSIDE)
            return true;
    }
    return false;
}

// cam_region_rest_areas, saying why it failed: CAM_OUT_OF_MEMORY, or CAM_OFFSET_FAILED where
// an offset fails, the opening does not cover the tool centre's region or covers an island.
// Growing that region back can go wrong where two arcs about island corners shrink to the two
// points where they meet (two island corners nearer each other than the tool): the opening
// then loses its outline, and the whole region would pass for rest, or an island's loop, and
// the rest beside the island would pass for cut.
int restAreas(const cam_region* region, double radius, geo_list* out)
{
    const double r = std::fabs(radius);
    cam_owned_regions inner, grown;
    if (!inner.list || !grown.list)
        return CAM_OUT_OF_MEMORY;
    if (cam_region_offset(region, -r, inner.list) != CAM_OK || !offsetEach(inner.list, r, grown.list))
        return CAM_OFFSET_FAILED;
    geo_list* opening = cam_regions_union_all(grown.list, nullptr);
    if (opening &&
        (areaOf(opening) < areaOf(inner.list) - r * geo_point_tolerance() || coversAnIsland(opening, region))) {
        geo_list_delete_with(opening, cam_region_free);
        return CAM_OFFSET_FAILED;
    }
    bool ok = opening != nullptr;
    // The outer wall minus the islands as areas of their own: an island that touches the wall
    // notches it rather than leaving a slit of no width between them.
    cam_region* walls = ok && opening ? cam_region_of_contour_copy(cam_region_outer(region), true) : nullptr;
    ok = walls != nullptr;
    const int before = geo_list_count(out);
    if (ok) {
        for (geo_list_node* n = geo_list_first(opening); n; n = geo_node_next(n))
            cam_region_mark_island(dataOf<cam_region>(n));
        for (geo_list_node* n = geo_list_second(region->contours); n && ok; n = geo_node_next(n)) {
            cam_region* island = cam_region_of_contour_copy(dataOf<cam_contour>(n), true);
            ok = island && geo_list_append(opening, island);
            if (island && !ok)
                cam_region_free(island);
        }
    }
    if (ok) {
        cam_region_mark_boundary(walls);
        for (geo_list_node* n = geo_list_first(opening); n; n = geo_node_next(n))
            if (!(cam_contour_first_use(cam_region_outer(dataOf<cam_region>(n)))->flags & CAM_USE_ISLAND))
                cam_region_mark_boundary(dataOf<cam_region>(n));
        ok = cam_region_subtract_list(walls, opening, out) != nullptr;
    }
    cam_region_free(walls);
    geo_list_delete_with(opening, cam_region_free);
    // Slivers along the walls where the opening meets them are no rest areas.
    geo_list_node* n = geo_list_first(out);
    for (int i = 0; n && i < before; ++i)
        n = geo_node_next(n);
    while (n) {
        geo_list_node* next = geo_node_next(n);
        if (cam_region_area(dataOf<cam_region>(n)) <= r * geo_point_tolerance()) {
            cam_region_free(geo_node_data(n));
            geo_list_remove(out, n);
        }
        n = next;
    }
    return ok ? int{CAM_OK} : int{CAM_OUT_OF_MEMORY};
}

} // namespace

geo_list* cam_region_rest_areas(const cam_region* region, double radius, geo_list* out, int* result)
{
    int made = CAM_OK;
    if (!out && !(out = geo_list_new()))
        made = CAM_OUT_OF_MEMORY;
    else if (!std::isfinite(radius))
        made = CAM_BAD_PARAMETERS;
    else if (region && std::fabs(radius) > geo_point_tolerance())
        made = restAreas(region, radius, out);
    if (result)
        *result = made;
    return made == CAM_OK ? out : nullptr;
}

int cam_passes_regions(const geo_list* rest_areas, double pass_offset, geo_list* out)
{
    if (!out || !std::isfinite(pass_offset))
        return CAM_BAD_PARAMETERS;
    const double p = std::fabs(pass_offset);
    cam_owned_regions centres;
    std::vector<const cam_region*> areaOf;
    if (!centres.list)
        return CAM_OUT_OF_MEMORY;
    for (const cam_region* area : nearestFirst(rest_areas))
        if (!offsetRestArea(area, p, centres.list, areaOf))
            return CAM_OFFSET_FAILED;
    // Where another area lies within the small tool's reach, its own pocket cuts it: the tool
    // centre of this one keeps out of it, so the two are not cut twice.
    size_t i = 0;
    for (geo_list_node* q = geo_list_first(centres.list); q; q = geo_node_next(q), ++i) {
        const cam_region* centre = dataOf<cam_region>(q);
        std::vector<const cam_region*> others;
        size_t j = 0;
        for (geo_list_node* o = geo_list_first(centres.list); o; o = geo_node_next(o), ++j)
            if (areaOf[j] != areaOf[i] && std::find(others.begin(), others.end(), areaOf[j]) == others.end() &&
                geo_bbox_overlap(&cam_region_outer(dataOf<cam_region>(o))->box, &cam_region_outer(centre)->box))
                others.push_back(areaOf[j]);
        geo_list* neighbours = geo_list_new();
        bool ok = neighbours != nullptr;
        for (const cam_region* other : others)
            ok = ok && geo_list_append(neighbours, const_cast<cam_region*>(other)) != nullptr;
        ok = ok && cam_region_subtract_list(centre, neighbours, out) != nullptr;
        geo_list_delete(neighbours);
        if (!ok)
            return CAM_OUT_OF_MEMORY;
    }
    return CAM_OK;
}

int cam_passes_emit(const geo_list* rest_areas, const geo_list* safe_areas, const cam_pocket_params* params,
                    cam_move_list* moves)
{
    if (!params || !moves || !safe_areas || !std::isfinite(params->pass_offset) ||
        !std::isfinite(params->pass_stepover))
        return CAM_BAD_PARAMETERS;
    const double p = std::fabs(params->pass_offset);
    const double s = cam_pocket_stepover(params->pass_stepover, params->pass_offset);
    cam_owned_regions passes, pockets;
    if (!passes.list || !pockets.list)
        return CAM_OUT_OF_MEMORY;
    int result = cam_passes_regions(rest_areas, params->pass_offset, passes.list);
    if (result != CAM_OK)
        return result;
    // A pass region is built from its rest area alone: the opening's outline offset outwards can
    // bring it within the pass offset of an island or wall the area does not hold, or of the
    // area's own walls where the outline meets them. Where the small tool's centre may stand is
    // the material's inward offset by the pass offset, so the regions are clipped to it.
    for (geo_list_node* q = geo_list_first(passes.list); q; q = geo_node_next(q))
        for (geo_list_node* a = geo_list_first(safe_areas); a; a = geo_node_next(a))
            if (geo_bbox_overlap(&cam_region_outer(dataOf<cam_region>(q))->box,
                                 &cam_region_outer(dataOf<cam_region>(a))->box) &&
                !cam_region_intersect(dataOf<cam_region>(q), dataOf<cam_region>(a), pockets.list))
                return CAM_OUT_OF_MEMORY;
    result = CAM_NO_CUT_REGION;
    for (geo_list_node* q = geo_list_first(pockets.list); q; q = geo_node_next(q)) {
        const auto* pocket = dataOf<cam_region>(q);
        cam_pocket_node* tree = cam_pocket_tree_build(pocket, params->pass_stepover, params->pass_offset, nullptr,
                                                      false, params->radius_limit, &result);
        if (!tree)
            return result;
        result = cam_pocket_emit(tree, s, params->radius_limit ? p : s, pocket, moves, CAM_POCKET_ANY_WAY, p);
        cam_pocket_node_free(tree);
        if (result <= 0)
            return result;
    }
    cam_moves_finish(moves);
    return result;
}
