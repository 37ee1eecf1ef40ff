#include "geometry/cam/Offset.h"

#include "geometry/cam/Boolean.h"
#include "geometry/cam/Bridges.h"
#include "geometry/cam/Classify.h"
#include "geometry/cam/Combine.h"
#include "geometry/cam/ContourQueries.h"
#include "geometry/cam/NodeData.h"
#include "geometry/cam/OffsetResults.h"
#include "geometry/cam/RawOffset.h"
#include "geometry/cam/ReturnCodes.h"
#include "geometry/cam/Stretches.h"
#include "geometry/cam/Turns.h"
#include "geometry/cam/Untangle.h"
#include "geometry/cam/UseIndex.h"
#include "geometry/kernel/EdgeIntersection.h"
#include "geometry/kernel/EdgeOperations.h"
#include "geometry/kernel/Memory.h"
#include "geometry/kernel/Point.h"
#include "geometry/kernel/Tolerance.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>

namespace {

// Turning angles (radians) within this count as going straight on; the total turning of a
// convex loop lies within the sum tolerance of one full turn.
constexpr double kStraightTurn = 1e-9;
constexpr double kFullTurnTolerance = 1e-6;
constexpr double kHalfTurn = 3.141592653589793;

// +1 for a closed contour of lines and arcs that turns only left, once round (a convex loop,
// which cannot cross itself), -1 for one that turns only right, else 0.
int convexTurn(const cam_contour* contour)
{
    if (!contour || !contour->closed || !geo_list_count(contour->uses))
        return 0;
    int turn = 0;
    double total = 0;
    auto add = [&](double angle) {
        if (std::fabs(angle) <= kStraightTurn)
            return true;
        const int sign = angle > 0 ? 1 : -1;
        if ((turn && sign != turn) || std::fabs(angle) > kFullTurn + kFullTurnTolerance)
            return false;
        turn = sign;
        total += angle;
        return true;
    };
    for (geo_list_node* n = geo_list_first(contour->uses); n; n = geo_node_next(n)) {
        const auto* use = dataOf<cam_edge_use>(n);
        const auto* next = dataOf<cam_edge_use>(geo_node_next(n) ? geo_node_next(n) : geo_list_first(contour->uses));
        double sweep = 0;
        if (use->edge->type == GEO_EDGE_ARC) {
            if (!geo_edge_arc_sweep(use->edge, &sweep))
                return 0;
        } else if (use->edge->type != GEO_EDGE_LINE)
            return 0;
        geo_point out, in;
        if (!cam_edge_use_end_tangent(use, &out) || !cam_edge_use_start_tangent(next, &in))
            return 0;
        const double joint = std::atan2(geo_vec_cross(&out, &in), geo_vec_dot(&out, &in));
        // A joint turning back on itself is a spike, not a corner of a convex loop.
        if (std::fabs(joint) >= kHalfTurn - kStraightTurn || !add(sweep * use->direction) || !add(joint))
            return 0;
    }
    return std::fabs(std::fabs(total) - kFullTurn) <= kFullTurnTolerance ? turn : 0;
}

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
    geo_list_delete_with(hits, geo_free_data);
    return best != nullptr;
}

// The sweep from p to q about the centre, turning in the sense of turn; in (0, 2 pi].
double sweepOf(const geo_point& centre, const geo_point& p, const geo_point& q, int turn)
{
    geo_point u, v;
    geo_vec_sub(&p, &centre, &u);
    geo_vec_sub(&q, &centre, &v);
    const double a = std::atan2(turn * geo_vec_cross(&u, &v), geo_vec_dot(&u, &v));
    return a > 0 ? a : a + GEO_TWO_PI;
}

// What the corners of a raw offset add besides its uses: the wedges of sharp and square corners
// (areas beyond the distance of every source use, each a polygon from the vertex through the
// corner's points), and the circles about the vertices of closing corners where the distance
// changes: the reach of the farther use round its end, which no use of the raw offset follows.
using Wedges = std::vector<std::vector<geo_point>>;
struct Circle {
    geo_point centre;
    double r;
};
// The band a use reaches on the side away from its offset: from its start s to its end e (as
// travelled), out to ee and se, its ends moved the distance away, and back. The band of an arc
// is bounded by the arc about the same centre; where the distance reaches the centre it is the
// arc's sector.
struct Reach {
    geo_point s, e, ee, se;
    bool arc;
    geo_point centre;
    int arcTurn; // +1 when the arc runs counter-clockwise as travelled
    bool sector;
};

struct Corners {
    Wedges wedges;
    std::vector<Circle> circles;
    // Where the distance changes at an opening corner, the farther use's reach on its other
    // side, a band that the nearer offset may run into past a sharp corner.
    std::vector<Reach> reaches;
    std::vector<const cam_edge_use*> reaching; // the uses those bands belong to
};

geo_point checkedUnitTangent(const cam_edge_use* use, bool atStart, bool& ok)
{
    geo_point t = {0, 0};
    ok = ok && (atStart ? cam_edge_use_start_tangent(use, &t) : cam_edge_use_end_tangent(use, &t)) &&
         geo_vec_normalize(&t, &t);
    return t;
}

// Adds the band of the use's reach r on the side away from the offset, travelled the way the
// offsets turn round their opening corners.
void addReach(const cam_edge_use* use, double r, int turn, Corners& corners)
{
    Reach reach = {};
    reach.arc = use->edge->type == GEO_EDGE_ARC;
    bool ok = (reach.arc || use->edge->type == GEO_EDGE_LINE) &&
              std::find(corners.reaching.begin(), corners.reaching.end(), use) == corners.reaching.end() &&
              cam_edge_use_start_point(use, &reach.s) && cam_edge_use_end_point(use, &reach.e) &&
              (!reach.arc || geo_edge_arc_center(use->edge, &reach.centre));
    const geo_point ts = checkedUnitTangent(use, true, ok), te = checkedUnitTangent(use, false, ok);
    if (!ok)
        return;
    const geo_point awayS = {-turn * ts.y, turn * ts.x}, awayE = {-turn * te.y, turn * te.x};
    geo_line_point_along(&reach.s, &awayS, r, &reach.se);
    geo_line_point_along(&reach.e, &awayE, r, &reach.ee);
    if (reach.arc) {
        geo_point radius;
        geo_vec_sub(&reach.s, &reach.centre, &radius);
        reach.arcTurn = geo_vec_cross(&radius, &ts) > 0 ? 1 : -1;
        // Away towards the centre by the radius or more: the band closes on the centre.
        reach.sector = geo_vec_dot(&radius, &awayS) < 0 && r >= geo_vec_length(&radius) - geo_point_tolerance();
    }
    corners.reaches.push_back(reach);
    corners.reaching.push_back(use);
}

