// The cut lines split the region's boundary into stretches between their ends; the stretches
// (run the way the boundary runs, material on their left) and the cuts (both ways) form a
// plane graph whose faces are the cells. A face is traced by leaving every node along the
// edge that turns furthest left.
#include "geometry/cam/RasterCells.h"

#include "geometry/cam/Classify.h"
#include "geometry/cam/ContourCuts.h"
#include "geometry/cam/ContourQueries.h"
#include "geometry/kernel/EdgeOperations.h"
#include "geometry/kernel/Memory.h"
#include "geometry/kernel/ScanLines.h"
#include "geometry/kernel/Tolerance.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace {

template <class T> T* dataOf(const geo_list_node* node)
{
    return static_cast<T*>(geo_node_data(node));
}

// Points closer than this (in point tolerances) are one node of the graph.
constexpr double kSamePoint = 10;

std::uint32_t origins(std::uint32_t flags)
{
    return flags & (CAM_USE_BOUNDARY | CAM_USE_ISLAND);
}

// A place on the boundary: contour, index of the use in it, parameter.
struct Place {
    int contour = 0, index = 0;
    cam_edge_use* use = nullptr;
    geo_param param{};
    geo_point p{};
};

struct Boundary {
    const cam_region* region;
    std::vector<std::vector<cam_edge_use*>> loops;
    std::map<const cam_edge_use*, std::pair<int, int>> places;

    explicit Boundary(const cam_region* r) : region(r)
    {
        for (geo_list_node* c = geo_list_first(r->contours); c; c = geo_node_next(c)) {
            std::vector<cam_edge_use*> loop;
            for (geo_list_node* n = geo_list_first(dataOf<cam_contour>(c)->uses); n; n = geo_node_next(n)) {
                places[dataOf<cam_edge_use>(n)] = {static_cast<int>(loops.size()), static_cast<int>(loop.size())};
                loop.push_back(dataOf<cam_edge_use>(n));
            }
            loops.push_back(std::move(loop));
        }
    }

    // The place of a point on a use; a use's end counts as the next use's start.
    Place place(cam_edge_use* use, const geo_param& param, const geo_point& p) const
    {
        const auto [contour, index] = places.at(use);
        const std::vector<cam_edge_use*>& loop = loops[contour];
        if (std::fabs(param.t - cam_edge_use_end_param(use).t) <= geo_numeric_tolerance()) {
            const int next = (index + 1) % static_cast<int>(loop.size());
            return {contour, next, loop[next], cam_edge_use_start_param(loop[next]), p};
        }
        return {contour, index, use, param, p};
    }
};

geo_point unit(geo_point v)
{
    const double length = std::hypot(v.x, v.y);
    return length > 0 ? geo_point{v.x / length, v.y / length} : v;
}

// Where the boundary turns back in y with the material beyond the turn: interior extremes
// in y whose tangent runs to +x at a maximum or to -x at a minimum, and joints that turn right
// while turning in y.
std::vector<Place> eventsOf(const Boundary& boundary)
{
    const double tol = geo_numeric_tolerance();
    std::vector<Place> events;
    for (const auto& loop : boundary.loops)
        for (size_t i = 0; i < loop.size(); ++i) {
            cam_edge_use* use = loop[i];
            if (geo_list* pieces = cam_edge_use_split_at_extrema(use, 1)) {
                for (geo_list_node* n = geo_list_first(pieces); n && geo_node_next(n); n = geo_node_next(n)) {
                    const auto* piece = dataOf<cam_edge_use>(n);
                    geo_point from, at, tangent;
                    if (!cam_edge_use_start_point(piece, &from) || !cam_edge_use_end_point(piece, &at) ||
                        !cam_edge_use_end_tangent(piece, &tangent))
                        continue;
                    const bool maximum = at.y > from.y;
                    geo_param param;
                    if ((maximum ? tangent.x > tol : tangent.x < -tol) &&
                        geo_edge_project_point(use->edge, &at, &param, nullptr))
                        events.push_back(boundary.place(use, param, at));
                }
                geo_list_delete_with(pieces, cam_edge_use_free);
            }
            cam_edge_use* next = loop[(i + 1) % loop.size()];
            geo_point in, out, at;
            if (!cam_edge_use_end_tangent(use, &in) || !cam_edge_use_start_tangent(next, &out) ||
                !cam_edge_use_start_point(next, &at))
                continue;
            in = unit(in);
            out = unit(out);
            const bool turnsInY = std::fabs(in.y) <= tol || std::fabs(out.y) <= tol || (in.y > 0) != (out.y > 0);
            if (turnsInY && in.x * out.y - in.y * out.x <= tol)
                events.push_back(boundary.place(next, cam_edge_use_start_param(next), at));
        }
    std::stable_sort(events.begin(), events.end(),
                     [](const Place& a, const Place& b) { return a.p.y != b.p.y ? a.p.y < b.p.y : a.p.x < b.p.x; });
    return events;
}

