// The raster works in a frame turned so that the passes are horizontal. The region is split
// into cells (RasterCells.h); each cell is cut by a zig-zag from where it is entered: passes
// at the stepover, each joined to the next along the cell's side, so the tool stays inside.
// Between the cut line a cell is entered by and the one it is left by, the passes are spread
// evenly from cut to cut, their number chosen so that the last one ends at the cut leading on;
// the next cell is the one beyond that cut, else the one with a free end nearest the tool (an
// end of a cut line, or one a pass has reached: the passes mark the ends they reach on both
// uses meeting there and on a cut's twin across). The way a cell's entry cut is run (which
// end its line starts from) comes from those marks, from where the tool stands or from where
// the search entered it; the exit is the first cut found going round the cell that way.
#include "geometry/cam/strategy/Raster.h"

#include "geometry/cam/classify/Classify.h"
#include "geometry/cam/model/ContourCuts.h"
#include "geometry/cam/model/ContourEdits.h"
#include "geometry/cam/model/ContourQueries.h"
#include "geometry/cam/pocket/Emission.h"
#include "geometry/cam/model/NodeData.h"
#include "geometry/cam/pocket/PocketTree.h"
#include "geometry/cam/strategy/RasterCells.h"
#include "geometry/cam/offset/RegionLists.h"
#include "geometry/cam/model/ReturnCodes.h"
#include "geometry/cam/strategy/ScanTable.h"
#include "geometry/cam/strategy/Strategies.h"
#include "geometry/kernel/Bulge.h"
#include "geometry/kernel/EdgeOperations.h"
#include "geometry/kernel/Memory.h"
#include "geometry/kernel/ScanLines.h"
#include "geometry/kernel/Tolerance.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

namespace {

// Points closer than this (in point tolerances) are one place.
constexpr double kSamePoint = 10;

double samePoint()
{
    return kSamePoint * geo_point_tolerance();
}

bool samePlace(const geo_point& a, const geo_point& b)
{
    return geo_point_dist(&a, &b) <= samePoint();
}

void rotateContour(cam_contour* contour, const geo_point& centre, double angle)
{
    const double c = std::cos(angle), s = std::sin(angle);
    for (geo_list_node* n = geo_list_first(contour->uses); n; n = geo_node_next(n))
        geo_edge_rotate_cs(dataOf<cam_edge_use>(n)->edge, &centre, c, s);
    cam_contour_update_bbox(contour);
}

geo_point rotated(const geo_point& p, const geo_point& centre, double angle)
{
    geo_point out;
    geo_point_rotate_about(&p, &centre, angle, &out);
    return out;
}

// A place on a cell's boundary.
struct Spot {
    cam_edge_use* use = nullptr;
    geo_param param{};
    geo_point p{};
};

enum Side { kLeft = 0, kRight = 1, kOpen = 2 };

// One pass: from the left boundary to the right; along the cell's top or bottom when the pass
// lies there.
struct Pass {
    Spot ends[2];
    bool along = false;
    int line = 0; // of the cell's scan
};

double useLength(const geo_list* uses)
{
    double length = 0;
    for (geo_list_node* n = geo_list_first(uses); n; n = geo_node_next(n))
        length += geo_edge_length(dataOf<cam_edge_use>(n)->edge);
    return length;
}

// The direction a cell without cut lines is cut in: up when its outline starts rising and ends
// falling, down in the reverse case, otherwise up when its level end runs to +x.
bool upByTangents(const cam_contour* cell)
{
    const double tol = geo_numeric_tolerance();
    geo_point in, out;
    if (!cam_edge_use_start_tangent(cam_contour_first_use(cell), &out) ||
        !cam_edge_use_end_tangent(cam_contour_last_use(cell), &in))
        return true;
    if (out.y > tol && in.y < -tol)
        return true;
    if (out.y < -tol && in.y > tol)
        return false;
    return (std::fabs(out.y) <= tol ? out : in).x > 0;
}

// The heights anchor + k d within [lo, hi]: line i lies at first + i d, the anchor's is
// `anchor` (outside 0 .. count - 1 when the anchor lies beyond the range). No lines when there
// would be more than CAM_MAX_PASSES.
struct Ladder {
    double first = 0, d = 1;
    int count = 0, anchor = -1;
};

Ladder ladderFrom(double anchor, double d, double lo, double hi)
{
    const double slack = samePoint() / d;
    const double kmin = std::ceil((lo - anchor) / d - slack), kmax = std::floor((hi - anchor) / d + slack);
    if (!(kmax - kmin < CAM_MAX_PASSES) || kmax < kmin)
        return {};
    return {anchor + kmin * d, d, static_cast<int>(kmax - kmin) + 1, static_cast<int>(-kmin)};
}

struct CellEntry {
    int cell = -1;
    cam_edge_use* cut = nullptr; // the cut line the cell is entered by, if any
    geo_point p{};
    bool continuing = false; // the tool is at p, cutting
    cam_edge_use* use = nullptr; // otherwise the use with the free end the cell is entered at
};

// The way a use is run: from its start to its end, back, or either (taken as forward).
enum Way { kForward = 0, kBackward = 1, kEitherWay = 2 };

Way reversedWay(Way way)
{
    return way == kForward ? kBackward : way == kBackward ? kForward : way;
}

// The x direction (+1 or -1) in which a cut line is run the way.
int runDirection(const cam_edge_use* cut, Way way)
{
    geo_point tangent;
    const int forward = cam_edge_use_start_tangent(cut, &tangent) && tangent.x < 0 ? -1 : 1;
    return way == kBackward ? -forward : forward;
}

// The way an exit cut is run: none when the raster has run along it already, else by the side
// it was entered from when the search marked it, else the way that ends where the last pass
// must end to go on along it (either when that side is open).
Way exitWay(const cam_edge_use* exit, Side side)
{
    const std::uint32_t entered = exit->flags & (CAM_RASTER_ENTERED_AT_START | CAM_RASTER_ENTERED_AT_END);
    if (exit->flags & CAM_RASTER_CUT)
        return kEitherWay;
    if (entered == CAM_RASTER_ENTERED_AT_START)
        return kForward;
    if (entered == CAM_RASTER_ENTERED_AT_END)
        return kBackward;
    if (side == kOpen)
        return kEitherWay;
    return (runDirection(exit, kForward) > 0) == (side == kRight) ? kForward : kBackward;
}

// Marks the end of the use that the tool has reached, and the same place on its twin (the
// twin's other end): a cell may be entered there.
void markReached(cam_edge_use* use, cam_edge_use* twin, bool atStart)
{
    use->flags |= atStart ? CAM_RASTER_START_REACHED : CAM_RASTER_END_REACHED;
    if (twin)
        twin->flags |= atStart ? CAM_RASTER_END_REACHED : CAM_RASTER_START_REACHED;
}

// Whether the part of the use between the two parameters keeps between the heights: its ends
// and the extremes in y it passes (an arc between two points at a height may bulge beyond it).
bool partKeepsWithin(const cam_edge_use* use, const geo_param& t0, const geo_param& t1, double lo, double hi)
{
    const auto within = [lo, hi](double y) { return y >= lo - samePoint() && y <= hi + samePoint(); };
    geo_point p0, p1;
    if (!cam_edge_use_point_at(use, &t0, &p0) || !cam_edge_use_point_at(use, &t1, &p1) || !within(p0.y) || !within(p1.y))
        return false;
    // A line's ends are its extremes; so are a curve's when its box keeps between the heights.
    const geo_bbox& box = use->edge->box;
    if (use->edge->type == GEO_EDGE_LINE || (within(box.ymin) && within(box.ymax)))
        return true;
    geo_list* extrema = geo_list_new();
    bool keeps = extrema && geo_edge_axis_extrema(use->edge, 1, extrema) >= 0;
    const double tol = geo_numeric_tolerance(), first = std::min(t0.t, t1.t), last = std::max(t0.t, t1.t);
    for (geo_list_node* n = geo_list_first(extrema); n && keeps; n = geo_node_next(n)) {
        const auto* x = dataOf<geo_extremum>(n);
        keeps = x->t <= first + tol || x->t >= last - tol || within(x->value);
    }
    geo_list_delete_with(extrema, geo_free_data);
    return keeps;
}

// The length of the use's edge between two of its parameters.
double lengthOfPart(const cam_edge_use* use, double t0, double t1)
{
    geo_param a = {t0, 0}, b = {t1, 0};
    geo_edge_param_span(use->edge, &a);
    geo_edge_param_span(use->edge, &b);
    return geo_edge_length_between(use->edge, &a, &b);
}

struct Raster {
    std::vector<cam_contour*> cells;
    std::map<cam_edge_use*, cam_edge_use*> twin;
    std::map<const cam_contour*, int> cellIndex;
    double s = 1;
    geo_list* paths = nullptr;
    geo_point at{};
    bool ok = true;
    // The cut the last cell filled was left by, if any, and the way its twin is run on.
    cam_edge_use* exitCut = nullptr;
    Way carried = kEitherWay;
    // The uses of the cell being cut, in order, and the place of each.
    std::vector<cam_edge_use*> loop;
    std::map<const cam_edge_use*, int> place;
    // The parameter spans of the cells' uses the raster has run along, merged and in order: the
    // cut mark goes only on a use run along whole.
    std::map<const cam_edge_use*, std::vector<std::pair<double, double>>> runSpans;