// The join round the vertex from p to q at radius r: an arc, or in the sharp and square modes
// the lines of its corner polygon, whose wedge is added. A sharp corner meets the tangents at
// both ends; at a half turn or more that point lies arbitrarily far out, so the corner is
// squared instead, cut across by the tangent at the middle of the arc.
void appendCorner(const geo_point& vertex, const geo_point& p, const geo_point& q, double r, int turn, int mode,
                  std::vector<geo_edge*>& edges, Corners& extras)
{
    if (mode != CAM_CORNER_MODE_SHARP && mode != CAM_CORNER_MODE_SQUARE) {
        edges.push_back(geo_edge_new_arc_center(&vertex, &p, &q, turn));
        return;
    }
    const double sweep = sweepOf(vertex, p, q, turn);
    geo_point rp, rq, tp, tq;
    geo_vec_sub(&p, &vertex, &rp);
    geo_vec_sub(&q, &vertex, &rq);
    geo_vec_scale(&rp, 1 / r, &rp);
    geo_vec_scale(&rq, 1 / r, &rq);
    tp = quarterTurn(rp, turn);
    tq = quarterTurn(rq, turn);
    std::vector<geo_point> corners;
    if (mode == CAM_CORNER_MODE_SHARP && sweep < GEO_PI - geo_numeric_tolerance()) {
        geo_point apex;
        geo_line_point_along(&p, &tp, r * std::tan(sweep / 2), &apex);
        corners.push_back(apex);
    } else {
        const double along = r * std::tan(sweep / 4);
        geo_point a, b;
        geo_line_point_along(&p, &tp, along, &a);
        geo_line_point_along(&q, &tq, -along, &b);
        corners = {a, b};
    }
    geo_point from = p;
    corners.push_back(q);
    for (const geo_point& c : corners) {
        if (!geo_point_equal(&from, &c))
            edges.push_back(geo_edge_new_line(&from, &c));
        from = c;
    }
    corners.insert(corners.begin(), {vertex, p});
    extras.wedges.push_back(std::move(corners));
}

// The join from the offset of a (at distance da) to the offset of b (at db), both on the side
// of turn's sense. Where the corner opens on the offset side (or turns back on itself) it goes
// round the vertex; else the offsets are cut back to their crossing or bridged by a straight
// line that lies closer than the distance and is dropped by untangling.
//
// Where the distance changes at an opening corner, the join is the arc of the larger distance
// about the vertex, begun a quarter turn early (or ended a quarter turn late) and reached from
// the nearer offset by a line inside the arc's circle: the nearer offset then crosses the arc
// or the farther offset where it leaves the farther use's reach, which untangling finds. In
// the sharp and square modes the arc gives way to its corner polygon. At a closing corner the
// reach round the vertex is the circle of the larger distance, added as a loop of its own.
void appendJoin(const cam_edge_use* a, const cam_edge_use* b, cam_edge_use* offsetA, cam_edge_use* offsetB,
                double da, double db, int turn, int mode, std::vector<geo_edge*>& edges, Corners& corners)
{
    geo_point pa, pb, vertex, ta, tb;
    if (!cam_edge_use_end_point(offsetA, &pa) || !cam_edge_use_start_point(offsetB, &pb) || geo_point_equal(&pa, &pb))
        return;
    cam_edge_use_end_point(a, &vertex);
    if (!cam_edge_use_end_tangent(a, &ta) || !cam_edge_use_start_tangent(b, &tb) || !geo_vec_normalize(&ta, &ta) ||
        !geo_vec_normalize(&tb, &tb))
        return;
    const double s = geo_vec_cross(&ta, &tb), c = geo_vec_dot(&ta, &tb);
    const bool opens = turn * s > kTurnThreshold;
    const bool reversal = std::fabs(s) <= kTurnThreshold && c < 0;
    const double ra = std::fabs(da), rb = std::fabs(db);
    if (!opens && !reversal) {
        if (!trimAtCrossing(offsetA, offsetB, pa, pb))
            edges.push_back(geo_edge_new_line(&pa, &pb));
        if (std::fabs(ra - rb) > geo_point_tolerance())
            corners.circles.push_back({vertex, std::max(ra, rb)});
        return;
    }
    if (std::fabs(ra - rb) <= geo_point_tolerance()) {
        appendCorner(vertex, pa, pb, ra, turn, mode, edges, corners);
        return;
    }
    addReach(ra > rb ? a : b, std::max(ra, rb), turn, corners);
    geo_point from = pa, to = pb;
    if (rb > ra) {
        geo_line_point_along(&vertex, &ta, -rb, &from);
        edges.push_back(geo_edge_new_line(&pa, &from));
    } else {
        geo_line_point_along(&vertex, &tb, ra, &to);
    }
    appendCorner(vertex, from, to, std::max(ra, rb), turn, mode, edges, corners);
    if (ra > rb)
        edges.push_back(geo_edge_new_line(&to, &pb));
}

// One use of the raw offset with the index of the source use it follows.
struct RawUse {
    cam_edge_use* use;
    int source;
    bool join;
};

void freeRawUses(std::vector<RawUse>& raw)
{
    for (RawUse& r : raw)
        cam_edge_use_free(r.use);
    raw.clear();
}

// The raw offset of a closed contour whose uses are offset by their distances (all on one
// side): each use's offset followed by the join to the next. False when out of memory.
bool rawOffsetUses(const cam_contour* contour, const std::vector<double>& distances, int mode,
                   std::vector<RawUse>& raw, Corners& corners)
{
    std::vector<const cam_edge_use*> sources;
    std::vector<double> sourceD;
    std::vector<int> indices;
    std::vector<cam_edge_use*> offsets;
    int index = 0;
    for (geo_list_node* n = geo_list_first(contour->uses); n; n = geo_node_next(n), ++index) {
        auto* use = dataOf<cam_edge_use>(n);
        // A use of no length has no direction to offset along; its neighbours meet anyway.
        if (!(geo_edge_length(use->edge) > geo_point_tolerance()))
            continue;
        if (cam_edge_use* o = offsetUse(use, distances[index])) {
            sources.push_back(use);
            sourceD.push_back(distances[index]);
            indices.push_back(index);
            offsets.push_back(o);
        }
    }
    double side = 0;
    for (double d : distances)
        side = side ? side : d;
    const int turn = side > 0 ? 1 : -1;
    const size_t count = offsets.size();
    std::vector<geo_edge*> joins;
    bool ok = true;
    for (size_t i = 0; i < count; ++i) {
        const size_t j = (i + 1) % count;
        joins.clear();
        appendJoin(sources[i], sources[j], offsets[i], offsets[j], sourceD[i], sourceD[j], turn, mode, joins, corners);
        raw.push_back({offsets[i], indices[i], false});
        for (geo_edge* e : joins) {
            cam_edge_use* join = e ? cam_edge_use_new(nullptr, e, 1) : nullptr;
            if (!join) {
                geo_edge_free(e);
                ok = false;
                continue;
            }
            join->flags = sources[i]->flags & sources[j]->flags;
            raw.push_back({join, indices[i], true});
        }
    }
    if (!ok)
        freeRawUses(raw);
    return ok;
}

