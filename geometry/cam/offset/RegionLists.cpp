#include "geometry/cam/offset/RegionLists.h"

#include "geometry/cam/boolean/Boolean.h"
#include "geometry/cam/classify/Classify.h"
#include "geometry/cam/classify/EdgeLists.h"
#include "geometry/cam/model/ContourQueries.h"
#include "geometry/cam/model/ContourUses.h"
#include "geometry/cam/model/NodeData.h"
#include "geometry/cam/classify/EdgeChaining.h"
#include "geometry/cam/offset/Offset.h"
#include "geometry/cam/model/ReturnCodes.h"
#include "geometry/kernel/Edge.h"
#include "geometry/kernel/EdgeOperations.h"
#include "geometry/kernel/Tolerance.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

cam_region* regionAt(const geo_list_node* node)
{
    return static_cast<cam_region*>(geo_node_data(node));
}

// Replaces the regions of work by their differences with the region, gathered in scratch (left
// empty); false when out of memory.
bool subtractFrom(geo_list* work, const cam_region* region, geo_list* scratch)
{
    bool ok = true;
    for (geo_list_node* n = geo_list_first(work); n && ok; n = geo_node_next(n))
        ok = cam_region_subtract(regionAt(n), region, scratch) != nullptr;
    geo_list_for_each(work, cam_region_free);
    geo_list_clear(work);
    geo_list_splice(work, scratch);
    return ok;
}

} // namespace

cam_owned_regions::~cam_owned_regions()
{
    geo_list_delete_with(list, cam_region_free);
}

void cam_owned_regions::clear()
{
    geo_list_for_each(list, cam_region_free);
    geo_list_clear(list);
}

int cam_region_check(const cam_region* region)
{
    if (!region || !geo_list_count(region->contours))
        return CAM_OFFSET_FAILED;
    // Before the joints are weighed: beyond the resolution they cannot meet.
    if (!cam_region_resolved(region, 0))
        return CAM_COORDINATES_TOO_LARGE;
    for (geo_list_node* n = geo_list_first(region->contours); n; n = geo_node_next(n))
        if (!cam_contour_update_closed(static_cast<cam_contour*>(geo_node_data(n))))
            return CAM_OFFSET_FAILED;
    // The offset by nothing runs every check of the offset and copies the contours.
    cam_owned_regions copy;
    return copy.list ? cam_region_offset(region, 0, copy.list) : CAM_OUT_OF_MEMORY;
}

geo_list* cam_edges_copy(const geo_list* edges)
{
    geo_list* copy = geo_list_new();
    for (geo_list_node* n = geo_list_first(edges); n && copy; n = geo_node_next(n)) {
        geo_edge* edge = geo_edge_copy(static_cast<const geo_edge*>(geo_node_data(n)));
        if (!edge || !geo_list_append(copy, edge)) {
            geo_edge_free(edge);
            geo_list_delete_with(copy, geo_edge_free);
            copy = nullptr;
        }
    }
    return copy;
}

geo_list* cam_region_subtract_list(const cam_region* region, const geo_list* regions, geo_list* out)
{
    if (!out && !(out = geo_list_new()))
        return nullptr;
    geo_list* work = geo_list_new();
    cam_region* copy = cam_region_copy(region);
    if (!work || !copy || !geo_list_append(work, copy)) {
        cam_region_free(copy);
        geo_list_delete(work);
        return nullptr;
    }
    geo_list* scratch = geo_list_new();
    bool ok = scratch != nullptr;
    for (geo_list_node* n = geo_list_first(regions); n && ok && geo_list_count(work); n = geo_node_next(n))
        ok = subtractFrom(work, regionAt(n), scratch);
    geo_list_splice(out, work);
    geo_list_delete(work);
    geo_list_delete(scratch);
    return ok ? out : nullptr;
}

