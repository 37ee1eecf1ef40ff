#include "geometry/cam/model/NearestUses.h"

#include "geometry/cam/model/ContourQueries.h"
#include "geometry/kernel/EdgeOperations.h"
#include "geometry/kernel/Point.h"
#include "geometry/kernel/Tolerance.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

namespace {

constexpr int kLeafItems = 8;
// The piece of a line that holds its parameters (geo_param::span).
constexpr int kLineSpan = 1;
// Halving the items at each level keeps the tree within 32 levels for any int count, and a
// depth-first walk holds at most one node more than the depth.
constexpr int kMaxWalk = 64;
// A search whose chain of near ties runs past its reach widens it to this many tolerances past
// the chain's end, doubling the margin at each widening; past this many the search takes every
// use. Widening by the chain and not by the distance keeps the uses weighed to those about the
// chain: doubling the whole reach took in every use within twice the distance, more the denser
// the source.
constexpr double kFirstWidening = 4;
// The rule takes a later candidate about as near as the one it holds only within a tolerance
// of it: held this many tolerances below a ceiling (a half more for the rounding of its
// comparisons), it takes nothing beyond.
constexpr double kClimbBand = 1.5;
// After weighing any candidate the rule holds one no more than a tolerance farther: from one
// this many tolerances below a ceiling it holds one below the band under the ceiling (with a
// half more for the rounding).
constexpr double kClimbStart = 1 + kClimbBand + 0.5;
constexpr int kMaxWidenings = 64;
// Where the chain of near ties runs long, the levels above the nearest (in tolerances) at which
// the rule's walk is begun from the first candidate met within them; and how many earlier
// candidates about as near one may be weighed against before another level is tried.
constexpr double kEntryLevels[] = {4, 16, 64, 256};
constexpr int kHeldChecks = 256;
// How many candidates within a level are tried, from the first in travel.
constexpr int kEntryTries = 3;

// Squared distances where only their order matters: the search is exact however near its
// first estimate comes, and these need no hypot.
// The searches weigh these for every node and item they meet: inline, without the list form of
// std::max (whose order of comparisons this keeps, for points of no number too).
inline double outside(double low, double high, double at)
{
    double d = low - at;
    if (d < at - high)
        d = at - high;
    return d < 0.0 ? 0.0 : d;
}

inline double boxDistance2(const geo_bbox& box, const geo_point& p)
{
    const double dx = outside(box.xmin, box.xmax, p.x);
    const double dy = outside(box.ymin, box.ymax, p.y);
    return dx * dx + dy * dy;
}

inline double pointDistance2(const geo_point& a, const geo_point& b)
{
    const double dx = a.x - b.x, dy = a.y - b.y;
    return dx * dx + dy * dy;
}

// The reach of the first search about the nearest candidate's distance; the widenings double
// it. Non-decreasing in the distance, so a reach taken from a candidate found on the way covers
// the one taken from the nearest.
double firstReach(double nearest, double tol)
{
    return nearest + 4 * tol;
}

// The square of the reach about a nearest candidate (given squared) within which the searches
// keep every use, widened by the tolerance.
double reachBound2(double nearest2, double tol)
{
    const double reach = firstReach(std::sqrt(nearest2), tol) + tol;
    return reach * reach;
}

// A line's own distance from p, less its rounding: the kernel's candidates lie on the segment
// (its projection to within the numeric tolerance of the parameter), so none is nearer.
constexpr double kRoundingAllowance = 1e-9;

// The part of a line's allowance that p brings: its size.
double pointAllowance(const geo_point& p)
{
    return kRoundingAllowance * std::max(std::fabs(p.x), std::fabs(p.y));
}

// The strips are widened by this share of the coordinates' size, against the rounding of the
// projections that bound them and of those that weigh a point against them.
constexpr double kStripAllowance = 1e-12;

// No more than the square of the distance from p to anything within the strip.
template <class Strip> inline double stripDistance2(const Strip& s, const geo_point& p)
{
    const double at = p.x * s.axis.x + p.y * s.axis.y, across = p.y * s.axis.x - p.x * s.axis.y;
    const double a = outside(s.along[0], s.along[1], at);
    const double c = outside(s.across[0], s.across[1], across);
    return a * a + c * c;
}

// Whether every candidate within the room of the box (and of the strip, where given) lies
// farther from p than the bound.
template <class Strip>
inline bool beyond(const geo_bbox& box, const Strip* strip, double room, const geo_point& p, double bound)
{
    if (!(room < std::numeric_limits<double>::infinity()))
        return false;
    const double reach = bound + room;
    const double reach2 = reach * reach;
    return boxDistance2(box, p) > reach2 || (strip && stripDistance2(*strip, p) > reach2);
}

// The rectangle along the axis (unit) round the points.
void stripAround(const geo_point* points, int count, const geo_point& axis, double (&along)[2], double (&across)[2])
{
    along[0] = across[0] = std::numeric_limits<double>::infinity();
    along[1] = across[1] = -along[0];
    double scale = 0;
    for (int k = 0; k < count; ++k) {
        const geo_point& q = points[k];
        const double a = q.x * axis.x + q.y * axis.y, c = q.y * axis.x - q.x * axis.y;
        along[0] = std::min(along[0], a);
        along[1] = std::max(along[1], a);
        across[0] = std::min(across[0], c);
        across[1] = std::max(across[1], c);
        scale = std::max(std::max(scale, std::fabs(q.x)), std::fabs(q.y));
    }
    const double margin = kStripAllowance * (1 + scale);
    along[0] -= margin;
    along[1] += margin;
    across[0] -= margin;
    across[1] += margin;
}

// How squarely p lies across a candidate q at param on the use, as the rule weighs it:
// |(p - q) . t| for the unit tangent t there.
double alongOf(const geo_point& p, const cam_edge_use* use, const geo_param& param, const geo_point& q)
{
    geo_point tangent = {0, 0}, away;
    if (!cam_edge_use_point_tangent_at(use, &param, nullptr, &tangent) || !geo_vec_normalize(&tangent, &tangent))
        return 0.0;
    geo_vec_sub(&p, &q, &away);
    return std::fabs(geo_vec_dot(&away, &tangent));
}

// The distances of the candidates within the reach (given squared) of p, into dists.
void weighWithin(const geo_point& p, const geo_point* candidates, int count, double reach2,
                 std::vector<double>& dists)
{
    for (int k = 0; k < count; ++k)
        if (pointDistance2(p, candidates[k]) <= reach2)
            dists.push_back(geo_point_dist(&p, &candidates[k]));
}

} // namespace