    ~Raster()
    {
        for (cam_contour* c : cells)
            cam_contour_free(c);
    }

    static bool isCut(const cam_edge_use* use) { return (use->flags & CAM_RASTER_CUT_LINE) != 0; }

    // The cut lines of the cells in order, each with its cell.
    template <class F> void forEachCut(F f) const
    {
        for (size_t i = 0; i < cells.size(); ++i)
            for (geo_list_node* n = geo_list_first(cells[i]->uses); n; n = geo_node_next(n))
                if (isCut(dataOf<cam_edge_use>(n)))
                    f(static_cast<int>(i), dataOf<cam_edge_use>(n));
    }

    // Every cut line meets its twin in the neighbouring cell: the same ends, the other way.
    void pairTwins()
    {
        for (size_t i = 0; i < cells.size(); ++i)
            cellIndex[cells[i]] = static_cast<int>(i);
        std::vector<cam_edge_use*> cuts;
        forEachCut([&cuts](int, cam_edge_use* use) { cuts.push_back(use); });
        for (cam_edge_use* a : cuts) {
            geo_point as, ae;
            cam_edge_use_start_point(a, &as);
            cam_edge_use_end_point(a, &ae);
            for (cam_edge_use* b : cuts) {
                geo_point bs, be;
                if (b != a && b->contour != a->contour && cam_edge_use_start_point(b, &bs) &&
                    cam_edge_use_end_point(b, &be) && samePlace(as, be) && samePlace(ae, bs))
                    twin[a] = b;
            }
            a->contour->flags |= a->flags & CAM_RASTER_CUT_LINE;
        }
    }

    int cellOf(const cam_edge_use* use) const { return cellIndex.at(use->contour); }

    bool finished(int cell) const { return (cells[static_cast<size_t>(cell)]->flags & CAM_RASTER_CELL_FINISHED) != 0; }

    cam_edge_use* twinOf(cam_edge_use* use) const
    {
        const auto t = twin.find(use);
        return t == twin.end() ? nullptr : t->second;
    }

    void addUse(cam_edge_use* use) { ok = ok && (!use || cam_path_add_use(paths, &at, use)); }

    void addLine(const geo_point& a, const geo_point& b)
    {
        if (samePlace(a, b))
            return;
        geo_edge* line = geo_edge_new_line(&a, &b);
        cam_edge_use* use = line ? cam_edge_use_new(nullptr, line, 1) : nullptr;
        if (!use) {
            geo_edge_free(line);
            ok = false;
            return;
        }
        addUse(use);
    }

    // Calls part(use, from, to) for each use the cell's boundary passes from a to b, forward or
    // backward, with the parameters of the part passed, in order. False when a call answers
    // false or b is not reached.
    template <class F> bool walkWay(const Spot& a, const Spot& b, bool forward, F part) const
    {
        const double ahead = (b.param.t - a.param.t) * a.use->direction * (forward ? 1 : -1);
        if (a.use == b.use && ahead >= -geo_numeric_tolerance())
            return part(a.use, a.param, b.param);
        const auto at = place.find(a.use);
        if (at == place.end())
            return false;
        const int count = static_cast<int>(loop.size());
        for (int step = 0, i = at->second; step <= count; ++step, i = (i + (forward ? 1 : count - 1)) % count) {
            const cam_edge_use* use = loop[static_cast<size_t>(i)];
            const geo_param near = forward ? cam_edge_use_start_param(use) : cam_edge_use_end_param(use);
            const geo_param far = forward ? cam_edge_use_end_param(use) : cam_edge_use_start_param(use);
            if (step > 0 && use == b.use)
                return part(use, near, b.param);
            if (!part(use, step == 0 ? a.param : near, far))
                return false;
        }
        return false;
    }

