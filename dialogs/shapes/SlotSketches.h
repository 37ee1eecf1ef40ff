#pragma once
// The sketches of the link and of the arc and keyway slots, drawn to scale from the values their
// fields show: the link's whole length is 260 pixels, a slot's outer extent 120 pixels from the
// panel's centre. Angles run counter-clockwise on the screen. The position of the feature (its
// X and Y) and the Z levels play no part.
#include "dialogs/shapes/Sketch.h"

namespace SlotSketches {

// Two ends of radius r1 and r2 whose centres lie length apart, joined by edges width apart; the
// reference mark on the first end's centre.
Sketch Link(double length, double width, double r1, double r2);

// A slot of the width about an arc of the radius from the start angle through the arc angle,
// its centre on the panel's centre.
Sketch ArcSlot(double radius, double width, double startAngle, double arcAngle);

// A straight slot of the width whose centre line runs the length at the angle from the panel's
// centre.
Sketch KeywaySlot(double length, double angle, double width);

}  // namespace SlotSketches
