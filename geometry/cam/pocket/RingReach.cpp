// The bound. A point x inside the ring, at least the radius d from it and outside the next
// loop, lies less than the step s from the ring (a point s or more inside would lie inside the
// next loop). Its nearest point q on the ring sees it along an inward normal n at q (the normal
// of a use, or one of the fan at a concave joint): x = q + r n with d <= r < s. So x lies on
// the segment from q + d n to q + s n, the points of the ring's raw offsets by d and by s, and
// the tool on the next loop reaches it when that whole segment lies within d of the loop.
// Distances change no faster than the points move, so along the segment the distance stays
// under the mean of its two ends' distances plus half the segment's length (s - d), and along
// a stretch of the ring under the mean of its two ends' bounds plus half of what the raw
// offsets travel between them. Near a convex corner the segments of some points q hold no such
// x: where q + d n lies nearer the ring than d, no point beyond it on the normal has q as its
// nearest point. Stretches are halved until one of these bounds settles them.
//
// Where the next ring dropped a stretch of the raw offset (a lobe it no longer enters), the
// samples there lie far from it and the bound fails; so it does at a corner whose cusp the tool
// on the next loop does not reach, and a little before that.
#include "geometry/cam/pocket/RingReach.h"

#include "geometry/cam/model/ContourQueries.h"
#include "geometry/cam/model/NearestUses.h"
#include "geometry/cam/model/NodeData.h"
#include "geometry/kernel/EdgeOperations.h"
#include "geometry/kernel/Tolerance.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Stretches are halved down to this share of the slack 2d - s; a bound still unmet there fails.
constexpr double kShortestReachStretch = 1.0 / 64;
// The distances measured, at most, per use of the ring beyond a fixed allowance: a longer
// search costs more than the booleans it would spare.
constexpr long kReachQueriesPerUse = 48;
constexpr long kReachQueryAllowance = 4096;

// The distance of p from the segment from a to b.
double segmentDistance(const geo_point& a, const geo_point& b, const geo_point& p)
{
    geo_point foot;
    const double t = geo_point_project_segment(&a, &b, &p, &foot);
    if (!(t > 0))
        return geo_point_dist(&a, &p);
    return t < 1 ? geo_point_dist(&foot, &p) : geo_point_dist(&b, &p);
}

// A stretch of the ring whose raw offsets are measured: a use, or the fan of inward normals at
// a concave joint. point(t, r) is the point at the normal distance r from the stretch's point
// at t in 0..1; length(u, v, r) no less than the length of the raw offset by r from u to v;
// hint() the use of the ring whose offsets in the next loop lie nearest the stretch's.
class UseStretch {
public:
    // inward: 1 when the inside lies right of the use, -1 when left.
    UseStretch(const cam_edge_use* use, double inward) : use_(use), inward_(inward)
    {
        from_ = cam_edge_use_start_param(use).t;
        to_ = cam_edge_use_end_param(use).t;
        double radius = 0;
        if (use->edge->type == GEO_EDGE_LINE)
            curvature_ = 0;
        else if (use->edge->type == GEO_EDGE_ARC && geo_edge_arc_radius(use->edge, &radius) && radius > 0)
            curvature_ = 1 / radius;
    }
    // Lines and arcs only: for them the raw offset's length follows from the use's.
    bool measurable() const { return curvature_ >= 0; }
    const cam_edge_use* hint() const { return use_; }
    bool point(double t, double r, geo_point* p) const
    {
        const geo_param at = paramAt(t);
        return cam_edge_use_offset_point_at(use_, &at, inward_ * r, p);
    }
    double length(double u, double v, double r) const
    {
        const geo_param a = paramAt(u), b = paramAt(v);
        return (1 + r * curvature_) * std::fabs(geo_edge_length_between(use_->edge, &a, &b));
    }

private:
    geo_param paramAt(double t) const
    {
        geo_param p = {from_ + (to_ - from_) * t, 0};
        geo_edge_param_span(use_->edge, &p);
        return p;
    }

    const cam_edge_use* use_;
    double inward_, from_ = 0, to_ = 0, curvature_ = -1;
};

class FanStretch {
public:
    // before: the use of the ring that ends at the corner.
    FanStretch(const cam_edge_use* before, const geo_point& corner, double start, double turn)
        : before_(before), corner_(corner), start_(start), turn_(turn)
    {
    }
    const cam_edge_use* hint() const { return before_; }
    bool point(double t, double r, geo_point* p) const
    {
        *p = {corner_.x + r * std::cos(start_ + turn_ * t), corner_.y + r * std::sin(start_ + turn_ * t)};
        return true;
    }
    double length(double u, double v, double r) const { return r * std::fabs(turn_ * (v - u)); }

private:
    const cam_edge_use* before_;
    geo_point corner_;
    double start_, turn_;
};

