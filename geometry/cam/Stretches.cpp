#include "geometry/cam/Stretches.h"

#include "geometry/cam/ContourQueries.h"
#include "geometry/cam/UseHelpers.h"
#include "geometry/kernel/EdgeOperations.h"
#include "geometry/kernel/Point.h"
#include "geometry/kernel/Tolerance.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// A cut: the index of its use and the edge parameter there.
struct LoopPos {
    int use;
    double t;
    geo_point point;
};

geo_point pointAtParam(const cam_edge_use* use, double t)
{
    geo_param p = {t, 0};
    geo_edge_param_span(use->edge, &p);
    geo_point q = {0, 0};
    geo_edge_point_at(use->edge, &p, &q);
    return q;
}

// The cuts of one loop in travel order, each at a use start where it falls on a joint (or at
// the end of an open path's last use).
std::vector<LoopPos> loopCuts(const std::vector<cam_edge_use*>& uses, std::vector<std::vector<double>>& cuts,
                              double tol, bool closed)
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
            LoopPos pos = {i, t, pointAtParam(use, t)};
            if (geo_point_dist(&pos.point, &s) <= tol)
                pos = {i, cam_edge_use_start_param(use).t, s};
            else if (geo_point_dist(&pos.point, &e) <= tol) {
                const int next = (i + 1) % n;
                pos = closed || next ? LoopPos{next, cam_edge_use_start_param(uses[next]).t, e}
                                     : LoopPos{i, cam_edge_use_end_param(use).t, e};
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
    if (closed && unique.size() > 1 && samePlace(unique.front(), unique.back()))
        unique.pop_back();
    return unique;
}

// The pieces from cut a forward to cut b (once round the loop when they are the same cut).
std::vector<cam_piece> piecesBetween(const std::vector<cam_edge_use*>& uses, const LoopPos& a, const LoopPos& b,
                                     bool wholeRound)
{
    std::vector<cam_piece> pieces;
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

// The use for a piece: with take set, a piece that spans its whole use takes that use's edge,
// and the new use stands for the use's own source (the loop is about to go).
cam_edge_use* pieceUse(cam_edge_use* use, const cam_piece& p, bool take)
{
    const double tol = geo_numeric_tolerance();
    if (take && std::fabs(p.from - cam_edge_use_start_param(use).t) <= tol &&
        std::fabs(p.to - cam_edge_use_end_param(use).t) <= tol) {
        cam_edge_use* whole = cam_edge_use_new(nullptr, use->edge, use->direction);
        if (whole) {
            use->edge = nullptr;
            whole->flags = use->flags;
            whole->corner = use->corner;
            whole->source = use->source;
        }
        return whole;
    }
    geo_param from = {p.from, 0}, to = {p.to, 0};
    geo_edge_param_span(use->edge, &from);
    geo_edge_param_span(use->edge, &to);
    cam_edge_use* copy = cam_edge_use_copy_trimmed(use, &from, &to);
    if (copy && take)
        copy->source = use->source;
    return copy;
}

cam_contour* contourFromStretches(const std::vector<const cam_stretch*>& chain,
                                  const std::vector<std::vector<cam_edge_use*>>& loops, bool closed, bool take)
{
    geo_list* uses = geo_list_new();
    if (!uses)
        return nullptr;
    for (const cam_stretch* s : chain)
        for (const cam_piece& p : s->pieces) {
            cam_edge_use* use = pieceUse(loops[s->loop][p.use], p, take);
            if (!use)
                continue;
            // A reversed piece runs from `to` back to `from` of its use.
            if (s->reversed)
                use->direction = -use->direction;
            if (!geo_list_append(uses, use))
                cam_edge_use_free(use);
        }
    cam_contour* contour = cam_contour_new(nullptr, uses);
    if (!contour) {
        geo_list_delete_with(uses, cam_edge_use_free);
        return nullptr;
    }
    const cam_contour* first = chain.empty() ? nullptr : loops[chain.front()->loop].front()->contour;
    contour->source = first ? (first->source ? first->source : const_cast<cam_contour*>(first)) : nullptr;
    contour->closed = closed; // a closed chain closed within the joint tolerance
    // Only uses within the point tolerance go, as for every offset loop.
    cam_contour_close_joints(contour, geo_point_tolerance());
    return contour;
}

} // namespace

std::vector<std::vector<cam_edge_use*>> cam_loops_of(const std::vector<cam_contour*>& contours)
{
    std::vector<std::vector<cam_edge_use*>> loops;
    for (const cam_contour* c : contours) {
        loops.emplace_back();
        for (geo_list_node* n = geo_list_first(c->uses); n; n = geo_node_next(n))
            loops.back().push_back(static_cast<cam_edge_use*>(geo_node_data(n)));
    }
    return loops;
}

std::vector<cam_stretch> cam_loop_stretches(int loop, const std::vector<cam_edge_use*>& uses,
                                            std::vector<std::vector<double>>& cuts, double tol)
{
    std::vector<cam_stretch> stretches;
    if (uses.empty())
        return stretches;
    std::vector<LoopPos> positions = loopCuts(uses, cuts, tol, true);
    if (positions.empty()) {
        const cam_edge_use* first = uses.front();
        positions.push_back({0, cam_edge_use_start_param(first).t, {}});
        cam_edge_use_start_point(first, &positions.back().point);
    }
    const size_t m = positions.size();
    for (size_t k = 0; k < m; ++k) {
        const LoopPos& a = positions[k];
        const LoopPos& b = positions[(k + 1) % m];
        stretches.push_back({loop, piecesBetween(uses, a, b, m == 1), a.point, b.point, false});
    }
    return stretches;
}

