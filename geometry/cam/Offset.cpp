#include "geometry/cam/Offset.h"

#include "geometry/cam/Classify.h"
#include "geometry/cam/ContourQueries.h"
#include "geometry/cam/ReturnCodes.h"
#include "geometry/cam/Stretches.h"
#include "geometry/cam/UseIndex.h"
#include "geometry/kernel/EdgeIntersection.h"
#include "geometry/kernel/EdgeOperations.h"
#include "geometry/kernel/Memory.h"
#include "geometry/kernel/Point.h"
#include "geometry/kernel/Tolerance.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

template <class T> T* dataOf(const geo_list_node* node)
{
    return static_cast<T*>(geo_node_data(node));
}

// Cross products of unit tangents below this count as no turn.
constexpr double kTurnThreshold = 0.000174532925199433;

// The offset of one use (the edge keeps its parameter, so the use keeps its direction). An arc
// whose radius would vanish gives the line between the offsets of its ends: it lies closer to
// the source than the distance, so untangling drops it.
cam_edge_use* offsetUse(const cam_edge_use* use, double d)
{
    geo_edge* edge = geo_edge_offset(use->edge, d * use->direction);
    if (!edge) {
        const geo_param s = cam_edge_use_start_param(use), e = cam_edge_use_end_param(use);
        geo_point ps, pe;
        if (!geo_edge_offset_point_at(use->edge, &s, d * use->direction, &ps) ||
            !geo_edge_offset_point_at(use->edge, &e, d * use->direction, &pe) || geo_point_equal(&ps, &pe))
            return nullptr;
        cam_edge_use* line = cam_edge_use_new(nullptr, geo_edge_new_line(&ps, &pe), 1);
        if (line && !line->edge) {
            cam_edge_use_free(line);
            return nullptr;
        }
        return line;
    }
    cam_edge_use* result = cam_edge_use_new(nullptr, edge, use->direction);
    if (!result) {
        geo_edge_free(edge);
        return nullptr;
    }
    result->flags = use->flags;
    result->source = const_cast<cam_edge_use*>(use);
    return result;
}

// Where the offsets of a closing corner cross, both are cut back to the crossing nearest the
// corner: the bridge and the two overshoots would form a small loop closer to the source than
// the distance, which untangling would drop anyway. False when they do not cross.
bool trimAtCrossing(cam_edge_use* a, cam_edge_use* b, const geo_point& pa, const geo_point& pb)
{
    geo_list* hits = geo_list_new();
    if (!hits)
        return false;
    geo_edge_intersect(a->edge, b->edge, hits);
    const geo_hit* best = nullptr;
    double bestD = 0;
    for (geo_list_node* n = geo_list_first(hits); n; n = geo_node_next(n)) {
        const auto* h = static_cast<const geo_hit*>(geo_node_data(n));
        const geo_point p = {h->x, h->y};
        const double dist = geo_point_dist(&p, &pa) + geo_point_dist(&p, &pb);
        if (h->order == GEO_HIT_CROSSING && (!best || dist < bestD)) {
            best = h;
            bestD = dist;
        }
    }
    if (best) {
        cam_edge_use_set_span(a, nullptr, &best->first);
        cam_edge_use_set_span(b, &best->second, nullptr);
    }
    for (geo_list_node* n = geo_list_first(hits); n; n = geo_node_next(n))
        geo_free_data(geo_node_data(n));
    geo_list_delete(hits);
    return best != nullptr;
}

