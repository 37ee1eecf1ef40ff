#include "geometry/cam/classify/EdgeLists.h"

#include "geometry/cam/classify/Classify.h"
#include "geometry/cam/classify/EdgeBands.h"
#include "geometry/cam/model/Contour.h"
#include "geometry/kernel/EdgeIntersection.h"
#include "geometry/kernel/EdgeOperations.h"
#include "geometry/kernel/Memory.h"
#include "geometry/kernel/Tolerance.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <vector>

namespace {

// The turn between two casts; rotations accumulate.
constexpr double kRecastAngle = 0.03665191429188093;
// Casts before giving up: far more than a full turn of rotations.
constexpr int kMaxCasts = 400;
// The probe's length; its carrier line takes part, so any length serves.
constexpr double kProbeLength = 10;
// Of the coordinates and sizes: how far a turned copy may stray from the exact turn of its
// original after the steps' roundings.
constexpr double kTurnSlack = 1e-9;

struct HitListFree {
    void operator()(geo_list* l) const { geo_list_delete_with(l, geo_free_data); }
};

enum class Cast { Count, OnEdge, Ambiguous };

// Calls each(edge) for the edges of a list or a band in order, until it returns false.
template <class Each> void forEachEdge(const geo_list* edges, Each each)
{
    for (geo_list_node* n = geo_list_first(edges); n; n = geo_node_next(n))
        if (!each(static_cast<const geo_edge*>(geo_node_data(n))))
            return;
}
template <class Each> void forEachEdge(const EdgeBands::Band& edges, Each each)
{
    for (const geo_edge* edge : edges)
        if (!each(edge))
            return;
}
// The edges of a list of edge uses, read through the uses.
struct UseEdges {
    const geo_list* uses;
};
template <class Each> void forEachEdge(const UseEdges& edges, Each each)
{
    for (geo_list_node* n = geo_list_first(edges.uses); n; n = geo_node_next(n))
        if (!each(static_cast<const cam_edge_use*>(geo_node_data(n))->edge))
            return;
}

// Whether the point lies within the distance of the edge.
bool nearEdge(const geo_edge* edge, const geo_point& p, double distance)
{
    geo_param t;
    geo_point foot;
    return geo_edge_project_point(edge, &p, &t, &foot) && geo_point_dist(&p, &foot) <= distance;
}

// Whether an end of an edge that keeps off the ray from p by the cast's margin lies within the
// margin of the ray, beyond that margin ahead of p: the ray may pass through a gap there
// between the edge and the one across, which also keeps off it (at a tolerance lowered near the
// arithmetic's resolution, the ends of two pieces meeting at the ray's height stood farther
// from it than the cast's margin, and the ray passed between them uncounted). An end beside p
// lies within the margin of every ray from p, whichever way it is cast.
bool endAhead(const geo_edge* edge, const geo_point& p, double margin)
{
    const geo_bbox& b = edge->box;
    if (!(margin > 0) || b.xmax < p.x + margin || b.ymin > p.y + margin || b.ymax < p.y - margin)
        return false;
    geo_point ends[2];
    if (!geo_edge_start_point(edge, &ends[0]) || !geo_edge_end_point(edge, &ends[1]))
        return false;
    for (const geo_point& q : ends)
        if (q.x >= p.x + margin && std::fabs(q.y - p.y) <= margin)
            return true;
    return false;
}

// One edge of a cast of the ray from p towards +x: its crossings counted into count, and how the
// cast goes on: Count to go on counting, else decided by this edge (the point on it, or the ray
// through an end or along it).
Cast castOver(const geo_edge* edge, const geo_point& p, const geo_edge* probe, geo_list* hits, int& count,
              double endMargin = 0)
{
    const double tol = geo_numeric_tolerance();
    const double a = 100 * tol, e = kCastMargin * tol;
    const geo_bbox& b = edge->box;
    if (b.xmax < p.x - e || b.ymin > p.y + e || b.ymax < p.y - e)
        return endAhead(edge, p, endMargin) ? Cast::Ambiguous : Cast::Count;
    // The ray meets an edge running nearly along it at a graze, where the crossing's rounding
    // across the ray grows by the inverse slope along it: a point on such an edge is found on it
    // by its distance.
    if (b.xmin <= p.x + e && nearEdge(edge, p, e))
        return Cast::OnEdge;
    // A ray passing an end of the edge within endMargin may pass through a gap the caller's
    // edges leave there (pieces cut apart by less than it): whether it crosses the edge beyond,
    // or the one across the gap, is then a matter of rounding.
    geo_point ends[2];
    if (endMargin > 0 && geo_edge_start_point(edge, &ends[0]) && geo_edge_end_point(edge, &ends[1]))
        for (const geo_point& q : ends)
            if (q.x >= p.x - endMargin && std::fabs(q.y - p.y) <= endMargin)
                return Cast::Ambiguous;
    const int found = geo_edge_intersect_raw(edge, probe, hits);
    Cast result = found < 0 ? Cast::Ambiguous : Cast::Count;
    for (geo_list_node* h = geo_list_first(hits); h && result == Cast::Count; h = geo_node_next(h)) {
        const auto* hit = static_cast<const geo_hit*>(geo_node_data(h));
        if (hit->order % 2 == 0) {
            result = Cast::Ambiguous;
            break;
        }
        const double t = hit->first.t, t0 = edge->start.t, t1 = edge->end.t;
        if (t < t0 - a || t > t1 + a || hit->x < p.x - e)
            continue;
        const geo_point q = {hit->x, hit->y};
        if (geo_point_dist(&q, &p) < e)
            result = Cast::OnEdge;
        else if (t < t0 + a || t > t1 - a)
            result = Cast::Ambiguous;
        else
            ++count;
    }
    for (geo_list_node* h = geo_list_first(hits); h; h = geo_node_next(h))
        geo_free_data(geo_node_data(h));
    geo_list_clear(hits);
    return result;
}

// One cast of the ray from p towards +x over the edges: the crossings counted into count.
template <class Edges>
Cast cast(const Edges& edges, const geo_point& p, const geo_edge* probe, geo_list* hits, int& count,
          double endMargin)
{
    count = 0;
    Cast outcome = Cast::Count;
    forEachEdge(edges, [&](const geo_edge* edge) {
        outcome = castOver(edge, p, probe, hits, count, endMargin);
        return outcome == Cast::Count;
    });
    return outcome;
}

// The probe edge of a ray from p; null when out of memory.
geo_edge* probeFrom(const geo_point& p)
{
    const geo_point end = {p.x + kProbeLength, p.y};
    return geo_edge_new_line(&p, &end);
}

// The answer of a cast, CAM_UNDETERMINED while it is ambiguous.
int answerOf(Cast outcome, int count)
{
    switch (outcome) {
    case Cast::OnEdge: return CAM_ON_BOUNDARY;
    case Cast::Count: return count % 2 ? CAM_INSIDE : CAM_OUTSIDE;
    case Cast::Ambiguous: break;
    }
    return CAM_UNDETERMINED;
}

// The whole set's edges turned about p by one more step before each cast again. An edge is
// copied and turned (by every step so far, one at a time, as if all had been turned at each) only
// when its box, turned as far, may come within the cast's margin of the ray: a line or an arc
// lies in the disc about its box's middle through the box's corners, and the turned edge's box in
// that disc's box turned alike, so a cast over all the turned edges would pass the others over
// by their boxes, counting nothing.
class TurnedEdges {
public:
    template <class Edges> TurnedEdges(const Edges& all, const geo_point& p) : p_(p)
    {
        forEachEdge(all, [this](const geo_edge* edge) {
            originals_.push_back(edge);
            return true;
        });
        copies_.assign(originals_.size(), nullptr);
        turns_.assign(originals_.size(), 0);
    }
    TurnedEdges(const TurnedEdges&) = delete;
    TurnedEdges& operator=(const TurnedEdges&) = delete;
    ~TurnedEdges()
    {
        for (geo_edge* copy : copies_)
            geo_edge_free(copy);
    }

