#include "geometry/cam/Offset.h"

#include "geometry/cam/Classify.h"
#include "geometry/cam/ContourQueries.h"
#include "geometry/cam/ReturnCodes.h"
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

// The join from the offset of a to the offset of b: an arc about their common vertex where the
// corner opens on the offset side (or turns back on itself), else a straight bridge that lies
// closer than the distance and is dropped by untangling. Null when the ends already meet.
cam_edge_use* joinUse(const cam_edge_use* a, const cam_edge_use* b, const cam_edge_use* offsetA,
                      const cam_edge_use* offsetB, double d)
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

// A place on a raw loop: the index of its use and the edge parameter there.
struct LoopPos {
    int use;
    double t;
    geo_point point;
};

// The stretch of a raw loop between two consecutive cuts, as pieces of its uses.
struct Piece {
    int use;
    double from, to; // edge parameters as travelled
};

struct Stretch {
    int loop;
    std::vector<Piece> pieces;
    geo_point start, end;
};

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

geo_point pointAt(const cam_edge_use* use, double t)
{
    geo_param p = {t, 0};
    geo_edge_param_span(use->edge, &p);
    geo_point q = {0, 0};
    geo_edge_point_at(use->edge, &p, &q);
    return q;
}

// Whether a comes before b along a use of the given direction.
bool before(int direction, double a, double b)
{
    return direction > 0 ? a < b : a > b;
}

// The cuts of one loop in travel order, each at a use start where it falls on a joint.
std::vector<LoopPos> loopCuts(const std::vector<cam_edge_use*>& uses, std::vector<std::vector<double>>& cuts,
                              double tol)
{
    std::vector<LoopPos> positions;
    const int n = static_cast<int>(uses.size());
    for (int i = 0; i < n; ++i) {
        const cam_edge_use* use = uses[i];
        std::vector<double>& ts = cuts[i];
        std::sort(ts.begin(), ts.end(), [&](double a, double b) { return before(use->direction, a, b); });
        geo_point s, e;
        cam_edge_use_start_point(use, &s);
        cam_edge_use_end_point(use, &e);
        for (double t : ts) {
            LoopPos pos = {i, t, pointAt(use, t)};
            if (geo_point_dist(&pos.point, &s) <= tol)
                pos = {i, cam_edge_use_start_param(use).t, s};
            else if (geo_point_dist(&pos.point, &e) <= tol) {
                const int next = (i + 1) % n;
                pos = {next, cam_edge_use_start_param(uses[next]).t, e};
            }
            positions.push_back(pos);
        }
    }
    // A cut moved to the next use's start may now lead the list: keep travel order.
    std::stable_sort(positions.begin(), positions.end(), [&](const LoopPos& a, const LoopPos& b) {
        return a.use != b.use ? a.use < b.use : before(uses[a.use]->direction, a.t, b.t);
    });
    // Two cuts at one place of the loop are one; a loop that comes back to a point it passed
    // keeps both passes.
    auto samePlace = [&](const LoopPos& a, const LoopPos& b) {
        return a.use == b.use && geo_point_dist(&a.point, &b.point) <= tol;
    };
    std::vector<LoopPos> unique;
    for (const LoopPos& p : positions)
        if (unique.empty() || !samePlace(unique.back(), p))
            unique.push_back(p);
    if (unique.size() > 1 && samePlace(unique.front(), unique.back()))
        unique.pop_back();
    return unique;
}

// The pieces from cut a forward to cut b (once round the loop when they are the same cut).
std::vector<Piece> piecesBetween(const std::vector<cam_edge_use*>& uses, const LoopPos& a, const LoopPos& b,
                                 bool wholeRound)
{
    std::vector<Piece> pieces;
    const int n = static_cast<int>(uses.size());
    int i = a.use;
    double from = a.t;
    // At most one full round plus the final piece.
    for (int step = 0; step <= n; ++step) {
        const cam_edge_use* use = uses[i];
        const double end = cam_edge_use_end_param(use).t;
        const bool last = i == b.use && (step > 0 || (!wholeRound && !before(use->direction, b.t, from)));
        if (last) {
            if (before(use->direction, from, b.t))
                pieces.push_back({i, from, b.t});
            break;
        }
        if (before(use->direction, from, end))
            pieces.push_back({i, from, end});
        i = (i + 1) % n;
        from = cam_edge_use_start_param(uses[i]).t;
    }
    return pieces;
}

bool stretchIsValid(const Stretch& s, const std::vector<cam_edge_use*>& uses, SourceIndex& index, double r)
{
    std::vector<geo_point> samples;
    if (s.pieces.size() == 1) {
        const Piece& p = s.pieces.front();
        for (double f : {0.25, 0.5, 0.75})
            samples.push_back(pointAt(uses[p.use], p.from + f * (p.to - p.from)));
    } else if (!s.pieces.empty()) {
        for (size_t k : {size_t{0}, s.pieces.size() / 2, s.pieces.size() - 1}) {
            const Piece& p = s.pieces[k];
            samples.push_back(pointAt(uses[p.use], (p.from + p.to) / 2));
        }
    }
    if (samples.empty())
        return false;
    for (const geo_point& q : samples)
        if (index.anyCloser(q, r))
            return false;
    return true;
}