cam_contour* contourOf(const cam_contour* source, const std::vector<RawUse>& raw, size_t from)
{
    geo_list* uses = geo_list_new();
    const size_t count = raw.size();
    for (size_t k = 0; k < count; ++k) {
        cam_edge_use* use = raw[(from + k) % count].use;
        if (use && (!uses || !geo_list_append(uses, use)))
            cam_edge_use_free(use);
    }
    cam_contour* contour = uses ? cam_contour_new(nullptr, uses) : nullptr;
    if (!contour) {
        geo_list_delete_with(uses, cam_edge_use_free);
        return nullptr;
    }
    contour->source = source->source ? source->source : const_cast<cam_contour*>(source);
    return contour;
}

} // namespace

// --- Distances -------------------------------------------------------------------------

namespace {

// Distances beyond this would overflow the arc arithmetic (squares and products of lengths).
constexpr double kLargestDistance = 1e100;

// The signed distance of every use of the sources, in list order per contour: a use's own,
// else its contour's, else d. False when a distance is not a finite number within the largest
// distance or the distances do not all lie on one side.
bool useDistances(const std::vector<const cam_contour*>& sources, double d, const cam_offset_options* options,
                  std::vector<std::vector<double>>& distances)
{
    if (!(std::fabs(d) <= kLargestDistance))
        return false;
    // The overrides by key, each looked up once per use.
    std::unordered_map<const void*, const cam_offset_override*> own;
    for (geo_list_node* n = geo_list_first(options ? options->overrides : nullptr); n; n = geo_node_next(n))
        if (dataOf<cam_offset_override>(n)->key)
            own.emplace(dataOf<cam_offset_override>(n)->key, dataOf<cam_offset_override>(n));
    auto lookup = [&](const void* key, double base) {
        const auto found = own.find(key);
        return found == own.end() ? base : cam_offset_override_signed(found->second, base);
    };
    bool right = false, left = false;
    for (const cam_contour* c : sources) {
        if (!c)
            return false;
        const double dc = lookup(c, d);
        distances.emplace_back();
        distances.back().reserve(static_cast<size_t>(geo_list_count(c->uses)));
        for (geo_list_node* n = geo_list_first(c->uses); n; n = geo_node_next(n)) {
            const auto* use = dataOf<cam_edge_use>(n);
            const double du = lookup(use, lookup(use->source, dc));
            if (!(std::fabs(du) <= kLargestDistance))
                return false;
            right = right || du > geo_point_tolerance();
            left = left || du < -geo_point_tolerance();
            distances.back().push_back(du);
        }
    }
    return !(right && left);
}

// +1 when the offsets lie right of the sources (the distances are positive), else -1.
int offsetTurn(const std::vector<std::vector<double>>& distances)
{
    double side = 0;
    for (const auto& contour : distances)
        for (double d : contour)
            side = side ? side : d;
    return side > 0 ? 1 : -1;
}

double largestMagnitude(const std::vector<std::vector<double>>& distances)
{
    double largest = 0;
    for (const auto& contour : distances)
        for (double du : contour)
            largest = std::max(largest, std::fabs(du));
    return largest;
}

} // namespace

cam_contour* cam_contour_offset_raw(const cam_contour* contour, double d, const cam_offset_options* options)
{
    std::vector<std::vector<double>> distances;
    if (!contour || !contour->closed || !geo_list_count(contour->uses) || !useDistances({contour}, d, options, distances))
        return nullptr;
    std::vector<RawUse> raw;
    Corners corners;
    if (!rawOffsetUses(contour, distances.front(), options ? options->corner_mode : CAM_CORNER_MODE_ROUND, raw, corners))
        return nullptr;
    return contourOf(contour, raw, 0);
}

// --- Untangling ------------------------------------------------------------------------

namespace {

// The source edges with the distance each keeps the offset from it, bucketed in a grid,
// answering whether a point lies closer to some edge than its distance.
class SourceIndex {
public:
    SourceIndex(const std::vector<const cam_contour*>& sources, const std::vector<std::vector<double>>& distances,
                const Wedges& wedges)
        : wedges_(wedges)
    {
        for (size_t k = 0; k < sources.size(); ++k) {
            size_t i = 0;
            for (geo_list_node* n = geo_list_first(sources[k]->uses); n; n = geo_node_next(n), ++i) {
                const geo_edge* e = dataOf<cam_edge_use>(n)->edge;
                if (edges_.empty())
                    geo_bbox_copy(&e->box, &box_);
                else
                    geo_bbox_add_box(&box_, &e->box);
                edges_.push_back({e, std::fabs(distances[k][i])});
            }
        }
        if (edges_.empty())
            return;
        // A point of the offset lies at the distance from its edge; anything clearly closer is
        // not one.
        for (Edge& e : edges_) {
            e.r -= margin(e.r);
            reach_ = std::max(reach_, e.r);
        }
    }

    // A margin below the distance: a wedge is measured from its vertex, a point of the source.
    double margin(double r) const { return std::max(1000 * geo_point_tolerance(), 1e-9 * std::max(r, scale())); }

    double scale() const
    {
        return std::max({std::fabs(box_.xmin), std::fabs(box_.xmax), std::fabs(box_.ymin), std::fabs(box_.ymax), 1.0});
    }

    // Whether some source edge comes closer to p than its distance, or p lies inside a wedge.
    bool anyCloser(const geo_point& p)
    {
        if (edges_.empty())
            return false;
        if (plain_)
            return anyCloserPlain(p);
        if (grid_.empty())
            buildGrid();
        for (int i : wedgeGrid_[static_cast<size_t>(cellOf(p.y, box_.ymin)) * cells_ + cellOf(p.x, box_.xmin)])
            if (insideWedge(wedges_[i], p))
                return true;
        if (!(reach_ > 0))
            return false;
        ++stamp_;
        for (int y = cellOf(p.y - reach_, box_.ymin); y <= cellOf(p.y + reach_, box_.ymin); ++y)
            for (int x = cellOf(p.x - reach_, box_.xmin); x <= cellOf(p.x + reach_, box_.xmin); ++x)
                for (int i : grid_[static_cast<size_t>(y) * cells_ + x]) {
                    if (seen_[i] == stamp_)
                        continue;
                    seen_[i] = stamp_;
                    if (closerThanItsDistance(edges_[i], p))
                        return true;
                }
        return false;
    }

    // Answers by looking at every edge, without building the grid: for a few queries only.
    void answerPlainly() { plain_ = true; }

private:
    static constexpr int kMaxCells = 256;

    struct Edge {
        const geo_edge* edge;
        double r;
    };

    static bool closerThanItsDistance(const Edge& e, const geo_point& p)
    {
        const geo_bbox& b = e.edge->box;
        const double r = e.r;
        if (!(r > 0) || p.x < b.xmin - r || p.x > b.xmax + r || p.y < b.ymin - r || p.y > b.ymax + r)
            return false;
        return cam_edge_distance(e.edge, &p) < r;
    }