// Of the items found near p, those with a candidate within the limit, in the order found. A
// use whose candidates all lie beyond the chain of near ties loses wherever it comes: after a
// link of the chain it is farther than a tolerance, before one it is replaced by it.
void cam_nearest_uses::keepChainItems(const geo_point& p, const std::vector<Near>& near, double limit,
                                      std::vector<const Near*>& kept)
{
    kept.clear();
    for (const Near& n : near)
        for (int k = 0; k < n.count; ++k)
            if (geo_point_dist(&p, &n.candidates[k]) <= limit) {
                kept.push_back(&n);
                break;
            }
}

cam_nearest_uses::cam_nearest_uses(const cam_contour* contour) : contour_(contour) {}

double cam_nearest_uses::lineDistanceBelow2(const Item& item, const geo_point& p, double allowance)
{
    const geo_point& a = item.segment[0];
    const double t = std::clamp(((p.x - a.x) * item.along.x + (p.y - a.y) * item.along.y) * item.inverse2, 0.0, 1.0);
    const double ex = p.x - (a.x + t * item.along.x), ey = p.y - (a.y + t * item.along.y);
    // No overflow within the coordinates of a drawing; the allowance covers the rounding.
    const double distance = std::sqrt(ex * ex + ey * ey);
    allowance += item.allowance;
    // Not nearer than nothing; a point of no number is near everything.
    const double d = distance > allowance ? distance - allowance : 0.0;
    return d * d;
}

cam_nearest_uses::Item cam_nearest_uses::itemOf(cam_edge_use* use, int order)
{
    // A room of no number bounds nothing.
    const double room = cam_edge_candidate_room(use->edge, geo_numeric_tolerance());
    Item item = {use->edge->box, use, order, {}, {}, false, {}, {}, 0, 0, nullptr,
                 room >= 0 ? room : std::numeric_limits<double>::infinity()};
    // A use's ends are its edge's, in the use's direction.
    geo_point at[2];
    bool has[2];
    for (int k = 0; k < 2; ++k)
        has[k] = geo_edge_point_at(use->edge, k ? &use->edge->end : &use->edge->start, &at[k]);
    const int first = use->direction < 0 ? 1 : 0;
    for (int k = 0; k < 2; ++k) {
        item.hasEnd[k] = has[k ^ first];
        item.ends[k] = at[k ^ first];
    }
    item.line = use->edge->type == GEO_EDGE_LINE && has[0] && has[1];
    if (item.line) {
        item.segment[0] = at[0];
        item.segment[1] = at[1];
        item.along = {at[1].x - at[0].x, at[1].y - at[0].y};
        const double length2 = item.along.x * item.along.x + item.along.y * item.along.y;
        item.inverse2 = length2 > 0 ? 1 / length2 : 0;
        const double scale = std::max({std::fabs(at[0].x), std::fabs(at[0].y), std::fabs(at[1].x), std::fabs(at[1].y)});
        item.allowance = kRoundingAllowance * (1 + scale) + geo_numeric_tolerance() * (1 + std::sqrt(length2));
    }
    if (item.line && use->edge->curve && std::isfinite(use->edge->start.t) && std::isfinite(use->edge->end.t)) {
        const auto* line = static_cast<const geo_line*>(use->edge->curve);
        const geo_point a = {line->x0, line->y0}, b = {line->x1, line->y1};
        if (!geo_point_equal(&a, &b))
            item.record = line;
    }
    return item;
}

void cam_nearest_uses::buildOnce() const
{
    if (built_)
        return;
    built_ = true;
    items_.reserve(static_cast<size_t>(geo_list_count(contour_ ? contour_->uses : nullptr)));
    int travelled = 0;
    for (geo_list_node* n = geo_list_first(contour_ ? contour_->uses : nullptr); n;
         n = geo_node_next(n), ++travelled) {
        auto* use = static_cast<cam_edge_use*>(geo_node_data(n));
        if (use->edge)
            items_.push_back(itemOf(use, travelled));
    }
    if (items_.empty())
        return;
    for (const Item& item : items_) {
        const geo_bbox& b = item.box;
        scale_ = std::max({scale_, std::fabs(b.xmin), std::fabs(b.xmax), std::fabs(b.ymin), std::fabs(b.ymax)});
    }
    const int count = static_cast<int>(items_.size());
    leafOf_.assign(count, 0);
    stamped_.assign(count, 0u);
    nodes_.reserve(2 * count);
    build(0, count);
    // At least twice the slots of the items keeps the probes short.
    size_t slots = 1;
    while (slots < 2 * items_.size())
        slots *= 2;
    sourceSlots_.assign(slots, {nullptr, -1, -1});
    sameSource_.assign(count, -1);
    for (int i = 0; i < count; ++i) {
        const cam_edge_use* use = items_[i].use;
        const cam_edge_use* source = use->source ? use->source : use;
        SourceSlot& slot = slotOf(source);
        if (slot.source)
            sameSource_[slot.last] = i;
        else
            slot = {source, i, i};
        slot.last = i;
    }
}