class RingReach {
public:
    RingReach(const cam_contour* ring, const cam_contour* next, const cam_reach_segments& excursions, double step,
              double radius, long budget)
        : ring_(ring), next_(next), excursions_(excursions), s_(step), d_(radius), near_((2 * radius - step) / 2),
          budget_(budget)
    {
    }

    template <class Stretch> bool reached(const Stretch& stretch)
    {
        const double whole = stretch.length(0.0, 1.0, s_);
        if (!std::isfinite(whole) || whole / (2 * d_ - s_) > budget_)
            return false;
        const int parts = std::max(1, static_cast<int>(std::ceil(whole / (2 * d_ - s_))));
        samples_.clear();
        for (int i = 0; i <= parts; ++i)
            if (!addSample(stretch, static_cast<double>(i) / parts))
                return false;
        todo_.clear();
        for (int i = 0; i < parts; ++i)
            todo_.push_back({i, i + 1});
        while (!todo_.empty()) {
            const auto [a, b] = todo_.back();
            todo_.pop_back();
            const int settled = settles(stretch, a, b);
            if (settled < 0)
                return false;
            if (settled)
                continue;
            if (stretch.length(samples_[a].t, samples_[b].t, s_) <= kShortestReachStretch * (2 * d_ - s_) ||
                !addSample(stretch, (samples_[a].t + samples_[b].t) / 2))
                return false;
            const int m = static_cast<int>(samples_.size()) - 1;
            todo_.push_back({a, m});
            todo_.push_back({m, b});
        }
        return true;
    }

private:
    // A sample of a stretch: its distances are measured when a bound asks for them (negative
    // until then).
    struct Sample {
        double t;
        geo_point outer, inner; // the raw offset points by d and by s
        double fromNext = -1, innerFromNext = -1, middleFromNext = -1, fromRing = -1;
        const cam_edge_use* outerNearest = nullptr; // the use of the next loop nearest the outer point
    };

    template <class Stretch> bool addSample(const Stretch& stretch, double t)
    {
        Sample s{t, {}, {}};
        if (!stretch.point(t, d_, &s.outer) || !stretch.point(t, s_, &s.inner) ||
            !fromNext(s.inner, near_, &s.innerFromNext, nullptr, stretch.hint()))
            return false;
        samples_.push_back(s);
        return true;
    }

    // The distance of p from the loop, or no more than the limit when a point lies nearer; the
    // nearest use into nearest when asked and found. The hint, a use of the ring, has the
    // search weigh the loop's uses offset from it first: a sample's inner point lies on or
    // beside them, so the search mostly ends there without walking the tree.
    bool distance(const cam_nearest_uses& loop, const geo_point& p, double limit, double* out,
                  const cam_edge_use** nearest = nullptr, const cam_edge_use* hint = nullptr)
    {
        geo_point foot;
        cam_contour_pos pos;
        if (--budget_ < 0)
            return false;
        switch (loop.nearestUnlessNearer(&p, limit, &pos, &foot, hint)) {
        case cam_nearest_uses::outcome::nearer:
            *out = limit;
            break;
        case cam_nearest_uses::outcome::found:
            *out = geo_point_dist(&p, &foot);
            if (nearest)
                *nearest = pos.use;
            break;
        default:
            return false;
        }
        return true;
    }

    // The same from the next loop, where the excursions out of its corners count as well.
    bool fromNext(const geo_point& p, double limit, double* out, const cam_edge_use** nearest = nullptr,
                  const cam_edge_use* hint = nullptr)
    {
        if (!distance(next_, p, limit, out, nearest, hint))
            return false;
        for (const auto& [from, to] : excursions_)
            *out = std::min(*out, segmentDistance(from, to, p));
        return true;
    }

    // A sample's distance, measured once.
    bool measureFromNext(const geo_point& p, double* out, const cam_edge_use** nearest = nullptr)
    {
        return *out >= 0 || fromNext(p, 0, out, nearest);
    }
    bool measureFromRing(const geo_point& p, double* out) { return *out >= 0 || distance(ring_, p, 0, out); }

