/*
 * The first background here skips the clear, whatever mill canvases have drawn.
 */
#include "core/toolpath/TangGLCanvas.h"

#include <utility>

namespace {
bool first_background = true;  // GUI thread only
}

bool TangGLCanvas::TakeFirstBackground()
{
    return std::exchange(first_background, false);
}