cam_nearest_uses::SourceSlot& cam_nearest_uses::slotOf(const cam_edge_use* source) const
{
    // Fibonacci hashing of the address; the slots are a power of two.
    const size_t mask = sourceSlots_.size() - 1;
    size_t at = static_cast<size_t>((reinterpret_cast<std::uintptr_t>(source) * 0x9E3779B97F4A7C15ull) >> 32) & mask;
    while (sourceSlots_[at].source && sourceSlots_[at].source != source)
        at = (at + 1) & mask;
    return sourceSlots_[at];
}

bool cam_nearest_uses::hintNearer(const geo_point& p, double limit, const cam_edge_use* hint,
                                  std::vector<Near>& near) const
{
    const cam_edge_use* source = hint->source ? hint->source : hint;
    const double limit2 = limit * limit;
    const int count = static_cast<int>(items_.size());
    // The questions about one raw use come one after the other: its source is looked up once.
    if (source != lastSource_) {
        lastFirst_ = slotOf(source).first;
        lastSource_ = source;
    }
    // Held here: the stores into near would have the loops load them again at every step.
    const Item* const items = items_.data();
    const int* const sameSource = sameSource_.data();
    // Only uses sharing one source can bring an item twice.
    const bool shared = lastFirst_ >= 0 && sameSource[lastFirst_] >= 0;
    // The neighbours first: a point past the end of its use's offset lies nearer the next use's
    // source, before its start nearer the previous one's, and the search stops there. The one
    // beyond the nearer end goes first.
    for (int own = lastFirst_; own >= 0; own = sameSource[own]) {
        const Item& ownItem = items[own];
        const int beyond = ownItem.hasEnd[0] && ownItem.hasEnd[1] &&
                                   pointDistance2(p, ownItem.ends[1]) < pointDistance2(p, ownItem.ends[0])
                               ? 1
                               : -1;
        const int steps[] = {beyond, -beyond, 0};
        for (int step : steps) {
            const int at = own + step;
            if (at < 0 || at >= count)
                continue;
            const Item* item = &items[at];
            if (shared && std::any_of(near.begin(), near.end(), [item](const Near& n) { return n.item == item; }))
                continue;
            // Made in place: a nearer candidate ends the question, and near with it.
            const Near& n = candidatesOf(*item, p, near.emplace_back());
            for (int k = 0; k < n.count; ++k)
                if (pointDistance2(p, n.candidates[k]) < limit2)
                    return true;
        }
    }
    return false;
}

bool cam_nearest_uses::lastAnswerNearer(const geo_point& p, double limit, std::vector<Near>& near) const
{
    if (lastItem_ < 0 || !(pointDistance2(p, lastAsked_) <= lastDistance2_))
        return false;
    const double limit2 = limit > 0 ? limit * limit : -1;
    const int count = static_cast<int>(items_.size());
    for (int step : {0, 1, -1}) {
        const int at = lastItem_ + step;
        if (at < 0 || at >= count)
            continue;
        const Near& n = candidatesOf(items_[at], p, near.emplace_back());
        for (int k = 0; k < n.count; ++k)
            if (pointDistance2(p, n.candidates[k]) < limit2)
                return true;
    }
    return false;
}

void cam_nearest_uses::keepAnswered(const geo_point& p, const cam_contour_pos& pos, const geo_point& foot,
                                    const std::vector<Near>& near) const
{
    lastItem_ = -1;
    for (const Near& n : near)
        if (n.item->use == pos.use) {
            lastItem_ = static_cast<int>(n.item - items_.data());
            lastAsked_ = p;
            lastDistance2_ = pointDistance2(p, foot);
            return;
        }
}

void cam_nearest_uses::setStrip(Node& node) const
{
    // Leaf points: a line's ends, else its box's corners; above, the children's corners.
    constexpr int kMost = 4 * kLeafItems;
    geo_point points[kMost] = {};
    int count = 0;
    if (node.left < 0) {
        for (int i = node.first; i < node.first + node.count; ++i) {
            const Item& item = items_[i];
            if (item.line) {
                points[count++] = item.segment[0];
                points[count++] = item.segment[1];
                continue;
            }
            const geo_bbox& b = item.box;
            for (const geo_point& q : {geo_point{b.xmin, b.ymin}, geo_point{b.xmax, b.ymin}, geo_point{b.xmax, b.ymax},
                                       geo_point{b.xmin, b.ymax}})
                points[count++] = q;
        }
    } else {
        for (int child : {node.left, node.right}) {
            const Strip& s = nodes_[child].strip;
            for (double a : s.along)
                for (double c : s.across)
                    points[count++] = {a * s.axis.x - c * s.axis.y, a * s.axis.y + c * s.axis.x};
        }
    }
    // Along the run: from its first point to the one farthest from it.
    int far = 0;
    double farthest2 = 0;
    for (int k = 1; k < count; ++k)
        if (const double d2 = pointDistance2(points[0], points[k]); d2 > farthest2) {
            far = k;
            farthest2 = d2;
        }
    geo_point axis = {points[far].x - points[0].x, points[far].y - points[0].y};
    if (!geo_vec_normalize(&axis, &axis))
        axis = {1, 0};
    node.strip.axis = axis;
    stripAround(points, count, axis, node.strip.along, node.strip.across);
}

int cam_nearest_uses::build(int first, int count) const
{
    const int at = static_cast<int>(nodes_.size());
    nodes_.push_back({items_[first].box, {}, first, count, -1, -1, -1, -1, items_[first].room});
    if (count <= kLeafItems) {
        for (int i = first + 1; i < first + count; ++i) {
            geo_bbox_add_box(&nodes_[at].box, &items_[i].box);
            nodes_[at].room = std::fmax(nodes_[at].room, items_[i].room);
        }
        for (int i = first; i < first + count; ++i)
            leafOf_[i] = at;
    } else {
        // Halves of the run: uses next in travel lie next to each other, so a run makes a
        // compact node without sorting, and the strip along it bounds it closely.
        const int half = count / 2;
        const int left = build(first, half);
        const int right = build(first + half, count - half);
        Node& node = nodes_[at];
        node.left = left;
        node.right = right;
        node.box = nodes_[left].box;
        geo_bbox_add_box(&node.box, &nodes_[right].box);
        node.room = std::fmax(nodes_[left].room, nodes_[right].room);
        nodes_[left].parent = nodes_[right].parent = at;
        nodes_[left].sibling = right;
        nodes_[right].sibling = left;
    }
    setStrip(nodes_[at]);
    return at;
}