    // Whether the boundary from a to b, forward or backward along the cell being cut, keeps
    // between the heights: the ends of the uses it passes and their extremes in y between them
    // are looked at, no copies made.
    bool keepsWithin(const Spot& a, const Spot& b, bool forward, double lo, double hi) const
    {
        return walkWay(a, b, forward, [lo, hi](const cam_edge_use* use, const geo_param& t0, const geo_param& t1) {
            return partKeepsWithin(use, t0, t1, lo, hi);
        });
    }

    // Remembers the parts of the boundary's uses from a to b that the raster has run along: a
    // part of a use is not marked cut, and a later way along it would run it again in air.
    void recordRun(const Spot& a, const Spot& b, bool forward)
    {
        walkWay(a, b, forward, [this](const cam_edge_use* use, const geo_param& t0, const geo_param& t1) {
            // A use run along whole carries the cut mark instead.
            if (use->flags & CAM_RASTER_CUT)
                return true;
            std::vector<std::pair<double, double>>& spans = runSpans[use];
            spans.emplace_back(std::min(t0.t, t1.t), std::max(t0.t, t1.t));
            std::sort(spans.begin(), spans.end());
            size_t kept = 0;
            for (size_t i = 1; i < spans.size(); ++i)
                if (spans[i].first <= spans[kept].second)
                    spans[kept].second = std::max(spans[kept].second, spans[i].second);
                else
                    spans[++kept] = spans[i];
            spans.resize(kept + 1);
            return true;
        });
    }

    // The length of the boundary from a to b that the raster has run along already.
    double lengthRunAgain(const Spot& a, const Spot& b, bool forward) const
    {
        double again = 0;
        walkWay(a, b, forward, [this, &again](const cam_edge_use* use, const geo_param& t0, const geo_param& t1) {
            const double lo = std::min(t0.t, t1.t), hi = std::max(t0.t, t1.t);
            if (use->flags & CAM_RASTER_CUT) {
                again += lengthOfPart(use, lo, hi);
            } else if (const auto spans = runSpans.find(use); spans != runSpans.end()) {
                for (const auto& [from, to] : spans->second)
                    if (std::min(hi, to) - std::max(lo, from) > geo_numeric_tolerance())
                        again += lengthOfPart(use, std::max(lo, from), std::min(hi, to));
            }
            return true;
        });
        return again;
    }

    // A copy of the cell's boundary from a to b, forward or backward (then reversed so that it
    // runs from a); the uses copied whole get the mark, and a use carrying it stops the copy.
    // With a mark, the parts copied are remembered as run along (all of them only when the copy
    // reached its end). Null when out of memory.
    geo_list* copyWay(const Spot& a, const Spot& b, bool forward, std::uint32_t mark)
    {
        geo_list* uses = geo_list_new();
        if (!uses)
            return nullptr;
        const int whole = forward ? cam_contour_copy_between(a.use, &a.param, b.use, &b.param, mark, uses)
                                  : cam_contour_copy_between(b.use, &b.param, a.use, &a.param, mark, uses);
        if (!forward)
            cam_edge_use_list_reverse(uses);
        if (mark && whole)
            recordRun(a, b, forward);
        return uses;
    }

    // Adds the copied uses to the paths, freeing the list.
    void addCopied(geo_list* uses)
    {
        while (geo_list_count(uses)) {
            auto* use = static_cast<cam_edge_use*>(geo_list_first_data(uses));
            geo_list_remove_first(uses);
            use->flags = 0;
            addUse(use);
        }
        geo_list_delete_with(uses, cam_edge_use_free);
    }

    // The boundary of the cell from a to b, the way round that stays between the heights
    // (the shorter when both or neither do), marked cut; it stops short at a use already cut,
    // and the zig-zag goes on from b in a new path.
    void addStretch(const Spot& a, const Spot& b, double lo, double hi)
    {
        if (samePlace(a.p, b.p))
            return;
        bool forward = keepsWithin(a, b, true, lo, hi);
        if (!forward && !keepsWithin(a, b, false, lo, hi)) {
            geo_list* ahead = copyWay(a, b, true, 0);
            geo_list* back = copyWay(a, b, false, 0);
            forward = ahead && back && useLength(ahead) <= useLength(back);
            geo_list_delete_with(ahead, cam_edge_use_free);
            geo_list_delete_with(back, cam_edge_use_free);
        }
        geo_list* uses = copyWay(a, b, forward, CAM_RASTER_CUT);
        if (!uses) {
            ok = false;
            return;
        }
        addCopied(uses);
    }

    void addStretch(const Spot& a, const Spot& b) { addStretch(a, b, std::min(a.p.y, b.p.y), std::max(a.p.y, b.p.y)); }

    // Round the cap of the cell beyond the pass (above it when up), from one end of the pass
    // to the other: the passes stop short of a cell's top and bottom by less than the stepover,
    // and the cap's wall is cut so. Nothing when the pass lies at the cell's extreme.
    void addCap(const cam_contour* cell, const Spot& from, const Spot& to, bool up)
    {
        const double y = from.p.y, extreme = up ? cell->box.ymax : cell->box.ymin;
        if (std::fabs(extreme - y) <= samePoint() || (!usesAlong(cell, extreme).empty() && cutAlong(cell, extreme)))
            return;
        addStretch(from, to, up ? y : -INFINITY, up ? INFINITY : y);
    }

    // The cell's uses along its top or bottom at the height.
    static std::vector<cam_edge_use*> usesAlong(const cam_contour* cell, double y)
    {
        std::vector<cam_edge_use*> along;
        for (geo_list_node* n = geo_list_first(cell->uses); n; n = geo_node_next(n)) {
            auto* use = dataOf<cam_edge_use>(n);
            // Both ends and the middle at the height: an arc from end to end of a half disc
            // is not along its flat side.
            geo_point a, b, m;
            if (cam_edge_use_start_point(use, &a) && cam_edge_use_end_point(use, &b) && std::fabs(a.y - y) <= samePoint() &&
                std::fabs(b.y - y) <= samePoint() && cam_edge_use_mid_point(use, &m) && std::fabs(m.y - y) <= samePoint())
                along.push_back(use);
        }
        return along;
    }