    // The cast over the edges turned by the steps; nothing when a copy cannot be made.
    std::optional<Cast> cast(int steps, const geo_edge* probe, geo_list* hits, int& count, double endMargin)
    {
        count = 0;
        const double c = std::cos(steps * kRecastAngle), s = std::sin(steps * kRecastAngle);
        const double margin = std::max(kCastMargin * geo_numeric_tolerance(), endMargin);
        for (size_t i = 0; i < originals_.size(); ++i) {
            if (!mayMeet(originals_[i], c, s, margin))
                continue;
            geo_edge*& copy = copies_[i];
            if (!copy && !(copy = geo_edge_copy(originals_[i])))
                return std::nullopt;
            for (; turns_[i] < steps; ++turns_[i])
                geo_edge_rotate_cs(copy, &p_, kStepCos, kStepSin);
            if (const Cast outcome = castOver(copy, p_, probe, hits, count, endMargin); outcome != Cast::Count)
                return outcome;
        }
        return Cast::Count;
    }

private:
    // Whether the edge turned by the angle of cosine c and sine s may come within the margin of
    // the ray; always for an edge other than a line or an arc, or of no finite box.
    bool mayMeet(const geo_edge* edge, double c, double s, double margin) const
    {
        const geo_bbox& b = edge->box;
        if ((edge->type != GEO_EDGE_LINE && edge->type != GEO_EDGE_ARC) || !std::isfinite(b.xmin) ||
            !std::isfinite(b.xmax) || !std::isfinite(b.ymin) || !std::isfinite(b.ymax))
            return true;
        const geo_point d = {0.5 * (b.xmin + b.xmax) - p_.x, 0.5 * (b.ymin + b.ymax) - p_.y};
        const double x = d.x * c - d.y * s, y = d.y * c + d.x * s;
        // Whether the disc of the radius about the box's middle, turned, keeps off the ray by a
        // slack far beyond the rounding of the steps' turns.
        const auto apart = [&](double r) {
            const double size = r + std::fabs(d.x) + std::fabs(d.y) + std::fabs(p_.x) + std::fabs(p_.y);
            const double slack = margin + kTurnSlack * size;
            return y - r > slack || y + r < -slack || x + r < -slack;
        };
        // The box's width and height together are no less than the radius, so a disc of them that
        // keeps off keeps the disc of the radius off too, without its square root.
        const double w = b.xmax - b.xmin, h = b.ymax - b.ymin;
        return !apart(w + h) && !apart(0.5 * std::hypot(w, h));
    }