// The kernel's projection onto a line (geo_edge_project_point), step for step so that the search
// weighs the very distances the rule weighs: the kernel's dispatch cost more than the projection
// on the searches' many lines.
// False where the kernel's own call must answer (no plain line or one of no length, which
// have no record, or a point of no number).
bool cam_nearest_uses::projectOnLine(const Item& item, const geo_point& p, Near& near)
{
    if (!item.record || !std::isfinite(p.x) || !std::isfinite(p.y))
        return false;
    const geo_line& line = *item.record;
    const geo_point a = {line.x0, line.y0}, b = {line.x1, line.y1};
    const geo_point d = {b.x - a.x, b.y - a.y};
    const geo_point w = {p.x - a.x, p.y - a.y};
    const double t = (d.x * w.x + d.y * w.y) / (d.x * d.x + d.y * d.y);
    const double tol = geo_numeric_tolerance();
    if (t >= item.use->edge->start.t - tol && t <= item.use->edge->end.t + tol) {
        near.candidates[near.count++] = {a.x + t * d.x, a.y + t * d.y};
        near.projected = true;
        near.projection = {t, kLineSpan};
    }
    return true;
}

cam_nearest_uses::Near& cam_nearest_uses::candidatesOf(const Item& item, const geo_point& p, Near& near)
{
    near.item = &item;
    near.count = 0;
    near.projected = false;
    if (!projectOnLine(item, p, near) &&
        geo_edge_project_point(item.use->edge, &p, &near.projection, &near.candidates[near.count])) {
        ++near.count;
        near.projected = true;
    }
    for (int k = 0; k < 2; ++k)
        if (item.hasEnd[k])
            near.candidates[near.count++] = item.ends[k];
    return near;
}

bool cam_nearest_uses::isolatedAnswer(const std::vector<Near>& near, const Ranking& ranking, cam_contour_pos* pos,
                                      geo_point* foot)
{
    // A candidate more than the tolerance farther than the one kept never replaces it, and the
    // one kept replaces any more than the tolerance farther: with two tolerances between the
    // nearest and the next, neither comparison comes near a tie. The squares order the
    // candidates as the rule's distances do (their roots, where the squares are exact). A point
    // of no number fails all the rule's comparisons.
    const double nearest2 = ranking.nearest2, next2 = ranking.next2;
    // A farther square beyond the exact range (an infinite one) lies farther still.
    if (ranking.numberless || ranking.near < 0 || !geo_square_sum_is_exact(nearest2) ||
        !(next2 > std::numeric_limits<double>::max() ||
          (geo_square_sum_is_exact(next2) && std::sqrt(next2) > std::sqrt(nearest2) + 2 * geo_point_tolerance())))
        return false;
    const Near& best = near[ranking.near];
    if (pos)
        *pos = {best.item->use, candidateParam(best, ranking.at)};
    if (foot)
        *foot = best.candidates[ranking.at];
    return true;
}

geo_param cam_nearest_uses::candidateParam(const Near& near, int at)
{
    const cam_edge_use* use = near.item->use;
    // The candidates after the projection are the use's start and end, those that exist.
    const int end = at - (near.projected ? 1 : 0) + (near.item->hasEnd[0] ? 0 : 1);
    return near.projected && at == 0 ? near.projection
           : end == 0                ? cam_edge_use_start_param(use)
                                     : cam_edge_use_end_param(use);
}

// Step for step the rule's weighing in ContourQueries: the nearest candidate, replaced by a later
// one only where that lies more than the tolerance nearer, or about as near and met more squarely.
void cam_nearest_uses::Rule::weigh(const geo_point& p, const Near& n, int k)
{
    const double tol = geo_point_tolerance();
    const geo_point& q = n.candidates[k];
    const double d = geo_point_dist(&p, &q);
    if (found && d > best + tol)
        return;
    const cam_contour_pos at = {n.item->use, candidateParam(n, k)};
    if (!found || d < best - tol) {
        best = d;
        found = true;
        pos = at;
        foot = q;
        alongKnown = false;
        return;
    }
    const double along = alongOf(p, at.use, at.param, q);
    if (!alongKnown)
        bestAlong = alongOf(p, pos.use, pos.param, foot);
    alongKnown = true;
    if (!(along < bestAlong))
        return;
    best = d;
    pos = at;
    foot = q;
    bestAlong = along;
}

bool cam_nearest_uses::Rule::answer(cam_contour_pos* at, geo_point* point) const
{
    if (found && at)
        *at = pos;
    if (found && point)
        *point = foot;
    return found;
}

// A use whose box lies beyond the best so far is skipped by the rule, which changes nothing: each
// of its candidates would lose as well.
bool cam_nearest_uses::ruleAnswer(const geo_point& p, const std::vector<const Near*>& weighed, cam_contour_pos* pos,
                                  geo_point* foot)
{
    Rule rule;
    for (const Near* n : weighed)
        for (int k = 0; k < n->count; ++k)
            rule.weigh(p, *n, k);
    return rule.answer(pos, foot);
}

