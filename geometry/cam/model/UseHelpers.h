// Small queries on edge uses that many of the contour library's files ask.
#pragma once

#include "geometry/cam/model/Intersections.h"
#include "geometry/kernel/Bulge.h"
#include "geometry/kernel/Edge.h"
#include "geometry/kernel/EdgeOperations.h"
#include "geometry/kernel/Point.h"
#include "geometry/kernel/Tolerance.h"

#include <cmath>
#include <cstdint>
#include <utility>

// The bits that say which contour a use came from.
constexpr std::uint32_t kOrigins = CAM_USE_BOUNDARY | CAM_USE_ISLAND;

// Whether a comes before b along a use of the given direction.
inline bool before(int direction, double a, double b)
{
    return direction > 0 ? a < b : a > b;
}

inline bool nearParam(double a, double b)
{
    return std::fabs(a - b) <= geo_numeric_tolerance();
}

// How far the edge, halfway between the parameters a and b, lies from the other edge; NaN where
// either cannot be evaluated.
inline double midwayGap(const geo_edge* edge, double a, double b, const geo_edge* other)
{
    geo_param mid = {(a + b) / 2, 0};
    geo_edge_param_span(edge, &mid);
    geo_point at, foot;
    geo_param t;
    if (!geo_edge_point_at(edge, &mid, &at) || !geo_edge_project_point(other, &at, &t, &foot))
        return NAN;
    return geo_point_dist(&at, &foot);
}

// Whether the edge, halfway between the parameters a and b, lies within the point tolerance of
// the other edge: the two keep together over the stretch between two places where they touch.
inline bool keepsNearMidway(const geo_edge* edge, double a, double b, const geo_edge* other)
{
    return midwayGap(edge, a, b, other) <= geo_point_tolerance();
}

// The use's start (end) point as travelled. The accessors read a line's, and an arc's at its
// record's ends, straight off the record.
inline bool useEnd(const cam_edge_use* use, bool atStart, geo_point* point)
{
    return atStart ? cam_edge_use_start_point(use, point) : cam_edge_use_end_point(use, point);
}

// Whether the use is a line with both parameters finite, whose tangent the accessors give as its
// record's direction (negated for direction -1) at either end and all along; that direction,
// not normalised, in direction when given. False for any other use.
inline bool lineDirection(const cam_edge_use* use, geo_point* direction)
{
    const geo_edge* edge = use ? use->edge : nullptr;
    if (!edge || edge->type != GEO_EDGE_LINE || !edge->curve || !std::isfinite(edge->start.t) ||
        !std::isfinite(edge->end.t))
        return false;
    if (direction) {
        const auto* line = static_cast<const geo_line*>(edge->curve);
        const geo_point along = {line->x1 - line->x0, line->y1 - line->y0};
        *direction = use->direction < 0 ? geo_point{-along.x, -along.y} : along;
    }
    return true;
}

// The unit tangent at the use's start (end); false when it has none. Most uses are lines: line
// says whether this one is (lineDirection), its unit tangent the same all along.
inline bool unitTangent(const cam_edge_use* use, bool atStart, geo_point* t, bool* line)
{
    *line = lineDirection(use, t);
    return (*line || (atStart ? cam_edge_use_start_tangent(use, t) : cam_edge_use_end_tangent(use, t))) &&
           geo_vec_normalize(t, t);
}
inline bool unitTangent(const cam_edge_use* use, bool atStart, geo_point* t)
{
    bool line;
    return unitTangent(use, atStart, t, &line);
}

inline geo_point wholeUseMiddle(const cam_edge_use* use)
{
    return cam_edge_use_mid_between(use, cam_edge_use_start_param(use).t, cam_edge_use_end_param(use).t);
}

// Whether the edge is a line, or an arc that is not degenerate, run over its whole record.
inline bool wholeRecord(const geo_edge* edge)
{
    return edge->curve && edge->start.t == 0 && edge->end.t == 1 &&
           (edge->type == GEO_EDGE_LINE ||
            (edge->type == GEO_EDGE_ARC && !static_cast<const geo_arc*>(edge->curve)->degenerate));
}

// A line's or an arc's own end points, when the edge runs over its whole record (from 0 to 1):
// there the kernel's evaluation returns the record's points unchanged (a line's as 1 x0 + 0 x1,
// the same but for the sign of a zero, which no distance sees). False for any other edge.
inline bool wholeRecordEnds(const geo_edge* edge, geo_point* start, geo_point* end)
{
    if (!wholeRecord(edge))
        return false;
    if (edge->type == GEO_EDGE_LINE) {
        const auto* line = static_cast<const geo_line*>(edge->curve);
        *start = {line->x0, line->y0};
        *end = {line->x1, line->y1};
        return true;
    }
    const auto* arc = static_cast<const geo_arc*>(edge->curve);
    *start = {arc->x0, arc->y0};
    *end = {arc->x1, arc->y1};
    return true;
}

// A use's start and end as travelled, as cam_edge_use_start_point and cam_edge_use_end_point
// give them: most are the ends of whole records, read without evaluating the edge. False
// where either cannot be found.
inline bool travelledEnds(const cam_edge_use* use, geo_point* start, geo_point* end)
{
    if (use->edge && wholeRecordEnds(use->edge, start, end)) {
        if (use->direction < 0)
            std::swap(*start, *end);
        return true;
    }
    return useEnd(use, true, start) && useEnd(use, false, end);
}

// The square of a whole record's chord (see wholeRecordEnds), which is no longer than the edge;
// -1 for any other edge. Past four times a limit's square, the edge is longer than the limit
// whatever the rounding of either.
inline double wholeRecordChord2(const geo_edge* edge)
{
    geo_point s, e;
    if (!wholeRecordEnds(edge, &s, &e))
        return -1;
    return (e.x - s.x) * (e.x - s.x) + (e.y - s.y) * (e.y - s.y);
}