    static inline const double kStepCos = std::cos(kRecastAngle), kStepSin = std::sin(kRecastAngle);
    geo_point p_;
    std::vector<const geo_edge*> originals_;
    std::vector<geo_edge*> copies_;
    std::vector<int> turns_;
};

// The point-in-edges test with the first cast over the given edges, those of all the edges that
// the ray can meet; the casts again, unless they are to be spared, go over all of them turned.
template <class Edges, class All>
int classifyPoint(const Edges& firstCast, const All& all, const geo_point* p, bool castAgain = true,
                  double endMargin = 0)
{
    std::unique_ptr<geo_edge, decltype(&geo_edge_free)> probe(probeFrom(*p), geo_edge_free);
    std::unique_ptr<geo_list, HitListFree> hits(geo_list_new());
    if (!probe || !hits)
        return CAM_UNDETERMINED;
    int crossings = 0;
    const Cast first = cast(firstCast, *p, probe.get(), hits.get(), crossings, endMargin);
    if (const int answer = answerOf(first, crossings); answer != CAM_UNDETERMINED || !castAgain)
        return answer;
    TurnedEdges turned(all, *p);
    for (int casts = 1; casts < kMaxCasts; ++casts) {
        const std::optional<Cast> again = turned.cast(casts, probe.get(), hits.get(), crossings, endMargin);
        if (!again)
            return CAM_UNDETERMINED;
        if (const int answer = answerOf(*again, crossings); answer != CAM_UNDETERMINED)
            return answer;
    }
    return CAM_UNDETERMINED;
}

} // namespace

