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
#include "geometry/kernel/Polynomial.h"
#include "geometry/kernel/Tolerance.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace {

// Stretches are halved down to this share of the slack 2d - s; a bound still unmet there fails.
constexpr double kShortestReachStretch = 1.0 / 64;
// The distances measured, at most, per use of the ring beyond a fixed allowance: a longer
// search costs more than the booleans it would spare.
constexpr long kReachQueriesPerUse = 48;
constexpr long kReachQueryAllowance = 4096;
// A use of the next loop runs along a raw offset when it keeps within this share of the slack
// 2d - s of it (and within the joint gap).
constexpr double kAlongShare = 8;
// Places checked, besides the first, along a raw offset that is not a line beside a line.
constexpr int kAlongChecks = 4;
// A point sees the foot of its nearest point on a use along the use's normal: off it by no more
// than this share of the distance (rounding), else the side is not taken from the use.
constexpr double kNormalSlack = 1e-6;

// The distance of p from the segment from a to b.
double segmentDistance(const geo_point& a, const geo_point& b, const geo_point& p)
{
    geo_point foot;
    const double t = geo_point_project_segment(&a, &b, &p, &foot);
    if (!(t > 0))
        return geo_point_dist(&a, &p);
    return t < 1 ? geo_point_dist(&foot, &p) : geo_point_dist(&b, &p);
}