geo_list* cam_region_subtract_union(const cam_region* region, const geo_list* regions, geo_list* out)
{
    geo_list* copies = geo_list_new();
    bool ok = copies != nullptr;
    for (geo_list_node* n = geo_list_first(regions); n && ok; n = geo_node_next(n)) {
        cam_region* copy = cam_region_copy(regionAt(n));
        ok = copy && geo_list_append(copies, copy);
        if (!ok)
            cam_region_free(copy);
    }
    geo_list* merged = ok ? cam_regions_union_all(copies, nullptr) : nullptr;
    geo_list* result = merged ? cam_region_subtract_list(region, merged, out) : nullptr;
    geo_list_delete_with(merged, cam_region_free);
    geo_list_delete_with(copies, cam_region_free);
    return result;
}

bool cam_regions_subtract_region(const cam_region* region, geo_list* scratch, geo_list* list)
{
    return list && scratch && !geo_list_count(scratch) && subtractFrom(list, region, scratch);
}

int cam_regions_minus_keepout(geo_list* regions, const geo_list* keepout_edges, double distance, double gap,
                              geo_list* out)
{
    if (!out)
        return CAM_OUT_OF_MEMORY;
    if (!geo_list_count(keepout_edges)) {
        geo_list_splice(out, regions);
        return CAM_OK;
    }
    // A keep-out area that cannot be grown answers as a failure to make it: 0.
    if (!std::isfinite(distance))
        return CAM_OUT_OF_MEMORY;
    geo_list* edges = cam_edges_copy(keepout_edges);
    geo_list* areas = edges ? cam_regions_from_edges(edges, nullptr, gap, nullptr) : nullptr;
    geo_list_delete_with(edges, geo_edge_free);
    geo_list* grown = areas ? geo_list_new() : nullptr;
    int result = grown ? CAM_OK : CAM_OUT_OF_MEMORY;
    for (geo_list_node* n = geo_list_first(areas); n && result == CAM_OK; n = geo_node_next(n))
        result = cam_region_offset(regionAt(n), std::fabs(distance), grown) == CAM_OK ? CAM_OK : CAM_OUT_OF_MEMORY;
    for (geo_list_node* n = geo_list_first(grown); n; n = geo_node_next(n))
        cam_region_mark_boundary(regionAt(n));
    while (result == CAM_OK && geo_list_count(regions)) {
        cam_region* region = regionAt(geo_list_first(regions));
        if (!cam_region_subtract_union(region, grown, out)) {
            result = CAM_OUT_OF_MEMORY;
            break;
        }
        geo_list_remove_first(regions);
        cam_region_free(region);
    }
    geo_list_delete_with(areas, cam_region_free);
    geo_list_delete_with(grown, cam_region_free);
    return result;
}

namespace {

// Room for the roundings of a loop's measures, and for the joints of a convex loop that run on
// straight within a rounding of a turn the other way.
constexpr double kMeasureRoom = 1e-6;

// The reader of one loop's edges in its walk: the rays and the boxes of the loops.
class LoopReader final : public cam_edge_reader {
public:
    LoopReader(cam_ray_casts& casts, const std::vector<geo_bbox>& boxes, std::vector<char>& keepsOff)
        : casts_(casts), boxes_(boxes), keepsOff_(keepsOff)
    {
    }
    void read(const geo_edge* edge) override
    {
        casts_.read(edge);
        const double tol = geo_point_tolerance();
        for (size_t k = 0; k < boxes_.size(); ++k)
            if (keepsOff_[k])
                keepsOff_[k] = edge && !geo_bbox_overlap_with(&edge->box, &boxes_[k], tol);
    }

private:
    cam_ray_casts& casts_;
    const std::vector<geo_bbox>& boxes_;
    std::vector<char>& keepsOff_;
};

// Whether the candidate's loop, from its probe point on, classifies as one of the two results
// against the contour (of the orientation known when the list has it). A cast made as the
// contour was measured answers where it shows the point inside or outside.
bool probeClassifiesAs(const cam_nest_candidate& candidate, const cam_contour* against, int a, int b,
                       const cam_loop_walks& walks, const cam_known_orientations* known = nullptr)
{
    const cam_contour* loop = candidate.pos.use->contour;
    const int edgesAnswer = walks.answer(loop, against);
    if (edgesAnswer == CAM_INSIDE || edgesAnswer == CAM_OUTSIDE) {
        const int r = cam_contour_side_of_edges_answer(against, edgesAnswer, known);
        return r == a || r == b;
    }
    geo_point p;
    if (!cam_contour_probe_point(loop, &p, nullptr))
        return false;
    const int r = cam_contour_classify_contour(loop, against, &p, known);
    return r == a || r == b;
}

} // namespace

