/*
 * Records where a probe edge meets the uses of a contour or region, and finds the first such
 * meeting ahead of a point at an angle. The kernel intersects the probe with one use, the hits
 * pass a filter on their place along both edges, and the kept ones are copied into the caller's
 * list. The contour and region calls add up those counts. A negative count means failure and ends
 * the walk, but crossings appended before it stay in the list. The first-hit questions build a
 * probe and a list of their own, then pick the crossing of least probe parameter.
 */
#include "geometry/cam/model/Probes.h"

#include "geometry/cam/model/NodeData.h"
#include "geometry/kernel/EdgeOperations.h"
#include "geometry/kernel/Memory.h"
#include "geometry/kernel/Tolerance.h"

#include <memory>

namespace {

// Owns a list and the records in it, so early returns free both. Copying is deleted because two
// owners would free the same records twice.
struct OwnedList {
    geo_list* list = geo_list_new();
    OwnedList() = default;
    OwnedList(const OwnedList&) = delete;
    OwnedList& operator=(const OwnedList&) = delete;
    ~OwnedList() { geo_list_delete_with(list, geo_free_data); }
};

bool isOverlapEnd(int order)
{
    return order == GEO_HIT_OVERLAP_END || order == GEO_HIT_TOUCHING_END;
}

// The hit is copied by value, so a crossing outlives the kernel's hit list it came from; the use
// is merely pointed to.
bool addCrossing(geo_list* crossings, cam_edge_use* other, const geo_hit& hit)
{
    auto* c = static_cast<cam_crossing*>(geo_alloc(sizeof(cam_crossing)));
    if (!c)
        return false;
    *c = {nullptr, other, hit};
    if (geo_list_append(crossings, c))
        return true;
    // The append failed, so no list owns the record and it must be freed here.
    geo_free(c);
    return false;
}

// Where the point lies along the probe, in the probe's own parameter.
bool probeParam(const geo_edge* probe, const geo_point* p, double* t)
{
    geo_point foot;
    if (probe->type == GEO_EDGE_LINE) {
        *t = geo_line_param_of_point(static_cast<const geo_line*>(probe->curve), p, &foot);
        return true;
    }
    geo_param param;
    if (!geo_edge_project_point(probe, p, &param, &foot))
        return false;
    *t = param.t;
    return true;
}

// The use lies along the probe: its ends as travelled, where they are ahead of the limit.
int coincidentEnds(cam_edge_use* use, const geo_edge* probe, double limit, geo_list* crossings)
{
    int kept = 0;
    // An end that can't be placed on the probe, or whose parameter is no number, is skipped rather
    // than counted as a failure.
    for (const geo_param& end : {cam_edge_use_start_param(use), cam_edge_use_end_param(use)}) {
        geo_point p;
        double t;
        if (!geo_edge_point_at(use->edge, &end, &p) || !probeParam(probe, &p, &t) || !(t >= limit))
            continue;
        // Built in the form of a kernel hit, the probe's parameter first and the use's second. The
        // overlap-end order makes cam_probe_first_hit pass over it within a tolerance of the
        // probe's start.
        const geo_hit hit = {p.x, p.y, 0, {t, probe->start.span}, end, GEO_HIT_OVERLAP_END, 0};
        if (!addCrossing(crossings, use, hit))
            return -1;
        ++kept;
    }
    return kept;
}

// The use's span half-open along travel: its start as travelled in, its end out, both bounds
// moved back against travel by the tolerance so that a hit at a shared vertex counts once.
bool onHalfOpenSpan(const cam_edge_use* use, double t)
{
    const double n = geo_numeric_tolerance();
    const double t0 = use->edge->start.t, t1 = use->edge->end.t;
    // With a tolerance of 0.001 and a span of 0 to 1, forward travel takes -0.001 up to but not
    // including 0.999: a hit at 1 is left to the next use, which takes it at its 0. Backward
    // travel enters at 1, so it takes from just above 0.001 up to 1.001.
    return use->direction < 0 ? t > t0 + n && t <= t1 + n : t >= t0 - n && t < t1 - n;
}

// Adds the counts that each returns along the list; an empty list gives 0, and the first negative
// count stops the walk.
template <class Each> int sumOver(const geo_list* list, Each each)
{
    int total = 0;
    for (geo_list_node* n = geo_list_first(list); n; n = geo_node_next(n)) {
        const int k = each(geo_node_data(n));
        if (k < 0)
            return -1;
        total += k;
    }
    return total;
}

} // namespace

int cam_edge_use_crossings(cam_edge_use* use, const geo_edge* probe, std::uint32_t options, geo_list* crossings)
{
    if (!use || !use->edge || !probe || !crossings)
        return 0;
    OwnedList hits;
    if (!hits.list)
        return -1;
    const bool raw = options & CAM_CROSS_RAW;
    const double n = geo_numeric_tolerance();
    // With the boundary option a crossing at the probe's own start, parameter 0, is kept; without
    // it the crossing must lie more than a tolerance ahead.
    const double limit = options & CAM_CROSS_BOUNDARY ? -n : n;
    const int found = raw ? geo_edge_intersect_raw(probe, use->edge, hits.list)
                          : geo_edge_intersect(probe, use->edge, hits.list);
    // A negative count from the kernel is taken as the use lying along the probe, so its ends
    // stand in for hits.
    if (found < 0)
        return coincidentEnds(use, probe, limit, crossings);
    int kept = 0;
    for (geo_list_node* h = geo_list_first(hits.list); h; h = geo_node_next(h)) {
        const geo_hit& hit = *dataOf<geo_hit>(h);
        const bool crossing = hit.order == GEO_HIT_CROSSING || (options & CAM_CROSS_ANY_ORDER);
        // Overlap ends ignore both the limit and the order option: at parameter 0 without the
        // boundary option, a plain crossing is dropped but an overlap end is kept.
        const bool ahead = (hit.first.t > limit && crossing) || (isOverlapEnd(hit.order) && hit.first.t >= -n);
        if (!ahead || !onHalfOpenSpan(use, hit.second.t))
            continue;
        if (!addCrossing(crossings, use, hit))
            return -1;
        ++kept;
    }
    return kept;
}

