#pragma once
// Pieces the shape emitters share: the box of a rectangle from its reference point, the depth
// of each pass, the comment lines that repeat the depth settings and the rotation of a figure.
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