// The first boundary point along the horizontal from the place towards dir (+1 or -1), farther
// than the point tolerance: crossings, joints and event points on the line. False when none.
bool nearestAlong(const Boundary& boundary, const std::vector<Place>& events, const Place& from, int dir, Place* hit)
{
    const double ptol = geo_point_tolerance();
    double best = INFINITY;
    auto consider = [&](const Place& p) {
        const double d = (p.p.x - from.p.x) * dir;
        if (std::fabs(p.p.y - from.p.y) <= kSamePoint * ptol && d > kSamePoint * ptol && d < best) {
            best = d;
            *hit = p;
        }
    };
    geo_list* hits = geo_list_new();
    if (!hits)
        return false;
    for (const auto& loop : boundary.loops)
        for (cam_edge_use* use : loop) {
            geo_edge_scanline_hits(use->edge, &from.p, 1, 1, 0, use, &hits, 1);
            geo_point start;
            if (cam_edge_use_start_point(use, &start))
                consider(boundary.place(use, cam_edge_use_start_param(use), start));
        }
    for (geo_list_node* n = geo_list_first(hits); n; n = geo_node_next(n)) {
        const auto* h = dataOf<geo_scan_hit>(n);
        consider(boundary.place(static_cast<cam_edge_use*>(h->owner), h->param, {h->x, h->y}));
    }
    geo_list_delete_with(hits, geo_free_data);
    for (const Place& e : events)
        consider(e);
    return std::isfinite(best);
}

struct Cut {
    Place a, b;
};

// The cuts from every event (and the split point) to the boundary left and right, kept where
// they run inside the region; each once.
std::vector<Cut> cutsOf(const Boundary& boundary, const std::vector<Place>& events, const geo_point* split)
{
    const double ptol = geo_point_tolerance();
    std::vector<Cut> cuts;
    auto known = [&](const geo_point& a, const geo_point& b) {
        for (const Cut& c : cuts)
            if ((geo_point_dist(&c.a.p, &a) <= kSamePoint * ptol && geo_point_dist(&c.b.p, &b) <= kSamePoint * ptol) ||
                (geo_point_dist(&c.a.p, &b) <= kSamePoint * ptol && geo_point_dist(&c.b.p, &a) <= kSamePoint * ptol))
                return true;
        return false;
    };
    for (const Place& e : events)
        for (int dir : {-1, 1}) {
            Place hit;
            if (!nearestAlong(boundary, events, e, dir, &hit))
                continue;
            const geo_point mid = {(e.p.x + hit.p.x) / 2, (e.p.y + hit.p.y) / 2};
            if (cam_region_classify_point(boundary.region, &mid) == CAM_INSIDE && !known(e.p, hit.p))
                cuts.push_back({e, hit});
        }
    if (split && cam_region_classify_point(boundary.region, split) == CAM_INSIDE &&
        std::none_of(events.begin(), events.end(),
                     [&](const Place& e) { return std::fabs(e.p.y - split->y) <= kSamePoint * ptol; })) {
        Place left, right, at;
        at.p = *split;
        if (nearestAlong(boundary, events, at, -1, &left) && nearestAlong(boundary, events, at, 1, &right))
            cuts.push_back({left, right});
    }
    return cuts;
}

// An edge of the graph: a boundary stretch (its uses, owned) or one way along a cut.
struct Edge {
    int from = 0, to = 0; // nodes
    geo_list* uses = nullptr;
    int reverse = -1; // for a cut, the other way along it
    // End points, tangents, and points a little along from the start and back from the end.
    geo_point start{}, end{}, out{}, in{}, probe{}, backProbe{};
};

struct Graph {
    std::vector<geo_point> nodes;
    std::vector<Edge> edges;
    std::vector<std::vector<int>> leaving;

    ~Graph()
    {
        for (Edge& e : edges)
            geo_list_delete_with(e.uses, cam_edge_use_free);
    }

