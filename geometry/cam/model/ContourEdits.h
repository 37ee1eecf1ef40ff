// Edits and searches on contours beyond their records: the classification of a joint, joining
// contours end to end, origin flags and runs, rotating a contour to the position nearest a
// point, and a point inside a closed contour.
#pragma once

#include "geometry/cam/model/Contour.h"
#include "geometry/cam/model/Turns.h"

#include <cstdint>

// Classifies the joint from a's end to b's start as travelled (CAM_CORNER_CONVEX where it turns
// left, CAM_CORNER_CONCAVE where it turns right, CAM_CORNER_TANGENT where it goes straight on or
// either use is a corner edge), stores the code as a's corner code and returns it. Where the
// contour turns back on itself the curvatures on both sides decide (two straight uses meeting
// in a cusp close: concave). The unit tangents at the joint are written when asked for.
int cam_edge_use_convexity(cam_edge_use* a, const cam_edge_use* b, geo_point* endTangent = nullptr,
                           geo_point* startTangent = nullptr);
// The code of a joint between uses that are not corner edges where the tangents turn back on
// each other, turning by the cross product turn of their unit tangents: two lines that part by
// more than the numeric tolerance within the shorter one's length turn the way they part (a
// slit or a fin thinner than the turn threshold, whose corners take an arc on the one side);
// otherwise the side each use curves to says whether the corner closes.
int cam_edge_use_turning_back_convexity(const cam_edge_use* a, const cam_edge_use* b, double turn);
// The same from the unit tangents at the joint the caller has worked out: a's at its end and b's
// at its start as travelled, null where a use has none. Inline: a raw offset classifies every
// joint so, and mostly from the sign of the turn alone.
inline int cam_edge_use_convexity_from(cam_edge_use* a, const cam_edge_use* b, const geo_point* endTangent,
                                       const geo_point* startTangent)
{
    if (!a || !b || !a->edge || !b->edge)
        return CAM_CORNER_UNKNOWN;
    int code = CAM_CORNER_TANGENT;
    if (endTangent && startTangent && a->edge->type != GEO_EDGE_CORNER && b->edge->type != GEO_EDGE_CORNER) {
        const double s = geo_vec_cross(endTangent, startTangent);
        if (s > kTurnThreshold)
            code = CAM_CORNER_CONVEX;
        else if (s < -kTurnThreshold)
            code = CAM_CORNER_CONCAVE;
        else if (geo_vec_dot(endTangent, startTangent) < 0)
            code = cam_edge_use_turning_back_convexity(a, b, s);
    }
    a->corner = code;
    return code;
}
// The signed curvature (positive turning left as travelled) of the use's edge at the parameter
// and its sign (0 within the point tolerance); false when the edge cannot be evaluated there.
bool cam_edge_curvature_sign(const geo_param* param, const cam_edge_use* use, double* curvature, int* sign);

// Moves the uses of second to the end of first, the last use of first and the first use of
// second made to meet as cam_edge_uses_join_or_meet makes them; second is left empty (the caller
// frees it). False for a null contour.
bool cam_contour_append(cam_contour* first, cam_contour* second);
// Joins the contours of the list whose ends meet within the point tolerance into one contour
// per chain (a contour met the wrong way round is reversed) and returns the joined contours in
// a new list (null when out of memory); the list is left empty.
geo_list* cam_contours_join_shared_ends(geo_list* contours);

// ORs the bits into the flags of every use.
void cam_contour_add_use_flags(cam_contour* contour, std::uint32_t bits);
void cam_region_add_use_flags(cam_region* region, std::uint32_t bits);
// Copies of the contour's runs of uses of one origin (CAM_USE_BOUNDARY or CAM_USE_ISLAND; a use
// of neither continues the run), each a new contour whose flags carry that origin; the contour
// is unchanged. Null when out of memory.
geo_list* cam_contour_split_by_origin(const cam_contour* contour);

// Rotates a closed contour to begin at its position nearest p (written to start when given);
// 1 when rotated, 0 for an open or empty contour.
int cam_contour_start_at_nearest(cam_contour* contour, const geo_point* p, geo_point* start);
// A point strictly inside the area a closed contour bounds, whatever its orientation: a probe
// from the middle of the last use of some extent goes across that area, and the point is the
// middle of the widest stretch of the probe inside. False for an open, empty or degenerate
// contour, or one without a use of some extent.
bool cam_contour_interior_point(const cam_contour* contour, geo_point* p);
