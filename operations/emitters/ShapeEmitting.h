#pragma once
// Pieces the shape emitters share: the box of a rectangle from its reference point, the depth
// of each pass, the comment lines that repeat the depth settings, the rotation of a figure and
// the step of concentric rings that clears their corners.
#include "operations/emitters/CutPasses.h"
#include "operations/emitters/EmitterLines.h"
#include "operations/writer/GCodeWriter.h"

#include <string>

// A rectangle's box, unrotated. orign: 0 top-left, 1 top-right, 2 centre, 3 bottom-left,
// 4 bottom-right; any other value gives a box of zeros.
struct OutlineBox {
    double xmin = 0, xmax = 0, ymin = 0, ymax = 0, xmid = 0, ymid = 0;
};
OutlineBox BoxFromReference(double x, double y, double length, double width, int orign);

// Turns everything the writer writes from now on by angle degrees about (x, y); nothing for an
// angle of 0. The comment that says so is written only when asked for.
void RotateFigure(GCodeWriter& w, double x, double y, double angle, bool comment);

// The widest step between concentric rings of a pocket, each the one inside offset by the step,
// that leaves nothing standing at their corners of the given interior angle (radians). Beyond a
// ring's corner, a point within the tool's radius of the corner and of the next ring's sides lies
// on the corner's bisector: out of reach of both once the step passes (1 + sin(angle / 2)) r.
// A step that clears a ring's sides (no wider than the tool) is held to this; a wider one was
// asked to leave ridges, and keeps its width.
double CornerClearingStep(double step, double toolDia, double angle);
