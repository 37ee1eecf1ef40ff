#pragma once
// The canvas of a tangential-knife machine: the mill canvas, with its own first-background
// flag.
#include "core/toolpath/MillGLCanvas.h"

class TangGLCanvas : public MillGLCanvas {
public:
    using MillGLCanvas::MillGLCanvas;

protected:
    bool TakeFirstBackground() override;
};