int cam_edges_classify_point(const geo_list* edges, const geo_point* p)
{
    if (!edges || !p || !geo_point_is_finite(p))
        return CAM_UNDETERMINED;
    return classifyPoint(edges, edges, p);
}

int cam_uses_classify_point(const geo_list* uses, const geo_point* p)
{
    if (!uses || !p || !geo_point_is_finite(p))
        return CAM_UNDETERMINED;
    return classifyPoint(UseEdges{uses}, UseEdges{uses}, p);
}

int cam_edges_classify_point_in_bands(const EdgeBands* bands, const geo_point* p, bool castAgain, double endMargin)
{
    if (!bands || !bands->edges() || !p || !geo_point_is_finite(p))
        return CAM_UNDETERMINED;
    const auto near = bands->near(p->y);
    const geo_list* edges = bands->edges();
    return near ? classifyPoint(*near, edges, p, castAgain, endMargin)
                : classifyPoint(edges, edges, p, castAgain, endMargin);
}

namespace {

// Whether an arc edge runs over its whole circle, 0 to 2.
bool fullCircle(const geo_edge* edge)
{
    const double p = geo_point_tolerance();
    return edge && edge->type == GEO_EDGE_ARC && std::fabs(edge->start.t) <= p && std::fabs(edge->end.t - 2) <= p;
}

} // namespace

bool cam_edges_explode(geo_list* edges)
{
    bool split = false;
    for (geo_list_node* n = geo_list_first(edges); n; n = geo_node_next(n)) {
        auto* edge = static_cast<geo_edge*>(geo_node_data(n));
        if (fullCircle(edge)) {
            geo_edge* other = geo_edge_new_arc_complement(edge);
            const geo_param half = {1, 0};
            if (!other || !geo_list_insert_after(edges, n, other)) {
                geo_edge_free(other);
                continue;
            }
            geo_edge_inherit_tag(edge, other);
            geo_edge_set_end_param(edge, &half);
            n = geo_node_next(n);
            split = true;
        } else if (edge && edge->type == GEO_EDGE_POLYLINE) {
            // The pieces go in after the polyline, which then leaves the list.
            geo_list_node* last = n;
            for (int i = 0;; ++i) {
                geo_edge* piece = geo_edge_polyline_piece(edge, i);
                if (!piece)
                    break;
                geo_list_node* added = geo_list_insert_after(edges, last, piece);
                if (!added) {
                    geo_edge_free(piece);
                    break;
                }
                last = added;
            }
            if (last == n)
                continue;
            geo_list_remove(edges, n);
            geo_edge_free(edge);
            n = last;
            split = true;
        }
    }
    return split;
}

cam_ray_casts::cam_ray_casts(const std::vector<geo_point>& from)
    : hits_(geo_list_new()), margin_(kCastMargin * geo_numeric_tolerance())
{
    for (const geo_point& p : from) {
        geo_edge* probe = geo_point_is_finite(&p) ? probeFrom(p) : nullptr;
        // A ray that cannot be cast is left ambiguous.
        const Cast state = probe && hits_ ? Cast::Count : Cast::Ambiguous;
        rays_.push_back({p, probe, 0, static_cast<int>(state)});
    }
}

cam_ray_casts::~cam_ray_casts()
{
    for (const Ray& ray : rays_)
        geo_edge_free(ray.probe);
    HitListFree{}(hits_);
}

void cam_ray_casts::read(const geo_edge* edge)
{
    for (Ray& ray : rays_) {
        if (ray.state != static_cast<int>(Cast::Count))
            continue;
        // Most edges lie off the ray, as castOver finds first: they need no call.
        const double e = margin_;
        if (edge && (edge->box.xmax < ray.from.x - e || edge->box.ymin > ray.from.y + e ||
                     edge->box.ymax < ray.from.y - e))
            continue;
        ray.state = static_cast<int>(edge ? castOver(edge, ray.from, ray.probe, hits_, ray.crossings) : Cast::Ambiguous);
    }
}

int cam_ray_casts::answer(std::size_t k) const
{
    return k < rays_.size() ? answerOf(static_cast<Cast>(rays_[k].state), rays_[k].crossings) : CAM_UNDETERMINED;
}