    bool anyCloserPlain(const geo_point& p) const
    {
        for (const std::vector<geo_point>& w : wedges_)
            if (insideWedge(w, p))
                return true;
        for (const Edge& e : edges_)
            if (closerThanItsDistance(e, p))
                return true;
        return false;
    }

    void buildGrid()
    {
        const double w = box_.xmax - box_.xmin, h = box_.ymax - box_.ymin;
        const double side = std::sqrt(static_cast<double>(edges_.size()));
        cells_ = std::max(1, std::min(kMaxCells, static_cast<int>(side)));
        cell_ = std::max({w, h, geo_point_tolerance()}) / cells_;
        grid_.assign(static_cast<size_t>(cells_) * cells_, {});
        for (size_t i = 0; i < edges_.size(); ++i) {
            const geo_bbox& b = edges_[i].edge->box;
            for (int y = cellOf(b.ymin, box_.ymin); y <= cellOf(b.ymax, box_.ymin); ++y)
                for (int x = cellOf(b.xmin, box_.xmin); x <= cellOf(b.xmax, box_.xmin); ++x)
                    grid_[static_cast<size_t>(y) * cells_ + x].push_back(static_cast<int>(i));
        }
        seen_.assign(edges_.size(), 0);
        wedgeGrid_.assign(grid_.size(), {});
        for (size_t i = 0; i < wedges_.size(); ++i) {
            geo_bbox b;
            geo_bbox_of_points(wedges_[i].data(), static_cast<int>(wedges_[i].size()), &b);
            for (int y = cellOf(b.ymin, box_.ymin); y <= cellOf(b.ymax, box_.ymin); ++y)
                for (int x = cellOf(b.xmin, box_.xmin); x <= cellOf(b.xmax, box_.xmin); ++x)
                    wedgeGrid_[static_cast<size_t>(y) * cells_ + x].push_back(static_cast<int>(i));
        }
    }

    // Strictly inside: farther than the margin from its sides.
    bool insideWedge(const std::vector<geo_point>& w, const geo_point& p) const
    {
        bool inside = false;
        const double m = margin(0);
        for (size_t i = 0, j = w.size() - 1; i < w.size(); j = i++) {
            const geo_point& a = w[j];
            const geo_point& b = w[i];
            if ((a.y > p.y) != (b.y > p.y) && p.x < a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y))
                inside = !inside;
            geo_point foot;
            const double t = geo_point_equal(&a, &b) ? 0 : geo_point_project_segment(&a, &b, &p, &foot);
            const double dist = t <= 0 ? geo_point_dist(&p, &a) : t >= 1 ? geo_point_dist(&p, &b) : geo_point_dist(&p, &foot);
            if (dist <= m)
                return false;
        }
        return inside;
    }

    int cellOf(double v, double origin) const
    {
        const double c = std::floor((v - origin) / cell_);
        return c < 0 ? 0 : c >= cells_ ? cells_ - 1 : static_cast<int>(c);
    }

    std::vector<Edge> edges_;
    const Wedges& wedges_;
    geo_bbox box_ = {0, 0, 0, 0};
    double reach_ = 0;
    int cells_ = 1;
    double cell_ = 1;
    std::vector<std::vector<int>> grid_;
    std::vector<std::vector<int>> wedgeGrid_;
    std::vector<unsigned> seen_;
    unsigned stamp_ = 0;
    bool plain_ = false;
};

// Moves a raw loop (made of joints that meet) to the results, unless it has no area; one
// grown round a loop of some area has some.
void handOver(cam_contour*& loop, bool grown, geo_list* out)
{
    if ((grown || std::fabs(cam_contour_area(loop)) > geo_point_tolerance()) && geo_list_append(out, loop))
        loop = nullptr;
}

// As much of an uncut loop's one stretch as its validity is judged by: the first, the middle
// and the last use.
cam_stretch wholeLoop(int loop, const std::vector<cam_edge_use*>& uses)
{
    cam_stretch s = {loop, {}, {}, {}, false};
    for (size_t k : {size_t{0}, uses.size() / 2, uses.size() - 1}) {
        const cam_edge_use* use = uses[k];
        if (s.pieces.empty() || s.pieces.back().use != static_cast<int>(k))
            s.pieces.push_back({static_cast<int>(k), cam_edge_use_start_param(use).t, cam_edge_use_end_param(use).t});
    }
    return s;
}

bool stretchIsValid(const cam_stretch& s, const std::vector<cam_edge_use*>& uses, SourceIndex& index)
{
    const std::vector<geo_point> samples = cam_stretch_samples(s, uses);
    for (const geo_point& q : samples)
        if (index.anyCloser(q))
            return false;
    return !samples.empty();
}

// Which side of the closed sources a point lies on: left of them (inside a counter-clockwise
// contour, outside a clockwise one) when the contours round it wind more counter-clockwise
// than clockwise, counting the outside of clockwise sources that no source encloses as left.
// An island on the outer wall thus keeps its inside on the right of both.
class SourceSides {
public:
    explicit SourceSides(const std::vector<const cam_contour*>& sources)
    {
        const cam_contour* outermost = nullptr;
        double largest = 0;
        for (const cam_contour* c : sources) {
            const double area = cam_contour_area(c);
            contours_.push_back({c, area});
            if (!outermost || std::fabs(area) > largest) {
                outermost = c;
                largest = std::fabs(area);
                base_ = area < 0;
            }
        }
    }

    bool left(const geo_point& p) const
    {
        int winding = base_;
        for (const Sided& s : contours_) {
            const geo_bbox& b = s.contour->box;
            if (p.x < b.xmin || p.x > b.xmax || p.y < b.ymin || p.y > b.ymax)
                continue;
            const int r = cam_contour_classify_point(s.contour, &p);
            // On the left of a contour means inside a counter-clockwise one.
            if (r == CAM_INSIDE && s.area > 0)
                ++winding;
            else if (r == CAM_OUTSIDE && s.area < 0)
                --winding;
        }
        return winding > 0;
    }

private:
    struct Sided {
        const cam_contour* contour;
        double area;
    };
    std::vector<Sided> contours_;
    int base_ = 0;
};

// Whether the stretch lies on the offset side of the sources (right of them for turn +1): a
// reach band runs along its use on the material's side, where no offset lies.
bool onOffsetSide(const cam_stretch& s, const std::vector<cam_edge_use*>& uses, const SourceSides& sides, int turn)
{
    for (const geo_point& q : cam_stretch_samples(s, uses))
        if (sides.left(q) == (turn > 0))
            return false;
    return true;
}

