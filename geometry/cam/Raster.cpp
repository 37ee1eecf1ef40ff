// The passes are scan lines across the region at the raster angle, evenly spaced at most the
// stepover apart from just inside one extreme of the region to just inside the other, each cut
// into the stretches that lie inside. Two passes on neighbouring lines are joined along the
// boundary when their ends follow each other on it with no other pass ending between them:
// that boundary stretch then stays between the two lines, so the tool stays down inside the
// region. Chains of passes so joined are the raster paths.
#include "geometry/cam/Raster.h"

#include "geometry/cam/Classify.h"
#include "geometry/cam/Emission.h"
#include "geometry/cam/Offset.h"
#include "geometry/cam/PocketTree.h"
#include "geometry/cam/RegionLists.h"
#include "geometry/cam/ReturnCodes.h"
#include "geometry/cam/ScanTable.h"
#include "geometry/cam/Strategies.h"
#include "geometry/kernel/EdgeOperations.h"
#include "geometry/kernel/Memory.h"
#include "geometry/kernel/ScanLines.h"
#include "geometry/kernel/Tolerance.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

namespace {

template <class T> T* dataOf(const geo_list_node* node)
{
    return static_cast<T*>(geo_node_data(node));
}

// Where a pass ends on the boundary.
struct End {
    geo_point p;
    cam_edge_use* use;
    geo_param param;
    int contour = 0, index = 0; // the use's contour and place in it
    int pass = 0;
    int prev = -1, next = -1; // neighbouring ends along the contour
};

struct Pass {
    int line;
    int a, b; // ends, a first along the line
    bool used = false;
};

struct Frame {
    geo_point dir, nrm;
    double f(const geo_point& p) const { return p.x * nrm.x + p.y * nrm.y; }
    double along(const geo_point& p) const { return p.x * dir.x + p.y * dir.y; }
};

// The range of f over the contour: its use ends, and the extremes of its arcs across the lines.
void extent(const cam_contour* c, const Frame& fr, double* lo, double* hi)
{
    for (geo_list_node* n = geo_list_first(c->uses); n; n = geo_node_next(n)) {
        const auto* use = dataOf<cam_edge_use>(n);
        geo_point p, centre;
        double r;
        if (cam_edge_use_start_point(use, &p)) {
            *lo = std::min(*lo, fr.f(p));
            *hi = std::max(*hi, fr.f(p));
        }
        if (!geo_edge_arc_center(use->edge, &centre) || !geo_edge_arc_radius(use->edge, &r))
            continue;
        for (int side : {1, -1}) {
            const geo_point q = {centre.x + side * r * fr.nrm.x, centre.y + side * r * fr.nrm.y};
            geo_point foot;
            if (geo_edge_project_point(use->edge, &q, nullptr, &foot) &&
                geo_point_dist(&foot, &q) <= 1e3 * geo_point_tolerance()) {
                *lo = std::min(*lo, fr.f(q));
                *hi = std::max(*hi, fr.f(q));
            }
        }
    }
}

using Uses = std::vector<std::vector<cam_edge_use*>>;

// Position of an end along its contour, for ordering.
double travelKey(const End& e)
{
    return e.param.t * e.use->direction;
}

bool endsBefore(const End& x, const End& y)
{
    return x.contour != y.contour ? x.contour < y.contour
           : x.index != y.index   ? x.index < y.index
                                  : travelKey(x) < travelKey(y);
}

bool pushPiece(cam_contour* path, const cam_edge_use* use, const geo_param* from, const geo_param* to)
{
    cam_edge_use* piece = cam_edge_use_copy_trimmed(use, from, to);
    if (!piece)
        return true; // nothing left of it
    if (cam_contour_push_use(path, piece, 0))
        return true;
    cam_edge_use_free(piece);
    return false;
}

// Appends the boundary stretch from end x forward along its contour to end y.
bool pushStretchForward(cam_contour* path, const Uses& uses, const End& x, const End& y)
{
    const std::vector<cam_edge_use*>& loop = uses[x.contour];
    const int n = static_cast<int>(loop.size());
    int i = x.index;
    geo_param from = x.param;
    for (int step = 0; step <= n; ++step) {
        const cam_edge_use* use = loop[i];
        if (i == y.index && (step > 0 || travelKey(x) <= travelKey(y)))
            return pushPiece(path, use, &from, &y.param);
        const geo_param end = cam_edge_use_end_param(use);
        if (!pushPiece(path, use, &from, &end))
            return false;
        i = (i + 1) % n;
        from = cam_edge_use_start_param(loop[i]);
    }
    return true;
}

// The boundary stretch from x to y, forward or backward along the contour.
bool pushStretch(cam_contour* path, const Uses& uses, const End& x, const End& y, bool forward)
{
    if (forward)
        return pushStretchForward(path, uses, x, y);
    cam_contour* back = cam_contour_new(nullptr, nullptr);
    bool ok = back && pushStretchForward(back, uses, y, x);
    if (ok) {
        cam_contour_reverse(back);
        while (ok && geo_list_count(back->uses)) {
            auto* use = static_cast<cam_edge_use*>(geo_list_first_data(back->uses));
            geo_list_remove_first(back->uses);
            ok = cam_contour_push_use(path, use, 0);
            if (!ok)
                cam_edge_use_free(use);
        }
    }
    cam_contour_free(back);
    return ok;
}

bool pushLine(cam_contour* path, const geo_point* a, const geo_point* b)
{
    if (geo_point_equal(a, b))
        return true;
    return cam_contour_push_edge(path, geo_edge_new_line(a, b), 0) != nullptr;
}

struct Raster {
    const cam_region* region;
    Frame fr;
    std::vector<End> ends;
    std::vector<Pass> passes;
    std::vector<std::vector<int>> byLine;
    Uses uses;
    std::vector<bool> joined; // by end: the stretch from it forward to the next end is cut

