// The cells are made in two runs. The first casts a cut towards +x from every event point
// and makes the cut's two ends a pair of intersection vertices on the uses they lie on; the
// cells are traced from the vertices: along the contour from a vertex to the next one, across
// that one's cut to its partner, and on until the cell closes. The second run does the same
// on every cell turned half a turn, so that the events whose material lies towards -x are cut
// too. Each cut line is then given its class by the way it runs.
#include "geometry/cam/strategy/RasterCells.h"

#include "geometry/cam/classify/Classify.h"
#include "geometry/cam/model/ContourCuts.h"
#include "geometry/cam/model/ContourQueries.h"
#include "geometry/cam/model/ContourVectors.h"
#include "geometry/cam/model/Intersections.h"
#include "geometry/cam/model/NodeData.h"
#include "geometry/kernel/Bulge.h"
#include "geometry/kernel/EdgeOperations.h"
#include "geometry/kernel/Memory.h"
#include "geometry/kernel/ScanLines.h"
#include "geometry/kernel/Tolerance.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_map>

namespace {

// Points closer than this (in point tolerances) are one place.
constexpr double kSameNode = 10;

bool sameNode(const geo_point& a, const geo_point& b)
{
    return geo_point_dist(&a, &b) <= kSameNode * geo_point_tolerance();
}

// The cell's box, made tight in y: an arc's box may be its whole circle's, and the raster
// takes a cell's top and bottom from its box (a pass along a cut at a loose top or bottom
// would be dropped as only touching the cell).
void updateCellBox(cam_contour* cell)
{
    cam_contour_update_bbox(cell);
    geo_point s;
    geo_list* extrema = geo_list_new();
    if (!extrema || !cam_contour_start_point(cell, &s)) {
        geo_list_delete(extrema);
        return;
    }
    geo_bbox tight;
    geo_bbox_from_point(&tight, &s);
    bool known = true;
    for (geo_list_node* n = geo_list_first(cell->uses); n && known; n = geo_node_next(n)) {
        const cam_edge_use* use = dataOf<cam_edge_use>(n);
        geo_point end;
        if (cam_edge_use_end_point(use, &end))
            geo_bbox_add_point(&tight, &end);
        // A line's ends are its extremes.
        if (use->edge->type == GEO_EDGE_LINE)
            continue;
        known = geo_edge_axis_extrema(use->edge, 1, extrema) >= 0;
        for (geo_list_node* e = geo_list_first(extrema); e; e = geo_node_next(e)) {
            tight.ymin = std::min(tight.ymin, dataOf<geo_extremum>(e)->value);
            tight.ymax = std::max(tight.ymax, dataOf<geo_extremum>(e)->value);
        }
        geo_list_for_each(extrema, geo_free_data);
        geo_list_clear(extrema);
    }
    geo_list_delete(extrema);
    // The loose box stays where the extremes are not known.
    if (known) {
        cell->box.ymin = tight.ymin;
        cell->box.ymax = tight.ymax;
    }
}

// A place on the boundary: contour, index of the use in it, parameter.
struct Place {
    int contour = 0, index = 0;
    cam_edge_use* use = nullptr;
    geo_param param{};
    geo_point p{};
};

// The contours being split, with the place of every use; inside tests go to the region, or
// to the one contour when there is no region.
struct Boundary {
    const cam_region* region = nullptr;
    std::vector<cam_contour*> contours;
    std::vector<std::vector<cam_edge_use*>> loops;
    std::unordered_map<const cam_edge_use*, std::pair<int, int>> places;

    Boundary(const cam_region* r, std::vector<cam_contour*> cs) : region(r), contours(std::move(cs))
    {
        for (cam_contour* c : contours) {
            std::vector<cam_edge_use*> loop;
            for (geo_list_node* n = geo_list_first(c->uses); n; n = geo_node_next(n)) {
                places[dataOf<cam_edge_use>(n)] = {static_cast<int>(loops.size()), static_cast<int>(loop.size())};
                loop.push_back(dataOf<cam_edge_use>(n));
            }
            loops.push_back(std::move(loop));
        }
    }

    // Where the point lies: CAM_INSIDE, CAM_OUTSIDE or on the boundary.
    int classify(const geo_point& p) const
    {
        return region ? cam_region_classify_point(region, &p) : cam_contour_classify_point(contours.front(), &p);
    }