// Cuts the raw contours at their crossings and chains the stretches that keep their distance
// from every source edge: into closed loops, and with an open raw path also into open contours.
// The reach bands come last among the raw contours; their stretches must also lie on the
// offset side. With take set the raw contours hand over the uses they keep whole (they go
// afterwards). convex is the turn of a lone convex source (else 0): its offset to the outside
// crosses nothing.
void untangle(const std::vector<const cam_contour*>& sources, const std::vector<std::vector<double>>& distances,
              const Corners& corners, std::vector<cam_contour*>& raw, bool open, bool take, int convex, geo_list* out)
{
    SourceIndex index(sources, distances, corners.wedges);
    // An open source has no sides; its offset runs round it.
    const size_t firstReach = open ? raw.size() : raw.size() - corners.reaches.size();
    // Several closed sources may touch (an island on the outer wall): an offset stretch there
    // keeps its distance from both and yet lies inside the island, so it must also lie on the
    // offset side of them all.
    const bool sided = !open && sources.size() > 1;
    const SourceSides sides(sided || firstReach < raw.size() ? sources : std::vector<const cam_contour*>{});
    const int turn = offsetTurn(distances);
    const double tol = std::max(100 * geo_point_tolerance(), 1e-9 * index.scale());
    const std::vector<std::vector<cam_edge_use*>> loops = cam_loops_of(raw);
    std::vector<std::vector<std::vector<double>>> cuts(loops.size());
    for (size_t l = 0; l < loops.size(); ++l)
        cuts[l].resize(loops[l].size());
    // The offset of a convex loop to its outside crosses nothing.
    const bool convexOutward = raw.size() == 1 && convex == turn;
    if (!convexOutward)
        cam_use_index_crossings(raw, tol, [&](const cam_use_crossing& x) {
            cuts[x.a.loop][x.a.index].push_back(x.a.t);
            cuts[x.b.loop][x.b.index].push_back(x.b.t);
        });
    // Loops that cross nothing are judged by a few points each: the grid would not pay.
    const bool anyCut = std::any_of(cuts.begin(), cuts.end(), [](const auto& loop) {
        return std::any_of(loop.begin(), loop.end(), [](const auto& c) { return !c.empty(); });
    });
    if (!anyCut && take)
        index.answerPlainly();
    std::vector<cam_stretch> valid;
    for (size_t l = 0; l < loops.size(); ++l) {
        const int loop = static_cast<int>(l);
        // A closed loop that crosses nothing and keeps its distance is a result as it is.
        const bool uncut = std::all_of(cuts[l].begin(), cuts[l].end(), [](const auto& c) { return c.empty(); });
        auto keeps = [&](const cam_stretch& s) {
            return stretchIsValid(s, loops[l], index) &&
                   ((!sided && l < firstReach) || onOffsetSide(s, loops[l], sides, turn));
        };
        if (take && uncut && raw[l]->closed) {
            if (keeps(wholeLoop(loop, loops[l])))
                handOver(raw[l], convexOutward, out);
            continue;
        }
        const std::vector<cam_stretch> stretches = raw[l]->closed ? cam_loop_stretches(loop, loops[l], cuts[l], tol)
                                                                  : cam_path_stretches(loop, loops[l], cuts[l], tol);
        for (const cam_stretch& s : stretches)
            if (keeps(s))
                valid.push_back(s);
    }
    if (take)
        cam_stretches_take(valid, loops, tol, open, out);
    else
        cam_stretches_to_loops(valid, loops, tol, out);
}

} // namespace

// --- Offsetting ------------------------------------------------------------------------

namespace {

bool usableSource(const cam_contour* c)
{
    return c && geo_list_count(c->uses) && c->closed && cam_contour_is_connected(c, 100 * geo_point_tolerance()) &&
           std::fabs(cam_contour_area(c)) > geo_point_tolerance();
}

bool usableOpenSource(const cam_contour* c)
{
    return c && geo_list_count(c->uses) && !c->closed && cam_contour_is_connected(c, 100 * geo_point_tolerance()) &&
           cam_contour_length(c) > geo_point_tolerance();
}

// The raw offset of an open contour: from beside its start on the far side, round the start,
// along the offset side and round the end back to the far side. It is made as the offset of
// the contour travelled there and back, without the way back.
cam_contour* rawOpenOffset(const cam_contour* open, const std::vector<double>& distances, int mode, Corners& corners)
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
    const int there = static_cast<int>(distances.size());
    std::vector<double> both(distances);
    both.insert(both.end(), distances.rbegin(), distances.rend());
    std::vector<RawUse> raw;
    const bool ok = rawOffsetUses(round, both, mode, raw, corners);
    cam_contour_free(round);
    if (!ok)
        return nullptr;
    // The join that closes the way back turns round the start: the path begins with it.
    size_t first = raw.size();
    while (first > 0 && raw[first - 1].join)
        --first;
    for (size_t k = 0; k < first; ++k)
        if (raw[k].source >= there) {
            cam_edge_use_free(raw[k].use);
            raw[k].use = nullptr;
        }
    cam_contour* path = contourOf(open, raw, first);
    if (path)
        cam_contour_update_closed(path);
    return path;
}

// A full circle travelled the way the offsets turn round their opening corners.
cam_contour* circleLoop(const Circle& c, const std::vector<std::vector<double>>& distances)
{
    const geo_point start = {c.centre.x + c.r, c.centre.y};
    cam_contour* loop = cam_contour_new(nullptr, nullptr);
    cam_edge_use* use = cam_edge_use_new(nullptr, geo_edge_new_circle(&c.centre, &start), offsetTurn(distances));
    if (!loop || !use || !cam_contour_push_use(loop, use, 0)) {
        cam_edge_use_free(use);
        cam_contour_free(loop);
        return nullptr;
    }
    return loop;
}

// The closed loop round a reach: the use, out from its end, back along the far side (an arc
// about the arc's centre, or through the centre for a sector) and in to its start.
cam_contour* reachLoop(const Reach& r)
{
    std::vector<geo_edge*> edges;
    if (r.arc)
        edges.push_back(geo_edge_new_arc_center(&r.centre, &r.s, &r.e, r.arcTurn));
    else
        edges.push_back(geo_edge_new_line(&r.s, &r.e));
    if (r.arc && r.sector) {
        edges.push_back(geo_edge_new_line(&r.e, &r.centre));
        edges.push_back(geo_edge_new_line(&r.centre, &r.s));
    } else {
        edges.push_back(geo_edge_new_line(&r.e, &r.ee));
        edges.push_back(r.arc ? geo_edge_new_arc_center(&r.centre, &r.ee, &r.se, -r.arcTurn)
                              : geo_edge_new_line(&r.ee, &r.se));
        edges.push_back(geo_edge_new_line(&r.se, &r.s));
    }
    cam_contour* loop = cam_contour_new(nullptr, nullptr);
    bool ok = loop != nullptr;
    for (geo_edge* edge : edges) {
        cam_edge_use* use = ok && edge ? cam_edge_use_new(nullptr, edge, 1) : nullptr;
        if (!use || !cam_contour_push_use(loop, use, 0)) {
            if (use)
                cam_edge_use_free(use);
            else
                geo_edge_free(edge);
            ok = false;
        }
    }
    if (!ok)
        cam_contour_free(loop);
    return ok ? loop : nullptr;
}

