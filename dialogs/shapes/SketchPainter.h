#pragma once
// Draws a sketch on a device context of its preview panel: the panel cleared, outlines only.
#include "dialogs/shapes/Sketch.h"

class wxDC;
class wxFont;

namespace SketchPainter {

void Paint(const Sketch& sketch, wxDC& dc);
// The font the sketch's texts are written in.
wxFont LabelFont();

}  // namespace SketchPainter