    // The passes of the scanned lines: the table's entries pair up along each line.
    void addPasses(const cam_scan_table& table)
    {
        for (int i = 0; i + 1 < table.count(); i += 2)
            addPass(table.lines[i], addEnd(table, i), addEnd(table, i + 1));
    }

    int addEnd(const cam_scan_table& table, int i)
    {
        End e;
        e.p = table.points[i];
        e.use = table.positions[i].use;
        e.param = table.positions[i].param;
        e.pass = static_cast<int>(passes.size());
        ends.push_back(e);
        return static_cast<int>(ends.size()) - 1;
    }

    void addPass(int line, int a, int b)
    {
        byLine[line].push_back(static_cast<int>(passes.size()));
        passes.push_back({line, a, b});
    }

    // Links each end to its neighbours along its contour.
    void orderEnds(const std::map<const cam_edge_use*, std::pair<int, int>>& places)
    {
        for (End& e : ends) {
            const auto& place = places.at(e.use);
            e.contour = place.first;
            e.index = place.second;
        }
        std::vector<int> order(ends.size());
        for (size_t i = 0; i < order.size(); ++i)
            order[i] = static_cast<int>(i);
        std::stable_sort(order.begin(), order.end(), [&](int x, int y) { return endsBefore(ends[x], ends[y]); });
        for (size_t k = 0; k < order.size();) {
            size_t m = k;
            while (m < order.size() && ends[order[m]].contour == ends[order[k]].contour)
                ++m;
            for (size_t j = k; j < m; ++j) {
                ends[order[j]].next = order[j + 1 < m ? j + 1 : k];
                ends[order[j]].prev = order[j > k ? j - 1 : m - 1];
            }
            k = m;
        }
    }

    // A chain: passes in cutting order, each entered at end `from`.
    struct Step {
        int pass, from;
        bool forward; // the boundary stretch to `from` runs along the contour
    };

    std::vector<std::vector<Step>> chains()
    {
        std::vector<std::vector<Step>> result;
        std::vector<int> active;
        auto other = [&](int end) {
            const Pass& p = passes[ends[end].pass];
            return p.a == end ? p.b : p.a;
        };
        for (size_t line = 0; line < byLine.size(); ++line) {
            std::vector<int> still;
            for (int c : active) {
                const int at = other(result[c].back().from);
                for (const auto& [candidate, forward] : {std::pair{ends[at].next, true}, {ends[at].prev, false}}) {
                    Pass& p = passes[ends[candidate].pass];
                    if (p.used || p.line != static_cast<int>(line))
                        continue;
                    p.used = true;
                    result[c].push_back({ends[candidate].pass, candidate, forward});
                    still.push_back(c);
                    break;
                }
            }
            for (int index : byLine[line]) {
                if (passes[index].used)
                    continue;
                passes[index].used = true;
                result.push_back({{index, passes[index].a, true}});
                still.push_back(static_cast<int>(result.size()) - 1);
            }
            active = std::move(still);
        }
        return result;
    }