// The raw offsets of the sources, appended to raw; false when out of memory.
bool rawOffsets(const std::vector<const cam_contour*>& sources, const std::vector<std::vector<double>>& distances,
                bool open, int mode, std::vector<cam_contour*>& raw, Corners& corners)
{
    for (size_t k = 0; k < sources.size(); ++k) {
        std::vector<RawUse> uses;
        cam_contour* r = nullptr;
        if (open)
            r = rawOpenOffset(sources[k], distances[k], mode, corners);
        else if (rawOffsetUses(sources[k], distances[k], mode, uses, corners))
            r = contourOf(sources[k], uses, 0);
        if (!r)
            return false;
        raw.push_back(r);
    }
    for (const Circle& c : corners.circles) {
        cam_contour* r = circleLoop(c, distances);
        if (!r)
            return false;
        raw.push_back(r);
    }
    for (const Reach& reach : corners.reaches) {
        cam_contour* r = reachLoop(reach);
        if (!r)
            return false;
        raw.push_back(r);
    }
    return true;
}

void freeContours(std::vector<cam_contour*>& contours)
{
    for (cam_contour* c : contours)
        cam_contour_free(c);
    contours.clear();
}

// The working source of an offset: a copy of the contour with its joints closed, travelled so
// that the offset lies on its right, and options giving each of its uses whose distance is not
// the contour's that distance as a magnitude.
struct WorkSource {
    cam_contour* contour = nullptr;
    cam_offset_options options;
    ~WorkSource() { cam_contour_free(contour); }
};

// Takes out the uses of no length (a repeated vertex), which turn nowhere, unless no other is left.
void dropPointUses(cam_contour* contour)
{
    for (geo_list_node* n = geo_list_first(contour->uses); n && geo_list_count(contour->uses) > 1;) {
        geo_list_node* next = geo_node_next(n);
        auto* use = dataOf<cam_edge_use>(n);
        if (geo_edge_length(use->edge) <= geo_point_tolerance()) {
            geo_list_remove(contour->uses, n);
            cam_edge_use_free(use);
        }
        n = next;
    }
}

bool makeWorkSource(const cam_contour* source, const std::vector<double>& distances, double base, int turn,
                    const cam_offset_options* options, WorkSource& work)
{
    work.contour = cam_contour_copy_span(source, nullptr, nullptr);
    if (!work.contour)
        return false;
    work.options.corner_mode = options ? options->corner_mode : CAM_CORNER_MODE_ROUND;
    size_t k = 0;
    for (geo_list_node* n = geo_list_first(work.contour->uses); n; n = geo_node_next(n), ++k)
        if (std::fabs(std::fabs(distances[k]) - base) > geo_point_tolerance() &&
            !cam_offset_options_set_distance(&work.options, dataOf<cam_edge_use>(n), std::fabs(distances[k])))
            return false;
    dropPointUses(work.contour);
    cam_contour_close_joints(work.contour);
    if (turn < 0)
        cam_contour_reverse(work.contour);
    return true;
}

void freeOverrides(geo_list* overrides)
{
    geo_list_delete_with(overrides, geo_free_data);
}

// The raw offset of the working source by its distances (base where a use has none of its
// own), cut into pieces at its concave corners and where the distance changes, those changes
// bridged; null when out of memory.
geo_list* rawOffsetPieces(const WorkSource& work, double base)
{
    geo_list* workingOverrides = geo_list_new();
    geo_list* pieceOverrides = geo_list_new();
    geo_list* uses = workingOverrides && pieceOverrides
                         ? cam_contour_offset_copy(work.contour, base, work.options.overrides, workingOverrides)
                         : nullptr;
    geo_list* pieces = uses ? cam_contour_offset_pieces(work.contour, uses, base, workingOverrides, pieceOverrides)
                            : nullptr;
    geo_list* raw = pieces ? cam_contour_offset_raw(pieces, base, &work.options, pieceOverrides) : nullptr;
    if (raw && work.options.overrides)
        cam_offset_bridge_all(raw, work.contour->closed, base, &work.options, pieceOverrides);
    geo_list_delete_with(pieces, cam_contour_free);
    freeOverrides(workingOverrides);
    freeOverrides(pieceOverrides);
    return raw;
}

// A closed loop offset to the left of the source begins, as one offset to the right does, where
// the offset of the source's first use begins, when it passes there.
void startBesideSourceStart(cam_contour* loop, const cam_contour* source, double base)
{
    geo_point start, tangent;
    cam_edge_use* first = cam_contour_first_use(source);
    if (!loop->closed || !cam_edge_use_start_point(first, &start) || !cam_edge_use_start_tangent(first, &tangent) ||
        !geo_vec_normalize(&tangent, &tangent))
        return;
    const geo_point beside = {start.x - base * tangent.y, start.y + base * tangent.x};
    cam_contour_pos pos;
    geo_point foot;
    if (cam_contour_nearest_point(loop, &beside, true, &pos, &foot) &&
        geo_point_dist(&foot, &beside) <= geo_point_tolerance())
        cam_contour_start_at(loop, &pos);
}

// The corners of a source offset on its left are joined by arcs run backwards once the loop is
// reversed: every use of a line or an arc (not a whole circle) is made to run forward again, as
// the other uses of the loop do and as the strategies take their loops.
void runForward(cam_contour* loop)
{
    for (geo_list_node* n = geo_list_first(loop->uses); n; n = geo_node_next(n)) {
        auto* use = dataOf<cam_edge_use>(n);
        geo_point start, end;
        if (use->direction < 0 && cam_edge_use_start_point(use, &start) && cam_edge_use_end_point(use, &end) &&
            geo_point_dist(&start, &end) > geo_point_tolerance())
            cam_edge_use_rebuild_end(use, &end, true);
    }
}

// Keeps the loops of the list after the node (from the start when null) that lie at the
// distance from the working source, each given the source's flags and the source's direction
// of travel; frees the others.
void keepValidLoops(const WorkSource& work, const cam_nearest_uses& near, double base, int turn,
                    const cam_contour* source, geo_list* loops, geo_list_node* last)
{
    for (geo_list_node* n = last ? geo_node_next(last) : geo_list_first(loops); n;) {
        geo_list_node* next = geo_node_next(n);
        auto* loop = dataOf<cam_contour>(n);
        if (!cam_offset_result_is_valid(near, loop, base, &work.options)) {
            geo_list_remove(loops, n);
            cam_contour_free(loop);
        } else {
            cam_contour_close_joints(loop);
            loop->source = source->source ? source->source : const_cast<cam_contour*>(source);
            loop->flags |= source->flags;
            if (turn < 0) {
                cam_contour_reverse(loop);
                startBesideSourceStart(loop, source, base);
                runForward(loop);
            }
            cam_contour_update_bbox(loop);
        }
        n = next;
    }
}