cam_loop_walks::cam_loop_walks(const geo_list* loops, const cam_enclosing_loop* enclosing)
{
    const int count = geo_list_count(loops);
    if (count < 2 || count > kMost)
        return;
    std::vector<geo_point> probes;
    std::vector<geo_bbox> boxes;
    for (geo_list_node* n = geo_list_first(loops); n; n = geo_node_next(n)) {
        geo_point p = {std::nan(""), std::nan("")};
        cam_contour_probe_point(dataOf<cam_contour>(n), &p, nullptr);
        probes.push_back(p);
        boxes.push_back(dataOf<cam_contour>(n)->box);
    }
    const auto walk = [&probes, &boxes](Walk& w, size_t self) {
        // Neither a loop's own ray nor its own box is asked about.
        std::vector<geo_point> others = probes;
        others[self] = {std::nan(""), std::nan("")};
        w.casts = std::make_unique<cam_ray_casts>(others);
        LoopReader reader(*w.casts, boxes, w.keepsOff);
        w.rightmost = cam_contour_measure(w.loop, &w.area, &w.length, &w.pos, &reader);
    };
    walks_.reserve(static_cast<size_t>(count));
    size_t unwalked = static_cast<size_t>(count);
    for (geo_list_node* n = geo_list_first(loops); n; n = geo_node_next(n)) {
        const size_t self = walks_.size();
        Walk& w = walks_.emplace_back(
            Walk{dataOf<cam_contour>(n), 0, 0, 0, {nullptr, {0, 0}}, std::vector<char>(boxes.size(), 1), nullptr});
        w.keepsOff[self] = 0;
        if (enclosing && w.loop == enclosing->loop)
            unwalked = self;
        else
            walk(w, self);
    }
    if (unwalked < walks_.size() && !walkByBounds(*enclosing, walks_[unwalked]))
        walk(walks_[unwalked], unwalked);
}

// Gives the enclosing loop's walk bounds of its measures, where they keep its region with every
// other loop in it: false where they might not (the loop is then walked). A convex loop round
// the inner box grown by the margin has at least the area of that grown box (a box's area, its
// outline times the margin and a disc's, the formula of Steiner) and is no longer than its own
// box's outline. Its region's area is its own with those of the loops it takes, and its length
// theirs together: taking all the others, their positive areas left out, bounds the region
// whichever of them it takes, and a region kept at the bounds is kept at the measures.
bool cam_loop_walks::walkByBounds(const cam_enclosing_loop& enclosing, Walk& walk) const
{
    cam_edge_use* first = cam_contour_first_use(walk.loop);
    const geo_bbox &in = enclosing.inner, &box = walk.loop->box;
    const double m = enclosing.margin, w = in.xmax - in.xmin, h = in.ymax - in.ymin;
    if (!first || !walk.loop->closed || !(m > 0) || !(w >= 0) || !(h >= 0))
        return false;
    const double area = (w * h + 2 * m * (w + h) + GEO_PI * m * m) * (1 - kMeasureRoom);
    const double length = 2 * ((box.xmax - box.xmin) + (box.ymax - box.ymin)) * (1 + kMeasureRoom);
    double regionArea = area, regionLength = length;
    for (const Walk& other : walks_)
        if (&other != &walk) {
            regionArea += std::fmin(other.area, 0.0);
            regionLength += other.length;
        }
    if (!(regionArea > 0) || cam_area_is_sliver(regionArea, regionLength))
        return false;
    walk.rightmost = box.xmax;
    walk.area = area;
    walk.length = length;
    walk.pos = {first, cam_edge_use_start_param(first)};
    return true;
}

