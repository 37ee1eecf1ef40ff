#include "dialogs/shapes/PolylineSketch.h"

#include "operations/PlaneGeometry.h"

#include <algorithm>
#include <cmath>

namespace PolylineSketch {
namespace {

// The extent, before the margins, fills this many pixels along its wider side.
constexpr double kFilled = 480;
constexpr double kMargin = 0.05;
// Where the origin stands when every point lies right of it or above it.
constexpr double kLeftEdge = 10, kBottomEdge = 490;
constexpr double kFarFromPanel = 1e6;

constexpr SketchPen kMarkerRed{SketchColour::Red, 1, SketchDash::Solid};
constexpr SketchPen kMarkerGreen{SketchColour::Green, 1, SketchDash::Solid};
constexpr SketchPen kContour{SketchColour::Black, 2, SketchDash::Solid};

// The scale and origin along one axis from its widened range.
double ScaleFrom(double min, double max)
{
    return kFilled / (min < 0 ? std::fabs(min) + max : max);
}

std::optional<Mapping> Fit(const std::vector<PolylineEntity>& entities, size_t n)
{
    double minX = 999999, maxX = -999999, minY = 999999, maxY = -999999;
    for (size_t i = 0; i < n; ++i) {
        minX = std::min(minX, entities[i].x), maxX = std::max(maxX, entities[i].x);
        minY = std::min(minY, entities[i].y), maxY = std::max(maxY, entities[i].y);
    }
    // No width or height (or no numbers at all) has no scale to divide by.
    if (!(maxX > minX) || !(maxY > minY)) return std::nullopt;
    const double wx = kMargin * (maxX - minX), wy = kMargin * (maxY - minY);
    minX -= wx, maxX += wx, minY -= wy, maxY += wy;
    Mapping m;
    m.scale = maxX - minX > maxY - minY ? ScaleFrom(minX, maxX) : ScaleFrom(minY, maxY);
    if (!std::isfinite(m.scale) || !(m.scale > 0)) return std::nullopt;
    m.xOrigin = minX > 0 ? kLeftEdge : std::fabs(minX * m.scale);
    m.yOrigin = minY > 0 ? kBottomEdge : kPanelSize - std::fabs(minY * m.scale);
    return m;
}

void OriginMarker(Sketch& sketch, SketchPoint o)
{
    sketch.SetPen(kMarkerRed);
    sketch.Pie({o.x + 10, o.y}, {o.x, o.y - 10}, o);
    sketch.Pie({o.x - 10, o.y}, {o.x, o.y + 10}, o);
    sketch.SetPen(kMarkerGreen);
    sketch.Pie({o.x, o.y - 15}, {o.x - 15, o.y}, o);
    sketch.Pie({o.x, o.y + 15}, {o.x + 15, o.y}, o);
}

}  // namespace

SketchPoint Mapping::At(double x, double y) const
{
    // Far-off points are held where the toolkit still draws their lines' direction.
    const double col = std::clamp(scale * x + xOrigin, -kFarFromPanel, kFarFromPanel);
    const double row = std::clamp(yOrigin - scale * y, -kFarFromPanel, kFarFromPanel);
    return {Sketch::Pixel(col), Sketch::Pixel(row)};
}

std::optional<Preview> Draw(const std::vector<PolylineEntity>& entities)
{
    Preview preview;
    if (entities.empty()) return preview;
    const size_t n = std::min<size_t>(entities.size(), PolylineParams::kEntities);
    const std::optional<Mapping> fitted = Fit(entities, n);
    if (!fitted) return std::nullopt;
    const Mapping& m = preview.mapping = *fitted;
    Sketch& sketch = preview.sketch;
    OriginMarker(sketch, m.At(0, 0));
    sketch.SetPen(kContour);

    // The toolkit's arcs run counter-clockwise on the screen, which keeps the work's sense.
    auto arc = [&](geo_point from, geo_point to, geo_point centre, bool ccw) {
        const SketchPoint a = m.At(from.x, from.y), b = m.At(to.x, to.y), c = m.At(centre.x, centre.y);
        if (ccw) sketch.Arc(a, b, c);
        else sketch.Arc(b, a, c);
    };
    geo_point current{entities[0].x, entities[0].y}, start = current;
    for (size_t i = 0; i < n; ++i) {
        const PolylineEntity& e = entities[i];
        const geo_point end{e.x, e.y}, second{e.cx, e.cy};
        geo_point centre;
        switch (e.type) {
        case kPolylineBlank: continue;
        case kPolylineOpen: start = end; break;
        case kPolylineLine: sketch.Line(m.At(current.x, current.y), m.At(end.x, end.y)); break;
        case kPolylineClose:
            sketch.Line(m.At(current.x, current.y), m.At(start.x, start.y));
            start = current;
            break;
        case kPolylineCwAbsCentre:
        case kPolylineCcwAbsCentre: arc(current, end, second, e.type == kPolylineCcwAbsCentre); break;
        case kPolylineCwIncCentre:
        case kPolylineCcwIncCentre:
            arc(current, end, {current.x + e.cx, current.y + e.cy}, e.type == kPolylineCcwIncCentre);
            break;
        case kPolylineCwRadius:
        case kPolylineCcwRadius: {
            const bool ccw = e.type == kPolylineCcwRadius;
            if (ArcCentreFromChord(current, end, e.r, ccw ? 1 : 0, centre, false) == kPlaneOk)
                arc(current, end, centre, ccw);
            break;
        }
        case kPolylinePointOnArc: {
            bool ccw = false;
            if (CircleThrough3Points(current, end, second, centre, ccw) == kPlaneOk) arc(current, end, centre, ccw);
            break;
        }
        default: break;
        }
        current = end;
    }
    return preview;
}

}  // namespace PolylineSketch
