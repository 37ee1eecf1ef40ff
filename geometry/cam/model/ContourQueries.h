// Measures and searches on contours: signed area and orientation, length, nearest point.
#pragma once

#include "geometry/cam/model/Contour.h"

#include <cstdint>
#include <vector>

// Orientation of a closed contour.
enum : int {
    CAM_CCW = 0,
    CAM_CW = 1,
    CAM_NO_ORIENTATION = 2, // open, or a sliver
};

// The use's signed share of its contour's area about the reference point.
double cam_edge_use_area_term(const cam_edge_use* use, const geo_point* reference);
// Counter-clockwise positive.
double cam_contour_area(const cam_contour* contour);
// The sum of the contours' areas (a list of cam_contour).
double cam_contours_area(const geo_list* contours);
// The net area: an outer contour with clockwise islands.
double cam_region_area(const cam_region* region);
double cam_contour_length(const cam_contour* contour);
// The length of the use between the parameters given as travelled (null: its own start or end);
// 0 for a null use or a use without edge.
double cam_edge_use_length(const cam_edge_use* use, const geo_param* from, const geo_param* to);
// The signed curvature of the use's edge at the parameter (positive turning left as the edge
// runs, whatever the use's direction): 0 on a line. False where the edge cannot be evaluated
// there.
bool cam_edge_curvature_at(const cam_edge_use* use, const geo_param* param, double* curvature);
// Sets the parameter's span (the piece of the edge holding it) for the use's edge type.
void cam_edge_use_param_span(const cam_edge_use* use, geo_param* param);
// The kernel's projection of the point onto the use's edge: true only when the foot lies within
// the edge's range.
bool cam_edge_use_project_point(const cam_edge_use* use, const geo_point* p, geo_param* param, geo_point* foot);
// An ascending sort predicate of doubles: true when b exceeds a.
bool cam_double_less(double a, double b);
// The pointer as it is: the shallow copy function of a list mapping.
void* cam_identity(void* x);
// Whether a closed contour is thinner than the point tolerance on average (twice its area over
// its length): a loop that bounds nothing. A thin loop of some length is a sliver of material
// all the same, however small its area.
bool cam_contour_is_sliver(const cam_contour* contour);
// The same for loops of this total area and length.
bool cam_area_is_sliver(double area, double length);
// Whether every use's box keeps more than the point tolerance off the box: the contour then
// neither crosses nor touches anything inside it.
bool cam_contour_uses_keep_off(const cam_contour* contour, const geo_bbox* box);
int cam_contour_orientation(const cam_contour* contour);
// Whether the point tolerance resolves the coordinates of the region's contours (by their boxes)
// grown by reach, as geo_bbox_resolved says; contours without uses are left out.
bool cam_region_resolved(const cam_region* region, double reach);

// cam_contour_orientation gathered use by use, for a walk over the uses that asks other things of
// them too: add every use in travel order (the contour's box up to date), then ask. Most contours
// are decided by an estimate: the sum of the uses' terms about the box centre with the segment
// between each whole arc and its chord left out, and a bound on how far cam_contour_area lies
// from it (the segments, each within its chord times its height or, past a half turn, the
// circle's width times that height; a few roundings of the chord triangles' products; one
// rounding per term of both sums). Where the area lies farther from zero than that bound by
// more than a sliver's area over the bound on the length from the edges' boxes, the sign
// decides; elsewhere the contour's area and length are weighed.
// The sums of the estimate over the uses added so far.
struct cam_area_sums {
    double area = 0, products = 0, magnitude = 0, segments = 0, lengthBound = 0;
    int count = 0;
};

class cam_orientation_tally {
public:
    explicit cam_orientation_tally(const cam_contour* contour);
    // Terms about the given point: they are the contour's where it is the centre of the box the
    // contour has when asked.
    cam_orientation_tally(const cam_contour* contour, const geo_point& reference);
    void add(const cam_edge_use* use);
    // The same for a walk that read the ends of the use's record already: where the use runs over
    // its whole line or arc record, ends holds that record's own start and end, as
    // wholeRecordEnds gives them; elsewhere it is null.
    void add(const cam_edge_use* use, const geo_point (*ends)[2]);
    // Adds the uses in this order, as add would one by one.
    void add(const cam_edge_use* const* uses, int count);
    int orientation() const;

private:
    const cam_contour* contour_;
    geo_point reference_;
    cam_area_sums sums_;
};

// The orientations of closed loops as worked out once, handed on with the loops to whatever
// orients them next. A loop whose uses change, or which is freed, leaves the list first.
struct cam_known_orientation {
    const cam_contour* loop;
    int orientation;
};
using cam_known_orientations = std::vector<cam_known_orientation>;
// The contour's orientation, as the list (which may be null) has it when it is there.
int cam_contour_orientation(const cam_contour* contour, const cam_known_orientations* known);
void cam_known_orientations_forget(cam_known_orientations* known, const cam_contour* loop);
// Reverses a closed contour to run counter-clockwise (ccw non-zero) or clockwise.
void cam_contour_set_orientation(cam_contour* contour, int ccw);
// The same for a contour whose orientation was weighed before (as cam_contour_orientation gives it).
void cam_contour_orient(cam_contour* contour, int orientation, int ccw);
// The nearest point of the contour (use ends included); false for an empty contour. Among
// nearly equal distances the point the query lies most squarely across wins (a true foot over
// a vertex); ties keep the earlier one.
bool cam_contour_nearest_point(const cam_contour* contour, const geo_point* p, cam_contour_pos* pos, geo_point* foot);
// The same with use ends counting only when ends is set.
bool cam_contour_nearest_point(const cam_contour* contour, const geo_point* p, bool ends, cam_contour_pos* pos,
                               geo_point* foot);
// Only over the uses having any of the bits.
bool cam_contour_nearest_point_flagged(const cam_contour* contour, const geo_point* p, std::uint32_t bits, bool ends,
                                       cam_contour_pos* pos, geo_point* foot);
// The node of the list's contour whose nearest point is closest (the first on equal
// distances); null when none has one.
geo_list_node* cam_contours_closest_point(const geo_list* contours, const geo_point* p, bool ends,
                                          cam_contour_pos* pos, geo_point* foot);
cam_contour* cam_region_nearest_contour(const cam_region* region, const geo_point* p, bool ends,
                                        cam_contour_pos* pos, geo_point* foot);
// Distance from p to the nearest point of the edge; infinity when it cannot be measured.
double cam_edge_distance(const geo_edge* edge, const geo_point* p);

// How far from its box a candidate of the edge's uses may lie for the nearest-point rule (a
// line's projections run past its ends by the numeric tolerance, given, of its record), beside
// cam_box_distance_room of the coordinates' size for rounding; infinite where the rule weighs
// every candidate of the edge (not a line or an arc, or without a box).
double cam_edge_candidate_room(const geo_edge* edge, double numeric);
inline constexpr double cam_box_distance_room = 1e-9;
// The nearest point among the given uses, taken in their order, by the rule of
// cam_contour_nearest_point; false when none has one.
bool cam_uses_nearest_point(const std::vector<cam_edge_use*>& uses, const geo_point* p, bool ends,
                            cam_contour_pos* pos, geo_point* foot);
