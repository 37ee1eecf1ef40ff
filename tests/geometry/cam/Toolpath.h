// Reading a move list back for the strategy tests: the cut moves sampled densely, the tool's
// reach checked against the region, and the material a tool of radius r leaves standing.
#pragma once

#include "Shapes.h"

#include "geometry/cam/classify/Classify.h"
#include "geometry/cam/model/ContourQueries.h"
#include "geometry/cam/model/Moves.h"
#include "geometry/cam/model/ReturnCodes.h"
#include "geometry/cam/strategy/Strategies.h"
#include "geometry/kernel/EdgeOperations.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>
#include <map>
#include <string>
#include <vector>

struct MovesFree {
    void operator()(cam_move_list* m) const { cam_moves_free(m); }
};
using MovesPtr = std::unique_ptr<cam_move_list, MovesFree>;
struct PocketParamsFree {
    void operator()(cam_pocket_params* p) const { cam_pocket_params_free(p); }
};
using PocketParamsPtr = std::unique_ptr<cam_pocket_params, PocketParamsFree>;

// POCKET's parameters for a tool of radius r, the rings a stepover apart, starting at the centre.
inline PocketParamsPtr centreStartPocket(double r, double stepover)
{
    PocketParamsPtr params(cam_pocket_params_new());
    cam_pocket_params_set_offset(params.get(), r);
    cam_pocket_params_set_stepover(params.get(), stepover);
    cam_pocket_params_set_center_start(params.get(), 1);
    return params;
}

// The material the closed polygons bound, built as the polyline operation builds it (their sides
// chained within the join gap), its walls marked as the boundary; empty where that fails.
inline RegionListPtr polygonMaterial(const std::vector<std::vector<geo_point>>& loops, double joinGap)
{
    EdgeListPtr edges(geo_list_new());
    for (const std::vector<geo_point>& loop : loops)
        for (size_t k = 0; k < loop.size(); ++k)
            geo_list_append(edges.get(), geo_edge_new_line(&loop[k], &loop[(k + 1) % loop.size()]));
    RegionListPtr material(geo_list_new());
    if (cam_regions_from_edge_list(edges.get(), nullptr, 0, joinGap, material.get()) != CAM_OK)
        material.reset(geo_list_new());
    for (geo_list_node* n = geo_list_first(material.get()); n; n = geo_node_next(n))
        cam_region_mark_boundary(static_cast<cam_region*>(geo_node_data(n)));
    return material;
}

inline std::vector<const cam_move*> movesOf(const cam_move_list* list)
{
    std::vector<const cam_move*> moves;
    for (geo_list_node* n = geo_list_first(list->moves); n; n = geo_node_next(n))
        moves.push_back(static_cast<const cam_move*>(geo_node_data(n)));
    return moves;
}

// The move types in order, as letters: P plunge, L link plunge, R retract, F feed, C contour,
// T rapid (travel).
inline std::string moveLetters(const cam_move_list* list)
{
    std::string s;
    for (const cam_move* m : movesOf(list))
        s += m->type == CAM_MOVE_PLUNGE        ? 'P'
             : m->type == CAM_MOVE_LINK_PLUNGE ? 'L'
             : m->type == CAM_MOVE_RETRACT     ? 'R'
             : m->type == CAM_MOVE_FEED        ? 'F'
             : m->type == CAM_MOVE_CONTOUR     ? 'C'
             : m->type == CAM_MOVE_RAPID       ? 'T'
                                               : '?';
    return s;
}

// Points along the use every `step` at most, both ends included.
inline void sampleUse(const cam_edge_use* use, double step, std::vector<geo_point>& out)
{
    const double length = geo_edge_length(use->edge);
    const int n = std::max(1, static_cast<int>(std::ceil(length / step)));
    const geo_param a = cam_edge_use_start_param(use), b = cam_edge_use_end_param(use);
    for (int i = 0; i <= n; ++i) {
        geo_param p = {a.t + (b.t - a.t) * i / n, 0};
        geo_edge_param_span(use->edge, &p);
        geo_point q;
        if (geo_edge_point_at(use->edge, &p, &q))
            out.push_back(q);
    }
}