    // Adds the chain's passes, joined by their boundary stretches, to the paths (geo_list of
    // cam_contour); a piece that does not meet the path before it starts a path of its own.
    // False when out of memory.
    bool addPath(const std::vector<Step>& chain, geo_list* paths)
    {
        int at = -1;
        geo_point end;
        for (const Step& step : chain) {
            const Pass& p = passes[step.pass];
            const int to = p.a == step.from ? p.b : p.a;
            if (at >= 0) {
                cam_contour* stretch = cam_contour_new(nullptr, nullptr);
                const bool ok = stretch && pushStretch(stretch, uses, ends[at], ends[step.from], step.forward) &&
                                cam_path_add_uses(true, &end, stretch->uses, paths);
                cam_contour_free(stretch);
                if (!ok)
                    return false;
                joined[step.forward ? at : step.from] = true;
            }
            if (!geo_point_equal(&ends[step.from].p, &ends[to].p)) {
                geo_edge* line = geo_edge_new_line(&ends[step.from].p, &ends[to].p);
                cam_edge_use* use = line ? cam_edge_use_new(nullptr, line, 1) : nullptr;
                if (!use)
                    geo_edge_free(line);
                if (!cam_path_add_use(paths, &end, use))
                    return false;
            }
            at = to;
        }
        return true;
    }
};

// Boundary stretches are sampled at this many points per use.
constexpr int kStretchSamples = 8;

// The distance from p to the pass, in the raster's frame.
double distanceToPass(const Raster& raster, const Pass& pass, const geo_point& p)
{
    const Frame& fr = raster.fr;
    const double a = fr.along(raster.ends[pass.a].p), b = fr.along(raster.ends[pass.b].p);
    const double along = std::clamp(fr.along(p), std::min(a, b), std::max(a, b)) - fr.along(p);
    return std::hypot(along, fr.f(p) - fr.f(raster.ends[pass.a].p));
}

// Whether some point of the stretch lies farther than reach from every pass of the lines from
// first to last.
bool farFromPasses(const Raster& raster, const cam_contour* stretch, int first, int last, double reach)
{
    for (geo_list_node* n = geo_list_first(stretch->uses); n; n = geo_node_next(n)) {
        const auto* use = dataOf<cam_edge_use>(n);
        const double t0 = cam_edge_use_start_param(use).t, t1 = cam_edge_use_end_param(use).t;
        for (int k = 0; k <= kStretchSamples; ++k) {
            geo_param at = {t0 + (t1 - t0) * k / kStretchSamples, 0};
            geo_edge_param_span(use->edge, &at);
            geo_point p;
            if (!cam_edge_use_point_at(use, &at, &p))
                continue;
            double nearest = std::numeric_limits<double>::infinity();
            for (int line = std::max(first, 0); line <= last && line < static_cast<int>(raster.byLine.size()); ++line)
                for (int pass : raster.byLine[line])
                    nearest = std::min(nearest, distanceToPass(raster, raster.passes[pass], p));
            if (nearest > reach)
                return true;
        }
    }
    return false;
}

// The boundary stretches between neighbouring pass ends that no path runs along and that stray
// farther than half the spacing from the passes beside them (a step in the wall between two
// lines, a wall at a shallow angle to the passes): each becomes a path of its own, so that the
// material along the wall there is cut too.
void addStrayStretches(Raster& raster, double spacing, std::vector<cam_contour*>& paths)
{
    const double reach = spacing / 2 + 1e3 * geo_point_tolerance();
    for (size_t i = 0; i < raster.ends.size(); ++i) {
        const End& from = raster.ends[i];
        if (raster.joined[i] || from.next < 0 || from.next == static_cast<int>(i))
            continue;
        const End& to = raster.ends[from.next];
        const int a = raster.passes[from.pass].line, b = raster.passes[to.pass].line;
        cam_contour* stretch = cam_contour_new(nullptr, nullptr);
        if (stretch && pushStretch(stretch, raster.uses, from, to, true) && geo_list_count(stretch->uses) &&
            farFromPasses(raster, stretch, std::min(a, b) - 1, std::max(a, b) + 1, reach)) {
            paths.push_back(stretch);
            continue;
        }
        cam_contour_free(stretch);
    }
}

// Puts the paths in cutting order: each next the one whose start (or end, then reversed) is
// nearest the tool, beginning at the start point when given.
std::vector<cam_contour*> nearestOrder(std::vector<cam_contour*> paths, const geo_point* start)
{
    std::vector<cam_contour*> order;
    geo_point at = start ? *start : geo_point{0, 0};
    bool placed = start != nullptr;
    while (!paths.empty()) {
        size_t best = 0;
        bool flip = false;
        double bestDist = std::numeric_limits<double>::infinity();
        for (size_t i = 0; i < paths.size() && placed; ++i) {
            geo_point s, e;
            cam_contour_start_point(paths[i], &s);
            cam_contour_end_point(paths[i], &e);
            if (geo_point_dist(&at, &s) < bestDist) {
                bestDist = geo_point_dist(&at, &s);
                best = i;
                flip = false;
            }
            if (geo_point_dist(&at, &e) < bestDist) {
                bestDist = geo_point_dist(&at, &e);
                best = i;
                flip = true;
            }
        }
        cam_contour* path = paths[best];
        paths.erase(paths.begin() + static_cast<long>(best));
        if (flip)
            cam_contour_reverse(path);
        cam_contour_end_point(path, &at);
        placed = true;
        order.push_back(path);
    }
    return order;
}

// Where the line along the passes through a start point outside the region first meets its
// boundary: the nearest crossing, the one ahead when it is not farther than the one behind.
bool boundaryEntry(const cam_region* region, const Frame& fr, const geo_point& start, geo_point* entry)
{
    geo_list* hits = geo_list_new();
    if (!hits)
        return false;
    for (geo_list_node* c = geo_list_first(region->contours); c; c = geo_node_next(c))
        for (geo_list_node* n = geo_list_first(dataOf<cam_contour>(c)->uses); n; n = geo_node_next(n))
            geo_edge_scanline_hits(dataOf<cam_edge_use>(n)->edge, &start, 1, fr.dir.x, fr.dir.y, nullptr, &hits, 1);
    double ahead = std::numeric_limits<double>::infinity(), behind = -ahead;
    for (geo_list_node* n = geo_list_first(hits); n; n = geo_node_next(n)) {
        const auto* hit = dataOf<geo_scan_hit>(n);
        const double t = fr.along({hit->x, hit->y}) - fr.along(start);
        (t >= 0 ? ahead : behind) = t >= 0 ? std::min(ahead, t) : std::max(behind, t);
    }
    geo_list_delete_with(hits, geo_free_data);
    const double t = ahead <= -behind ? ahead : behind;
    if (!std::isfinite(t))
        return false;
    *entry = {start.x + t * fr.dir.x, start.y + t * fr.dir.y};
    return true;
}

} // namespace