std::vector<geo_point> cam_stretch_samples(const cam_stretch& s, const std::vector<cam_edge_use*>& uses)
{
    std::vector<geo_point> samples;
    if (s.pieces.size() == 1) {
        const cam_piece& p = s.pieces.front();
        for (double f : {0.25, 0.5, 0.75})
            samples.push_back(pointAtParam(uses[p.use], p.from + f * (p.to - p.from)));
    } else if (!s.pieces.empty()) {
        for (size_t k : {size_t{0}, s.pieces.size() / 2, s.pieces.size() - 1}) {
            const cam_piece& p = s.pieces[k];
            samples.push_back(pointAtParam(uses[p.use], (p.from + p.to) / 2));
        }
    }
    return samples;
}

std::vector<cam_stretch> cam_path_stretches(int path, const std::vector<cam_edge_use*>& uses,
                                            std::vector<std::vector<double>>& cuts, double tol)
{
    std::vector<cam_stretch> stretches;
    if (uses.empty())
        return stretches;
    std::vector<LoopPos> positions = loopCuts(uses, cuts, tol, false);
    const cam_edge_use* first = uses.front();
    const cam_edge_use* last = uses.back();
    LoopPos start = {0, cam_edge_use_start_param(first).t, {}};
    LoopPos end = {static_cast<int>(uses.size()) - 1, cam_edge_use_end_param(last).t, {}};
    cam_edge_use_start_point(first, &start.point);
    cam_edge_use_end_point(last, &end.point);
    if (positions.empty() || positions.front().use != 0 || geo_point_dist(&positions.front().point, &start.point) > tol)
        positions.insert(positions.begin(), start);
    if (positions.back().use != end.use || geo_point_dist(&positions.back().point, &end.point) > tol)
        positions.push_back(end);
    for (size_t k = 0; k + 1 < positions.size(); ++k) {
        const LoopPos& a = positions[k];
        const LoopPos& b = positions[k + 1];
        stretches.push_back({path, piecesBetween(uses, a, b, false), a.point, b.point, false});
    }
    return stretches;
}

namespace {

// Stretches sorted by the x of one of their ends, answering which unused stretch has that end
// nearest a point within the tolerance.
class StretchEnds {
public:
    StretchEnds(const std::vector<cam_stretch>& stretches, bool starts, double tol)
        : stretches_(stretches), starts_(starts), tol_(tol), order_(stretches.size())
    {
        for (size_t i = 0; i < order_.size(); ++i)
            order_[i] = i;
        std::sort(order_.begin(), order_.end(), [&](size_t a, size_t b) { return at(a).x < at(b).x; });
    }

    long nearest(const geo_point& p, const std::vector<char>& used) const
    {
        auto it = std::lower_bound(order_.begin(), order_.end(), p.x - tol_,
                                   [&](size_t i, double x) { return at(i).x < x; });
        long best = -1;
        double bestD = tol_;
        for (; it != order_.end() && at(*it).x <= p.x + tol_; ++it) {
            const double dist = geo_point_dist(&at(*it), &p);
            if (!used[*it] && dist <= bestD) {
                best = static_cast<long>(*it);
                bestD = dist;
            }
        }
        return best;
    }

private:
    const geo_point& at(size_t i) const { return starts_ ? stretches_[i].start : stretches_[i].end; }

    const std::vector<cam_stretch>& stretches_;
    bool starts_;
    double tol_;
    std::vector<size_t> order_;
};

// Chains the stretches end to start. With open paths kept, a chain begins at a stretch that
// continues no other, so that an open path comes out whole.
void chainStretches(const std::vector<cam_stretch>& stretches, const std::vector<std::vector<cam_edge_use*>>& loops,
                    double tol, geo_list* out, bool keepOpen, bool take)
{
    const StretchEnds starts(stretches, true, tol);
    const StretchEnds ends(stretches, false, tol);
    std::vector<char> used(stretches.size(), 0);
    std::vector<size_t> heads;
    for (size_t i = 0; i < stretches.size() && keepOpen; ++i)
        if (ends.nearest(stretches[i].start, used) < 0)
            heads.push_back(i);
    for (size_t i = 0; i < stretches.size(); ++i)
        heads.push_back(i);
    // Each round takes one stretch, so the chaining ends.
    for (size_t first : heads) {
        if (used[first])
            continue;
        used[first] = 1;
        std::vector<const cam_stretch*> chain = {&stretches[first]};
        bool closed = geo_point_dist(&stretches[first].end, &stretches[first].start) <= tol;
        while (!closed) {
            const long next = starts.nearest(chain.back()->end, used);
            if (next < 0)
                break;
            used[next] = 1;
            chain.push_back(&stretches[next]);
            closed = geo_point_dist(&chain.back()->end, &chain.front()->start) <= tol;
        }
        if (!closed && !keepOpen)
            continue;
        cam_contour* contour = contourFromStretches(chain, loops, closed, take);
        const bool keep = contour && geo_list_count(contour->uses) &&
                          (!closed || std::fabs(cam_contour_area(contour)) > geo_point_tolerance());
        if (keep && geo_list_append(out, contour))
            continue;
        cam_contour_free(contour);
    }
}

} // namespace

void cam_stretches_to_loops(const std::vector<cam_stretch>& stretches,
                            const std::vector<std::vector<cam_edge_use*>>& loops, double tol, geo_list* out)
{
    chainStretches(stretches, loops, tol, out, false, false);
}

void cam_stretches_take(const std::vector<cam_stretch>& stretches, const std::vector<std::vector<cam_edge_use*>>& loops,
                        double tol, bool keepOpen, geo_list* out)
{
    chainStretches(stretches, loops, tol, out, keepOpen, true);
}
