#pragma once
// Draws a sketch on a device context of its preview panel: the panel cleared, outlines only.
#include "dialogs/shapes/Sketch.h"

class wxDC;

namespace SketchPainter {

void Paint(const Sketch& sketch, wxDC& dc);

}  // namespace SketchPainter