double cam_nearest_uses::nearestWithin(const geo_point& p, double tol, double limit, std::vector<Near>& near,
                                       Ranking& ranking) const
{
    const double limit2 = limit > 0 ? limit * limit : -1;
    double best2 = std::numeric_limits<double>::infinity();
    auto reachFrom = [tol](double nearest2) { return reachBound2(nearest2, tol); };
    // Held here: the stores into near would have the walk load them again at every step.
    const Node* const nodes = nodes_.data();
    const Item* const items = items_.data();
    unsigned* const stamped = stamped_.data();
    const size_t seeds = near.size();
    const double allowance = pointAllowance(p);
    // The seeds are marked with this question's stamp, which no item bears before it.
    if (++stamp_ == 0) {
        std::fill(stamped_.begin(), stamped_.end(), 0u);
        stamp_ = 1;
    }
    const unsigned mark = stamp_;
    for (size_t s = 0; s < seeds; ++s) {
        const Near& n = near[s];
        stamped[n.item - items] = mark;
        for (int k = 0; k < n.count; ++k) {
            const double d2 = pointDistance2(p, n.candidates[k]);
            best2 = std::min(best2, d2);
            ranking.add(static_cast<int>(s), k, d2);
        }
    }
    double bound2 = seeds && std::isfinite(best2) ? reachFrom(best2) : best2;
    // Each node waits with its box's distance, weighed once when its parent was opened.
    struct Waiting {
        int node;
        double distance2;
    };
    // Searches the subtree; true as soon as a candidate comes nearer than the limit.
    auto searchBelow = [&](int top) {
        Waiting stack[kMaxWalk];
        stack[0] = {top, boxDistance2(nodes[top].box, p)};
        int size = 1;
        while (size > 0) {
            const Waiting waiting = stack[--size];
            const Node& node = nodes[waiting.node];
            if (!(waiting.distance2 <= bound2) || !(stripDistance2(node.strip, p) <= bound2))
                continue;
            if (node.left < 0) {
                for (int i = node.first; i < node.first + node.count; ++i) {
                    const Item& item = items[i];
                    if (!(boxDistance2(item.box, p) <= bound2) || stamped[i] == mark ||
                        (item.line && !(lineDistanceBelow2(item, p, allowance) <= bound2)))
                        continue;
                    const int at = static_cast<int>(near.size());
                    const Near& n = candidatesOf(item, p, near.emplace_back());
                    const double before = best2;
                    for (int k = 0; k < n.count; ++k) {
                        const double d2 = pointDistance2(p, n.candidates[k]);
                        best2 = d2 < best2 ? d2 : best2;
                        ranking.add(at, k, d2);
                    }
                    if (best2 < limit2)
                        return true;
                    if (best2 < before)
                        bound2 = reachFrom(best2);
                }
                continue;
            }
            // The nearer child last, so it is searched first.
            const Waiting left = {node.left, boxDistance2(nodes[node.left].box, p)};
            const Waiting right = {node.right, boxDistance2(nodes[node.right].box, p)};
            const bool leftNearer = left.distance2 <= right.distance2;
            stack[size++] = leftNearer ? right : left;
            stack[size++] = leftNearer ? left : right;
        }
        return false;
    };
    if (!seeds)
        return searchBelow(0) ? -1 : std::sqrt(best2);
    // From the leaf of the first seed up: the rest of that leaf, then at each node above the
    // child not come from. The nodes on the way hold the seed, and their boxes need no weighing.
    const int from = leafOf_[near.front().item - items];
    if (searchBelow(from))
        return -1;
    // The child not come from is weighed here first: most lie beyond the reach.
    for (const Node* at = &nodes[from]; at->parent >= 0; at = &nodes[at->parent]) {
        const Node& other = nodes[at->sibling];
        if (boxDistance2(other.box, p) <= bound2 && stripDistance2(other.strip, p) <= bound2 &&
            searchBelow(at->sibling))
            return -1;
    }
    return std::sqrt(best2);
}

void cam_nearest_uses::within(const geo_point& p, double reach, std::vector<Near>& items,
                              std::vector<double>& dists) const
{
    items.clear();
    dists.clear();
    const double reach2 = reach * reach;
    int stack[kMaxWalk];
    stack[0] = 0;
    int size = 1;
    while (size > 0) {
        const Node& node = nodes_[stack[--size]];
        if (!(boxDistance2(node.box, p) <= reach2) || !(stripDistance2(node.strip, p) <= reach2))
            continue;
        if (node.left >= 0) {
            stack[size++] = node.left;
            stack[size++] = node.right;
            continue;
        }
        for (int i = node.first; i < node.first + node.count; ++i) {
            const Item& item = items_[i];
            if (!(boxDistance2(item.box, p) <= reach2))
                continue;
            // The rule's own distances, so the search weighs what it weighs; those beyond reach
            // cannot join the chain.
            const Near& n = candidatesOf(item, p, items.emplace_back());
            weighWithin(p, n.candidates, n.count, reach2, dists);
        }
    }
}