// The join from the offset of a to the offset of b: an arc about their common vertex where the
// corner opens on the offset side (or turns back on itself), else a straight bridge that lies
// closer than the distance and is dropped by untangling. Null when the ends already meet.
cam_edge_use* joinUse(const cam_edge_use* a, const cam_edge_use* b, cam_edge_use* offsetA, cam_edge_use* offsetB,
                      double d)
{
    geo_point pa, pb, vertex, ta, tb;
    if (!cam_edge_use_end_point(offsetA, &pa) || !cam_edge_use_start_point(offsetB, &pb) || geo_point_equal(&pa, &pb))
        return nullptr;
    cam_edge_use_end_point(a, &vertex);
    if (!cam_edge_use_end_tangent(a, &ta) || !cam_edge_use_start_tangent(b, &tb) || !geo_vec_normalize(&ta, &ta) ||
        !geo_vec_normalize(&tb, &tb))
        return nullptr;
    const double s = geo_vec_cross(&ta, &tb), c = geo_vec_dot(&ta, &tb);
    const bool opens = d > 0 ? s > kTurnThreshold : s < -kTurnThreshold;
    const bool reversal = std::fabs(s) <= kTurnThreshold && c < 0;
    if (!opens && !reversal && trimAtCrossing(offsetA, offsetB, pa, pb))
        return nullptr;
    geo_edge* edge = opens || reversal ? geo_edge_new_arc_center(&vertex, &pa, &pb, d > 0 ? 1 : -1)
                                       : geo_edge_new_line(&pa, &pb);
    if (!edge)
        return nullptr;
    cam_edge_use* join = cam_edge_use_new(nullptr, edge, 1);
    if (!join) {
        geo_edge_free(edge);
        return nullptr;
    }
    join->flags = a->flags & b->flags;
    return join;
}

} // namespace

cam_contour* cam_contour_offset_raw(const cam_contour* contour, double d)
{
    if (!contour || !contour->closed || !geo_list_count(contour->uses) || !std::isfinite(d))
        return nullptr;
    std::vector<cam_edge_use*> sources;
    std::vector<cam_edge_use*> offsets;
    for (geo_list_node* n = geo_list_first(contour->uses); n; n = geo_node_next(n)) {
        auto* use = dataOf<cam_edge_use>(n);
        // A use of no length has no direction to offset along; its neighbours meet anyway.
        if (!(geo_edge_length(use->edge) > geo_point_tolerance()))
            continue;
        if (cam_edge_use* o = offsetUse(use, d)) {
            sources.push_back(use);
            offsets.push_back(o);
        }
    }
    cam_contour* raw = cam_contour_new(nullptr, nullptr);
    if (!raw) {
        for (cam_edge_use* o : offsets)
            cam_edge_use_free(o);
        return nullptr;
    }
    raw->source = contour->source ? contour->source : const_cast<cam_contour*>(contour);
    const size_t count = offsets.size();
    for (size_t i = 0; i < count; ++i) {
        cam_contour_push_use(raw, offsets[i], 0);
        const size_t j = (i + 1) % count;
        if (cam_edge_use* join = joinUse(sources[i], sources[j], offsets[i], offsets[j], d))
            cam_contour_push_use(raw, join, 0);
    }
    cam_contour_update_closed(raw);
    return raw;
}

// --- Untangling ------------------------------------------------------------------------

namespace {

// The source edges, bucketed in a grid, answering whether anything lies closer than a
// distance to a point.
class SourceIndex {
public:
    explicit SourceIndex(const std::vector<const cam_contour*>& sources)
    {
        for (const cam_contour* c : sources)
            for (geo_list_node* n = geo_list_first(c->uses); n; n = geo_node_next(n)) {
                const geo_edge* e = dataOf<cam_edge_use>(n)->edge;
                if (edges_.empty())
                    geo_bbox_copy(&e->box, &box_);
                else
                    geo_bbox_add_box(&box_, &e->box);
                edges_.push_back(e);
            }
        if (edges_.empty())
            return;
        const double w = box_.xmax - box_.xmin, h = box_.ymax - box_.ymin;
        const double side = std::sqrt(static_cast<double>(edges_.size()));
        cells_ = std::max(1, std::min(kMaxCells, static_cast<int>(side)));
        cell_ = std::max({w, h, geo_point_tolerance()}) / cells_;
        grid_.assign(static_cast<size_t>(cells_) * cells_, {});
        for (size_t i = 0; i < edges_.size(); ++i) {
            const geo_bbox& b = edges_[i]->box;
            for (int y = cellOf(b.ymin, box_.ymin); y <= cellOf(b.ymax, box_.ymin); ++y)
                for (int x = cellOf(b.xmin, box_.xmin); x <= cellOf(b.xmax, box_.xmin); ++x)
                    grid_[static_cast<size_t>(y) * cells_ + x].push_back(static_cast<int>(i));
        }
        seen_.assign(edges_.size(), 0);
    }