inline void sampleSegment(const geo_point& a, const geo_point& b, double step, std::vector<geo_point>& out)
{
    const int n = std::max(1, static_cast<int>(std::ceil(geo_point_dist(&a, &b) / step)));
    for (int i = 0; i <= n; ++i)
        out.push_back({a.x + (b.x - a.x) * i / n, a.y + (b.y - a.y) * i / n});
}

// Every place the tool centre cuts at depth: feeds, contours and the plunge points.
inline std::vector<geo_point> cutPoints(const cam_move_list* list, double step)
{
    std::vector<geo_point> pts;
    for (const cam_move* m : movesOf(list)) {
        if (m->type == CAM_MOVE_CONTOUR) {
            const auto* c = static_cast<const cam_contour*>(m->payload);
            for (geo_list_node* n = geo_list_first(c->uses); n; n = geo_node_next(n))
                sampleUse(static_cast<const cam_edge_use*>(geo_node_data(n)), step, pts);
        } else if (m->type == CAM_MOVE_FEED) {
            const auto* s = static_cast<const cam_move_segment*>(m->payload);
            sampleSegment({s->ax, s->ay}, {s->bx, s->by}, step, pts);
        } else if (m->type == CAM_MOVE_PLUNGE || m->type == CAM_MOVE_LINK_PLUNGE) {
            const auto* p = static_cast<const cam_move_point*>(m->payload);
            if (p->given)
                pts.push_back({p->x, p->y});
        }
    }
    return pts;
}

// Points along the contour's uses in travel order, every `step` at most.
inline std::vector<geo_point> contourSamples(const cam_contour* c, double step)
{
    std::vector<geo_point> pts;
    for (geo_list_node* n = geo_list_first(c->uses); n; n = geo_node_next(n))
        sampleUse(static_cast<const cam_edge_use*>(geo_node_data(n)), step, pts);
    return pts;
}

// The area the contour's samples enclose, counter-clockwise positive; an open contour is
// closed by the line from its end back to its start.
inline double sampledArea(const cam_contour* c)
{
    const std::vector<geo_point> pts = contourSamples(c, 0.05);
    double twice = 0;
    for (size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++)
        twice += pts[j].x * pts[i].y - pts[i].x * pts[j].y;
    return twice / 2;
}

// Whether the point just right and just left of the middle of every use (as travelled; uses
// too short to tell skipped) is no place for the tool centre.
struct BlockedHands {
    bool right = true, left = true;
};
inline BlockedHands blockedBeside(const cam_contour* c, const cam_region* centres)
{
    BlockedHands hands;
    for (geo_list_node* n = geo_list_first(c->uses); n; n = geo_node_next(n)) {
        const auto* use = static_cast<const cam_edge_use*>(geo_node_data(n));
        geo_point mid, t = {1, 0};
        const geo_param a = cam_edge_use_start_param(use), b = cam_edge_use_end_param(use);
        geo_param half = {(a.t + b.t) / 2, 0};
        geo_edge_param_span(use->edge, &half);
        if (geo_edge_length(use->edge) < 1e-2 || !cam_edge_use_point_tangent_at(use, &half, &mid, &t) ||
            !geo_vec_normalize(&t, &t))
            continue;
        const geo_point r = {mid.x + 1e-3 * t.y, mid.y - 1e-3 * t.x}, l = {mid.x - 1e-3 * t.y, mid.y + 1e-3 * t.x};
        hands.right = hands.right && cam_region_classify_point(centres, &r) == CAM_OUTSIDE;
        hands.left = hands.left && cam_region_classify_point(centres, &l) == CAM_OUTSIDE;
    }
    return hands;
}

// Whether the material a closed cut contour runs against lies inside it (an island): just
// inside it, all along, is no place for the tool centre. A loop about the material outside it
// may run along an island it touches, so one use does not tell.
inline bool materialInside(const cam_contour* c, const cam_region* centres)
{
    const BlockedHands hands = blockedBeside(c, centres);
    // Inside lies left of travel on a counter-clockwise contour.
    return sampledArea(c) > 0 ? hands.left : hands.right;
}

// The hand on which an open cut contour has no place for the tool centre all along it, as
// seen along its travel: +1 right (the cut keeps its material on the right, as a
// counter-clockwise loop round a pocket does), -1 left, 0 neither.
inline int materialBeside(const cam_contour* c, const cam_region* centres)
{
    const BlockedHands hands = blockedBeside(c, centres);
    return hands.right == hands.left ? 0 : hands.right ? 1 : -1;
}