bool cam_nearest_uses::replacedBeyond(const geo_point& p, const Near& held, int at, double ceiling) const
{
    const double tol = geo_point_tolerance();
    const geo_point& q = held.candidates[at];
    const double distance = geo_point_dist(&p, &q);
    const double along = alongOf(p, held.item->use, candidateParam(held, at), q);
    // The rule's weighing of a later candidate against the one held: 1 where it takes it beyond
    // the ceiling (or meets a distance of no number, which it weighs by the tangents alone), 0
    // where it takes it within, -1 where it keeps the one held.
    auto weigh = [&](const Near& n, int k) {
        const double d = geo_point_dist(&p, &n.candidates[k]);
        if (std::isnan(d))
            return 1;
        if (d > distance + tol ||
            (!(d < distance - tol) && !(alongOf(p, n.item->use, candidateParam(n, k), n.candidates[k]) < along)))
            return -1;
        return d > ceiling ? 1 : 0;
    };
    for (int k = at + 1; k < held.count; ++k)
        if (const int taken = weigh(held, k); taken >= 0)
            return taken == 1;
    // The later items in travel: the rest of the held one's leaf, then at each node above it the
    // later child's subtree, in order. Those whose boxes lie beyond the reach of a take are
    // passed over, as the rule passes them; a box of no number is searched.
    const double reach2 = (distance + 2 * tol) * (distance + 2 * tol);
    const int heldItem = static_cast<int>(held.item - items_.data());
    auto searchItems = [&](int first, int last) {
        for (int i = first; i < last; ++i) {
            if (boxDistance2(items_[i].box, p) > reach2)
                continue;
            Near n;
            candidatesOf(items_[i], p, n);
            for (int k = 0; k < n.count; ++k)
                if (const int taken = weigh(n, k); taken >= 0)
                    return taken;
        }
        return -1;
    };
    const Node* leaf = &nodes_[leafOf_[heldItem]];
    if (const int taken = searchItems(heldItem + 1, leaf->first + leaf->count); taken >= 0)
        return taken == 1;
    for (const Node* from = leaf; from->parent >= 0; from = &nodes_[from->parent]) {
        const Node& parent = nodes_[from->parent];
        if (parent.right == static_cast<int>(from - nodes_.data()))
            continue;
        int stack[kMaxWalk];
        stack[0] = parent.right;
        int size = 1;
        while (size > 0) {
            const Node& node = nodes_[stack[--size]];
            if (boxDistance2(node.box, p) > reach2 || stripDistance2(node.strip, p) > reach2)
                continue;
            if (node.left < 0) {
                if (const int taken = searchItems(node.first, node.first + node.count); taken >= 0)
                    return taken == 1;
                continue;
            }
            // The earlier child last, so it is searched first.
            stack[size++] = node.right;
            stack[size++] = node.left;
        }
    }
    return false;
}

bool cam_nearest_uses::climbsPast(const geo_point& p, int from, double ceiling) const
{
    // The candidates within the band under the ceiling; a take from one farther below stays
    // below it. The bounds of the nodes allow a tolerance for the rounding of the candidates
    // they hold, and a box of no number is searched: its candidates end the question.
    const double tol = geo_point_tolerance();
    const double low = ceiling - kClimbBand * tol;
    const double below2 = low > 2 * tol ? (low - 2 * tol) * (low - 2 * tol) : 0;
    const double beyond2 = (ceiling + tol) * (ceiling + tol);
    // No less than the square of the distance from p to anything within the box (the strip).
    auto farthest2 = [&p](const geo_bbox& box) {
        const double dx = std::max(std::fabs(p.x - box.xmin), std::fabs(p.x - box.xmax));
        const double dy = std::max(std::fabs(p.y - box.ymin), std::fabs(p.y - box.ymax));
        return dx * dx + dy * dy;
    };
    auto stripFarthest2 = [&p](const Strip& s) {
        const double at = p.x * s.axis.x + p.y * s.axis.y, across = p.y * s.axis.x - p.x * s.axis.y;
        const double a = std::max(std::fabs(at - s.along[0]), std::fabs(at - s.along[1]));
        const double c = std::max(std::fabs(across - s.across[0]), std::fabs(across - s.across[1]));
        return a * a + c * c;
    };
    int stack[kMaxWalk];
    stack[0] = 0;
    int size = 1;
    while (size > 0) {
        const Node& node = nodes_[stack[--size]];
        if (node.first + node.count <= from || boxDistance2(node.box, p) > beyond2 ||
            stripDistance2(node.strip, p) > beyond2 || farthest2(node.box) < below2 ||
            stripFarthest2(node.strip) < below2)
            continue;
        if (node.left >= 0) {
            stack[size++] = node.left;
            stack[size++] = node.right;
            continue;
        }
        for (int i = std::max(node.first, from); i < node.first + node.count; ++i) {
            if (boxDistance2(items_[i].box, p) > beyond2 || farthest2(items_[i].box) < below2)
                continue;
            Near n;
            candidatesOf(items_[i], p, n);
            for (int k = 0; k < n.count; ++k) {
                const double d = geo_point_dist(&p, &n.candidates[k]);
                if (std::isnan(d) || (d >= low && d <= ceiling && replacedBeyond(p, n, k, ceiling)))
                    return true;
            }
        }
    }
    return false;
}

template <class Bound, class Visit>
bool cam_nearest_uses::walkInTravel(const geo_point& p, int first, int last, bool backwards, Bound bound,
                                    Visit visit) const
{
    // The room candidatesBeyond in ContourQueries gives a use's box, for the rounding taken from
    // the largest coordinate of all the uses' boxes; a strip holds every point of its uses'
    // boxes, so it takes the same room.
    const double rounding = cam_box_distance_room * std::max({std::fabs(p.x), std::fabs(p.y), scale_});
    int stack[kMaxWalk];
    stack[0] = 0;
    int size = 1;
    while (size > 0) {
        const Node& node = nodes_[stack[--size]];
        if (node.first + node.count <= first || node.first >= last ||
            beyond(node.box, &node.strip, node.room + rounding, p, bound()))
            continue;
        if (node.left >= 0) {
            // The child to search first last.
            stack[size++] = backwards ? node.left : node.right;
            stack[size++] = backwards ? node.right : node.left;
            continue;
        }
        const int from = std::max(node.first, first), to = std::min(node.first + node.count, last);
        for (int j = 0; j < to - from; ++j) {
            const int i = backwards ? to - 1 - j : from + j;
            if (!beyond<Strip>(items_[i].box, nullptr, items_[i].room + rounding, p, bound()) && visit(i))
                return true;
        }
    }
    return false;
}

bool cam_nearest_uses::firstWithin(const geo_point& p, double level, Held& first) const
{
    // From the candidate after the one held in first, where it holds one.
    const bool after = first.at >= 0;
    const int from = after ? static_cast<int>(first.near.item - items_.data()) + 1 : 0;
    bool numberless = false;
    auto within = [&](int k) {
        const double d = geo_point_dist(&p, &first.near.candidates[k]);
        numberless = numberless || std::isnan(d);
        first.at = k;
        first.distance = d;
        return numberless || d <= level;
    };
    for (int k = first.at + 1; after && k < first.near.count; ++k)
        if (within(k))
            return !numberless;
    const bool found = walkInTravel(
        p, from, static_cast<int>(items_.size()), false, [level] { return level; },
        [&](int i) {
            candidatesOf(items_[i], p, first.near);
            for (int k = 0; k < first.near.count; ++k)
                if (within(k))
                    return true;
            return false;
        });
    return found && !numberless;
}