int cam_uses_crossings(const geo_list* uses, const geo_edge* probe, std::uint32_t options, geo_list* crossings)
{
    return sumOver(uses, [&](void* use) {
        return cam_edge_use_crossings(static_cast<cam_edge_use*>(use), probe, options, crossings);
    });
}

int cam_contour_crossings(const cam_contour* contour, const geo_edge* probe, std::uint32_t options,
                          geo_list* crossings)
{
    return contour ? cam_uses_crossings(contour->uses, probe, options, crossings) : 0;
}

int cam_region_crossings(const cam_region* region, const geo_edge* probe, std::uint32_t options,
                         geo_list* crossings)
{
    return region ? sumOver(region->contours,
                            [&](void* contour) {
                                return cam_contour_crossings(static_cast<cam_contour*>(contour), probe, options,
                                                             crossings);
                            })
                  : 0;
}

int cam_edge_use_intersect_edge(cam_edge_use* use, const geo_edge* edge, bool raw, geo_list* crossings)
{
    if (!use || !use->edge || !edge || !crossings)
        return 0;
    OwnedList hits;
    if (!hits.list)
        return -1;
    if (raw)
        geo_edge_intersect_raw(edge, use->edge, hits.list);
    else
        geo_edge_intersect(edge, use->edge, hits.list);
    const double n = geo_numeric_tolerance();
    int kept = 0;
    for (geo_list_node* h = geo_list_first(hits.list); h; h = geo_node_next(h)) {
        const geo_hit& hit = *dataOf<geo_hit>(h);
        // Both ends are widened outwards here, whatever the direction of travel, so a hit at a
        // vertex shared by two uses can be recorded for both. Neither the hit's order nor its
        // place on the given edge is weighed.
        if (!(hit.second.t >= use->edge->start.t - n && hit.second.t < use->edge->end.t + n))
            continue;
        if (!addCrossing(crossings, use, hit))
            return -1;
        ++kept;
    }
    return kept;
}

int cam_contour_intersect_edge(const cam_contour* contour, const geo_edge* edge, bool raw, geo_list* crossings)
{
    return contour ? sumOver(contour->uses,
                             [&](void* use) {
                                 return cam_edge_use_intersect_edge(static_cast<cam_edge_use*>(use), edge, raw,
                                                                    crossings);
                             })
                   : 0;
}

// The result points into the list and lasts as long as its record there; null when no crossing
// qualifies. Between equal parameters the earlier in the list wins.
const cam_crossing* cam_probe_first_hit(const geo_list* crossings)
{
    const double n = geo_numeric_tolerance();
    const cam_crossing* first = nullptr;
    for (geo_list_node* c = geo_list_first(crossings); c; c = geo_node_next(c)) {
        const cam_crossing* x = dataOf<cam_crossing>(c);
        const double t = x->hit.first.t;
        // Around the probe's start, within a tolerance either way, a plain hit counts but an
        // overlap end does not.
        if (!(t > n || (!isOverlapEnd(x->hit.order) && t >= -n)))
            continue;
        if (!first || t < first->hit.first.t)
            first = x;
    }
    return first;
}

namespace {

// The first crossing of the probe with what collect() records.
template <class Collect>
bool probeFirstHit(const geo_point* p, double angle, geo_point* point, cam_contour_pos* pos, Collect collect)
{
    if (!p)
        return false;
    std::unique_ptr<geo_edge, void (*)(void*)> probe(geo_edge_new_line_at_angle(p, angle), geo_edge_free);
    OwnedList crossings;
    // A failed collection gives no answer even if some crossings were recorded, since a nearer one
    // may be missing.
    if (!probe || !crossings.list || collect(probe.get(), crossings.list) < 0)
        return false;
    const cam_crossing* first = cam_probe_first_hit(crossings.list);
    if (!first)
        return false;
    // The outputs are optional, are copied out before the list is freed, and stay untouched when
    // the answer is false.
    if (point)
        *point = {first->hit.x, first->hit.y};
    if (pos)
        *pos = {first->other, first->hit.second};
    return true;
}

} // namespace

bool cam_contour_probe_first_hit(const geo_list* uses, const geo_point* p, double angle, geo_point* point,
                                 cam_contour_pos* pos)
{
    return probeFirstHit(p, angle, point, pos, [uses](const geo_edge* probe, geo_list* crossings) {
        // Without the boundary option, plain crossings at the start point are already dropped
        // while collecting, so the answer lies more than a tolerance ahead of p.
        return cam_uses_crossings(uses, probe, CAM_CROSS_RAW, crossings);
    });
}

bool cam_region_probe_first_hit(const cam_region* region, const geo_point* p, double angle, geo_point* point,
                                cam_contour_pos* pos)
{
    return probeFirstHit(p, angle, point, pos, [region](const geo_edge* probe, geo_list* crossings) {
        return cam_region_crossings(region, probe, CAM_CROSS_RAW, crossings);
    });
}