    double scale() const
    {
        return std::max({std::fabs(box_.xmin), std::fabs(box_.xmax), std::fabs(box_.ymin), std::fabs(box_.ymax), 1.0});
    }

    // Whether some source edge comes closer than r to p.
    bool anyCloser(const geo_point& p, double r)
    {
        if (edges_.empty() || !(r > 0))
            return false;
        ++stamp_;
        for (int y = cellOf(p.y - r, box_.ymin); y <= cellOf(p.y + r, box_.ymin); ++y)
            for (int x = cellOf(p.x - r, box_.xmin); x <= cellOf(p.x + r, box_.xmin); ++x)
                for (int i : grid_[static_cast<size_t>(y) * cells_ + x]) {
                    if (seen_[i] == stamp_)
                        continue;
                    seen_[i] = stamp_;
                    const geo_bbox& b = edges_[i]->box;
                    if (p.x < b.xmin - r || p.x > b.xmax + r || p.y < b.ymin - r || p.y > b.ymax + r)
                        continue;
                    if (cam_edge_distance(edges_[i], &p) < r)
                        return true;
                }
        return false;
    }

private:
    static constexpr int kMaxCells = 256;

    int cellOf(double v, double origin) const
    {
        const double c = std::floor((v - origin) / cell_);
        return c < 0 ? 0 : c >= cells_ ? cells_ - 1 : static_cast<int>(c);
    }

    std::vector<const geo_edge*> edges_;
    geo_bbox box_ = {0, 0, 0, 0};
    int cells_ = 1;
    double cell_ = 1;
    std::vector<std::vector<int>> grid_;
    std::vector<unsigned> seen_;
    unsigned stamp_ = 0;
};

bool stretchIsValid(const cam_stretch& s, const std::vector<cam_edge_use*>& uses, SourceIndex& index, double r)
{
    const std::vector<geo_point> samples = cam_stretch_samples(s, uses);
    for (const geo_point& q : samples)
        if (index.anyCloser(q, r))
            return false;
    return !samples.empty();
}

} // namespace

void cam_contours_untangle(const std::vector<const cam_contour*>& sources, const std::vector<cam_contour*>& raw,
                           double d, geo_list* out)
{
    if (!out || raw.empty())
        return;
    SourceIndex index(sources);
    const double tol = std::max(100 * geo_point_tolerance(), 1e-9 * index.scale());
    // A point of the offset lies at |d| from the source; anything clearly closer is not one.
    const double r = std::fabs(d) - std::max(1000 * geo_point_tolerance(), 1e-9 * std::max(std::fabs(d), index.scale()));
    const std::vector<std::vector<cam_edge_use*>> loops = cam_loops_of(raw);
    std::vector<std::vector<std::vector<double>>> cuts(loops.size());
    for (size_t l = 0; l < loops.size(); ++l)
        cuts[l].resize(loops[l].size());
    cam_use_index_crossings(raw, tol, [&](const cam_use_crossing& x) {
        cuts[x.a.loop][x.a.index].push_back(x.a.t);
        cuts[x.b.loop][x.b.index].push_back(x.b.t);
    });
    std::vector<cam_stretch> valid;
    for (size_t l = 0; l < loops.size(); ++l)
        for (cam_stretch& s : cam_loop_stretches(static_cast<int>(l), loops[l], cuts[l], tol))
            if (stretchIsValid(s, loops[l], index, r))
                valid.push_back(std::move(s));
    cam_stretches_to_loops(valid, loops, tol, out);
}

// --- Offsetting ------------------------------------------------------------------------

