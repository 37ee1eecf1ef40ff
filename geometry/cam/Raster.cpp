// The raster works in a frame turned so that the passes are horizontal. The region is split
// into cells (RasterCells.h); each cell is cut by a zig-zag from where it is entered: passes
// at the stepover, each joined to the next along the cell's side, so the tool stays inside.
// Between the cut line a cell is entered by and the one it is left by, the passes are spread
// evenly from cut to cut, their number chosen so that the last one ends at the cut leading on;
// the next cell is the one beyond that cut, else the one with a free end nearest the tool (an
// end of a cut line, or one a pass has reached: the passes mark the cut ends they reach on the
// cut and on its twin across).
#include "geometry/cam/Raster.h"

#include "geometry/cam/Classify.h"
#include "geometry/cam/ContourCuts.h"
#include "geometry/cam/ContourEdits.h"
#include "geometry/cam/ContourQueries.h"
#include "geometry/cam/Emission.h"
#include "geometry/cam/NodeData.h"
#include "geometry/cam/PocketTree.h"
#include "geometry/cam/RasterCells.h"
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
#include <map>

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
};

// Marks the end of the use that the tool has reached, and the same place on its twin (the
// twin's other end): a cell may be entered there.
void markReached(cam_edge_use* use, cam_edge_use* twin, bool atStart)
{
    use->flags |= atStart ? CAM_RASTER_START_REACHED : CAM_RASTER_END_REACHED;
    if (twin)
        twin->flags |= atStart ? CAM_RASTER_END_REACHED : CAM_RASTER_START_REACHED;
}

struct Raster {
    std::vector<cam_contour*> cells;
    std::map<cam_edge_use*, cam_edge_use*> twin;
    std::map<const cam_contour*, int> cellIndex;
    double s = 1;
    geo_list* paths = nullptr;
    geo_point at{};
    bool ok = true;
    // The cut the last cell filled was left by, if any.
    cam_edge_use* exitCut = nullptr;
    // The uses of the cell being cut, in order, and the place of each.
    std::vector<cam_edge_use*> loop;
    std::map<const cam_edge_use*, int> place;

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

    // Whether the boundary from a to b, forward or backward along the cell being cut, keeps
    // between the heights: the ends and middles of the uses it passes are looked at, no copies
    // made.
    bool keepsWithin(const Spot& a, const Spot& b, bool forward, double lo, double hi) const
    {
        const auto within = [lo, hi](const geo_point& p) { return p.y >= lo - samePoint() && p.y <= hi + samePoint(); };
        const double ahead = (b.param.t - a.param.t) * a.use->direction * (forward ? 1 : -1);
        if (a.use == b.use && ahead >= -geo_numeric_tolerance())
            return true;
        const auto at = place.find(a.use);
        if (at == place.end())
            return false;
        const int count = static_cast<int>(loop.size());
        for (int step = 0, i = at->second; step <= count; ++step, i = (i + (forward ? 1 : count - 1)) % count) {
            const cam_edge_use* use = loop[static_cast<size_t>(i)];
            geo_point far, middle;
            if (step > 0 && use == b.use)
                return true;
            if (!(forward ? cam_edge_use_end_point(use, &far) : cam_edge_use_start_point(use, &far)) ||
                !cam_edge_use_mid_point(use, &middle) || !within(far) || (step > 0 && !within(middle)))
                return false;
        }
        return false;
    }