    // Marks those the pass along the cell's top or bottom runs over (and their twins) as cut.
    // Not a cut line ending at a joint a little off the level beyond the pass's end, which the
    // pass stops short of: taken for run, it was left out by the cell beyond it too, and the
    // strip beside it stayed uncut.
    void markAlong(const cam_contour* cell, const Pass& pass)
    {
        const double from = std::min(pass.ends[kLeft].p.x, pass.ends[kRight].p.x) - samePoint();
        const double to = std::max(pass.ends[kLeft].p.x, pass.ends[kRight].p.x) + samePoint();
        for (cam_edge_use* use : usesAlong(cell, pass.ends[kLeft].p.y)) {
            geo_point a, b;
            if (!cam_edge_use_start_point(use, &a) || !cam_edge_use_end_point(use, &b) || std::min(a.x, b.x) < from ||
                std::max(a.x, b.x) > to)
                continue;
            use->flags |= CAM_RASTER_CUT;
            if (const auto t = twin.find(use); t != twin.end())
                t->second->flags |= CAM_RASTER_CUT;
        }
    }

    // Whether the raster has run along all of them.
    static bool cutAlong(const cam_contour* cell, double y)
    {
        const std::vector<cam_edge_use*> along = usesAlong(cell, y);
        return std::all_of(along.begin(), along.end(), [](const cam_edge_use* use) { return use->flags & CAM_RASTER_CUT; });
    }

    // For a tool standing inside the span of the cell's top or bottom at the height: the side
    // of it along which the raster has run already (open when neither or both).
    static Side cutSide(const cam_contour* cell, double y, double x)
    {
        bool cut[2] = {true, true}, any[2] = {false, false};
        for (cam_edge_use* use : usesAlong(cell, y)) {
            geo_point a, b;
            cam_edge_use_start_point(use, &a);
            cam_edge_use_end_point(use, &b);
            const Side side = std::max(a.x, b.x) <= x + samePoint() ? kLeft : kRight;
            any[side] = true;
            cut[side] = cut[side] && (use->flags & CAM_RASTER_CUT);
        }
        const bool left = any[kLeft] && cut[kLeft], right = any[kRight] && cut[kRight];
        return left == right ? kOpen : left ? kLeft : kRight;
    }

    // The pass of the cell at the height: along its top or bottom between the outermost joints
    // there, else between the crossings of the line (the pair nearest the tool when the line
    // crosses more than once). False when the line only touches the cell.
    // With a table of the height's crossings given, its entries are those.
    bool passAt(const cam_contour* cell, double y, const geo_point& near, Pass* pass,
                const cam_scan_table* scanned = nullptr, const std::vector<int>* entries = nullptr) const
    {
        const geo_bbox& box = cell->box;
        const bool atBottom = std::fabs(y - box.ymin) <= samePoint();
        if (atBottom || std::fabs(y - box.ymax) <= samePoint()) {
            // Only the joints on the extreme itself bound the pass (the ends of the cuts along
            // it share their height exactly): one a little off it, where the boundary turns
            // near the top, would make the pass slant across the boundary.
            const double level = atBottom ? box.ymin : box.ymax;
            bool found = false;
            for (geo_list_node* n = geo_list_first(cell->uses); n; n = geo_node_next(n)) {
                auto* use = dataOf<cam_edge_use>(n);
                geo_point p;
                if (!cam_edge_use_start_point(use, &p) || std::fabs(p.y - level) > geo_numeric_tolerance())
                    continue;
                const Spot spot{use, cam_edge_use_start_param(use), p};
                if (!found || p.x < pass->ends[kLeft].p.x)
                    pass->ends[kLeft] = spot;
                if (!found || p.x > pass->ends[kRight].p.x)
                    pass->ends[kRight] = spot;
                found = true;
            }
            pass->along = true;
            return found && pass->ends[kRight].p.x - pass->ends[kLeft].p.x > samePoint();
        }
        cam_scan_table single;
        std::vector<int> all;
        if (!scanned) {
            if (!scanLines(cell, y, 1, 1, &single))
                return false;
            for (int i = 0; i < single.count(); ++i)
                all.push_back(i);
            scanned = &single;
            entries = &all;
        }
        const cam_scan_table& table = *scanned;
        const std::vector<int>& at = *entries;
        if (at.size() < 2)
            return false;
        size_t best = 0;
        double nearest = INFINITY;
        for (size_t i = 0; i + 1 < at.size(); i += 2)
            for (size_t j : {i, i + 1})
                if (geo_point_dist(&table.points[at[j]], &near) < nearest) {
                    nearest = geo_point_dist(&table.points[at[j]], &near);
                    best = i;
                }
        for (int side : {kLeft, kRight}) {
            const int k = at[best + side];
            pass->ends[side] = {table.positions[k].use, table.positions[k].param, table.points[k]};
        }
        pass->along = false;
        return true;
    }

    // The crossings of `count` horizontals `spacing` apart from height y up with the cell.
    static bool scanLines(const cam_contour* cell, double y, double spacing, int count, cam_scan_table* table)
    {
        const geo_point origin = {cell->box.xmin, y};
        const auto classify = [cell](const geo_point& p) { return cam_contour_classify_point(cell, &p); };
        return cam_scan_contours({cell}, origin, spacing, 0, count, classify, table);
    }

    // The cut the cell is left by: walking its outline from where it is entered, the way the
    // entry is run, the first cut of the class, else the first other cut; null when the cell
    // has no cut but the entry.
    cam_edge_use* exitOf(const cam_contour* cell, const CellEntry& entry, Way way, std::uint32_t cls) const
    {
        const cam_edge_use* from = entry.cut ? entry.cut : entry.use;
        auto at = from ? place.find(from) : place.end();
        cam_contour_pos pos;
        geo_point foot;
        if (at == place.end() && cam_contour_nearest_point(cell, &entry.p, true, &pos, &foot))
            at = place.find(pos.use);
        const int count = static_cast<int>(loop.size()), step = way == kBackward ? count - 1 : 1;
        cam_edge_use* other = nullptr;
        for (int k = 0, i = at == place.end() ? 0 : at->second; k < count; ++k, i = (i + step) % count) {
            cam_edge_use* use = loop[static_cast<size_t>(i)];
            if (!isCut(use) || use == entry.cut)
                continue;
            if (use->flags & cls)
                return use;
            other = other ? other : use;
        }
        return other;
    }

    // The way the entry is run by its marks: an entry still to cut with one end reached by a
    // pass from that end; a start use the tool goes on along, the way carried from the cell
    // before (the tool lifted, the way to the nearer end is the better); else either.
    Way markedWay(const CellEntry& entry) const
    {
        const cam_edge_use* in = entry.cut ? entry.cut : entry.use;
        if (!in)
            return kEitherWay;
        const std::uint32_t reached = in->flags & CAM_RASTER_REACHED;
        if (!(in->flags & CAM_RASTER_CUT) && reached == CAM_RASTER_START_REACHED)
            return kForward;
        if (!(in->flags & CAM_RASTER_CUT) && reached == CAM_RASTER_END_REACHED)
            return kBackward;
        return (in->flags & CAM_RASTER_START_USE) && entry.continuing ? carried : kEitherWay;
    }