namespace {

bool usableSource(const cam_contour* c)
{
    return c && geo_list_count(c->uses) && c->closed && cam_contour_is_connected(c, 100 * geo_point_tolerance()) &&
           std::fabs(cam_contour_area(c)) > geo_point_tolerance();
}

// An open contour travelled there and back: a closed loop of no area whose raw offset turns
// round both ends with half circles.
cam_contour* thereAndBack(const cam_contour* open)
{
    cam_contour* round = cam_contour_copy_span(open, nullptr, nullptr);
    cam_contour* back = cam_contour_copy_span(open, nullptr, nullptr);
    if (!round || !back) {
        cam_contour_free(round);
        cam_contour_free(back);
        return nullptr;
    }
    cam_contour_reverse(back);
    for (geo_list_node* n = geo_list_first(back->uses); n; n = geo_node_next(n))
        dataOf<cam_edge_use>(n)->contour = round;
    geo_list_splice(round->uses, back->uses);
    cam_contour_free(back);
    cam_contour_update_bbox(round);
    cam_contour_update_closed(round);
    return round;
}

bool usableOpenSource(const cam_contour* c)
{
    return c && geo_list_count(c->uses) && !c->closed && cam_contour_is_connected(c, 100 * geo_point_tolerance()) &&
           cam_contour_length(c) > geo_point_tolerance();
}

// Offsets the sources (closed ones, or one open contour); the raw loops are made from the
// shapes (the sources themselves, or an open source there and back).
int offsetContours(const std::vector<const cam_contour*>& sources, double d, geo_list* loops)
{
    if (!std::isfinite(d) || sources.empty())
        return CAM_OFFSET_FAILED;
    const bool open = sources.size() == 1 && usableOpenSource(sources.front());
    for (const cam_contour* c : sources)
        if (!open && !usableSource(c))
            return CAM_OFFSET_FAILED;
    if (cam_contours_cross(sources))
        return CAM_OFFSET_FAILED;
    if (std::fabs(d) <= geo_point_tolerance()) {
        for (const cam_contour* c : sources)
            if (cam_contour* copy = cam_contour_copy_span(c, nullptr, nullptr))
                geo_list_append(loops, copy);
        return CAM_OK;
    }
    std::vector<cam_contour*> raw;
    for (const cam_contour* c : sources) {
        cam_contour* shape = open ? thereAndBack(c) : nullptr;
        cam_contour* r = cam_contour_offset_raw(open ? shape : c, d);
        cam_contour_free(shape);
        if (!r) {
            for (cam_contour* done : raw)
                cam_contour_free(done);
            return CAM_OUT_OF_MEMORY;
        }
        raw.push_back(r);
    }
    const int before = geo_list_count(loops);
    cam_contours_untangle(sources, raw, d, loops);
    for (cam_contour* r : raw)
        cam_contour_free(r);
    // Around an open contour the band is the material whichever side the offset started on:
    // to the left of travel the loops come out clockwise (the holes counter-clockwise).
    int index = 0;
    for (geo_list_node* n = geo_list_first(loops); n && open && d < 0; n = geo_node_next(n))
        if (index++ >= before)
            cam_contour_reverse(dataOf<cam_contour>(n));
    return CAM_OK;
}

} // namespace

int cam_contour_offset(const cam_contour* contour, double d, geo_list* out)
{
    if (!out)
        return CAM_OUT_OF_MEMORY;
    return offsetContours({contour}, d, out);
}

int cam_region_offset(const cam_region* region, double d, geo_list* out)
{
    if (!out)
        return CAM_OUT_OF_MEMORY;
    if (!region || !geo_list_count(region->contours))
        return CAM_OFFSET_FAILED;
    std::vector<const cam_contour*> sources;
    for (geo_list_node* n = geo_list_first(region->contours); n; n = geo_node_next(n))
        sources.push_back(dataOf<cam_contour>(n));
    geo_list* loops = geo_list_new();
    if (!loops)
        return CAM_OUT_OF_MEMORY;
    const int result = offsetContours(sources, d, loops);
    if (result == CAM_OK)
        cam_regions_from_contours(loops, out, true);
    geo_list_delete_with(loops, cam_contour_free);
    return result;
}

bool cam_contours_cross(const std::vector<const cam_contour*>& contours)
{
    std::vector<cam_contour*> list;
    for (const cam_contour* c : contours)
        list.push_back(const_cast<cam_contour*>(c));
    bool crossed = false;
    // Touching (at a vertex, tangentially or along a stretch) is allowed; crossing is not.
    cam_use_index_crossings(list, geo_point_tolerance(), [&](const cam_use_crossing& x) {
        crossed = crossed || (x.order == GEO_HIT_CROSSING && x.a.interior && x.b.interior);
    });
    return crossed;
}