    int node(const geo_point& p)
    {
        for (size_t i = 0; i < nodes.size(); ++i)
            if (geo_point_dist(&nodes[i], &p) <= kSamePoint * geo_point_tolerance())
                return static_cast<int>(i);
        nodes.push_back(p);
        return static_cast<int>(nodes.size()) - 1;
    }

    void add(Edge e)
    {
        leaving.resize(nodes.size());
        leaving[e.from].push_back(static_cast<int>(edges.size()));
        edges.push_back(e);
    }

    void addCut(const Cut& c)
    {
        const int a = node(c.a.p), b = node(c.b.p);
        if (a == b)
            return;
        const geo_point pa = nodes[a], pb = nodes[b];
        const geo_point dir = unit({pb.x - pa.x, pb.y - pa.y});
        const geo_point mid = {(pa.x + pb.x) / 2, (pa.y + pb.y) / 2};
        const int first = static_cast<int>(edges.size());
        add({a, b, nullptr, first + 1, pa, pb, dir, dir, mid, mid});
        add({b, a, nullptr, first, pb, pa, {-dir.x, -dir.y}, {-dir.x, -dir.y}, mid, mid});
    }

    // The stretch of the loop from place a forward to place b, all the way round when they
    // are one place.
    bool addStretch(const std::vector<cam_edge_use*>& loop, const Place& a, const Place& b)
    {
        geo_list* uses = geo_list_new();
        if (!uses)
            return false;
        const int n = static_cast<int>(loop.size());
        const bool round = a.index == b.index && a.use->direction * (b.param.t - a.param.t) <= geo_numeric_tolerance();
        int i = a.index;
        geo_param from = a.param;
        for (int step = 0; step <= n; ++step) {
            const bool last = i == b.index && (step > 0 || !round);
            const geo_param to = last ? b.param : cam_edge_use_end_param(loop[i]);
            if (cam_edge_use* piece = cam_edge_use_copy_trimmed(loop[i], &from, &to)) {
                piece->flags = origins(piece->flags);
                if (!geo_list_append(uses, piece))
                    cam_edge_use_free(piece);
            }
            if (last)
                break;
            i = (i + 1) % n;
            from = cam_edge_use_start_param(loop[i]);
        }
        Edge e;
        e.from = node(a.p);
        e.to = node(b.p);
        e.uses = uses;
        auto* first = static_cast<cam_edge_use*>(geo_list_first_data(uses));
        auto* lastUse = static_cast<cam_edge_use*>(geo_list_last_data(uses));
        if (!first || !cam_edge_use_start_point(first, &e.start) || !cam_edge_use_end_point(lastUse, &e.end) ||
            !cam_edge_use_start_tangent(first, &e.out) || !cam_edge_use_end_tangent(lastUse, &e.in) ||
            !cam_edge_use_mid_point(first, &e.probe) || !cam_edge_use_mid_point(lastUse, &e.backProbe)) {
            geo_list_delete_with(uses, cam_edge_use_free);
            return false;
        }
        e.out = unit(e.out);
        e.in = unit(e.in);
        add(e);
        return true;
    }
};

constexpr double kFullTurn = 2 * GEO_PI;

// The clockwise angle from direction a to direction b, in [0, 2 pi).
double clockwise(const geo_point& a, const geo_point& b)
{
    return std::fmod(std::atan2(a.y, a.x) - std::atan2(b.y, b.x) + 2 * kFullTurn, kFullTurn);
}

// The edge leaving the end of `edge` that comes first clockwise from the way back along it:
// the face on the left of the edge lies in between. Tangents decide; where they run the same
// way (a cut along a tangent arc), the directions to points a little along decide. -1 when
// none leaves.
int nextEdge(const Graph& g, int edge)
{
    const Edge& e = g.edges[edge];
    const geo_point& at = g.nodes[e.to];
    const geo_point back = {-e.in.x, -e.in.y};
    const geo_point backChord = unit({e.backProbe.x - at.x, e.backProbe.y - at.y});
    const double tol = geo_numeric_tolerance();
    int best = -1;
    double bestAngle = INFINITY, bestChord = INFINITY;
    for (int candidate : g.leaving[e.to]) {
        if (candidate == e.reverse)
            continue;
        const Edge& c = g.edges[candidate];
        const double chord = clockwise(backChord, unit({c.probe.x - at.x, c.probe.y - at.y}));
        double angle = clockwise(back, c.out);
        if (angle <= tol || angle >= kFullTurn - tol)
            angle = chord;
        if (angle < bestAngle - tol || (angle <= bestAngle + tol && chord < bestChord)) {
            best = candidate;
            bestAngle = angle;
            bestChord = chord;
        }
    }
    return best;
}