    // The way whose run along the entry cut ends where the search entered it; either when the
    // search did not mark it.
    static Way enteredWay(const cam_edge_use* cut)
    {
        const std::uint32_t entered = cut->flags & (CAM_RASTER_ENTERED_AT_START | CAM_RASTER_ENTERED_AT_END);
        return entered == CAM_RASTER_ENTERED_AT_START ? kBackward
               : entered == CAM_RASTER_ENTERED_AT_END ? kForward
                                                      : kEitherWay;
    }

    // The way a cut is run in the x direction.
    static Way wayTowards(const cam_edge_use* cut, int direction)
    {
        return runDirection(cut, kForward) == direction ? kForward : kBackward;
    }

    // The side of the pass the spot lies nearer to.
    static Side sideOf(const Pass& pass, const geo_point& p)
    {
        return p.x - pass.ends[kLeft].p.x > pass.ends[kRight].p.x - p.x ? kRight : kLeft;
    }

    // The end of the pass a zig-zag from the point starts at: the nearer, or for a point inside
    // the span of the cell's top or bottom, the one across the part not yet cut.
    static Side startSide(const cam_contour* cell, const Pass& pass, const geo_point& p)
    {
        const Side cut = pass.along ? cutSide(cell, pass.ends[kLeft].p.y, p.x) : kOpen;
        return cut != kOpen && p.x > pass.ends[kLeft].p.x + samePoint() && p.x < pass.ends[kRight].p.x - samePoint()
                   ? cut
                   : sideOf(pass, p);
    }

    // The side of the pass at the exit's height where the exit cut ends; open when it spans
    // the pass or lies inside it.
    static Side exitSide(const Pass& pass, const cam_edge_use* exit)
    {
        geo_point a, b;
        cam_edge_use_start_point(exit, &a);
        cam_edge_use_end_point(exit, &b);
        const auto has = [&](Side side) {
            return samePlace(a, pass.ends[side].p) || samePlace(b, pass.ends[side].p);
        };
        return has(kLeft) == has(kRight) ? kOpen : has(kLeft) ? kLeft : kRight;
    }

    void fill(const CellEntry& entry)
    {
        cam_contour* cell = cells[entry.cell];
        cell->flags |= CAM_RASTER_CELL_FINISHED;
        exitCut = nullptr;
        loop.clear();
        place.clear();
        for (geo_list_node* n = geo_list_first(cell->uses); n; n = geo_node_next(n)) {
            place[dataOf<cam_edge_use>(n)] = static_cast<int>(loop.size());
            loop.push_back(dataOf<cam_edge_use>(n));
        }
        const double lo = cell->box.ymin, hi = cell->box.ymax, y0 = entry.p.y;
        const bool hasCuts = (cell->flags & (CAM_RASTER_CELL_WEST | CAM_RASTER_CELL_EAST)) != 0;
        const bool up = entry.cut               ? (entry.cut->flags & CAM_RASTER_CUT_EAST) != 0
                        : hasCuts || entry.continuing ? y0 - lo <= hi - y0
                                                      : upByTangents(cell);
        const bool skip = entry.cut && cutAlong(cell, y0);
        // The way the entry cut is run: by its marks; else, for a tool standing on it, from
        // the end the tool stands at when the line is still to cut, towards it when the line is
        // cut already (from inside the line's span, from the tool to the part not cut); else
        // towards where the search entered it.
        Way in = markedWay(entry);
        const bool byTool = entry.cut && in == kEitherWay && entry.continuing;
        if (entry.cut && in == kEitherWay && !entry.continuing)
            in = enteredWay(entry.cut);
        Pass entryPass;
        if (byTool && passAt(cell, y0, entry.p, &entryPass))
            in = wayTowards(entry.cut, (startSide(cell, entryPass, entry.p) == kLeft) != skip ? 1 : -1);
        cam_edge_use* exit = exitOf(cell, entry, in, up ? CAM_RASTER_CUT_WEST : CAM_RASTER_CUT_EAST);
        exitCut = exit;
        geo_point exitPoint;
        const bool exits = exit && cam_edge_use_start_point(exit, &exitPoint);
        Pass exitPass;
        // An exit already cut along leaves the way open.
        const Side toExit = exits && !cutAlong(cell, exitPoint.y) && passAt(cell, exitPoint.y, exitPoint, &exitPass)
                                ? exitSide(exitPass, exit)
                                : kOpen;
        const Way out = exits ? exitWay(exit, toExit) : kEitherWay;
        carried = reversedWay(out);
        double anchor = (lo + hi) / 2, d = s;
        bool fromEntry = false;
        if (entry.cut && exits && std::fabs(exitPoint.y - y0) > samePoint()) {
            // Spread evenly from cut to cut: an even count when the two are run in the same x
            // direction, else an odd one (for cuts of the two classes: odd when both are run
            // the same way, even when opposite ways).
            int parity = CAM_RASTER_PARITY_FREE;
            if (in != kEitherWay && out != kEitherWay)
                parity = runDirection(entry.cut, in) == runDirection(exit, out) ? CAM_RASTER_PARITY_EVEN
                                                                                : CAM_RASTER_PARITY_ODD;
            const double h = std::fabs(exitPoint.y - y0);
            d = h / cam_raster_pass_count(h, s, parity);
            anchor = y0;
            fromEntry = true;
        } else if (entry.cut) {
            anchor = y0;
            fromEntry = true;
        } else if (exits) {
            anchor = exitPoint.y;
        }
        // One scan of the cell gives the crossings of all the lines.
        const Ladder ladder = ladderFrom(anchor, d, lo, hi);
        cam_scan_table table;
        scanLines(cell, ladder.first, ladder.d, ladder.count, &table);
        std::vector<std::vector<int>> byLine(static_cast<size_t>(ladder.count));
        for (int i = 0; i < table.count(); ++i)
            byLine[static_cast<size_t>(table.lines[i])].push_back(i);
        std::vector<Pass> passes;
        geo_point near = entry.p;
        for (int step = 0; step < ladder.count; ++step) {
            const int line = up ? step : ladder.count - 1 - step;
            const double y = ladder.first + line * ladder.d;
            Pass pass;
            pass.line = line;
            if (!(skip && fromEntry && line == ladder.anchor) &&
                passAt(cell, y, near, &pass, &table, &byLine[static_cast<size_t>(line)]) &&
                !(pass.along && cutAlong(cell, y))) {
                passes.push_back(pass);
                near = pass.ends[kLeft].p;
            }
        }
        if (passes.empty())
            return;
        // An entry cut's way gives the side each line starts at; else where the tool may start,
        // the side that brings the last pass to the exit.
        int side = -1;
        if (entry.cut && !byTool)
            side = ((std::abs(passes.front().line - ladder.anchor) % 2 == 0) == (runDirection(entry.cut, in) > 0))
                       ? kLeft
                       : kRight;
        else if (!entry.continuing && toExit != kOpen)
            side = passes.size() % 2 == 1 ? 1 - toExit : toExit;
        cam_contour_pos pos{};
        geo_point foot = entry.p;
        bool continuing = entry.continuing && cam_contour_nearest_point(cell, &entry.p, true, &pos, &foot);
        Spot cur = {pos.use, pos.param, foot};
        for (const Pass& pass : passes) {
            if (side < 0)
                side = startSide(cell, pass, cur.p);
            // From inside the first pass's span, the pass runs from the tool to the end not cut.
            const bool inside = continuing && std::fabs(cur.p.y - pass.ends[kLeft].p.y) <= samePoint() &&
                                cur.p.x > pass.ends[kLeft].p.x + samePoint() && cur.p.x < pass.ends[kRight].p.x - samePoint();
            const Spot& first = inside && cutSide(cell, cur.p.y, cur.p.x) != kOpen ? cur : pass.ends[side];
            const Spot& second = pass.ends[1 - side];
            if (continuing) {
                addStretch(cur, first);
            } else {
                addCap(cell, second, first, !up);
            }
            addLine(first.p, second.p);
            if (pass.along)
                markAlong(cell, pass);
            cur = second;
            side = 1 - side;
            continuing = true;
        }
        const Spot& capEnd = passes.back().ends[1 - side];
        addCap(cell, cur, capEnd, up);
        markEndsReached(passes);
        leaveToExit(samePlace(at, capEnd.p) ? capEnd : cur);
    }