geo_list* cam_raster_contours(const cam_region* region, double stepover, double offset, double angle,
                              const geo_point* start_point, int* result)
{
    int unused;
    if (!result)
        result = &unused;
    const double ptol = geo_point_tolerance();
    *result = CAM_BAD_PARAMETERS;
    if (!std::isfinite(stepover) || stepover <= ptol || !std::isfinite(offset) || !std::isfinite(angle) ||
        (start_point && !geo_point_is_finite(start_point)))
        return nullptr;
    if ((*result = cam_region_check(region)) != CAM_OK)
        return nullptr;
    const double s = cam_pocket_stepover(stepover, offset);
    Raster raster{region, {{std::cos(angle), std::sin(angle)}, {-std::sin(angle), std::cos(angle)}}, {}, {}, {}, {}, {}};
    double lo = std::numeric_limits<double>::infinity(), hi = -lo;
    extent(cam_region_outer(region), raster.fr, &lo, &hi);
    const double width = hi - lo;
    // The outer lines lie just inside the extremes: a line along a flat side would not cross it.
    const double margin = std::min(0.01 * s, width / 4);
    if (!(width > 0) || (width - 2 * margin) / s + 2 > CAM_MAX_PASSES) {
        *result = width > 0 ? int{CAM_TOO_MANY_PASSES} : int{CAM_OFFSET_FAILED};
        return nullptr;
    }
    const int lines = static_cast<int>(std::ceil((width - 2 * margin) / s - geo_numeric_tolerance())) + 1;
    const double spacing = lines > 1 ? (width - 2 * margin) / (lines - 1) : width;
    const double first = lines > 1 ? lo + margin : (lo + hi) / 2;
    const geo_point origin = {first * raster.fr.nrm.x, first * raster.fr.nrm.y};
    std::map<const cam_edge_use*, std::pair<int, int>> places;
    std::vector<const cam_contour*> contours;
    bool linesAndArcs = true;
    for (geo_list_node* c = geo_list_first(region->contours); c; c = geo_node_next(c)) {
        std::vector<cam_edge_use*> loop;
        for (geo_list_node* n = geo_list_first(dataOf<cam_contour>(c)->uses); n; n = geo_node_next(n)) {
            auto* use = dataOf<cam_edge_use>(n);
            places[use] = {static_cast<int>(contours.size()), static_cast<int>(loop.size())};
            loop.push_back(use);
            linesAndArcs = linesAndArcs && (use->edge->type == GEO_EDGE_LINE || use->edge->type == GEO_EDGE_ARC);
        }
        raster.uses.push_back(std::move(loop));
        contours.push_back(dataOf<cam_contour>(c));
    }
    raster.byLine.resize(lines);
    cam_scan_table table;
    const auto classify = [region](const geo_point& p) { return cam_region_classify_point(region, &p); };
    *result = CAM_OK;
    if (!cam_scan_contours(contours, origin, spacing, angle, lines, classify, &table))
        // Only lines and arcs are crossed in closed form; other curves cannot be rastered.
        *result = linesAndArcs ? int{CAM_OUT_OF_MEMORY} : int{CAM_OFFSET_FAILED};
    raster.addPasses(table);
    geo_list* out = *result == CAM_OK ? geo_list_new() : nullptr;
    if (!out) {
        *result = CAM_OUT_OF_MEMORY;
        return nullptr;
    }
    raster.orderEnds(places);
    raster.joined.assign(raster.ends.size(), false);
    geo_list* assembled = geo_list_new();
    bool assembledAll = assembled != nullptr;
    for (const auto& chain : raster.chains())
        assembledAll = assembledAll && raster.addPath(chain, assembled);
    std::vector<cam_contour*> paths;
    while (geo_list_count(assembled)) {
        paths.push_back(static_cast<cam_contour*>(geo_list_first_data(assembled)));
        geo_list_remove_first(assembled);
    }
    geo_list_delete(assembled);
    if (!assembledAll) {
        for (cam_contour* path : paths)
            cam_contour_free(path);
        geo_list_delete(out);
        *result = CAM_OUT_OF_MEMORY;
        return nullptr;
    }
    addStrayStretches(raster, spacing, paths);
    // From a start point outside, the tool comes in along the passes' direction to the boundary.
    geo_point entry = start_point ? *start_point : geo_point{0, 0};
    const bool outside = start_point && cam_region_classify_point(region, start_point) == CAM_OUTSIDE &&
                         boundaryEntry(region, raster.fr, *start_point, &entry);
    std::vector<cam_contour*> ordered = nearestOrder(std::move(paths), start_point ? &entry : nullptr);
    geo_point begin;
    if (start_point && !ordered.empty() && cam_contour_start_point(ordered.front(), &begin) &&
        cam_segment_inside(region, &entry, &begin)) {
        // The first path begins at the start point.
        cam_contour* lead = cam_contour_new(nullptr, nullptr);
        if (lead && (!outside || pushLine(lead, start_point, &entry)) && pushLine(lead, &entry, &begin)) {
            while (geo_list_count(ordered.front()->uses)) {
                auto* use = static_cast<cam_edge_use*>(geo_list_first_data(ordered.front()->uses));
                geo_list_remove_first(ordered.front()->uses);
                cam_contour_push_use(lead, use, 0);
            }
            cam_contour_free(ordered.front());
            ordered.front() = lead;
        } else {
            cam_contour_free(lead);
        }
    }
    for (cam_contour* path : ordered)
        if (!geo_list_append(out, path))
            cam_contour_free(path);
    return out;
}