    // No more than the distance from the next loop of any point of the segment from the
    // sample's outer to its inner point: the mean of the distances at the ends of its halves
    // plus a quarter of its length, where the whole segment's ends do not settle it. Where the
    // outer point's nearest use is a line, the distance from that segment is convex along the
    // sample's segment: the larger of its ends' distances bounds them all.
    template <class Stretch> bool segmentBound(const Stretch& stretch, Sample& s, bool halves, double* out)
    {
        if (!measureFromNext(s.outer, &s.fromNext, &s.outerNearest))
            return false;
        *out = (s.fromNext + s.innerFromNext + s_ - d_) / 2;
        if (!halves)
            return true;
        geo_point middle;
        if (s.middleFromNext < 0 &&
            !(stretch.point(s.t, (s_ + d_) / 2, &middle) && measureFromNext(middle, &s.middleFromNext)))
            return false;
        const double half = (s_ - d_) / 2;
        *out = std::min(*out, (std::max(s.fromNext, s.innerFromNext) + s.middleFromNext + half) / 2);
        const cam_edge_use* line = s.outerNearest;
        geo_point a, b;
        if (line && line->edge->type == GEO_EDGE_LINE && cam_edge_use_start_point(line, &a) &&
            cam_edge_use_end_point(line, &b))
            *out = std::min(*out, std::max(segmentDistance(a, b, s.outer), segmentDistance(a, b, s.inner)));
        return true;
    }

    // 1 when the bounds show the stretch between samples a and b reached or holding no point of
    // the band, 0 when they do not, -1 when a distance cannot be measured.
    template <class Stretch> int settles(const Stretch& stretch, int a, int b)
    {
        Sample& sa = samples_[a];
        Sample& sb = samples_[b];
        const double inner = stretch.length(sa.t, sb.t, s_), outer = stretch.length(sa.t, sb.t, d_);
        // The segments' inner ends alone: each point lies at most s - d before its inner end.
        if (s_ - d_ + (sa.innerFromNext + sb.innerFromNext + inner) / 2 <= d_)
            return 1;
        // The whole segments' ends, then their halves'. Each bound changes along the stretch no
        // faster than the inner raw offset, the longest, travels.
        for (const bool halves : {false, true}) {
            double atA = 0, atB = 0;
            if (!segmentBound(stretch, sa, halves, &atA) || !segmentBound(stretch, sb, halves, &atB))
                return -1;
            if ((atA + atB + inner) / 2 <= d_)
                return 1;
        }
        // Every outer end nearer the ring than d: no point of the band sees the ring here.
        if (!measureFromRing(sa.outer, &sa.fromRing) || !measureFromRing(sb.outer, &sb.fromRing))
            return -1;
        return (sa.fromRing + sb.fromRing + outer) / 2 < d_ - geo_point_tolerance() ? 1 : 0;
    }

    cam_nearest_uses ring_, next_;
    const cam_reach_segments& excursions_;
    double s_, d_, near_;
    long budget_;
    std::vector<Sample> samples_;
    std::vector<std::pair<int, int>> todo_;
};

} // namespace

bool cam_ring_band_reached(const cam_contour* ring, const cam_contour* next, const cam_reach_segments& excursions,
                           double step, double radius)
{
    if (!ring || !next || !ring->closed || !geo_list_count(ring->uses) || !geo_list_count(next->uses) ||
        !(step > 0) || !(2 * radius > step))
        return false;
    // A point at least the radius inside the ring lies inside the next loop.
    if (step <= radius)
        return true;
    // The inside lies left of a counter-clockwise ring; offsets count positive to the right.
    const double inward = cam_contour_area(ring) > 0 ? -1 : 1;
    RingReach reach(ring, next, excursions, step, radius,
                    kReachQueryAllowance + kReachQueriesPerUse * geo_list_count(ring->uses));
    const double tol = geo_numeric_tolerance();
    for (geo_list_node* n = geo_list_first(ring->uses); n; n = geo_node_next(n)) {
        const auto* use = dataOf<cam_edge_use>(n);
        if (!use->edge)
            return false;
        const UseStretch stretch(use, inward);
        if (!stretch.measurable() || !reach.reached(stretch))
            return false;
        // At a concave joint the raw offsets go round the joint on arcs.
        const auto* after = dataOf<cam_edge_use>(n->next ? n->next : geo_list_first(ring->uses));
        geo_point corner, a, b;
        if (!cam_edge_use_end_point(use, &corner) || !cam_edge_use_end_tangent(use, &a) ||
            !cam_edge_use_start_tangent(after, &b) || !geo_vec_normalize(&a, &a) || !geo_vec_normalize(&b, &b))
            return false;
        const double cross = geo_vec_cross(&a, &b), dot = geo_vec_dot(&a, &b);
        if (std::fabs(cross) < tol && dot < 0)
            return false; // a turn back: which side the fan lies on is unknown
        if (-inward * cross > -tol)
            continue;
        const double normal = geo_vec_angle(&a) - inward * std::acos(-1.0) / 2;
        if (!reach.reached(FanStretch(use, corner, normal, std::atan2(cross, dot))))
            return false;
    }
    return true;
}