// No less than the distance of p from a use that is not a line, whose ends are a and b: from the
// foot on its edge, else from the nearer end (where the foot falls beyond the use, as rounding
// puts it for a point at an end of an arc).
double curveDistance(const cam_edge_use* use, const geo_point& a, const geo_point& b, const geo_point& p)
{
    geo_point foot;
    geo_param param;
    if (geo_edge_project_point(use->edge, &p, &param, &foot))
        return geo_point_dist(&p, &foot);
    return std::min(geo_point_dist(&a, &p), geo_point_dist(&b, &p));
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
    // An arc's centre, that of its raw offsets too, and its sweep.
    bool circle(geo_point* centre, double* sweep) const
    {
        return curvature_ > 0 && geo_edge_arc_center(use_->edge, centre) && geo_edge_arc_sweep(use_->edge, sweep);
    }
    bool straight() const { return curvature_ == 0; }
    const cam_edge_use* hint() const { return use_; }
    // A line's place t, 0..1, whose normal passes through p; false for an arc.
    bool placeOf(const geo_point& p, double* t) const
    {
        geo_point a, b;
        if (!straight() || !cam_edge_use_start_point(use_, &a) || !cam_edge_use_end_point(use_, &b))
            return false;
        const geo_point ab = {b.x - a.x, b.y - a.y}, ap = {p.x - a.x, p.y - a.y};
        const double length2 = geo_vec_dot(&ab, &ab);
        if (!(length2 > 0))
            return false;
        *t = std::clamp(geo_vec_dot(&ap, &ab) / length2, 0.0, 1.0);
        return true;
    }
    bool point(double t, double r, geo_point* p) const { return points(t, r, r, p, p); }
    // The points at the normal distances r and q from the point at t, as point() gives each:
    // cam_edge_use_offset_point_at's arithmetic on one evaluation of the point and its normal.
    bool points(double t, double r, double q, geo_point* p, geo_point* o) const
    {
        const geo_param at = paramAt(t);
        geo_point derivs[2];
        double normal[2];
        const double dr = inward_ * r, dq = inward_ * q;
        if (!std::isfinite(dr) || !std::isfinite(dq) || !geo_edge_eval(use_->edge, &at, 1, derivs))
            return false;
        const double flat[4] = {derivs[0].x, derivs[0].y, derivs[1].x, derivs[1].y};
        if (!geo_normal_derivs(flat, 0, normal))
            return false;
        const auto offset = [&](double d, geo_point* out) {
            const double signedD = use_->direction < 0 ? -d : d;
            *out = {flat[0] + signedD * normal[0], flat[1] + signedD * normal[1]};
        };
        offset(dr, p);
        offset(dq, o);
        return true;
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
    bool straight() const { return false; }
    bool circle(geo_point* centre, double* sweep) const
    {
        *centre = corner_;
        *sweep = turn_;
        return true;
    }
    bool placeOf(const geo_point&, double*) const { return false; }
    bool point(double t, double r, geo_point* p) const { return points(t, r, r, p, p); }
    bool points(double t, double r, double q, geo_point* p, geo_point* o) const
    {
        const double angle = start_ + turn_ * t, cosine = std::cos(angle), sine = std::sin(angle);
        *p = {corner_.x + r * cosine, corner_.y + r * sine};
        *o = {corner_.x + q * cosine, corner_.y + q * sine};
        return true;
    }
    double length(double u, double v, double r) const { return r * std::fabs(turn_ * (v - u)); }

private:
    const cam_edge_use* before_;
    geo_point corner_;
    double start_, turn_;
};

// The part of a stretch from u to v (0 <= u < v <= 1) as a stretch of its own.
template <class Stretch> class PartStretch {
public:
    PartStretch(const Stretch& whole, double u, double v) : whole_(whole), u_(u), v_(v) {}
    const cam_edge_use* hint() const { return whole_.hint(); }
    bool point(double t, double r, geo_point* p) const { return whole_.point(at(t), r, p); }
    bool points(double t, double r, double q, geo_point* p, geo_point* o) const
    {
        return whole_.points(at(t), r, q, p, o);
    }
    double length(double a, double b, double r) const { return whole_.length(at(a), at(b), r); }

private:
    double at(double t) const { return u_ + (v_ - u_) * t; }

    const Stretch& whole_;
    double u_, v_;
};

// The uses of a loop by the use they were first copied from (else by themselves): a ring's use
// and the uses of its offset share that key.
class UsesBySource {
public:
    explicit UsesBySource(const cam_contour* loop)
    {
        for (geo_list_node* n = geo_list_first(loop->uses); n; n = geo_node_next(n)) {
            const auto* use = dataOf<cam_edge_use>(n);
            entries_.push_back({keyOf(use), use});
        }
        std::sort(entries_.begin(), entries_.end());
    }
    // The uses sharing the use's key.
    template <class F> void forEachOf(const cam_edge_use* use, F f) const
    {
        const Entry first = {keyOf(use), nullptr};
        for (auto it = std::lower_bound(entries_.begin(), entries_.end(), first);
             it != entries_.end() && it->first == first.first; ++it)
            f(it->second);
    }

private:
    using Entry = std::pair<const cam_edge_use*, const cam_edge_use*>;
    static const cam_edge_use* keyOf(const cam_edge_use* use) { return use->source ? use->source : use; }
    std::vector<Entry> entries_;
};

class RingReach {
public:
    // inward: 1 when the inside lies right of the ring's uses, -1 when left.
    RingReach(const cam_nearest_uses& ring, const cam_nearest_uses& next, const cam_reach_segments& excursions,
              double inward, double step, double radius, long budget)
        : ring_(ring), next_(next), excursions_(excursions), inward_(inward), s_(step), d_(radius),
          near_((2 * radius - step) / 2),
          along_(std::min(cam_tolerance_scale * geo_point_tolerance(), (2 * radius - step) / kAlongShare)),
          budget_(budget), bySource_(next.contour())
    {
    }

    // Whether the stretch is reached, measured only where no use of the next loop runs along its
    // raw offset by the step. Where one does (within along_), every point of the band lies within
    // s - d + along_ <= d of that use, as the segment from its outer to its inner point is s - d
    // long; so does a point of a part left over whose raw offset is no longer than
    // 2d - s - along_, as one end of that part lies on such a use.
    template <class Stretch> bool reachedBeside(const Stretch& stretch)
    {
        covered_.clear();
        lobeFirst_ = true;
        bySource_.forEachOf(stretch.hint(), [&](const cam_edge_use* use) {
            double from = 0, to = 1;
            lobeFirst_ = false;
            if (runsAlong(stretch, use, &from, &to))
                covered_.push_back({from, to});
        });
        std::sort(covered_.begin(), covered_.end());
        double at = 0;
        for (const auto& [from, to] : covered_) {
            if (from > at && !partReached(stretch, at, from))
                return false;
            at = std::max(at, to);
        }
        return at >= 1 || partReached(stretch, at, 1);
    }

private:
    // Whether the stretch is reached, from samples of its raw offsets halved until the bounds
    // settle every part.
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
        last_ = samples_[parts];
        return true;
    }

    // The part from u to v of a stretch that no use of the next loop runs along.
    template <class Stretch> bool partReached(const Stretch& stretch, double u, double v)
    {
        if (!covered_.empty() && stretch.length(u, v, s_) <= 2 * d_ - s_ - along_)
            return true;
        if (u == 0 && v == 1)
            return reached(stretch);
        return reached(PartStretch<Stretch>(stretch, u, v));
    }

    // Whether the use of the next loop runs within along_ of the stretch's raw offset by the step
    // over the places from..to: a line beside a line over the part between the places its ends
    // face (the distance from a segment is convex along a segment), any other pair over the whole
    // stretch, checked at its ends and three places between (two circles that close at five
    // places part by far less than the slack 2d - s, eight times along_, between them).
    template <class Stretch>
    bool runsAlong(const Stretch& stretch, const cam_edge_use* use, double* from, double* to) const
    {
        geo_point a, b;
        if (!cam_edge_use_start_point(use, &a) || !cam_edge_use_end_point(use, &b))
            return false;
        const bool lines = stretch.straight() && use->edge->type == GEO_EDGE_LINE;
        if (lines && !(stretch.placeOf(a, from) && stretch.placeOf(b, to) && *from < *to))
            return false;
        int checks = lines ? 1 : kAlongChecks;
        for (int i = 0; i <= checks; ++i) {
            geo_point p;
            if (!stretch.point(*from + (*to - *from) * i / checks, s_, &p))
                return false;
            const double off = lines ? segmentDistance(a, b, p) : curveDistance(use, a, b, p);
            if (!(off <= along_))
                return false;
            // The first place, the start, gives the raw offset's radius: about one centre with the
            // use, the end is the only place left.
            if (i == 0 && !lines && aboutOneCentre(stretch, use, p))
                checks = 1;
        }
        return true;
    }

    // Whether the stretch's raw offset by the step (through start, its first point) and the use,
    // an arc, lie on one circle (within along_ together) and each sweeps less than half a turn:
    // then the ends of the raw offset lying within along_ of the use bound the whole, as two
    // such arcs whose ends lie on each other cannot part between them.
    template <class Stretch>
    bool aboutOneCentre(const Stretch& stretch, const cam_edge_use* use, const geo_point& start) const
    {
        geo_point centre, useCentre;
        double sweep = 0, useRadius = 0, useSweep = 0;
        const double halfTurn = std::acos(-1.0);
        return use->edge->type == GEO_EDGE_ARC && stretch.circle(&centre, &sweep) &&
               geo_edge_arc_center(use->edge, &useCentre) && geo_edge_arc_radius(use->edge, &useRadius) &&
               geo_edge_arc_sweep(use->edge, &useSweep) && std::fabs(sweep) < halfTurn &&
               std::fabs(useSweep) < halfTurn &&
               geo_point_dist(&centre, &useCentre) + std::fabs(geo_point_dist(&centre, &start) - useRadius) <= along_;
    }

    // A sample of a stretch: its distances are measured when a bound asks for them (negative
    // until then).
    struct Sample {
        double t;
        geo_point outer, inner; // the raw offset points by d and by s
        double fromNext = -1, innerFromNext = -1, middleFromNext = -1, fromRing = -1;
        bool outside = false; // the outer point is known to lie outside the ring
        const cam_edge_use* outerNearest = nullptr; // the use of the next loop nearest the outer point
    };

    template <class Stretch> bool addSample(const Stretch& stretch, double t)
    {
        Sample s{t, {}, {}};
        if (!stretch.points(t, d_, s_, &s.outer, &s.inner))
            return false;
        takeOver(s);
        samples_.push_back(s);
        return true;
    }

    // Where the sample's points lie within the numeric tolerance of those of the last sample of
    // the stretch before (the joint of two uses that meet tangentially), its distances measured
    // there, grown by that tolerance, serve as bounds here.
    void takeOver(Sample& s) const
    {
        const double tol = geo_numeric_tolerance();
        if (!(geo_point_dist(&s.outer, &last_.outer) <= tol) || !(geo_point_dist(&s.inner, &last_.inner) <= tol))
            return;
        const auto grown = [tol](double distance) { return distance < 0 ? distance : distance + tol; };
        s.innerFromNext = grown(last_.innerFromNext);
        s.fromNext = grown(last_.fromNext);
        s.middleFromNext = grown(last_.middleFromNext);
        s.fromRing = grown(last_.fromRing);
        // Within the tolerance of a point outside the ring and farther from it lies outside too.
        s.outside = last_.outside && last_.fromRing > tol;
        s.outerNearest = last_.outerNearest;
    }

    // The distance of p from the loop, or no more than the limit when a point lies nearer; the
    // nearest use into nearest when asked and found. The hint, a use of the ring, has the
    // search weigh the loop's uses offset from it first: a sample's inner point lies on or
    // beside them, so the search mostly ends there without walking the tree.
    bool distance(const cam_nearest_uses& loop, const geo_point& p, double limit, double* out,
                  const cam_edge_use** nearest = nullptr, const cam_edge_use* hint = nullptr, bool* outside = nullptr)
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
            if (outside)
                *outside = outsideRing(pos, foot, p, *out);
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
    bool measureFromRing(Sample& s)
    {
        return s.fromRing >= 0 || distance(ring_, s.outer, 0, &s.fromRing, &ringNearest_, nullptr, &s.outside);
    }

    // Whether p, at the distance f from the ring, lies outside it, shown by its nearest point:
    // the foot lies inside a use (apart from its ends by more than the tolerance), where p sees
    // the use along its normal, on the outer side. The open disc of radius f about p holds no
    // point of the ring, so the segment from p to the foot crosses none, and p lies on the side
    // the points just off the foot towards it lie on. False where it cannot be shown so.
    bool outsideRing(const cam_contour_pos& pos, const geo_point& foot, const geo_point& p, double f) const
    {
        const double tol = geo_point_tolerance();
        geo_point a, b, tangent;
        if (!(f > tol) || !cam_edge_use_start_point(pos.use, &a) || !cam_edge_use_end_point(pos.use, &b) ||
            !(geo_point_dist(&foot, &a) > tol) || !(geo_point_dist(&foot, &b) > tol) ||
            !cam_edge_use_tangent_at(pos.use, &pos.param, &tangent) || !geo_vec_normalize(&tangent, &tangent))
            return false;
        const geo_point away = {p.x - foot.x, p.y - foot.y};
        return std::fabs(geo_vec_dot(&tangent, &away)) <= kNormalSlack * f &&
               inward_ * geo_vec_cross(&tangent, &away) > 0;
    }

    // How far from the sample's outer point another point lies, at most, to be settled by it,
    // with fromRing no less than the outer point's distance f from the ring: a point nearer the
    // ring than d sees no point of the band beyond it on its normal, so does a point outside the
    // ring (whatever of that normal lies inside lies beyond a crossing of the ring, nearer to it
    // than to the normal's foot). Points less than d - f from the outer point lie nearer the ring
    // than d; where the outer point lies outside the ring, those less than f from it lie outside
    // too, as the open disc of radius f about it meets no point of the ring (counted less twice
    // the numeric tolerance: a distance taken over at a joint is grown by it).
    double settledAbout(const Sample& s, double fromRing) const
    {
        const double within = d_ - fromRing;
        return s.outside ? std::max(fromRing - 2 * geo_numeric_tolerance(), within) : within;
    }

    // No less than the distance of the sample's outer point from the ring: as measured, else
    // its distance from the use of the ring found nearest the last point measured.
    double ringBound(const Sample& s) const
    {
        geo_point a, b;
        if (s.fromRing >= 0)
            return s.fromRing;
        if (!ringNearest_ || !cam_edge_use_start_point(ringNearest_, &a) || !cam_edge_use_end_point(ringNearest_, &b))
            return HUGE_VAL;
        if (ringNearest_->edge->type == GEO_EDGE_LINE)
            return segmentDistance(a, b, s.outer);
        return curveDistance(ringNearest_, a, b, s.outer);
    }

    // Whether those bounds show that no point of the band between the samples sees the ring,
    // as noPointSeesRing would (they are no less than its distances), without a search: along
    // a tip the outer points lie nearest one wall after another.
    bool nearWallOnly(const Sample& sa, const Sample& sb, double outer) const
    {
        return settledAbout(sa, ringBound(sa)) + settledAbout(sb, ringBound(sb)) - outer > 2 * geo_point_tolerance();
    }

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
        // The part is settled when any bound below settles it, and the last, whether no point
        // sees the ring, is asked unless another does: so its cheap form comes first, and it
        // comes before the others where a lobe is likely: a stretch whose offset the next loop
        // holds no use of lies mostly in a lobe the loop no longer enters, where the band holds
        // no point, and along a tip, where the outer points lie near the other wall, it settles
        // part after part.
        if (nearWallOnly(sa, sb, outer))
            return 1;
        bool ringAsked = lobeFirst_ || ringSettled_;
        if (ringAsked) {
            const int none = noPointSeesRing(sa, sb, outer);
            ringSettled_ = none > 0;
            if (none)
                return none;
        }
        // The segments' inner ends alone: each point lies at most s - d before its inner end.
        if (!measureInner(stretch, sa) || !measureInner(stretch, sb))
            return -1;
        if (s_ - d_ + (sa.innerFromNext + sb.innerFromNext + inner) / 2 <= d_)
            return 1;
        // So where both inner ends lie beyond d of the next loop: a lobe is likely.
        if (!ringAsked && sa.innerFromNext > d_ && sb.innerFromNext > d_) {
            const int none = noPointSeesRing(sa, sb, outer);
            ringAsked = true;
            ringSettled_ = none > 0;
            if (none)
                return none;
        }
        // The whole segments' ends, then their halves'. Each bound changes along the stretch no
        // faster than the inner raw offset, the longest, travels.
        for (const bool halves : {false, true}) {
            double atA = 0, atB = 0;
            if (!segmentBound(stretch, sa, halves, &atA) || !segmentBound(stretch, sb, halves, &atB))
                return -1;
            if ((atA + atB + inner) / 2 <= d_)
                return 1;
        }
        if (ringAsked)
            return 0;
        const int none = noPointSeesRing(sa, sb, outer);
        ringSettled_ = none > 0;
        return none;
    }

    // The distance of the sample's inner point from the next loop, measured once, no more than
    // near_ where a point lies nearer; the search begins with the uses offset from the stretch's.
    template <class Stretch> bool measureInner(const Stretch& stretch, Sample& s)
    {
        return s.innerFromNext >= 0 || fromNext(s.inner, near_, &s.innerFromNext, nullptr, stretch.hint());
    }

    // 1 when every outer point between the samples lies nearer the ring than d or outside it
    // (within settledAbout of the outer point of one sample or the other, as the outer points
    // travel the length outer between them), so that no point of the band between the samples
    // sees the ring; 0 when not; -1 when a distance cannot be measured. Asked after
    // nearWallOnly, its cheap form.
    int noPointSeesRing(Sample& sa, Sample& sb, double outer)
    {
        if (!measureFromRing(sa) || !measureFromRing(sb))
            return -1;
        return settledAbout(sa, sa.fromRing) + settledAbout(sb, sb.fromRing) - outer > 2 * geo_point_tolerance() ? 1
                                                                                                               : 0;
    }

    const cam_nearest_uses &ring_, &next_;
    const cam_reach_segments& excursions_;
    double inward_, s_, d_, near_, along_;
    long budget_;
    UsesBySource bySource_;
    std::vector<Sample> samples_;
    Sample last_ = {0, {}, {}}; // the last sample of the stretch reached before
    std::vector<std::pair<int, int>> todo_;
    std::vector<std::pair<double, double>> covered_; // places of the stretch a use of next runs along
    bool lobeFirst_ = false; // no use of next shares the stretch's source
    const cam_edge_use* ringNearest_ = nullptr; // the use of the ring nearest the last point measured
    bool ringSettled_ = false; // whether no point seeing the ring settled the last part that asked it
};