bool cam_nearest_uses::takenWhateverHeld(const geo_point& p, const Held& taken) const
{
    const double tol = geo_point_tolerance();
    const double d = taken.distance;
    const double along = alongOf(p, taken.near.item->use, candidateParam(taken.near, taken.at),
                                 taken.near.candidates[taken.at]);
    // The rule's weighing of the candidate against an earlier one it may hold (ContourQueries).
    auto takenOver = [&](const Near& n, int k) {
        const double held = geo_point_dist(&p, &n.candidates[k]);
        if (d < held - tol)
            return true;
        return !(d > held + tol) && along < alongOf(p, n.item->use, candidateParam(n, k), n.candidates[k]);
    };
    for (int k = 0; k < taken.at; ++k)
        if (!takenOver(taken.near, k))
            return false;
    // Those farther than a tolerance and two (room for the rounding) lose to it whatever comes.
    // Backwards: one the rule would keep over it most likely comes just before it.
    const int item = static_cast<int>(taken.near.item - items_.data());
    int checks = 0;
    const bool kept = walkInTravel(
        p, 0, item, true, [&] { return d + 2 * tol; },
        [&](int i) {
            Near n;
            candidatesOf(items_[i], p, n);
            for (int k = 0; k < n.count; ++k)
                if (++checks > kHeldChecks || !takenOver(n, k))
                    return true;
            return false;
        });
    return !kept;
}

void cam_nearest_uses::ruleFrom(const geo_point& p, const Held& held, cam_contour_pos* pos, geo_point* foot) const
{
    const double tol = geo_point_tolerance();
    Rule rule;
    rule.weigh(p, held.near, held.at);
    for (int k = held.at + 1; k < held.near.count; ++k)
        rule.weigh(p, held.near, k);
    walkInTravel(
        p, static_cast<int>(held.near.item - items_.data()) + 1, static_cast<int>(items_.size()), false,
        [&] { return rule.best + tol; },
        [&](int i) {
            Near n;
            candidatesOf(items_[i], p, n);
            for (int k = 0; k < n.count; ++k)
                rule.weigh(p, n, k);
            return false;
        });
    rule.answer(pos, foot);
}

std::optional<cam_nearest_uses::outcome> cam_nearest_uses::answerFromEntry(const geo_point& p, double nearest,
                                                                           cam_contour_pos* pos, geo_point* foot) const
{
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(nearest))
        return std::nullopt;
    const double tol = geo_point_tolerance();
    for (double level : kEntryLevels) {
        Held entry;
        entry.at = -1;
        for (int tried = 0; tried < kEntryTries; ++tried) {
            if (!firstWithin(p, nearest + level * tol, entry))
                return std::nullopt;
            if (takenWhateverHeld(p, entry)) {
                ruleFrom(p, entry, pos, foot);
                return outcome::found;
            }
        }
    }
    return std::nullopt;
}

// The rule keeps the earlier of two candidates within the tolerance of each other, so a chain
// of such candidates can carry the answer away from the very nearest. Searching the uses within
// reach of p gives the answer of all uses once no candidate lies between the farthest link of
// the chain from the nearest and two tolerances beyond it: then every farther candidate loses
// to whatever the chain holds, wherever it comes in the travel. The first search is the walk
// that finds the nearest: it keeps every use within the first reach of what it has found so far.
bool cam_nearest_uses::nearest(const geo_point* p, cam_contour_pos* pos, geo_point* foot) const
{
    return nearestUnlessNearer(p, -1, pos, foot) == outcome::found;
}

cam_nearest_uses::outcome cam_nearest_uses::nearestUnlessNearer(const geo_point* p, double limit, cam_contour_pos* pos,
                                                                geo_point* foot, const cam_edge_use* hint,
                                                                double least) const
{
    if (!p)
        return answer(p, limit, pos, foot, hint, least);
    if (!(answered_ && last_.p.x == p->x && last_.p.y == p->y && last_.limit == limit && last_.least == least)) {
        last_ = {*p, limit, least, outcome::none, {}, {}, false, 0, 0, false};
        last_.result = answer(p, limit, &last_.pos, &last_.foot, hint, least);
        answered_ = true;
    }
    if (last_.result == outcome::found) {
        if (pos)
            *pos = last_.pos;
        if (foot)
            *foot = last_.foot;
    }
    return last_.result;
}

cam_nearest_uses::outcome cam_nearest_uses::answer(const geo_point* p, double limit, cam_contour_pos* pos,
                                                   geo_point* foot, const cam_edge_use* hint, double least) const
{
    if (!built_ && asked_ < (hint ? kWalkedHintedQuestions : kWalkedQuestions)) {
        ++asked_;
        return walkedAnswer(p, limit, pos, foot, hint);
    }
    buildOnce();
    if (!p || items_.empty())
        return outcome::none;
    thread_local std::vector<Near> near;
    near.clear();
    if (hint ? limit > 0 && hintNearer(*p, limit, hint, near) : lastAnswerNearer(*p, limit, near))
        return outcome::nearer;
    Ranking ranking;
    const double nearest = nearestWithin(*p, geo_point_tolerance(), limit, near, ranking);
    if (nearest < 0)
        return outcome::nearer;
    // An isolated nearest candidate is the answer at once; else, where the rule cannot climb from
    // the nearest to the least distance the caller can use, the chain of near ties is not followed.
    const double ceiling = least - geo_point_tolerance();
    if (nearest < ceiling - kClimbStart * geo_point_tolerance() && !ranking.numberless && ranking.near >= 0 &&
        !isolatedAnswer(near, ranking, nullptr, nullptr) &&
        !climbsPast(*p, static_cast<int>(near[ranking.near].item - items_.data()), ceiling))
        return outcome::nearer;
    const outcome result = *answerFromNear(*p, nearest, near, ranking, true, pos, foot);
    if (result == outcome::found && pos && foot)
        keepAnswered(*p, *pos, *foot, near);
    return result;
}

