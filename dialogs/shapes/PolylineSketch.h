#pragma once
// The polyline dialog's preview: the entity list drawn to scale in the 500 x 500 panel, with a
// marker at the origin of the work, built without a window.
#include "dialogs/shapes/Sketch.h"
#include "operations/params/PolylineParams.h"

#include <optional>
#include <vector>

namespace PolylineSketch {

inline constexpr int kPanelSize = 500;

// Work to panel: column = scale * x + xOrigin, row = yOrigin - scale * y, truncated.
struct Mapping {
    double scale = 0, xOrigin = 0, yOrigin = 0;
    SketchPoint At(double x, double y) const;
};

struct Preview {
    Sketch sketch;
    Mapping mapping;
};

// The first 20 entities fitted to the panel: the extent of their points (a Close and a blank
// count with their point 0, 0) and of their arcs, widened by 5 % on each side, sets the scale. An empty list gives
// an empty sketch; a list whose points span no width or no height (a single point, points on
// one horizontal or vertical line and no arc between them) has no scale and gives nothing, so the panel keeps what it
// showed. An arc that has no centre (a radius short of its chord, three points on one line) is
// not drawn.
std::optional<Preview> Draw(const std::vector<PolylineEntity>& entities);

}  // namespace PolylineSketch