    // A way out of the cell along its boundary: from the tool to the near end of the first cut
    // line met going round the way, over no use the raster has run along already and without
    // leaving the heights between the tool and that cut.
    struct WayOut {
        cam_edge_use* cut = nullptr;
        Spot to{}; // the end of the boundary stretch, on the use next to the cut
        double length = 0;
        double again = 0; // of it run along already
    };

    bool wayOut(const Spot& from, bool forward, WayOut* out) const
    {
        const auto at = place.find(from.use);
        geo_point ahead;
        if (at == place.end() || isCut(from.use) ||
            !(forward ? cam_edge_use_end_point(from.use, &ahead) : cam_edge_use_start_point(from.use, &ahead)) ||
            ((from.use->flags & CAM_RASTER_CUT) && !samePlace(from.p, ahead)))
            return false;
        const int count = static_cast<int>(loop.size()), step = forward ? 1 : count - 1;
        cam_edge_use* last = from.use;
        const geo_param rest = forward ? cam_edge_use_end_param(from.use) : cam_edge_use_start_param(from.use);
        double length = geo_edge_length_between(from.use->edge, &from.param, &rest);
        for (int k = 1, i = (at->second + step) % count; k < count; ++k, i = (i + step) % count) {
            cam_edge_use* use = loop[static_cast<size_t>(i)];
            if (isCut(use)) {
                geo_point p;
                const geo_param t = forward ? cam_edge_use_end_param(last) : cam_edge_use_start_param(last);
                if (!(forward ? cam_edge_use_end_point(last, &p) : cam_edge_use_start_point(last, &p)))
                    return false;
                *out = {use, {last, t, p}, length};
                if (!keepsWithin(from, out->to, forward, std::min(from.p.y, p.y), std::max(from.p.y, p.y)))
                    return false;
                out->again = lengthRunAgain(from, out->to, forward);
                return true;
            }
            if (use->flags & CAM_RASTER_CUT)
                return false;
            length += geo_edge_length(use->edge);
            last = use;
        }
        return false;
    }

    // The last pass leaves the cell along the boundary to a cut leading into a cell still to
    // cut, so that the zig-zag goes on there without lifting the tool: of the two ways round,
    // the one whose cut the raster has not run along yet, then the one that runs along less of
    // the boundary already cut (none is best), then the one to the exit cut, then the shorter.
    // A way that runs along more already cut than the straight line to its end is long costs
    // more than lifting the tool and going there in the air: the tool is lifted then. The
    // stretch is marked cut; the cut reached becomes the exit.
    void leaveToExit(const Spot& from)
    {
        if (!ok || !from.use || !samePlace(from.p, at))
            return;
        WayOut ways[2];
        bool found[2] = {false, false};
        for (int forward : {1, 0}) {
            cam_edge_use* beyond = wayOut(from, forward, &ways[forward]) ? twinOf(ways[forward].cut) : nullptr;
            found[forward] = beyond && !finished(cellOf(beyond)) &&
                             ways[forward].again <= geo_point_dist(&from.p, &ways[forward].to.p) + samePoint();
        }
        const auto rank = [this](const WayOut& way) {
            return std::make_tuple((way.cut->flags & CAM_RASTER_CUT) != 0, way.again > samePoint() ? way.again : 0,
                                   way.cut != exitCut, way.length);
        };
        const int best = found[1] && (!found[0] || rank(ways[1]) <= rank(ways[0])) ? 1 : found[0] ? 0 : -1;
        if (best < 0)
            return;
        // The tool reaches the cut's start going forward round this cell, which is where its
        // twin ends: the twin is run back from there, unless the raster has run along it
        // already, when the next passes start from the tool's side whichever way.
        exitCut = ways[best].cut;
        carried = (exitCut->flags & CAM_RASTER_CUT) ? kEitherWay : best == 1 ? kBackward : kForward;
        if (samePlace(from.p, ways[best].to.p))
            return;
        geo_list* uses = copyWay(from, ways[best].to, best == 1, CAM_RASTER_CUT);
        if (!uses) {
            ok = false;
            return;
        }
        addCopied(uses);
    }