cam_loop_walks::~cam_loop_walks() = default;

size_t cam_loop_walks::indexOf(const cam_contour* loop) const
{
    size_t k = 0;
    while (k < walks_.size() && walks_[k].loop != loop)
        ++k;
    return k;
}

bool cam_loop_walks::apart() const
{
    for (size_t i = 0; i < walks_.size(); ++i)
        for (size_t j = i + 1; j < walks_.size(); ++j)
            if (!walks_[i].loop->closed || !walks_[j].loop->closed ||
                !(walks_[i].keepsOff[j] || walks_[j].keepsOff[i]))
                return false;
    return walked();
}

double cam_loop_walks::measure(const cam_contour* loop, double* area, double* length, cam_contour_pos* pos) const
{
    const size_t k = indexOf(loop);
    if (k == walks_.size())
        return cam_contour_measure(loop, area, length, pos);
    *area = walks_[k].area;
    *length = walks_[k].length;
    if (pos && walks_[k].pos.use)
        *pos = walks_[k].pos;
    return walks_[k].rightmost;
}

int cam_loop_walks::answer(const cam_contour* loop, const cam_contour* against) const
{
    const size_t over = indexOf(against), from = indexOf(loop);
    if (over == walks_.size() || from == walks_.size())
        return CAM_UNDETERMINED;
    // The enclosing loop left unwalked has every other loop inside it.
    return walks_[over].casts ? walks_[over].casts->answer(from) : from != over ? CAM_INSIDE : CAM_UNDETERMINED;
}