// Offsets one contour, closed or open, by its distances (all on one side): the raw offset of its
// working source is untangled and the loops at the distance are appended to loops.
int offsetContour(const cam_contour* source, const std::vector<double>& distances, double d,
                  const cam_offset_options* options, geo_list* loops)
{
    const int turn = distances.empty() ? 1 : (offsetTurn({distances}));
    const double base = std::fabs(cam_offset_options_lookup(options, source, d));
    WorkSource work;
    if (!makeWorkSource(source, distances, base, turn, options, work))
        return CAM_OUT_OF_MEMORY;
    geo_list* raw = rawOffsetPieces(work, base);
    if (!raw)
        return CAM_OFFSET_FAILED;
    // The offset of a convex loop to its outside, at one distance, is one convex loop: it
    // crosses nothing, and looking for crossings between its neighbouring uses was most of
    // its untangling.
    const bool crossesNothing = !geo_list_count(work.options.overrides) && geo_list_count(raw) == 1 &&
                                convexTurn(work.contour) > 0;
    // One index of the working source answers the untangling and the result check.
    const cam_nearest_uses near(work.contour);
    cam_contours_untangle(near, base, &work.options, raw, crossesNothing);
    geo_list_node* last = geo_node_next(loops);
    cam_contours_offset_to_loops(raw, loops);
    geo_list_delete_with(raw, cam_contour_free);
    keepValidLoops(work, near, base, turn, source, loops, last);
    return CAM_OK;
}

// Offsets the sources (closed ones, or one open contour) by their distances. The caller may
// have checked already that they cross nowhere.
int offsetContours(const std::vector<const cam_contour*>& sources, double d, const cam_offset_options* options,
                   geo_list* loops, bool crossingsChecked = false)
{
    std::vector<std::vector<double>> distances;
    if (sources.empty() || !useDistances(sources, d, options, distances))
        return CAM_OFFSET_FAILED;
    const bool open = sources.size() == 1 && usableOpenSource(sources.front());
    for (const cam_contour* c : sources)
        if (!open && !usableSource(c))
            return CAM_OFFSET_FAILED;
    // A convex loop cannot cross itself.
    const int convex = sources.size() == 1 && !open ? convexTurn(sources.front()) : 0;
    if (!crossingsChecked && !convex && cam_contours_cross(sources))
        return CAM_OFFSET_FAILED;
    if (largestMagnitude(distances) <= geo_point_tolerance()) {
        for (const cam_contour* c : sources)
            if (cam_contour* copy = cam_contour_copy_span(c, nullptr, nullptr))
                geo_list_append(loops, copy);
        return CAM_OK;
    }
    for (size_t k = 0; k < sources.size(); ++k)
        if (const int result = offsetContour(sources[k], distances[k], d, options, loops); result != CAM_OK)
            return result;
    return CAM_OK;
}

} // namespace

void cam_contours_untangle(const std::vector<const cam_contour*>& sources, const std::vector<cam_contour*>& raw,
                           double d, const cam_offset_options* options, geo_list* out)
{
    std::vector<std::vector<double>> distances;
    if (!out || raw.empty() || !useDistances(sources, d, options, distances))
        return;
    // The wedges of sharp and square corners and the circles where the distance changes come
    // with the raw offsets of the sources; the circles are untangled with the given loops.
    std::vector<cam_contour*> own;
    Corners corners;
    if (rawOffsets(sources, distances, false, options ? options->corner_mode : CAM_CORNER_MODE_ROUND, own, corners)) {
        std::vector<cam_contour*> loops(raw);
        loops.insert(loops.end(), own.begin() + static_cast<long>(sources.size()), own.end());
        untangle(sources, distances, corners, loops, false, false, 0, out);
    }
    freeContours(own);
}

int cam_contour_offset(const cam_contour* contour, double d, geo_list* out)
{
    return cam_contour_offset(contour, d, nullptr, out);
}

int cam_contour_offset(const cam_contour* contour, double d, const cam_offset_options* options, geo_list* out)
{
    if (!out)
        return CAM_OUT_OF_MEMORY;
    return offsetContours({contour}, d, options, out);
}

int cam_contour_offset_by_pieces(const cam_contour* contour, double d, const cam_offset_options* options,
                                 geo_list* out)
{
    std::vector<std::vector<double>> distances;
    if (!out)
        return CAM_OUT_OF_MEMORY;
    if (!useDistances({contour}, d, options, distances) || !(usableSource(contour) || usableOpenSource(contour)))
        return CAM_OFFSET_FAILED;
    if (largestMagnitude(distances) <= geo_point_tolerance()) {
        cam_contour* copy = cam_contour_copy_span(contour, nullptr, nullptr);
        if (!copy || !geo_list_append(out, copy)) {
            cam_contour_free(copy);
            return CAM_OUT_OF_MEMORY;
        }
        return CAM_OK;
    }
    return offsetContour(contour, distances.front(), d, options, out);
}

int cam_region_offset(const cam_region* region, double d, geo_list* out)
{
    return cam_region_offset(region, d, nullptr, out);
}

int cam_region_offset(const cam_region* region, double d, const cam_offset_options* options, geo_list* out)
{
    if (!out)
        return CAM_OUT_OF_MEMORY;
    if (!region || !geo_list_count(region->contours))
        return CAM_OFFSET_FAILED;
    std::vector<const cam_contour*> sources;
    for (geo_list_node* n = geo_list_first(region->contours); n; n = geo_node_next(n))
        sources.push_back(dataOf<cam_contour>(n));
    // A lone contour is checked as it is offset.
    const bool several = sources.size() > 1;
    if (several && cam_contours_cross(sources))
        return CAM_OFFSET_FAILED;
    // The outer contour's loops and the islands' clockwise loops bound the area together;
    // the islands' counter-clockwise loops (inside an island offset inwards) nest on their own.
    geo_list* loops = geo_list_new();
    geo_list* extra = geo_list_new();
    geo_list* scratch = geo_list_new();
    int result = loops && extra && scratch ? CAM_OK : CAM_OUT_OF_MEMORY;
    for (size_t k = 0; k < sources.size() && result == CAM_OK; ++k) {
        result = offsetContours({sources[k]}, d, options, scratch, several);
        while (geo_list_count(scratch)) {
            auto* loop = static_cast<cam_contour*>(geo_list_first_data(scratch));
            geo_list_remove_first(scratch);
            geo_list_append(k == 0 || cam_contour_orientation(loop) == CAM_CW ? loops : extra, loop);
        }
    }
    if (result == CAM_OK)
        cam_region_offset_combine(loops, sources.front()->closed, out, extra);
    geo_list_delete_with(scratch, cam_contour_free);
    geo_list_delete_with(extra, cam_contour_free);
    geo_list_delete_with(loops, cam_contour_free);
    return result;
}