    // The ends of the cell's uses that a pass reached (on both uses that meet there), and the
    // same places on the cut lines' twins. Only the use a pass ends on and its neighbours are
    // looked at.
    void markEndsReached(const std::vector<Pass>& passes) const
    {
        const size_t count = loop.size();
        for (const Pass& pass : passes)
            for (const Spot& spot : pass.ends) {
                const auto at = spot.use ? place.find(spot.use) : place.end();
                geo_point a, b;
                if (at == place.end() || !cam_edge_use_start_point(spot.use, &a) || !cam_edge_use_end_point(spot.use, &b))
                    continue;
                const size_t i = static_cast<size_t>(at->second);
                // The joint the pass ends at, as the index of the use starting there.
                const size_t joint = samePlace(spot.p, a) ? i : samePlace(spot.p, b) ? (i + 1) % count : count;
                if (joint == count)
                    continue;
                cam_edge_use* after = loop[joint];
                cam_edge_use* before = loop[(joint + count - 1) % count];
                markReached(after, twinOf(after), true);
                markReached(before, twinOf(before), false);
            }
    }

    // Where the zig-zag goes on: into the cell beyond the exit cut when it is still to cut,
    // else by the search from where the tool stands (no way is carried into a cell found so).
    // False when every cell is cut.
    bool next(CellEntry* entry)
    {
        if (cam_edge_use* beyond = exitCut ? twinOf(exitCut) : nullptr; beyond && !finished(cellOf(beyond))) {
            geo_point a, b;
            if (cam_edge_use_start_point(beyond, &a) && cam_edge_use_end_point(beyond, &b)) {
                const geo_point& p = geo_point_dist(&a, &at) <= geo_point_dist(&b, &at) ? a : b;
                *entry = {cellOf(beyond), beyond, p, samePlace(p, at), beyond};
                return true;
            }
        }
        carried = kEitherWay;
        return search(at, true, entry);
    }

    // The free end of a use of a cell still to cut nearest the point (the first of equals): an
    // end of a cut line, or an end a pass has reached; the side it is entered from is recorded
    // on the use. Failing that, a cut line whose twin's cell is cut, which takes over the
    // twin's reached ends. With `tool` the tool stands at the point and goes on cutting from an
    // end there.
    bool search(const geo_point& from, bool tool, CellEntry* entry) const
    {
        double nearest = INFINITY;
        cam_edge_use* best = nullptr;
        bool bestAtStart = true;
        for (size_t i = 0; i < cells.size(); ++i) {
            if (finished(static_cast<int>(i)))
                continue;
            for (geo_list_node* n = geo_list_first(cells[i]->uses); n; n = geo_node_next(n)) {
                auto* use = dataOf<cam_edge_use>(n);
                geo_point ends[2];
                if (!cam_edge_use_start_point(use, &ends[0]) || !cam_edge_use_end_point(use, &ends[1]))
                    continue;
                const bool free[2] = {isCut(use) || (use->flags & CAM_RASTER_START_REACHED),
                                      isCut(use) || (use->flags & CAM_RASTER_END_REACHED)};
                for (int end : {0, 1})
                    if (free[end] && geo_point_dist(&ends[end], &from) < nearest) {
                        nearest = geo_point_dist(&ends[end], &from);
                        best = use;
                        bestAtStart = end == 0;
                        *entry = {static_cast<int>(i), isCut(use) ? use : nullptr, ends[end], false, use};
                    }
            }
        }
        if (best) {
            best->flags |= bestAtStart ? CAM_RASTER_ENTERED_AT_START : CAM_RASTER_ENTERED_AT_END;
            entry->continuing = tool && samePlace(entry->p, from);
            return true;
        }
        bool found = false;
        forEachCut([&](int cell, cam_edge_use* use) {
            cam_edge_use* other = twinOf(use);
            if (found || finished(cell) || !other || !finished(cellOf(other)))
                return;
            if (other->flags & CAM_RASTER_START_REACHED)
                use->flags |= CAM_RASTER_END_REACHED;
            if (other->flags & CAM_RASTER_END_REACHED)
                use->flags |= CAM_RASTER_START_REACHED;
            geo_point p;
            cam_edge_use_start_point(use, &p);
            *entry = {cell, use, p, false, use};
            found = true;
        });
        return found;
    }

    // Cuts every cell from the first entry on.
    void run(CellEntry entry)
    {
        // Each round finishes one cell.
        for (size_t round = 0; round < cells.size() && ok; ++round) {
            fill(entry);
            if (!next(&entry))
                break;
        }
    }

    // The cell whose outline passes through the point (the first of several).
    int cellThrough(const geo_point& p) const
    {
        for (size_t i = 0; i < cells.size(); ++i) {
            cam_contour_pos pos;
            geo_point foot;
            if (cam_contour_nearest_point(cells[i], &p, true, &pos, &foot) && samePlace(foot, p))
                return static_cast<int>(i);
        }
        return -1;
    }

