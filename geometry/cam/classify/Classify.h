// Where a point lies against edges, contours and regions, and the nesting of closed contours
// into regions.
#pragma once

#include "geometry/cam/classify/EdgeChaining.h"
#include "geometry/cam/model/Contour.h"
#include "geometry/cam/model/ContourQueries.h"

#include <cstdint>

// Classification results.
enum : int {
    CAM_INSIDE = 0,
    CAM_OUTSIDE = 1,
    CAM_ON_BOUNDARY = 2,
    CAM_UNDETERMINED = 3,
};

// Which test cam_contour_classify_point uses: non-zero (as always) the point-in-edges test of
// cam_edges_classify_point, zero ray casting over the contour's uses.
extern const std::int32_t cam_contour_classify_mode;

// Crossings of the ray from p towards +x with a line or arc edge: a count (a touching hit adds
// two), GEO_RAY_ON_SPAN when p lies on the edge and boundary is set, GEO_RAY_AMBIGUOUS when the
// edge runs along the ray, touches it at an end of its span or p is not finite. Hits count on
// the span taken half-open along travel (its start in, its end out), so a vertex shared by two
// consecutive edges or uses counts once. Other edge types take the kernel's count.
int cam_edge_ray_crossings(const geo_edge* edge, const geo_point* p, bool boundary);
// The kernel's count for the ray from p along (c, s).
int cam_edge_ray_crossings_dir(const geo_edge* edge, const geo_point* p, double c, double s, bool boundary);
int cam_edge_use_ray_crossings(const cam_edge_use* use, const geo_point* p, bool boundary);
int cam_edge_use_ray_crossings_dir(const cam_edge_use* use, const geo_point* p, double c, double s, bool boundary);
// Sums over the uses (or contours); the first negative part is returned at once.
int cam_contour_ray_crossings(const cam_contour* contour, const geo_point* p, bool boundary);
int cam_contour_ray_crossings_dir(const cam_contour* contour, const geo_point* p, double c, double s, bool boundary);
int cam_region_ray_crossings(const cam_region* region, const geo_point* p, bool boundary);
int cam_region_ray_crossings_dir(const cam_region* region, const geo_point* p, double c, double s, bool boundary);
// Against every contour of the region, re-casting at other angles while a cast is ambiguous.
int cam_region_classify_point(const cam_region* region, const geo_point* p);
// CAM_INSIDE on the material side of a closed contour (left of a counter-clockwise one).
int cam_contour_classify_point(const cam_contour* contour, const geo_point* p);
// The same with the contour's orientation taken from the list (which may be null) when it is
// there: the walk that weighs a long loop's area is spared.
int cam_contour_classify_point(const cam_contour* contour, const geo_point* p, const cam_known_orientations* known);
// The answer of cam_contour_classify_point from that of the point-in-edges test against the
// contour's edges (cam_edges_classify_point), turned by the contour's orientation.
int cam_contour_side_of_edges_answer(const cam_contour* contour, int answer, const cam_known_orientations* known);
// Where the closed contour lies against the other, as cam_contour_classify_point answers for
// its points: first (the contour's start when null), then, while the points tried lie on the
// other contour or go undetermined, the middle points of its uses in turn. A contour that
// touches the other at a point or along a stretch lies on the side its other points are on.
// CAM_ON_BOUNDARY when every point tried lies on the other contour.
int cam_contour_classify_contour(const cam_contour* contour, const cam_contour* against, const geo_point* first,
                                 const cam_known_orientations* known = nullptr);
// The first region whose answer is inside or on the boundary decides; else outside.
int cam_regions_classify_point(const geo_list* regions, const geo_point* p);

// Groups closed contours into regions appended to out (a new list when null), which is
// returned. Round by round the nesting candidate reaching farthest right is an outer contour,
// and the candidates lying inside it and inside no other remaining candidate become its
// islands (cam_contour_classify_contour from their start points; one lying wholly on it too). By nesting (byOrientation clear) the outer contour is made
// counter-clockwise and its islands clockwise; by orientation (set) only counter-clockwise
// contours are outer contours, only clockwise ones islands, and a clockwise contour that no
// outer one takes is dropped. Open contours and those of no area are dropped. The list is
// left empty.
geo_list* cam_regions_from_contours(geo_list* contours, geo_list* out, bool byOrientation);
geo_list* cam_regions_from_contours_by_nesting(geo_list* contours, geo_list* out);
// Splits each closed contour of the list that passes twice through a point where two of its uses
// meet into two closed contours there (an area pinched where an island touches the wall is two
// areas, or one with an island), until none does; the parts are appended to the list. Two joints
// within the point tolerance are one point; two farther apart within tol are one where each lies
// on the two lines or circles of the uses meeting at the other (a tangent touch found as two
// crossings a little apart), and the parts' ends there meet halfway.
void cam_contours_split_at_repeated_joints(geo_list* contours, double tol);
// Whether the closed contour passes twice through a point where two of its uses meet, as the
// splitting above finds one; the contour is left as it is.
bool cam_contour_passes_twice(const cam_contour* contour, double tol);
// Chains the edge soup (from the first edge when given; along the edges' travel where given, as
// cam_contours_from_edge_soup does), then nests the closed contours into regions.
geo_list* cam_regions_from_edges(geo_list* edges, const geo_edge* firstEdge, double gap, geo_list* out,
                                 const cam_edge_direction& backward = {});