    bool inside(const geo_point& p) const { return classify(p) == CAM_INSIDE; }

    // Whether the cut's middle lies within the tolerance of the boundary where the cut ends: a
    // ray grazing a contour a little way from where it leaves makes no cut.
    bool grazes(const geo_point& mid, const Place& a, const Place& b) const
    {
        std::vector<cam_edge_use*> near;
        for (const Place* end : {&a, &b}) {
            const std::vector<cam_edge_use*>& loop = loops[static_cast<size_t>(end->contour)];
            const size_t n = loop.size(), i = static_cast<size_t>(end->index);
            for (size_t k : {i + n - 1, i, i + 1})
                near.push_back(loop[k % n]);
        }
        cam_contour_pos pos;
        geo_point foot;
        return cam_uses_nearest_point(near, &mid, true, &pos, &foot) && sameNode(foot, mid);
    }

    // The place of a point on a use; a use's end counts as the next use's start. The point must
    // lie there too: on a long edge a parameter within the numeric tolerance of the end can lie
    // many point tolerances short of it.
    Place place(cam_edge_use* use, const geo_param& param, const geo_point& p) const
    {
        const auto [contour, index] = places.at(use);
        const std::vector<cam_edge_use*>& loop = loops[contour];
        geo_point end;
        if (std::fabs(param.t - cam_edge_use_end_param(use).t) <= geo_numeric_tolerance() &&
            cam_edge_use_end_point(use, &end) && geo_point_equal(&p, &end)) {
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

// The clockwise angle from direction a to direction b, in [0, 2 pi).
double clockwise(const geo_point& a, const geo_point& b)
{
    return std::fmod(std::atan2(a.y, a.x) - std::atan2(b.y, b.x) + 2 * GEO_TWO_PI, GEO_TWO_PI);
}

// The tangents where the use `before` ends and `after` starts, each taken level (along its
// way in x) where the use has an extreme in y within the point tolerance of that joint: the
// split at extremes leaves such a use whole, and the boundary turns in y at the joint.
bool jointTangents(const cam_edge_use* before, const cam_edge_use* after, geo_point* in, geo_point* out)
{
    geo_point joint;
    geo_list* extrema = geo_list_new();
    if (!extrema || !cam_edge_use_end_tangent(before, in) || !cam_edge_use_start_tangent(after, out) ||
        !cam_edge_use_start_point(after, &joint)) {
        geo_list_delete(extrema);
        return false;
    }
    for (auto [use, tangent] : {std::pair{before, in}, std::pair{after, out}}) {
        geo_edge_axis_extrema(use->edge, 1, extrema);
        for (geo_list_node* n = geo_list_first(extrema); n; n = geo_node_next(n)) {
            const geo_param at = {dataOf<geo_extremum>(n)->t, dataOf<geo_extremum>(n)->span};
            geo_point q, level;
            if (cam_edge_use_point_tangent_at(use, &at, &q, &level) && geo_point_equal(&q, &joint))
                *tangent = {level.x < 0 ? -1.0 : 1.0, 0};
        }
        geo_list_for_each(extrema, geo_free_data);
        geo_list_clear(extrema);
    }
    geo_list_delete(extrema);
    return true;
}

// Whether the ray towards +x from the place runs into the material there. At a joint the
// material lies clockwise from the way back along the use arriving to the use leaving; where
// the ray runs along either, the direction to that use's middle decides. A point met twice by
// the boundary (where a cut line leaves an island and comes back) opens into one side only.
bool opensTowardsPlusX(const Boundary& boundary, const Place& at)
{
    if (std::fabs(at.param.t - cam_edge_use_start_param(at.use).t) > geo_numeric_tolerance())
        return true;
    const std::vector<cam_edge_use*>& loop = boundary.loops[static_cast<size_t>(at.contour)];
    const cam_edge_use* before = loop[(static_cast<size_t>(at.index) + loop.size() - 1) % loop.size()];
    const double tol = geo_numeric_tolerance();
    const geo_point ray = {1, 0};
    const auto along = [&](const geo_point& d) {
        const double a = clockwise(d, ray);
        return a <= tol || a >= GEO_TWO_PI - tol;
    };
    const auto towardsMiddle = [&](const cam_edge_use* use) {
        geo_point mid;
        cam_edge_use_mid_point(use, &mid);
        return geo_point{mid.x - at.p.x, mid.y - at.p.y};
    };
    geo_point in, out;
    if (!jointTangents(before, at.use, &in, &out))
        return false;
    geo_point back = {-in.x, -in.y};
    if (along(back))
        back = towardsMiddle(before);
    if (along(out))
        out = towardsMiddle(at.use);
    const double toRay = clockwise(back, ray);
    return toRay > tol && toRay < clockwise(back, out) - tol;
}

// Where the boundary turns back in y with the material beyond the turn: interior extremes
// in y whose tangent runs to +x at a maximum or to -x at a minimum, and joints that turn right
// while turning in y. Sorted by y, then x.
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
            if (!jointTangents(use, next, &in, &out) || !cam_edge_use_start_point(next, &at))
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
// than the point tolerance and than `beyond`: crossings, joints and event points on the line.
// False when none.
bool nearestAlong(const Boundary& boundary, const std::vector<Place>& events, const geo_point& from, int dir,
                  Place* hit, double beyond = 0)
{
    const double ptol = geo_point_tolerance();
    const double nearest = std::max(kSameNode * ptol, beyond);
    double best = INFINITY;
    // The place is looked up only for a point nearer than the best so far.
    auto consider = [&](const geo_point& p, auto placeOf) {
        const double d = (p.x - from.x) * dir;
        if (std::fabs(p.y - from.y) <= kSameNode * ptol && d > nearest && d < best) {
            best = d;
            *hit = placeOf();
        }
    };
    geo_list* hits = geo_list_new();
    if (!hits)
        return false;
    for (const auto& loop : boundary.loops)
        for (cam_edge_use* use : loop) {
            geo_edge_scanline_hits(use->edge, &from, 1, 1, 0, use, &hits, 1);
            geo_point start;
            if (cam_edge_use_start_point(use, &start))
                consider(start, [&] { return boundary.place(use, cam_edge_use_start_param(use), start); });
        }
    for (geo_list_node* n = geo_list_first(hits); n; n = geo_node_next(n)) {
        const auto* h = dataOf<geo_scan_hit>(n);
        consider({h->x, h->y}, [&] { return boundary.place(static_cast<cam_edge_use*>(h->owner), h->param, {h->x, h->y}); });
    }
    geo_list_delete_with(hits, geo_free_data);
    for (const Place& e : events)
        consider(e.p, [&] { return e; });
    return std::isfinite(best);
}

struct Cut {
    Place a, b;
};

// The cuts towards +x from the events into the region, each once: a cut that ends where the one
// before it ended, or joins two places already joined, is dropped, and so is one with its
// middle not inside (a ray along the boundary, or out of the material); a hit the cut would
// reach grazing the boundary is passed over, unless the ray leaves the material there.
std::vector<Cut> cutsFromEvents(const Boundary& boundary, const std::vector<Place>& events)
{
    std::vector<Cut> cuts;
    auto known = [&](const Place& a, const Place& b) {
        return std::any_of(cuts.begin(), cuts.end(), [&](const Cut& c) {
            return (sameNode(c.a.p, a.p) && sameNode(c.b.p, b.p)) || (sameNode(c.a.p, b.p) && sameNode(c.b.p, a.p));
        });
    };
    for (const Place& e : events) {
        Place hit;
        if (!opensTowardsPlusX(boundary, e) || !nearestAlong(boundary, events, e.p, 1, &hit))
            continue;
        const auto midpoint = [](const geo_point& a, const geo_point& b) {
            geo_point m;
            geo_point_mid(&a, &b, &m);
            return m;
        };
        const auto middle = [&] { return midpoint(e.p, hit.p); };
        // A joint near the ray's level at the far end of a short edge from the event would make
        // a cut along that edge: the ray goes on past it, but only while it stays in the
        // material. A hit beyond which it runs outside is where it crosses a wall slanting a
        // little from it (within the tolerance of a long cut's middle), and a cut past that
        // would run through the outside.
        bool found = true;
        while (found && boundary.grazes(middle(), e, hit)) {
            const geo_point passed = hit.p;
            found = nearestAlong(boundary, events, e.p, 1, &hit, hit.p.x - e.p.x) &&
                    boundary.classify(midpoint(passed, hit.p)) != CAM_OUTSIDE;
        }
        // A cut whose middle is not inside runs outside the material: at an event where the
        // boundary arrives and leaves along the ray (a tangent extreme where a cut of the first
        // run ends), which side the ray opens into cannot be told from the tangents.
        if (!found || !boundary.inside(middle()) || (!cuts.empty() && sameNode(cuts.back().b.p, hit.p)) ||
            known(e, hit))
            continue;
        cuts.push_back({e, hit});
    }
    return cuts;
}

// The part of the use from one parameter to the other as travelled; null where it collapses to
// a point. Over a long edge a part spanning less than the numeric tolerance in parameter can
// still be far longer than the point tolerance: that part is kept, or its cell would not close.
cam_edge_use* partOf(const cam_edge_use* use, const geo_param& from, const geo_param& to)
{
    if (cam_edge_use* piece = cam_edge_use_copy_trimmed(use, &from, &to))
        return piece;
    geo_point a, b;
    if (!(use->direction * (to.t - from.t) > 0) || !cam_edge_use_point_at(use, &from, &a) ||
        !cam_edge_use_point_at(use, &to, &b) || geo_point_equal(&a, &b))
        return nullptr;
    cam_edge_use* piece = cam_edge_use_copy(use);
    cam_edge_use_set_span(piece, &from, &to);
    return piece;
}

// A vertex of the cuts on its contour, where it lies along the contour and the clockwise turn
// from the way back along the boundary to its cut.
struct Stop {
    cam_isect_vertex* vertex;
    Place place;
    double turn;
};

struct Tracer {
    const Boundary& boundary;
    // Per contour, its vertices in travel order; at one place, in the clockwise order of their
    // cuts from the way the boundary arrives, so that a cell turns left at every place.
    std::vector<std::vector<Stop>> stops;
    std::map<const cam_isect_vertex*, std::pair<int, int>> where;

    explicit Tracer(const Boundary& b) : boundary(b), stops(b.loops.size()) {}

    // A vertex pair for every cut. False when out of memory.
    bool addCuts(const std::vector<Cut>& cuts)
    {
        for (const Cut& c : cuts) {
            cam_isect_vertex* a = cam_isect_vertex_new(c.a.use, &c.a.param, nullptr, nullptr, CAM_ISECT_KIND_PLAIN, &c.a.p);
            cam_isect_vertex* b = a ? cam_isect_vertex_new(c.b.use, &c.b.param, nullptr, nullptr, CAM_ISECT_KIND_PLAIN, &c.b.p)
                                    : nullptr;
            if (!b)
                return false;
            a->partner = b;
            b->partner = a;
        }
        for (size_t c = 0; c < boundary.contours.size(); ++c) {
            const geo_list* vertices = boundary.contours[c]->vertices;
            for (geo_list_node* n = vertices ? geo_list_first(vertices) : nullptr; n; n = geo_node_next(n)) {
                auto* v = dataOf<cam_isect_vertex>(n);
                const Place at = boundary.place(v->use, v->param, v->point);
                stops[c].push_back({v, at, turnAt(at, v)});
            }
            order(stops[c]);
            for (size_t k = 0; k < stops[c].size(); ++k)
                where[stops[c][k].vertex] = {static_cast<int>(c), static_cast<int>(k)};
        }
        return true;
    }

    double turnAt(const Place& at, const cam_isect_vertex* v) const
    {
        const std::vector<cam_edge_use*>& loop = boundary.loops[at.contour];
        geo_point in{1, 0};
        if (std::fabs(at.param.t - cam_edge_use_start_param(at.use).t) <= geo_numeric_tolerance())
            cam_edge_use_end_tangent(loop[(at.index + loop.size() - 1) % loop.size()], &in);
        else
            cam_edge_use_tangent_at(at.use, &at.param, &in);
        const geo_point back = {-in.x, -in.y};
        const geo_point cut = {v->partner->point.x - v->point.x, v->partner->point.y - v->point.y};
        const double turn = clockwise(back, cut);
        // A cut from a curve's extreme runs along the way back: it lies on the side the curve
        // bends away to, which the direction to a point back along the boundary shows.
        geo_point behind;
        const double tol = geo_numeric_tolerance();
        if ((turn > tol && turn < GEO_TWO_PI - tol) || !pointBehind(at, &behind))
            return turn;
        return clockwise({behind.x - at.p.x, behind.y - at.p.y}, cut);
    }

    // A point of the boundary a little before the place: halfway back along its use, or the
    // middle of the use before at a joint.
    bool pointBehind(const Place& at, geo_point* behind) const
    {
        const geo_param start = cam_edge_use_start_param(at.use);
        if (std::fabs(at.param.t - start.t) <= geo_numeric_tolerance()) {
            const std::vector<cam_edge_use*>& loop = boundary.loops[static_cast<size_t>(at.contour)];
            const size_t before = (static_cast<size_t>(at.index) + loop.size() - 1) % loop.size();
            return cam_edge_use_mid_point(loop[before], behind);
        }
        geo_param halfway = at.param;
        halfway.t = (start.t + at.param.t) / 2;
        return cam_edge_use_point_at(at.use, &halfway, behind);
    }

    static void order(std::vector<Stop>& list)
    {
        std::sort(list.begin(), list.end(), [](const Stop& a, const Stop& b) {
            return a.place.index != b.place.index ? a.place.index < b.place.index
                                                  : a.place.use->direction * a.place.param.t <
                                                        b.place.use->direction * b.place.param.t;
        });
        for (size_t i = 0; i < list.size();) {
            size_t j = i + 1;
            while (j < list.size() && sameNode(list[j].place.p, list[i].place.p))
                ++j;
            std::sort(list.begin() + static_cast<long>(i), list.begin() + static_cast<long>(j),
                      [](const Stop& a, const Stop& b) { return a.turn < b.turn; });
            i = j;
        }
    }

    // Copies the boundary from place a forward to place b into the cell, all the way round
    // when asked.
    static bool copyStretch(const std::vector<cam_edge_use*>& loop, const Place& a, const Place& b, bool round,
                            cam_contour* cell)
    {
        const int n = static_cast<int>(loop.size());
        int i = a.index;
        geo_param from = a.param;
        for (int step = 0; step <= n; ++step) {
            const bool last = i == b.index && (step > 0 || !round) &&
                              (step > 0 || a.use->direction * (b.param.t - a.param.t) >= -geo_numeric_tolerance());
            const geo_param to = last ? b.param : cam_edge_use_end_param(loop[i]);
            if (cam_edge_use* piece = partOf(loop[i], from, to))
                if (!cam_contour_push_use(cell, piece, 0)) {
                    cam_edge_use_free(piece);
                    return false;
                }
            if (last)
                return true;
            i = (i + 1) % n;
            from = cam_edge_use_start_param(loop[i]);
        }
        return true;
    }

    // Whether all the contour's vertices lie at one place.
    bool onePlace(int contour) const
    {
        const std::vector<Stop>& list = stops[contour];
        return sameNode(list.front().place.p, list.back().place.p);
    }

    // The cells; empty when one does not close or is not a cell.
    std::vector<cam_contour*> trace()
    {
        std::vector<cam_contour*> cells;
        std::map<const cam_isect_vertex*, bool> used;
        const size_t total = where.size();
        for (size_t c = 0; c < stops.size(); ++c)
            for (const Stop& first : stops[c]) {
                if (used[first.vertex])
                    continue;
                cam_contour* cell = cam_contour_new(nullptr, nullptr);
                if (!cell || !traceOne(first.vertex, total, used, cell)) {
                    cam_contour_free(cell);
                    freeContours(cells);
                    return cells;
                }
                cells.push_back(cell);
            }
        return cells;
    }

    bool traceOne(cam_isect_vertex* start, size_t total, std::map<const cam_isect_vertex*, bool>& used,
                  cam_contour* cell) const
    {
        const cam_isect_vertex* at = start;
        // Every vertex begins one stretch of one cell.
        for (size_t step = 0; step < total; ++step) {
            used[at] = true;
            const auto [c, k] = where.at(at);
            const std::vector<Stop>& list = stops[static_cast<size_t>(c)];
            const size_t next = (static_cast<size_t>(k) + 1) % list.size();
            const Stop& from = list[static_cast<size_t>(k)];
            const Stop& to = list[next];
            const bool round = next == 0 && onePlace(c);
            if ((round || !sameNode(from.place.p, to.place.p)) &&
                !copyStretch(boundary.loops[static_cast<size_t>(c)], from.place, to.place, round, cell))
                return false;
            if (cam_edge_use* line =
                    cam_contour_push_edge(cell, geo_edge_new_line(&to.vertex->point, &to.vertex->partner->point), 0))
                line->flags = CAM_RASTER_CUT_UNCLASSIFIED;
            else
                return false;
            at = to.vertex->partner;
            if (at == start)
                return closeCell(cell);
            if (used[at])
                return false;
        }
        return false;
    }

    static bool closeCell(cam_contour* cell)
    {
        cam_contour_close_joints(cell, geo_point_tolerance());
        if (!cam_contour_update_closed(cell) || cam_contour_area(cell) <= 0)
            return false;
        updateCellBox(cell);
        return true;
    }
};

// The cells of one run over the contours, which it takes over (the region, when given,
// answers inside tests): a lone contour without a cut is its own cell; empty when a contour is
// left without a cut or tracing fails.
std::vector<cam_contour*> splitOnce(const cam_region* region, std::vector<cam_contour*> contours)
{
    std::vector<cam_contour*> cells;
    {
        const Boundary boundary(region, contours);
        const std::vector<Cut> cuts = cutsFromEvents(boundary, eventsOf(boundary));
        if (cuts.empty() && contours.size() == 1)
            return contours;
        Tracer tracer(boundary);
        const bool everyContourCut = !cuts.empty() && tracer.addCuts(cuts) &&
                                     std::none_of(tracer.stops.begin(), tracer.stops.end(),
                                                  [](const std::vector<Stop>& s) { return s.empty(); });
        if (everyContourCut)
            cells = tracer.trace();
    }
    freeContours(contours);
    return cells;
}

void turnHalfRound(cam_contour* contour, const geo_point& centre)
{
    for (geo_list_node* n = geo_list_first(contour->uses); n; n = geo_node_next(n))
        geo_edge_rotate_cs(dataOf<cam_edge_use>(n)->edge, &centre, -1, 0);
    updateCellBox(contour);
}

// Each cut line's class by the way it runs.
void classifyCuts(const std::vector<cam_contour*>& cells)
{
    for (cam_contour* cell : cells)
        for (geo_list_node* n = geo_list_first(cell->uses); n; n = geo_node_next(n)) {
            auto* use = dataOf<cam_edge_use>(n);
            geo_point tangent;
            if (!(use->flags & CAM_RASTER_CUT_UNCLASSIFIED) || !cam_edge_use_start_tangent(use, &tangent))
                continue;
            use->flags = (use->flags & ~CAM_RASTER_CUT_UNCLASSIFIED) |
                         (tangent.x > 0 ? CAM_RASTER_CUT_EAST : CAM_RASTER_CUT_WEST);
        }
}

// The first cell with the point inside, split by the horizontal through it between the
// nearest boundary points left and right: the piece above (flag 0x410) then the piece below
// (0x408) in its place. False when no cell has the point inside or the split fails.
bool splitAt(std::vector<cam_contour*>& cells, const geo_point& s)
{
    const auto cell = std::find_if(cells.begin(), cells.end(),
                                   [&](const cam_contour* c) { return cam_contour_classify_point(c, &s) == CAM_INSIDE; });
    if (cell == cells.end())
        return false;
    const Boundary boundary(nullptr, {*cell});
    Place left, right;
    if (!nearestAlong(boundary, {}, s, -1, &left) || !nearestAlong(boundary, {}, s, 1, &right))
        return false;
    Tracer tracer(boundary);
    std::vector<cam_contour*> pieces;
    if (tracer.addCuts({{left, right}}))
        pieces = tracer.trace();
    cam_contour_clear_vertices(*cell);
    if (pieces.size() != 2) {
        freeContours(pieces);
        return false;
    }
    classifyCuts(pieces);
    for (cam_contour* piece : pieces)
        for (geo_list_node* n = geo_list_first(piece->uses); n; n = geo_node_next(n))
            if (dataOf<cam_edge_use>(n)->flags & CAM_RASTER_CUT_LINE)
                dataOf<cam_edge_use>(n)->flags |= CAM_RASTER_START_USE;
    if (pieces[0]->box.ymin < pieces[1]->box.ymin)
        std::swap(pieces[0], pieces[1]);
    pieces[0]->flags |= CAM_RASTER_START_PIECE | CAM_RASTER_CELL_EAST;
    pieces[1]->flags |= CAM_RASTER_START_PIECE | CAM_RASTER_CELL_WEST;
    cam_contour_free(*cell);
    *cell = pieces[1];
    cells.insert(cell, pieces[0]);
    return true;
}

// Splits the cut line of another cell that runs back along the use at the point.
bool splitTwinAt(const std::vector<cam_contour*>& cells, const cam_edge_use* use, const geo_point& p)
{
    geo_point a, b;
    if (!cam_edge_use_start_point(use, &a) || !cam_edge_use_end_point(use, &b))
        return false;
    for (cam_contour* cell : cells) {
        if (cell == use->contour)
            continue;
        for (geo_list_node* n = geo_list_first(cell->uses); n; n = geo_node_next(n)) {
            auto* other = dataOf<cam_edge_use>(n);
            geo_point c, d;
            cam_contour_pos pos = {other, {}};
            if ((other->flags & CAM_RASTER_CUT_LINE) && cam_edge_use_start_point(other, &c) &&
                cam_edge_use_end_point(other, &d) && sameNode(c, b) && sameNode(d, a))
                return geo_edge_project_point(other->edge, &p, &pos.param, nullptr) && cam_contour_split_at(cell, &pos);
        }
    }
    return true;
}

} // namespace

bool cam_raster_cells_restart_at(std::vector<cam_contour*>& cells, const geo_point& p)
{
    for (size_t i = 0; i < cells.size(); ++i) {
        cam_contour_pos pos;
        geo_point foot;
        if (!cam_contour_nearest_point(cells[i], &p, true, &pos, &foot) || !sameNode(foot, p))
            continue;
        if ((pos.use->flags & CAM_RASTER_CUT_LINE) && !splitTwinAt(cells, pos.use, foot))
            return false;
        if (!cam_contour_start_at(cells[i], &pos))
            return false;
        cam_edge_use* first = cam_contour_first_use(cells[i]);
        cam_edge_use* last = cam_contour_last_use(cells[i]);
        first->flags |= CAM_RASTER_START_USE | CAM_RASTER_START_REACHED;
        last->flags |= CAM_RASTER_START_USE | CAM_RASTER_END_REACHED;
        cells[i]->flags |= CAM_RASTER_START_PIECE;
        std::rotate(cells.begin(), cells.begin() + static_cast<long>(i), cells.begin() + static_cast<long>(i) + 1);
        return true;
    }
    return false;
}

std::vector<cam_contour*> cam_raster_cells(const cam_region* region, const geo_point* split)
{
    if (!region || !cam_region_outer(region))
        return {};
    // The region's contours are copied: the vertices go on the copies.
    std::vector<cam_contour*> contours;
    for (geo_list_node* c = geo_list_first(region->contours); c; c = geo_node_next(c)) {
        cam_contour* copy = cam_contour_copy_span(dataOf<cam_contour>(c), nullptr, nullptr);
        if (!copy) {
            freeContours(contours);
            return {};
        }
        for (geo_list_node* n = geo_list_first(copy->uses); n; n = geo_node_next(n))
            dataOf<cam_edge_use>(n)->flags &= CAM_USE_BOUNDARY | CAM_USE_ISLAND;
        cam_contour_update_closed(copy);
        cam_contour_update_bbox(copy);
        contours.push_back(copy);
    }
    const std::vector<cam_contour*> first = splitOnce(region, std::move(contours));
    // Again on every cell turned half round, for the cuts towards -x.
    const geo_bbox& box = cam_region_outer(region)->box;
    const geo_point centre = {(box.xmin + box.xmax) / 2, (box.ymin + box.ymax) / 2};
    std::vector<cam_contour*> cells;
    bool ok = !first.empty();
    for (cam_contour* cell : first) {
        if (!ok) {
            cam_contour_free(cell);
            continue;
        }
        turnHalfRound(cell, centre);
        const std::vector<cam_contour*> pieces = splitOnce(nullptr, {cell});
        ok = !pieces.empty();
        for (cam_contour* piece : pieces) {
            turnHalfRound(piece, centre);
            cells.push_back(piece);
        }
    }
    if (!ok) {
        freeContours(cells);
        return cells;
    }
    classifyCuts(cells);
    if (split && !splitAt(cells, *split))
        cam_raster_cells_restart_at(cells, *split);
    return cells;
}
