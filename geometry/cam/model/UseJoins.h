// Making two consecutive uses meet in one point with the kernel's join for their edge types:
// the far ends stay, lines are refitted and arcs rebuilt with their far tangents kept.
#pragma once

#include "geometry/cam/model/Contour.h"

// a runs towards the joint and b away from it. Line-line, line-arc, arc-line and arc-arc
// pairs are joined; false (nothing changed) for other pairs, degenerate arcs and a use joined
// to itself.
bool cam_edge_uses_join(cam_edge_use* a, cam_edge_use* b);
// Makes a's end and b's start meet where they lie apart (beyond the point tolerance in either
// coordinate): with the join for their edge types, halfway where it has none.
void cam_edge_uses_join_or_meet(cam_edge_use* a, cam_edge_use* b);