    // The cut of a cell's bottom that runs through the point: the split at a start point.
    cam_edge_use* splitThrough(const geo_point& p) const
    {
        cam_edge_use* split = nullptr;
        forEachCut([&](int, cam_edge_use* use) {
            geo_point a, b;
            if (!split && (use->flags & CAM_RASTER_CUT_EAST) && cam_edge_use_start_point(use, &a) &&
                cam_edge_use_end_point(use, &b) && std::fabs(a.y - p.y) <= samePoint() && a.x < p.x && p.x < b.x)
                split = use;
        });
        return split;
    }
};

// The start corner: a joint of the outer contour between two island-derived uses. With a
// start point the nearest; otherwise, by y and then by x, the highest when the wall reaches
// the contour's lowest coordinate, the lowest when it reaches the highest.
bool startCorner(const cam_contour* outer, const geo_point* start, geo_point* corner)
{
    std::vector<geo_point> candidates, wall, joints;
    for (geo_list_node* n = geo_list_first(outer->uses); n; n = geo_node_next(n)) {
        const auto* use = dataOf<cam_edge_use>(n);
        const auto* next = dataOf<cam_edge_use>(geo_node_next(n) ? geo_node_next(n) : geo_list_first(outer->uses));
        geo_point p;
        if (!cam_edge_use_end_point(use, &p))
            continue;
        joints.push_back(p);
        if ((use->flags & CAM_USE_ISLAND) && (next->flags & CAM_USE_ISLAND))
            candidates.push_back(p);
        if ((use->flags & CAM_USE_BOUNDARY) || (next->flags & CAM_USE_BOUNDARY))
            wall.push_back(p);
    }
    if (candidates.empty())
        return false;
    if (start) {
        *corner = *std::min_element(candidates.begin(), candidates.end(), [start](const geo_point& a, const geo_point& b) {
            return geo_point_dist(&a, start) < geo_point_dist(&b, start);
        });
        return true;
    }
    for (double geo_point::*axis : {&geo_point::y, &geo_point::x}) {
        const auto byAxis = [axis](const geo_point& a, const geo_point& b) { return a.*axis < b.*axis; };
        const double lowest = (*std::min_element(joints.begin(), joints.end(), byAxis)).*axis;
        const double highest = (*std::max_element(joints.begin(), joints.end(), byAxis)).*axis;
        const auto reaches = [&](double v) {
            return std::any_of(wall.begin(), wall.end(), [&](const geo_point& p) { return std::fabs(p.*axis - v) <= samePoint(); });
        };
        if (reaches(lowest)) {
            *corner = *std::max_element(candidates.begin(), candidates.end(), byAxis);
            return true;
        }
        if (reaches(highest)) {
            *corner = *std::min_element(candidates.begin(), candidates.end(), byAxis);
            return true;
        }
    }
    return false;
}

// The nearest boundary point on the horizontal through p, the one to the right when it is not
// farther than the one to the left.
bool nearestAcross(const cam_region* region, const geo_point& p, geo_point* hit)
{
    geo_list* hits = geo_list_new();
    if (!hits)
        return false;
    for (geo_list_node* c = geo_list_first(region->contours); c; c = geo_node_next(c))
        for (geo_list_node* n = geo_list_first(dataOf<cam_contour>(c)->uses); n; n = geo_node_next(n))
            geo_edge_scanline_hits(dataOf<cam_edge_use>(n)->edge, &p, 1, 1, 0, nullptr, &hits, 1);
    double right = INFINITY, left = -INFINITY;
    for (geo_list_node* n = geo_list_first(hits); n; n = geo_node_next(n)) {
        const double dx = dataOf<geo_scan_hit>(n)->x - p.x;
        (dx >= 0 ? right : left) = dx >= 0 ? std::min(right, dx) : std::max(left, dx);
    }
    geo_list_delete_with(hits, geo_free_data);
    const double dx = right <= -left ? right : left;
    if (!std::isfinite(dx))
        return false;
    *hit = {p.x + dx, p.y};
    return true;
}

// Where the zig-zag begins, with the lead from the start point added to the paths.
CellEntry firstEntry(Raster& r, const cam_region* region, const geo_point* start)
{
    CellEntry entry;
    geo_point corner, hit;
    // A cell restarted at the start corner or at a start point on its outline.
    cam_edge_use* firstUse = cam_contour_first_use(r.cells.front());
    constexpr std::uint32_t kRestarted = CAM_RASTER_START_USE | CAM_RASTER_START_REACHED;
    if ((firstUse->flags & kRestarted) == kRestarted && cam_contour_start_point(r.cells.front(), &corner)) {
        if (start) {
            const geo_point below = {start->x, corner.y};
            r.addLine(*start, below);
            r.addLine(below, corner);
        }
        r.at = corner;
        return {0, nullptr, corner, true, firstUse};
    }
    if (start) {
        if (cam_edge_use* split = r.splitThrough(*start)) {
            geo_point a, b;
            cam_edge_use_start_point(split, &a);
            cam_edge_use_end_point(split, &b);
            const geo_point& end = b.x - start->x <= start->x - a.x ? b : a;
            r.addLine(*start, end);
            return {r.cellOf(split), split, end, true};
        }
        if (nearestAcross(region, *start, &hit) && (entry.cell = r.cellThrough(hit)) >= 0) {
            r.addLine(*start, hit);
            return {entry.cell, nullptr, hit, true};
        }
    }
    // Otherwise the search from the start point, or from the first cell's first use; a cell
    // without a free end (the region's one cell) is cut from there.
    geo_point first;
    cam_contour_start_point(r.cells.front(), &first);
    if (!r.search(start ? *start : first, false, &entry))
        entry = {0, nullptr, first, false};
    return entry;
}

} // namespace

int cam_raster_pass_count(double height, double stepover, int parity)
{
    if (!(height > 0) || !(stepover > 0))
        return 1;
    const double m = std::clamp(std::floor(height / stepover + 1 - geo_numeric_tolerance()), 1.0,
                                static_cast<double>(CAM_MAX_PASSES));
    int count = static_cast<int>(m);
    if ((parity == CAM_RASTER_PARITY_ODD && count % 2 == 0) || (parity == CAM_RASTER_PARITY_EVEN && count % 2 == 1))
        ++count;
    return count;
}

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
    // The raster works on a copy turned so that the passes run along x.
    cam_region* work = cam_region_copy(region);
    if (!work) {
        *result = CAM_OUT_OF_MEMORY;
        return nullptr;
    }
    const geo_bbox& box = cam_region_outer(region)->box;
    const geo_point centre = {(box.xmin + box.xmax) / 2, (box.ymin + box.ymax) / 2};
    const bool turned = std::fabs(angle) > ptol;
    for (geo_list_node* c = geo_list_first(work->contours); c; c = geo_node_next(c)) {
        cam_contour_merge_collinear(dataOf<cam_contour>(c));
        if (turned)
            rotateContour(dataOf<cam_contour>(c), centre, -angle);
        cam_contour_update_bbox(dataOf<cam_contour>(c));
    }
    geo_point start = start_point ? rotated(*start_point, centre, -angle) : geo_point{};
    Raster r;
    r.s = cam_pocket_stepover(stepover, offset);
    const geo_bbox& turnedBox = cam_region_outer(work)->box;
    if ((turnedBox.ymax - turnedBox.ymin) / r.s + 2 > CAM_MAX_PASSES) {
        cam_region_free(work);
        *result = CAM_TOO_MANY_PASSES;
        return nullptr;
    }
    // A start point splits its cell only where there is no start corner.
    geo_point corner;
    const bool hasCorner = startCorner(cam_region_outer(work), start_point ? &start : nullptr, &corner);
    r.cells = cam_raster_cells(work, start_point && !hasCorner ? &start : nullptr);
    r.paths = geo_list_new();
    if (r.cells.empty() || !r.paths) {
        cam_region_free(work);
        geo_list_delete(r.paths);
        *result = r.paths ? int{CAM_OFFSET_FAILED} : int{CAM_OUT_OF_MEMORY};
        return nullptr;
    }
    if (hasCorner)
        cam_raster_cells_restart_at(r.cells, corner);
    r.pairTwins();
    r.run(firstEntry(r, work, start_point ? &start : nullptr));
    cam_region_free(work);
    geo_list* joined = r.ok ? cam_contours_join_shared_ends(r.paths) : nullptr;
    geo_list_delete_with(r.paths, cam_contour_free);
    if (!joined) {
        *result = CAM_OUT_OF_MEMORY;
        return nullptr;
    }
    if (turned)
        for (geo_list_node* c = geo_list_first(joined); c; c = geo_node_next(c))
            rotateContour(dataOf<cam_contour>(c), centre, angle);
    *result = CAM_OK;
    return joined;
}
