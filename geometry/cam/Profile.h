// PROFILE's clean-up and lead steps on one offset contour.
#pragma once

#include "geometry/cam/Contour.h"
#include "geometry/cam/Strategies.h"

// Restarts a closed contour at the first joint (after its first use) that is a corner.
void cam_profile_start_at_corner(cam_contour* contour);
// Replaces the round corner arcs an offset by d made (radius |d|, turning with the sign of d)
// by sharp corners (CAM_PROFILE_JOIN_SHARP; three lines from half a turn on) or squared ones.
void cam_profile_square_corners(cam_contour* contour, double d, int offset_corner_mode);
// Puts a lead of the block's type before the first use: a line at right angles, a line
// along the start tangent, or a quarter arc, coming from the left of the start tangent for
// turn +1 and from its right for -1.
void cam_profile_add_lead(cam_contour* contour, const cam_profile_params* params, int turn);
// Whether that lead stays on its side of the closed loop, meeting it only where it joins:
// the side of the loop away from the material, which the offset keeps at its distance.
bool cam_profile_lead_fits(const cam_contour* loop, const cam_profile_params* params, int turn);
