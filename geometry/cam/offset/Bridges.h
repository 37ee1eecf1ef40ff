// Where the offset distance changes between consecutive offset contours (pieces cut where a
// use or contour has a distance of its own), the end of one and the start of the next lie at
// different distances from their common vertex: a bridge of lines and an arc leads from one to
// the other, and the contours that then meet are joined.
#pragma once

#include "geometry/cam/model/Contour.h"
#include "geometry/cam/offset/OffsetOptions.h"

// Bridges every offset contour of the list to the next one (and, with closed set and two or
// more contours, the last to the first), each at its distance: its override in pieceOverrides,
// else d. Then every contour whose end meets the next one's start takes that one's uses; the
// emptied contours are freed and leave the list.
void cam_offset_bridge_all(geo_list* contours, bool closed, double d, const cam_offset_options* options,
                           const geo_list* pieceOverrides);

// Bridges contour a (at distance da) to the next contour b (at db): a line along a's end
// tangent, an arc (its corner polygon in the sharp and square corner modes) and a line along
// b's start tangent, the lines only where they are needed. Nothing when the distances agree,
// the ends already meet, the tangents are (nearly) parallel or do not let the bridge turn
// forward.
void cam_offset_bridge(cam_contour* b, double da, double db, const cam_offset_options* options, cam_contour* a);
// Whether p lies on the bridge that joins the offsets (right of travel) of the two uses meeting
// at the source vertex, the first ending there along the unit tangent t1 at distance da, the
// second starting along t2 at db: the bridge the offset makes there, in the options' corner
// mode.
bool cam_offset_point_on_bridge(const geo_point* vertex, const geo_point* t1, const geo_point* t2, double da, double db,
                                const cam_offset_options* options, const geo_point* p);