geo_list* cam_regions_from_loops(geo_list* loops, geo_list* out, const cam_loop_walks* walks)
{
    if (!out)
        out = geo_list_new();
    if (!out || !loops)
        return out;
    const cam_loop_walks own(walks ? nullptr : loops);
    const cam_loop_walks& walked = walks ? *walks : own;
    std::vector<cam_nest_candidate> candidates = cam_contours_nesting_candidates(
        loops, [&walked](const cam_contour* loop, double* area, double* length, cam_contour_pos* pos) {
            return walked.measure(loop, area, length, pos);
        });
    // Every candidate leads to its loop; the loops that are not candidates (open) go now.
    for (geo_list_node* n = geo_list_first(loops); n; n = geo_node_next(n)) {
        auto* loop = static_cast<cam_contour*>(geo_node_data(n));
        if (std::none_of(candidates.begin(), candidates.end(),
                         [loop](const cam_nest_candidate& c) { return c.pos.use->contour == loop; }))
            cam_contour_free(loop);
    }
    geo_list_clear(loops);
    const auto loopOf = [](const cam_nest_candidate& c) { return c.pos.use->contour; };
    // An island that no outer loop encloses goes with everything inside it (or on it).
    while (!candidates.empty() && !candidates.front().ccw) {
        cam_contour* island = loopOf(candidates.front());
        candidates.erase(candidates.begin());
        std::erase_if(candidates, [&](const cam_nest_candidate& c) {
            if (!probeClassifiesAs(c, island, CAM_OUTSIDE, CAM_ON_BOUNDARY, walked))
                return false;
            cam_contour_free(loopOf(c));
            return true;
        });
        cam_contour_free(island);
    }
    // Each counter-clockwise loop in turn gathers the later loops around whose probe point it
    // lies; every round takes at least one candidate.
    const auto isOuter = [](const cam_nest_candidate& c) { return c.ccw != 0; };
    for (auto outer = std::find_if(candidates.begin(), candidates.end(), isOuter); outer != candidates.end();
         outer = std::find_if(candidates.begin(), candidates.end(), isOuter)) {
        std::vector<cam_contour*> members = {loopOf(*outer)};
        // Counter-clockwise as the candidate's area has shown.
        const cam_known_orientations known = {{members.front(), CAM_CCW}};
        double area = outer->area, length = outer->length;
        const auto next = candidates.erase(outer);
        const auto firstLater = next - candidates.begin();
        std::vector<cam_nest_candidate> within; // counter-clockwise, inside the outer loop
        std::erase_if(candidates, [&, index = std::ptrdiff_t{0}](const cam_nest_candidate& c) mutable {
            if (index++ < firstLater ||
                !probeClassifiesAs(c, members.front(), CAM_INSIDE, CAM_ON_BOUNDARY, walked, &known))
                return false;
            if (c.ccw)
                within.push_back(c);
            members.push_back(loopOf(c));
            area += c.area;
            length += c.length;
            return true;
        });
        // A counter-clockwise loop inside the outer one and in none of its islands bounds
        // material within material: the loops are the parts of one area (an offset's loop that
        // touches the one round it at two points, a lens of two join arcs), and it adds nothing.
        for (const cam_nest_candidate& c : within) {
            const bool inIsland = std::any_of(members.begin() + 1, members.end(), [&](const cam_contour* m) {
                return m != loopOf(c) && probeClassifiesAs(c, m, CAM_OUTSIDE, CAM_OUTSIDE, walked) &&
                       cam_contour_orientation(m) == CAM_CW;
            });
            if (inIsland)
                continue;
            std::erase(members, loopOf(c));
            cam_contour_free(loopOf(c));
            area -= c.area;
            length -= c.length;
        }
        // A region thinner than the tolerance (an outer loop cancelled by an island on it)
        // bounds nothing; a small one of some width is material all the same.
        geo_list* contours = area > 0 && !cam_area_is_sliver(area, length) ? geo_list_new() : nullptr;
        for (cam_contour* loop : members)
            if (!contours || !geo_list_append(contours, loop))
                cam_contour_free(loop);
        cam_region* region = contours ? cam_region_new(contours) : nullptr;
        if (contours && (!region || !geo_list_append(out, region))) {
            if (region)
                cam_region_free(region);
            else
                geo_list_delete_with(contours, cam_contour_free);
        }
    }
    for (const cam_nest_candidate& c : candidates)
        cam_contour_free(loopOf(c));
    return out;
}

bool cam_region_material(const cam_region* region, geo_list* out)
{
    const geo_list_node* first = geo_list_first(region->contours);
    cam_region* outer = cam_region_of_contour_copy(dataOf<cam_contour>(first), true);
    cam_owned_regions islands;
    bool ok = outer && islands.list;
    for (geo_list_node* n = geo_node_next(first); n && ok; n = geo_node_next(n)) {
        cam_region* island = cam_region_of_contour_copy(dataOf<cam_contour>(n), true);
        ok = island && geo_list_append(islands.list, island);
        if (island && !ok)
            cam_region_free(island);
    }
    ok = ok && cam_region_subtract_union(outer, islands.list, out);
    cam_region_free(outer);
    return ok;
}

cam_region* cam_region_of_contour_copy(const cam_contour* contour, bool ccw)
{
    cam_contour* copy = cam_contour_copy_span(contour, nullptr, nullptr);
    if (!copy)
        return nullptr;
    cam_contour_set_orientation(copy, ccw ? 1 : 0);
    geo_list* contours = geo_list_new();
    if (!contours || !geo_list_append(contours, copy)) {
        geo_list_delete(contours);
        cam_contour_free(copy);
        return nullptr;
    }
    cam_region* region = cam_region_new(contours);
    if (!region)
        geo_list_delete_with(contours, cam_contour_free);
    return region;
}
