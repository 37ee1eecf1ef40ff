/*
 * Turns a reference point into a box with its middle, stores a figure's rotation in the writer and
 * limits ring steps; the three functions share no state.
 */
#include "operations/emitters/ShapeEmitting.h"

#include <algorithm>
#include <cmath>

OutlineBox BoxFromReference(double x, double y, double length, double width, int orign)
{
    OutlineBox b;
    switch (orign) {
    case 0: b = {x, x + length, y - width, y}; break;
    case 1: b = {x - length, x, y - width, y}; break;
    case 2: b = {x - length / 2, x + length / 2, y - width / 2, y + width / 2}; break;
    case 3: b = {x, x + length, y, y + width}; break;
    case 4: b = {x - length, x, y, y + width}; break;
    default: return b;
    }
    b.xmid = (b.xmin + b.xmax) / 2;
    b.ymid = (b.ymin + b.ymax) / 2;
    return b;
}

void RotateFigure(GCodeWriter& w, double x, double y, double angle, bool comment)
{
    // An angle of 0 leaves a rotation already stored in the writer as it is.
    if (angle == 0) return;
    w.rotCentreX = x;
    w.rotCentreY = y;
    w.rotAngle = angle;
    if (comment) w.AppendLine("(Rotated around X,Y orign by " + FormatCoordinate(angle) + "degrees)");
}

double CornerClearingStep(double step, double toolDia, double angle)
{
    // With a tool of 10 and a right angle the limit is about 8.54: a step of 9 becomes 8.54, one
    // of 12 stays 12.
    return step <= toolDia ? std::min(step, (1 + std::sin(angle / 2)) * toolDia / 2) : step;
}