inline bool allFinite(const cam_move_list* list)
{
    for (const geo_point& p : cutPoints(list, 1e9))
        if (!std::isfinite(p.x) || !std::isfinite(p.y))
            return false;
    for (const cam_move* m : movesOf(list))
        if (m->type == CAM_MOVE_RAPID) {
            const auto* s = static_cast<const cam_move_segment*>(m->payload);
            if ((s->a_given && !(std::isfinite(s->ax) && std::isfinite(s->ay))) ||
                (s->b_given && !(std::isfinite(s->bx) && std::isfinite(s->by))))
                return false;
        }
    return true;
}

inline double distanceToBoundary(const cam_region* region, const geo_point& p)
{
    double best = std::numeric_limits<double>::infinity();
    for (geo_list_node* n = geo_list_first(region->contours); n; n = geo_node_next(n)) {
        geo_point foot;
        if (cam_contour_nearest_point(static_cast<const cam_contour*>(geo_node_data(n)), &p, nullptr, &foot))
            best = std::min(best, geo_point_dist(&p, &foot));
    }
    return best;
}

// The cut strokes at depth in cutting order, each sampled every `step` at most: every use of
// the contour moves, and the feeds.
inline std::vector<std::vector<geo_point>> cutStrokes(const cam_move_list* list, double step)
{
    std::vector<std::vector<geo_point>> strokes;
    for (const cam_move* m : movesOf(list)) {
        if (m->type == CAM_MOVE_CONTOUR) {
            const auto* c = static_cast<const cam_contour*>(m->payload);
            for (geo_list_node* n = geo_list_first(c->uses); n; n = geo_node_next(n))
                sampleUse(static_cast<const cam_edge_use*>(geo_node_data(n)), step, strokes.emplace_back());
        } else if (m->type == CAM_MOVE_FEED) {
            const auto* s = static_cast<const cam_move_segment*>(m->payload);
            sampleSegment({s->ax, s->ay}, {s->bx, s->by}, step, strokes.emplace_back());
        }
    }
    return strokes;
}

// The length of the cut that runs along the walls of the region (the tool centre's) over a
// stretch of them cut before, either way along it: the tool runs there in air. Pieces of the
// strokes (at most `step` long) count when their middle lies on an earlier stroke running
// alongside (crossing it is no retrace) and on the region's boundary.
inline double wallLengthRunTwice(const cam_move_list* list, const cam_region* centres, double step = 0.02)
{
    constexpr double kOn = 2e-4, kAlongside = 1e-2, kBin = 0.5;
    struct Piece {
        geo_point a, b;
    };
    std::map<std::pair<long, long>, std::vector<Piece>> bins;
    const auto binOf = [](const geo_point& p) { return std::pair{std::lround(p.x / kBin), std::lround(p.y / kBin)}; };
    const auto alongEarlier = [&](const geo_point& a, const geo_point& b) {
        const geo_point mid = {(a.x + b.x) / 2, (a.y + b.y) / 2};
        const auto [i, j] = binOf(mid);
        for (long di = -1; di <= 1; ++di)
            for (long dj = -1; dj <= 1; ++dj) {
                const auto at = bins.find({i + di, j + dj});
                if (at == bins.end())
                    continue;
                for (const Piece& q : at->second) {
                    const double dx = q.b.x - q.a.x, dy = q.b.y - q.a.y, l2 = dx * dx + dy * dy;
                    const double t = l2 > 0 ? std::clamp(((mid.x - q.a.x) * dx + (mid.y - q.a.y) * dy) / l2, 0.0, 1.0) : 0;
                    const geo_point foot = {q.a.x + t * dx, q.a.y + t * dy};
                    const double cross = dx * (b.y - a.y) - dy * (b.x - a.x);
                    if (geo_point_dist(&foot, &mid) < kOn &&
                        std::fabs(cross) <= kAlongside * std::sqrt(l2) * geo_point_dist(&a, &b))
                        return true;
                }
            }
        return false;
    };
    double twice = 0;
    for (const std::vector<geo_point>& stroke : cutStrokes(list, step)) {
        for (size_t k = 0; k + 1 < stroke.size(); ++k) {
            const geo_point mid = {(stroke[k].x + stroke[k + 1].x) / 2, (stroke[k].y + stroke[k + 1].y) / 2};
            if (alongEarlier(stroke[k], stroke[k + 1]) && distanceToBoundary(centres, mid) < kOn)
                twice += geo_point_dist(&stroke[k], &stroke[k + 1]);
        }
        for (size_t k = 0; k + 1 < stroke.size(); ++k)
            bins[binOf({(stroke[k].x + stroke[k + 1].x) / 2, (stroke[k].y + stroke[k + 1].y) / 2})].push_back(
                {stroke[k], stroke[k + 1]});
    }
    return twice;
}