namespace {

// Nests the one closed loop left of a combination as nesting by orientation would, without
// weighing its area four times: a counter-clockwise loop round some area bounds a region, which
// goes to out; any other loop stays in the list.
void takeLoneLoop(geo_list* combined, geo_list* out)
{
    auto* loop = static_cast<cam_contour*>(geo_list_first_data(combined));
    if (!loop->closed || !(cam_contour_area(loop) > geo_point_tolerance()))
        return;
    geo_list* members = geo_list_new();
    cam_region* region = members && geo_list_append(members, loop) ? cam_region_new(members) : nullptr;
    if (!region) {
        if (members)
            geo_list_clear(members);
        geo_list_delete(members);
        return;
    }
    if (!geo_list_append(out, region)) {
        geo_list_clear(region->contours);
        loop->region = nullptr;
        cam_region_free(region);
        return;
    }
    geo_list_remove_first(combined);
}

} // namespace

geo_list* cam_region_offset_combine(geo_list* loops, bool closed, geo_list* out, geo_list* extra)
{
    if (!out)
        out = geo_list_new();
    if (!out || !loops)
        return out;
    // One loop crosses nothing: it is its own combination.
    const bool alone = geo_list_count(loops) == 1;
    geo_list* combined = alone ? geo_list_splice(geo_list_new(), loops) : cam_contours_combine(loops, nullptr);
    if (!combined)
        return out;
    if (closed)
        cam_contours_drop_open(combined, nullptr);
    cam_contours_open_to_regions(combined, out);
    if (geo_list_count(combined) == 1)
        takeLoneLoop(combined, out);
    else
        cam_regions_from_contours(combined, out, true);
    if (extra)
        cam_regions_from_contours(extra, out, true);
    geo_list_delete_with(combined, cam_contour_free);
    return out;
}

namespace {

// How a contour passes a point: the direction it comes from and the one it leaves along (unit
// vectors pointing away from the point). False at an open end, which cannot cross anything.
bool passAt(const std::vector<cam_edge_use*>& uses, bool closed, const cam_use_place& place, const geo_point& p,
            double tol, geo_point* from, geo_point* to)
{
    const int n = static_cast<int>(uses.size());
    const cam_edge_use* use = uses[place.index];
    geo_point s, e;
    cam_edge_use_start_point(use, &s);
    cam_edge_use_end_point(use, &e);
    const cam_edge_use* before = use;
    const cam_edge_use* after = use;
    geo_param in = {place.t, 0};
    geo_edge_param_span(use->edge, &in);
    geo_param out = in;
    if (geo_point_dist(&p, &e) <= tol) {
        if (!closed && place.index == n - 1)
            return false;
        after = uses[(place.index + 1) % n];
        in = cam_edge_use_end_param(use);
        out = cam_edge_use_start_param(after);
    } else if (geo_point_dist(&p, &s) <= tol) {
        if (!closed && place.index == 0)
            return false;
        before = uses[(place.index + n - 1) % n];
        in = cam_edge_use_end_param(before);
        out = cam_edge_use_start_param(use);
    }
    if (!cam_edge_use_point_tangent_at(before, &in, nullptr, from) ||
        !cam_edge_use_point_tangent_at(after, &out, nullptr, to) || !geo_vec_normalize(from, from) ||
        !geo_vec_normalize(to, to))
        return false;
    geo_vec_neg(from, from);
    return true;
}

// The angle from u counter-clockwise to v, in [0, 2 pi).
double turnFrom(const geo_point& u, const geo_point& v)
{
    const double a = std::atan2(geo_vec_cross(&u, &v), geo_vec_dot(&u, &v));
    return a < 0 ? a + GEO_TWO_PI : a;
}

// Whether one pass goes from one side of the other to the other side: exactly one of its two
// directions lies in the turn from the other's way out to its way in. A direction along one of
// the other's is a touch.
bool passesCross(const geo_point& fromA, const geo_point& toA, const geo_point& fromB, const geo_point& toB)
{
    const double left = turnFrom(toA, fromA);
    bool inside[2];
    int k = 0;
    for (const geo_point* v : {&fromB, &toB}) {
        const double a = turnFrom(toA, *v);
        if (a <= kTurnThreshold || std::fabs(a - left) <= kTurnThreshold || a >= GEO_TWO_PI - kTurnThreshold)
            return false;
        inside[k++] = a < left;
    }
    return inside[0] != inside[1];
}

} // namespace

bool cam_contours_cross(const std::vector<const cam_contour*>& contours)
{
    if (contours.size() == 1 && convexTurn(contours.front()))
        return false;
    std::vector<cam_contour*> list;
    for (const cam_contour* c : contours)
        list.push_back(const_cast<cam_contour*>(c));
    const std::vector<std::vector<cam_edge_use*>> loops = cam_loops_of(list);
    const double tol = 100 * geo_point_tolerance();
    bool crossed = false;
    // Touching (at a vertex, tangentially or along a stretch) is allowed; crossing is not, also
    // where one contour passes through a vertex of the other (or of itself).
    cam_use_index_crossings(list, tol, [&](const cam_use_crossing& x) {
        if (crossed)
            return;
        if (x.a.interior && x.b.interior) {
            crossed = x.order == GEO_HIT_CROSSING;
            return;
        }
        geo_point fromA, toA, fromB, toB;
        crossed = passAt(loops[x.a.loop], list[x.a.loop]->closed, x.a, x.point, tol, &fromA, &toA) &&
                  passAt(loops[x.b.loop], list[x.b.loop]->closed, x.b, x.point, tol, &fromB, &toB) &&
                  passesCross(fromA, toA, fromB, toB);
    });
    return crossed;
}

int cam_region_offset_outer(const cam_region* region, double d, const cam_offset_options* options, geo_list* out)
{
    if (!out)
        return CAM_OUT_OF_MEMORY;
    std::vector<const cam_contour*> contours;
    for (geo_list_node* n = geo_list_first(region ? region->contours : nullptr); n; n = geo_node_next(n))
        contours.push_back(dataOf<cam_contour>(n));
    for (const cam_contour* c : contours)
        if (!usableSource(c))
            return CAM_OFFSET_FAILED;
    if (contours.empty() || cam_contours_cross(contours))
        return CAM_OFFSET_FAILED;
    geo_list* loops = geo_list_new();
    int result = loops ? offsetContours({contours.front()}, d, options, loops, true) : CAM_OUT_OF_MEMORY;
    // The islands, as they are, bound the offset outer contour's area.
    for (size_t k = 1; k < contours.size() && result == CAM_OK; ++k) {
        cam_contour* island = cam_contour_copy_span(contours[k], nullptr, nullptr);
        if (!island || !geo_list_append(loops, island)) {
            cam_contour_free(island);
            result = CAM_OUT_OF_MEMORY;
            break;
        }
        cam_contour_set_orientation(island, 0);
    }
    if (result == CAM_OK)
        cam_region_offset_combine(loops, true, out, nullptr);
    geo_list_delete_with(loops, cam_contour_free);
    return result;
}
