#include "geometry/cam/model/UseJoins.h"

#include "geometry/cam/model/ContourUses.h"

#include "geometry/kernel/EdgeOperations.h"
#include "geometry/kernel/SpanQueries.h"

namespace {

geo_line* lineOf(const cam_edge_use* use)
{
    return static_cast<geo_line*>(use->edge->curve);
}

geo_arc* arcOf(const cam_edge_use* use)
{
    return static_cast<geo_arc*>(use->edge->curve);
}

bool joinRecords(cam_edge_use* a, double a0, double a1, cam_edge_use* b, double b0, double b1)
{
    const int ta = a->edge->type, tb = b->edge->type;
    if (ta == GEO_EDGE_LINE && tb == GEO_EDGE_LINE)
        return geo_line_line_join(lineOf(a), a0, a1, lineOf(b), b0, b1);
    if (ta == GEO_EDGE_LINE && tb == GEO_EDGE_ARC)
        return geo_line_arc_join(lineOf(a), a0, a1, a->direction, arcOf(b), b0, b1, b->direction);
    if (ta == GEO_EDGE_ARC && tb == GEO_EDGE_LINE)
        return geo_arc_line_join(arcOf(a), a0, a1, a->direction, lineOf(b), b0, b1, b->direction);
    if (ta == GEO_EDGE_ARC && tb == GEO_EDGE_ARC)
        return geo_arc_arc_join(arcOf(a), a0, a1, a->direction, arcOf(b), b0, b1, b->direction);
    return false;
}

// A rebuilt arc record is the whole arc between the joint and its far end; one rebuilt straight
// (as where its far tangent runs along the line it joins) becomes that line.
void settle(cam_edge_use* use)
{
    if (use->edge->type == GEO_EDGE_ARC) {
        const geo_param start = {0, 0}, end = {1, 0};
        geo_edge_set_range(use->edge, &start, &end);
    }
    geo_edge_update_bbox(use->edge);
    cam_edge_use_straighten(use);
}

} // namespace

bool cam_edge_uses_join(cam_edge_use* a, cam_edge_use* b)
{
    if (!a || !b || !a->edge || !b->edge || a->edge == b->edge)
        return false;
    // Spans as travelled: the far end of a, then its joint; the joint of b, then its far end.
    const double a0 = cam_edge_use_start_param(a).t, a1 = cam_edge_use_end_param(a).t;
    const double b0 = cam_edge_use_start_param(b).t, b1 = cam_edge_use_end_param(b).t;
    if (!joinRecords(a, a0, a1, b, b0, b1))
        return false;
    settle(a);
    settle(b);
    return true;
}

void cam_edge_uses_join_or_meet(cam_edge_use* a, cam_edge_use* b)
{
    geo_point end, start;
    if (!cam_edge_use_end_point(a, &end) || !cam_edge_use_start_point(b, &start) || geo_point_equal(&end, &start))
        return;
    if (!cam_edge_uses_join(a, b))
        cam_edge_uses_meet(a, b);
}