void freeCells(std::vector<cam_contour*>& cells)
{
    for (cam_contour* c : cells)
        cam_contour_free(c);
    cells.clear();
}

// The faces of the graph as contours; empty when a face does not close or is not a cell.
std::vector<cam_contour*> traceCells(Graph& g)
{
    std::vector<cam_contour*> cells;
    std::vector<bool> used(g.edges.size(), false);
    for (size_t first = 0; first < g.edges.size(); ++first) {
        if (used[first])
            continue;
        cam_contour* cell = cam_contour_new(nullptr, nullptr);
        if (!cell) {
            freeCells(cells);
            return cells;
        }
        cells.push_back(cell);
        int edge = static_cast<int>(first);
        bool closed = false;
        // Every edge lies on one face: a face is at most all of them.
        for (size_t step = 0; step < g.edges.size() && !closed; ++step) {
            used[edge] = true;
            Edge& e = g.edges[edge];
            if (e.uses) {
                while (geo_list_count(e.uses)) {
                    auto* use = static_cast<cam_edge_use*>(geo_list_first_data(e.uses));
                    geo_list_remove_first(e.uses);
                    if (!cam_contour_push_use(cell, use, 0))
                        cam_edge_use_free(use);
                }
            } else if (cam_edge_use* line = cam_contour_push_edge(cell, geo_edge_new_line(&e.start, &e.end), 0)) {
                line->flags = e.end.x > e.start.x ? CAM_RASTER_CUT_EAST : CAM_RASTER_CUT_WEST;
            }
            edge = nextEdge(g, edge);
            if (edge < 0 || (used[edge] && edge != static_cast<int>(first)))
                break;
            closed = edge == static_cast<int>(first);
        }
        cam_contour_close_joints(cell, geo_point_tolerance());
        if (!closed || !cam_contour_update_closed(cell) || cam_contour_area(cell) <= 0) {
            freeCells(cells);
            return cells;
        }
        cam_contour_update_bbox(cell);
    }
    return cells;
}

// A copy of the outer contour as the one cell.
std::vector<cam_contour*> wholeCell(const cam_region* region)
{
    cam_contour* cell = cam_contour_copy_span(cam_region_outer(region), nullptr, nullptr);
    if (!cell)
        return {};
    for (geo_list_node* n = geo_list_first(cell->uses); n; n = geo_node_next(n))
        dataOf<cam_edge_use>(n)->flags = origins(dataOf<cam_edge_use>(n)->flags);
    cam_contour_update_closed(cell);
    cam_contour_update_bbox(cell);
    return {cell};
}

} // namespace

std::vector<cam_contour*> cam_raster_cells(const cam_region* region, const geo_point* split)
{
    if (!region || !cam_region_outer(region))
        return {};
    const Boundary boundary(region);
    const std::vector<Place> events = eventsOf(boundary);
    const std::vector<Cut> cuts = cutsOf(boundary, events, split);
    if (cuts.empty())
        return geo_list_count(region->contours) == 1 ? wholeCell(region) : std::vector<cam_contour*>{};
    Graph g;
    std::vector<std::vector<Place>> ends(boundary.loops.size());
    for (const Cut& c : cuts) {
        g.addCut(c);
        for (const Place& p : {c.a, c.b})
            if (p.use)
                ends[p.contour].push_back(p);
    }
    for (size_t c = 0; c < ends.size(); ++c) {
        std::vector<Place>& list = ends[c];
        // Every contour meets a cut; one that does not would be a face of its own.
        if (list.empty())
            return {};
        std::sort(list.begin(), list.end(), [](const Place& a, const Place& b) {
            return a.index != b.index ? a.index < b.index : a.use->direction * a.param.t < b.use->direction * b.param.t;
        });
        list.erase(std::unique(list.begin(), list.end(),
                               [](const Place& a, const Place& b) {
                                   return geo_point_dist(&a.p, &b.p) <= kSamePoint * geo_point_tolerance();
                               }),
                   list.end());
        if (list.size() > 1 && geo_point_dist(&list.front().p, &list.back().p) <= kSamePoint * geo_point_tolerance())
            list.pop_back();
        for (size_t i = 0; i < list.size(); ++i)
            if (!g.addStretch(boundary.loops[c], list[i], list[(i + 1) % list.size()]))
                return {};
    }
    return traceCells(g);
}