cam_nearest_uses::outcome cam_nearest_uses::walkedAnswer(const geo_point* p, double limit, cam_contour_pos* pos,
                                                         geo_point* foot, const cam_edge_use* hint) const
{
    auto everyUse = [&] {
        return cam_contour_nearest_point(contour_, p, true, pos, foot) ? outcome::found : outcome::none;
    };
    const geo_list* list = contour_ ? contour_->uses : nullptr;
    const cam_edge_use* source = hint ? (hint->source ? hint->source : hint) : nullptr;
    if (!p || !source)
        return everyUse();
    // The use the hint comes from bounds the walk from the first use on.
    int seedOrder = 0;
    cam_edge_use* seed = nullptr;
    for (geo_list_node* n = geo_list_first(list); n && !seed; n = geo_node_next(n), ++seedOrder) {
        auto* use = static_cast<cam_edge_use*>(geo_node_data(n));
        if (use->edge && (use->source ? use->source : use) == source)
            seed = use;
    }
    if (!seed)
        return everyUse();
    --seedOrder;
    // The items live here while the question is answered; reserved so that none moves.
    thread_local std::vector<Item> walked;
    thread_local std::vector<Near> near;
    walked.clear();
    walked.reserve(static_cast<size_t>(geo_list_count(list)));
    near.clear();
    const double tol = geo_point_tolerance();
    const double limit2 = limit > 0 ? limit * limit : -1;
    double best2 = std::numeric_limits<double>::infinity(), bound2 = best2;
    Ranking ranking;
    // Weighs the item last made: true when a candidate lies nearer than the limit.
    auto weighLast = [&] {
        Near n;
        candidatesOf(walked.back(), *p, n);
        const double before = best2;
        for (int k = 0; k < n.count; ++k) {
            const double d2 = pointDistance2(*p, n.candidates[k]);
            best2 = std::min(best2, d2);
            ranking.add(static_cast<int>(near.size()), k, d2);
        }
        if (best2 < limit2)
            return true;
        if (best2 < before)
            bound2 = reachBound2(best2, tol);
        near.push_back(n);
        return false;
    };
    walked.push_back(itemOf(seed, seedOrder));
    if (weighLast())
        return outcome::nearer;
    int travelled = 0;
    for (geo_list_node* n = geo_list_first(list); n; n = geo_node_next(n), ++travelled) {
        auto* use = static_cast<cam_edge_use*>(geo_node_data(n));
        if (use == seed || !use->edge || !(boxDistance2(use->edge->box, *p) <= bound2))
            continue;
        walked.push_back(itemOf(use, travelled));
        if (weighLast())
            return outcome::nearer;
    }
    if (!std::isfinite(best2))
        return everyUse();
    const std::optional<outcome> found = answerFromNear(*p, std::sqrt(best2), near, ranking, false, pos, foot);
    return found ? *found : everyUse();
}

std::optional<cam_nearest_uses::outcome> cam_nearest_uses::answerFromNear(const geo_point& at, double nearest,
                                                                          const std::vector<Near>& near,
                                                                          const Ranking& ranking, bool tree,
                                                                          cam_contour_pos* pos, geo_point* foot) const
{
    const geo_point* p = &at;
    if (std::isfinite(nearest) && isolatedAnswer(near, ranking, pos, foot))
        return outcome::found;
    const double tol = geo_point_tolerance();
    // The items weighed by the last widening, and those the rule weighs.
    thread_local std::vector<Near> wide;
    thread_local std::vector<double> dists;
    thread_local std::vector<const Near*> weighed;
    dists.clear();
    weighed.clear();
    bool settled = false, widened = false;
    if (std::isfinite(nearest)) {
        double reach = firstReach(nearest, tol);
        const double first2 = (reach + tol) * (reach + tol);
        for (const Near& n : near)
            if (boxDistance2(n.item->box, *p) <= first2)
                weighWithin(*p, n.candidates, n.count, first2, dists);
        double chain = nearest;
        double margin = kFirstWidening * tol;
        for (int k = 0; k < kMaxWidenings && !settled; ++k) {
            if (k > 0 && !tree)
                return std::nullopt;
            if (k == 1)
                if (const std::optional<outcome> entered = answerFromEntry(*p, nearest, pos, foot))
                    return entered;
            if (k > 0) {
                within(*p, reach + tol, wide, dists);
                widened = true;
            }
            std::sort(dists.begin(), dists.end());
            chain = nearest;
            for (double d : dists) {
                if (d > chain + 2 * tol)
                    break;
                chain = std::fmax(chain, d);
            }
            settled = chain + 2 * tol < reach;
            if (settled && k == 0)
                keepChainItems(*p, near, chain + 2 * tol, weighed);
            // Unsettled, the chain reaches past reach - 2 tol: the new reach lies beyond the old.
            reach = chain + 2 * tol + margin;
            margin *= 2;
        }
    }
    if (!settled && !tree)
        return std::nullopt;
    if (!settled) {
        thread_local std::vector<cam_edge_use*> uses;
        uses.clear();
        for (const Item& item : items_)
            uses.push_back(item.use);
        return cam_uses_nearest_point(uses, p, true, pos, foot) ? outcome::found : outcome::none;
    }
    if (widened)
        for (const Near& n : wide)
            weighed.push_back(&n);
    std::sort(weighed.begin(), weighed.end(),
              [](const Near* a, const Near* b) { return a->item->order < b->item->order; });
    return ruleAnswer(*p, weighed, pos, foot) ? outcome::found : outcome::none;
}
