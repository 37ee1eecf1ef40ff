// PROFILE's clean-up and lead steps on one offset contour.
#pragma once

#include "geometry/cam/model/Contour.h"
#include "geometry/cam/strategy/Strategies.h"

// Restarts a closed contour at the first joint (after its first use) that is a corner.
void cam_profile_start_at_corner(cam_contour* contour);
// Replaces the round corner arcs an offset by d made (radius |d|, turning with the sign of d)
// by sharp corners (the options' CAM_CORNER_MODE_SHARP; three lines from half a turn on) or
// squared ones.
void cam_profile_square_corners(cam_contour* contour, double d, const cam_offset_options* options);
// Merges each pair of consecutive line uses that meet in line into one line from the first's
// start to the second's end (the wrap-around joint of a closed contour is left).
void cam_profile_merge_lines(cam_contour* contour);

// Leads, each one new use put before the first use and arriving at the contour's start p along
// its start tangent t, from the left of t for turn +1 and from its right for -1; false when
// nothing was added (no first use, no size, out of memory).
// A line of the length at right angles to t.
bool cam_profile_lead_normal(cam_contour* contour, double length, int turn);
// A line of the length along t, merged with a first use that is a line in line with it.
bool cam_profile_lead_tangent(cam_contour* contour, double length);
// A quarter circle of the radius about p + radius x (t turned a quarter towards the side).
bool cam_profile_lead_arc(cam_contour* contour, double radius, int turn);
// The lead of the block's type (lead_length, lead_radius); any other type adds nothing.
void cam_profile_add_lead(cam_contour* contour, const cam_profile_params* params, int turn);
// Whether that lead stays on its side of the closed loop, meeting it only where it joins:
// the side of the loop away from the material, which the offset keeps at its distance. With a
// region (the one the loop bounds, as offset), the lead must not meet its other contours either:
// beyond them lie the other walls.
bool cam_profile_lead_fits(const cam_contour* loop, const cam_profile_params* params, int turn,
                           const cam_region* within = nullptr);