// The smallest clearance of the cut from the material's walls (negative when a point lies
// outside the material).
inline double smallestClearance(const cam_region* material, const std::vector<geo_point>& pts)
{
    double least = std::numeric_limits<double>::infinity();
    for (const geo_point& p : pts) {
        const double d = distanceToBoundary(material, p);
        least = std::min(least, cam_region_classify_point(material, &p) == CAM_OUTSIDE ? -d : d);
    }
    return least;
}

// The width of the widest patch of material that a tool of radius r centred on the cut
// points leaves standing, among the points the tool could reach at all (within r of the
// centre region). Sampled on a grid of the given spacing; 0 when everything is cut.
inline double widestUncutPatch(const cam_region* material, const cam_region* centres, const std::vector<geo_point>& cut,
                               double r, double h)
{
    const geo_bbox& box = cam_region_outer(material)->box;
    const int nx = static_cast<int>((box.xmax - box.xmin) / h) + 1, ny = static_cast<int>((box.ymax - box.ymin) / h) + 1;
    // Cut points binned for the coverage test.
    const double cell = r;
    const int bx = static_cast<int>((box.xmax - box.xmin) / cell) + 3, by = static_cast<int>((box.ymax - box.ymin) / cell) + 3;
    std::vector<std::vector<geo_point>> bins(static_cast<size_t>(bx * by));
    auto binOf = [&](double x, double y) {
        const int i = std::clamp(static_cast<int>((x - box.xmin) / cell) + 1, 0, bx - 1);
        const int j = std::clamp(static_cast<int>((y - box.ymin) / cell) + 1, 0, by - 1);
        return j * bx + i;
    };
    for (const geo_point& p : cut)
        bins[static_cast<size_t>(binOf(p.x, p.y))].push_back(p);
    auto covered = [&](const geo_point& q) {
        const int i0 = binOf(q.x, q.y);
        for (int dj = -1; dj <= 1; ++dj)
            for (int di = -1; di <= 1; ++di) {
                const int k = i0 + dj * bx + di;
                if (k < 0 || k >= bx * by)
                    continue;
                for (const geo_point& p : bins[static_cast<size_t>(k)])
                    if (geo_point_dist(&p, &q) <= r * (1 + 1e-6))
                        return true;
            }
        return false;
    };
    std::vector<int> depth(static_cast<size_t>(nx * ny), -1); // -1 nothing to cut, 0 unknown uncut
    std::deque<int> queue;
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) {
            const geo_point q = {box.xmin + i * h, box.ymin + j * h};
            const int k = j * nx + i;
            const bool material_ = cam_region_classify_point(material, &q) == CAM_INSIDE;
            const bool reachable = centres && (cam_region_classify_point(centres, &q) != CAM_OUTSIDE ||
                                               distanceToBoundary(centres, q) <= r * (1 - 1e-6));
            if (material_ && reachable && !covered(q))
                depth[static_cast<size_t>(k)] = 0;
            else
                queue.push_back(k);
        }
    // Distance (in grid steps) of every uncut point from the nearest point that is not.
    std::vector<int> dist(static_cast<size_t>(nx * ny), 0);
    int widest = 0;
    while (!queue.empty()) {
        const int k = queue.front();
        queue.pop_front();
        const int i = k % nx, j = k / nx;
        for (const auto& [di, dj] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
            const int a = i + di, b = j + dj;
            if (a < 0 || b < 0 || a >= nx || b >= ny)
                continue;
            const int m = b * nx + a;
            if (depth[static_cast<size_t>(m)] != 0)
                continue;
            depth[static_cast<size_t>(m)] = 1;
            dist[static_cast<size_t>(m)] = dist[static_cast<size_t>(k)] + 1;
            widest = std::max(widest, dist[static_cast<size_t>(m)]);
            queue.push_back(m);
        }
    }
    return 2 * widest * h;
}