    // The boundary of the cell from a to b, the way round that stays between the heights
    // (the shorter when both or neither do).
    void addStretch(const Spot& a, const Spot& b, double lo, double hi)
    {
        if (samePlace(a.p, b.p))
            return;
        const bool f = keepsWithin(a, b, true, lo, hi), r = !f && keepsWithin(a, b, false, lo, hi);
        geo_list* forward = geo_list_new();
        geo_list* backward = geo_list_new();
        if (!forward || !backward) {
            geo_list_delete(forward);
            geo_list_delete(backward);
            ok = false;
            return;
        }
        if (!r)
            cam_contour_copy_between(a.use, &a.param, b.use, &b.param, 0, forward);
        if (!f) {
            cam_contour_copy_between(b.use, &b.param, a.use, &a.param, 0, backward);
            cam_edge_use_list_reverse(backward);
        }
        geo_list* chosen = f ? forward : r ? backward : (useLength(forward) <= useLength(backward) ? forward : backward);
        while (geo_list_count(chosen)) {
            auto* use = static_cast<cam_edge_use*>(geo_list_first_data(chosen));
            geo_list_remove_first(chosen);
            use->flags = 0;
            addUse(use);
        }
        geo_list_delete_with(forward, cam_edge_use_free);
        geo_list_delete_with(backward, cam_edge_use_free);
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
            geo_point a, b;
            if (cam_edge_use_start_point(use, &a) && cam_edge_use_end_point(use, &b) &&
                std::fabs(a.y - y) <= samePoint() && std::fabs(b.y - y) <= samePoint())
                along.push_back(use);
        }
        return along;
    }

    // Marks them (and their twins) as cut.
    void markAlong(const cam_contour* cell, double y)
    {
        for (cam_edge_use* use : usesAlong(cell, y)) {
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
        if (std::fabs(y - box.ymin) <= samePoint() || std::fabs(y - box.ymax) <= samePoint()) {
            bool found = false;
            for (geo_list_node* n = geo_list_first(cell->uses); n; n = geo_node_next(n)) {
                auto* use = dataOf<cam_edge_use>(n);
                geo_point p;
                if (!cam_edge_use_start_point(use, &p) || std::fabs(p.y - y) > samePoint())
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

    // The cut of the class the cell is left by: one whose neighbour is still to cut and whose
    // nearer end is nearest the entry, else any of the class; null when the cell has none.
    cam_edge_use* exitOf(const cam_contour* cell, const CellEntry& entry, std::uint32_t cls) const
    {
        cam_edge_use* best = nullptr;
        double nearest = INFINITY;
        bool bestFree = false;
        for (geo_list_node* n = geo_list_first(cell->uses); n; n = geo_node_next(n)) {
            auto* use = dataOf<cam_edge_use>(n);
            if (use == entry.cut || !(use->flags & cls))
                continue;
            geo_point a, b;
            cam_edge_use_start_point(use, &a);
            cam_edge_use_end_point(use, &b);
            const auto t = twin.find(use);
            const bool free = t != twin.end() && !finished(cellOf(t->second)) && !(use->flags & CAM_RASTER_CUT);
            const double d = std::min(geo_point_dist(&a, &entry.p), geo_point_dist(&b, &entry.p));
            if ((free && !bestFree) || (free == bestFree && d < nearest)) {
                best = use;
                nearest = d;
                bestFree = free;
            }
        }
        return best;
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

    // The end of the pass along the entry cut the zig-zag starts from: where a pass has reached
    // the cut (it is run forward from its start when only its start is reached, backward from
    // its end when only its end is) unless the raster has run along it; else as from the entry
    // point.
    static Side entrySide(const cam_contour* cell, const Pass& pass, const CellEntry& entry)
    {
        const std::uint32_t reached = entry.cut ? entry.cut->flags & CAM_RASTER_REACHED : 0;
        geo_point end;
        if (!(entry.cut && !(entry.cut->flags & CAM_RASTER_CUT) &&
              ((reached == CAM_RASTER_START_REACHED && cam_edge_use_start_point(entry.cut, &end)) ||
               (reached == CAM_RASTER_END_REACHED && cam_edge_use_end_point(entry.cut, &end))) &&
              std::fabs(end.y - pass.ends[kLeft].p.y) <= samePoint()))
            return startSide(cell, pass, entry.p);
        return sideOf(pass, end);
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
        cam_edge_use* exit = exitOf(cell, entry, up ? CAM_RASTER_CUT_WEST : CAM_RASTER_CUT_EAST);
        exitCut = exit;
        geo_point exitPoint;
        const bool exits = exit && cam_edge_use_start_point(exit, &exitPoint);
        const bool skip = entry.cut && cutAlong(cell, y0);
        Pass exitPass;
        // An exit already cut along leaves the way open.
        const Side toExit = exits && !cutAlong(cell, exitPoint.y) && passAt(cell, exitPoint.y, exitPoint, &exitPass)
                                ? exitSide(exitPass, exit)
                                : kOpen;
        double anchor = (lo + hi) / 2, d = s;
        bool fromEntry = false;
        if (entry.cut && exits && std::fabs(exitPoint.y - y0) > samePoint()) {
            // Spread evenly from cut to cut, the last pass ending at the exit's side.
            Pass entryPass;
            const Side from = passAt(cell, y0, entry.p, &entryPass) ? entrySide(cell, entryPass, entry) : kOpen;
            int parity = CAM_RASTER_PARITY_FREE;
            if (from != kOpen && toExit != kOpen)
                parity = (toExit != from) == skip ? CAM_RASTER_PARITY_ODD : CAM_RASTER_PARITY_EVEN;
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
            if (!(skip && fromEntry && line == ladder.anchor) &&
                passAt(cell, y, near, &pass, &table, &byLine[static_cast<size_t>(line)]) &&
                !(pass.along && cutAlong(cell, y))) {
                passes.push_back(pass);
                near = pass.ends[kLeft].p;
            }
        }
        if (passes.empty())
            return;
        // Where the tool may start, the side that brings the last pass to the exit.
        int side = -1;
        if (!entry.continuing && toExit != kOpen)
            side = passes.size() % 2 == 1 ? 1 - toExit : toExit;
        cam_contour_pos pos{};
        geo_point foot = entry.p;
        bool continuing = entry.continuing && cam_contour_nearest_point(cell, &entry.p, true, &pos, &foot);
        Spot cur = {pos.use, pos.param, foot};
        for (const Pass& pass : passes) {
            if (side < 0)
                side = entry.continuing ? startSide(cell, pass, cur.p) : entrySide(cell, pass, entry);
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
                markAlong(cell, first.p.y);
            cur = second;
            side = 1 - side;
            continuing = true;
        }
        addCap(cell, cur, passes.back().ends[1 - side], up);
        markCutEndsReached(cell, passes);
    }

    // The cut lines of the cell whose ends a pass reached, and their twins.
    void markCutEndsReached(cam_contour* cell, const std::vector<Pass>& passes) const
    {
        for (geo_list_node* n = geo_list_first(cell->uses); n; n = geo_node_next(n)) {
            auto* use = dataOf<cam_edge_use>(n);
            geo_point ends[2];
            if (!isCut(use) || !cam_edge_use_start_point(use, &ends[0]) || !cam_edge_use_end_point(use, &ends[1]))
                continue;
            for (const Pass& pass : passes)
                for (const Spot& spot : pass.ends)
                    for (int end : {0, 1})
                        if (samePlace(spot.p, ends[end]))
                            markReached(use, twinOf(use), end == 0);
        }
    }

    // Where the zig-zag goes on: into the cell beyond the exit cut when it is still to cut,
    // else by the search from where the tool stands. False when every cell is cut.
    bool next(CellEntry* entry) const
    {
        if (cam_edge_use* beyond = exitCut ? twinOf(exitCut) : nullptr; beyond && !finished(cellOf(beyond))) {
            geo_point a, b;
            if (cam_edge_use_start_point(beyond, &a) && cam_edge_use_end_point(beyond, &b)) {
                const geo_point& p = geo_point_dist(&a, &at) <= geo_point_dist(&b, &at) ? a : b;
                *entry = {cellOf(beyond), beyond, p, samePlace(p, at)};
                return true;
            }
        }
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
                        *entry = {static_cast<int>(i), isCut(use) ? use : nullptr, ends[end], false};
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
            *entry = {cell, use, p, false};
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

    // Restarts the cell that has a use starting at the corner there and moves it to the front:
    // its first use and its last (which ends there) are where its raster starts, and both
    // ends at the corner count as reached. False when no cell has such a use.
    bool restartAt(const geo_point& corner)
    {
        for (size_t i = 0; i < cells.size(); ++i)
            for (geo_list_node* n = geo_list_first(cells[i]->uses); n; n = geo_node_next(n)) {
                auto* use = dataOf<cam_edge_use>(n);
                geo_point p;
                if (!cam_edge_use_start_point(use, &p) || !samePlace(p, corner))
                    continue;
                cam_contour_pos pos = {use, cam_edge_use_start_param(use)};
                if (!cam_contour_start_at(cells[i], &pos))
                    return false;
                cam_edge_use* first = cam_contour_first_use(cells[i]);
                cam_edge_use* last = cam_contour_last_use(cells[i]);
                first->flags |= CAM_RASTER_START_USE;
                last->flags |= CAM_RASTER_START_USE;
                markReached(first, last, true);
                cells[i]->flags |= CAM_RASTER_START_PIECE;
                std::rotate(cells.begin(), cells.begin() + static_cast<long>(i), cells.begin() + static_cast<long>(i) + 1);
                return true;
            }
        return false;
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
    if (cam_contour_first_use(r.cells.front())->flags & CAM_RASTER_START_USE &&
        cam_contour_start_point(r.cells.front(), &corner)) {
        if (start) {
            const geo_point below = {start->x, corner.y};
            r.addLine(*start, below);
            r.addLine(below, corner);
        }
        r.at = corner;
        return {0, nullptr, corner, true};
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
        r.restartAt(corner);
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