cam_contour* loopFromStretches(const std::vector<const Stretch*>& chain,
                               const std::vector<std::vector<cam_edge_use*>>& loops)
{
    cam_contour* contour = cam_contour_new(nullptr, nullptr);
    if (!contour)
        return nullptr;
    for (const Stretch* s : chain)
        for (const Piece& p : s->pieces) {
            const cam_edge_use* use = loops[s->loop][p.use];
            geo_param from = {p.from, 0}, to = {p.to, 0};
            geo_edge_param_span(use->edge, &from);
            geo_edge_param_span(use->edge, &to);
            if (cam_edge_use* copy = cam_edge_use_copy_trimmed(use, &from, &to))
                cam_contour_push_use(contour, copy, 0);
        }
    contour->source = chain.empty() ? nullptr : loops[chain.front()->loop].front()->contour->source;
    cam_contour_update_closed(contour);
    contour->closed = 1; // the chain closed within the joint tolerance
    cam_contour_close_joints(contour);
    return contour;
}

} // namespace

void cam_contours_untangle(const std::vector<const cam_contour*>& sources, const std::vector<cam_contour*>& raw,
                           double d, geo_list* out)
{
    if (!out || raw.empty())
        return;
    SourceIndex index(sources);
    const double tol = std::max(100 * geo_point_tolerance(), 1e-9 * index.scale());
    const double r = std::fabs(d) - std::max(1000 * geo_point_tolerance(), 1e-9 * std::max(std::fabs(d), index.scale()));

    std::vector<std::vector<cam_edge_use*>> loops;
    for (cam_contour* c : raw) {
        loops.emplace_back();
        for (geo_list_node* n = geo_list_first(c->uses); n; n = geo_node_next(n))
            loops.back().push_back(dataOf<cam_edge_use>(n));
    }
    std::vector<std::vector<std::vector<double>>> cuts(loops.size());
    for (size_t l = 0; l < loops.size(); ++l)
        cuts[l].resize(loops[l].size());
    cam_use_index_crossings(raw, tol, [&](const cam_use_crossing& x) {
        cuts[x.a.loop][x.a.index].push_back(x.a.t);
        cuts[x.b.loop][x.b.index].push_back(x.b.t);
    });

    std::vector<Stretch> stretches;
    for (size_t l = 0; l < loops.size(); ++l) {
        const std::vector<cam_edge_use*>& uses = loops[l];
        if (uses.empty())
            continue;
        std::vector<LoopPos> positions = loopCuts(uses, cuts[l], tol);
        if (positions.empty()) {
            const cam_edge_use* first = uses.front();
            positions.push_back({0, cam_edge_use_start_param(first).t, {}});
            cam_edge_use_start_point(first, &positions.back().point);
        }
        const size_t m = positions.size();
        for (size_t k = 0; k < m; ++k) {
            const LoopPos& a = positions[k];
            const LoopPos& b = positions[(k + 1) % m];
            Stretch s = {static_cast<int>(l), piecesBetween(uses, a, b, m == 1), a.point, b.point};
            if (stretchIsValid(s, uses, index, r))
                stretches.push_back(std::move(s));
        }
    }

    // Chain the valid stretches end to start; each round takes one stretch, so this ends.
    std::vector<size_t> byX(stretches.size());
    for (size_t i = 0; i < byX.size(); ++i)
        byX[i] = i;
    std::sort(byX.begin(), byX.end(), [&](size_t a, size_t b) { return stretches[a].start.x < stretches[b].start.x; });
    std::vector<char> used(stretches.size(), 0);
    auto nextFrom = [&](const geo_point& p) -> long {
        auto it = std::lower_bound(byX.begin(), byX.end(), p.x - tol,
                                   [&](size_t i, double x) { return stretches[i].start.x < x; });
        long best = -1;
        double bestD = tol;
        for (; it != byX.end() && stretches[*it].start.x <= p.x + tol; ++it) {
            const double dist = geo_point_dist(&stretches[*it].start, &p);
            if (!used[*it] && dist <= bestD) {
                best = static_cast<long>(*it);
                bestD = dist;
            }
        }
        return best;
    };
    for (size_t first = 0; first < stretches.size(); ++first) {
        if (used[first])
            continue;
        used[first] = 1;
        std::vector<const Stretch*> chain = {&stretches[first]};
        bool closed = geo_point_dist(&stretches[first].end, &stretches[first].start) <= tol;
        while (!closed) {
            const long next = nextFrom(chain.back()->end);
            if (next < 0)
                break;
            used[next] = 1;
            chain.push_back(&stretches[next]);
            closed = geo_point_dist(&chain.back()->end, &chain.front()->start) <= tol;
        }
        if (!closed)
            continue;
        cam_contour* loop = loopFromStretches(chain, loops);
        if (loop && std::fabs(cam_contour_area(loop)) > geo_point_tolerance() && geo_list_append(out, loop))
            continue;
        cam_contour_free(loop);
    }
}

// --- Offsetting ------------------------------------------------------------------------

namespace {

bool usableSource(const cam_contour* c)
{
    return c && geo_list_count(c->uses) && c->closed && std::fabs(cam_contour_area(c)) > geo_point_tolerance();
}

int offsetContours(const std::vector<const cam_contour*>& sources, double d, geo_list* loops)
{
    if (!std::isfinite(d) || sources.empty())
        return CAM_OFFSET_FAILED;
    for (const cam_contour* c : sources)
        if (!usableSource(c))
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
        cam_contour* r = cam_contour_offset_raw(c, d);
        if (!r) {
            for (cam_contour* done : raw)
                cam_contour_free(done);
            return CAM_OUT_OF_MEMORY;
        }
        raw.push_back(r);
    }
    cam_contours_untangle(sources, raw, d, loops);
    for (cam_contour* r : raw)
        cam_contour_free(r);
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