// Whether every stretch of the ring, each use and the fan at each concave joint, is reached.
bool stretchesReached(const cam_contour* ring, double inward, RingReach& reach)
{
    const double tol = geo_numeric_tolerance();
    for (geo_list_node* n = geo_list_first(ring->uses); n; n = geo_node_next(n)) {
        const auto* use = dataOf<cam_edge_use>(n);
        if (!use->edge)
            return false;
        const UseStretch stretch(use, inward);
        if (!stretch.measurable() || !reach.reachedBeside(stretch))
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
        if (!reach.reachedBeside(FanStretch(use, corner, normal, std::atan2(cross, dot))))
            return false;
    }
    return true;
}

} // namespace

bool cam_ring_band_reached(const cam_contour* ring, const cam_contour* next, const cam_reach_segments& excursions,
                           double step, double radius, cam_ring_reach_index* index, std::optional<double> ring_area)
{
    // The index kept serves this question only, and only where its loop is this ring.
    std::optional<cam_nearest_uses> kept;
    if (index)
        kept.swap(index->next);
    if (!ring || !next || !ring->closed || !geo_list_count(ring->uses) || !geo_list_count(next->uses) ||
        !(step > 0) || !(2 * radius > step))
        return false;
    // A point at least the radius inside the ring lies inside the next loop.
    if (step <= radius)
        return true;
    const cam_nearest_uses ringUses = kept && kept->contour() == ring ? std::move(*kept) : cam_nearest_uses(ring);
    cam_nearest_uses nextUses(next);
    // The inside lies left of a counter-clockwise ring; offsets count positive to the right.
    const double inward = (ring_area ? *ring_area : cam_contour_area(ring)) > 0 ? -1 : 1;
    RingReach reach(ringUses, nextUses, excursions, inward, step, radius,
                    kReachQueryAllowance + kReachQueriesPerUse * geo_list_count(ring->uses));
    const bool reached = stretchesReached(ring, inward, reach);
    if (index)
        index->next.emplace(std::move(nextUses));
    return reached;
}
