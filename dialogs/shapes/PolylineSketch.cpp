#include "dialogs/shapes/PolylineSketch.h"

#include "operations/paths/PlaneGeometry.h"

#include <algorithm>
#include <cmath>
#include <functional>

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

// The contour in work units: each line and each arc (counter-clockwise or not) with its centre.
struct ContourVisitor {
    std::function<void(geo_point, geo_point)> line;
    std::function<void(geo_point, geo_point, geo_point, bool)> arc;
};

void WalkContour(const std::vector<PolylineEntity>& entities, size_t n, const ContourVisitor& visit)
{
    geo_point current{entities[0].x, entities[0].y}, start = current;
    for (size_t i = 0; i < n; ++i) {
        const PolylineEntity& e = entities[i];
        const geo_point end{e.x, e.y}, second{e.cx, e.cy};
        geo_point centre;
        switch (e.type) {
        case kPolylineBlank: continue;
        case kPolylineOpen: start = end; break;
        case kPolylineLine: visit.line(current, end); break;
        case kPolylineClose:
            visit.line(current, start);
            start = current;
            break;
        case kPolylineCwAbsCentre:
        case kPolylineCcwAbsCentre: visit.arc(current, end, second, e.type == kPolylineCcwAbsCentre); break;
        case kPolylineCwIncCentre:
        case kPolylineCcwIncCentre:
            visit.arc(current, end, {current.x + e.cx, current.y + e.cy}, e.type == kPolylineCcwIncCentre);
            break;
        case kPolylineCwRadius:
        case kPolylineCcwRadius: {
            const bool ccw = e.type == kPolylineCcwRadius;
            if (ArcCentreFromChord(current, end, e.r, ccw ? 1 : 0, centre, false) == kPlaneOk)
                visit.arc(current, end, centre, ccw);
            break;
        }
        case kPolylinePointOnArc: {
            bool ccw = false;
            if (CircleThrough3Points(current, end, second, centre, ccw) == kPlaneOk) visit.arc(current, end, centre, ccw);
            break;
        }
        default: break;
        }
        current = end;
    }
}

struct Extent {
    double minX = 999999, maxX = -999999, minY = 999999, maxY = -999999;
    void Add(geo_point p)
    {
        minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
    }
};

// The points where an arc's circle is farthest left, right, down and up, where the arc passes
// them: with its ends they bound the arc, so an arc between two points on one line still has
// its height.
void AddArcBulge(Extent& extent, geo_point from, geo_point to, geo_point centre, bool ccw)
{
    if (!ccw) std::swap(from, to);
    const double radius = std::hypot(from.x - centre.x, from.y - centre.y);
    const double begin = std::atan2(from.y - centre.y, from.x - centre.x);
    double sweep = std::atan2(to.y - centre.y, to.x - centre.x) - begin;
    while (sweep <= 0) sweep += 2 * M_PI;  // equal ends: the full circle
    for (int quarter = -4; quarter < 8; ++quarter) {
        const double angle = quarter * M_PI / 2;
        if (angle > begin && angle < begin + sweep)
            extent.Add({centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle)});
    }
}

std::optional<Mapping> Fit(const std::vector<PolylineEntity>& entities, size_t n)
{
    Extent e;
    for (size_t i = 0; i < n; ++i) e.Add({entities[i].x, entities[i].y});
    WalkContour(entities, n, {[](geo_point, geo_point) {}, [&](geo_point a, geo_point b, geo_point c, bool ccw) {
                                  if (std::isfinite(a.x + a.y + b.x + b.y + c.x + c.y)) AddArcBulge(e, a, b, c, ccw);
                              }});
    double minX = e.minX, maxX = e.maxX, minY = e.minY, maxY = e.maxY;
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
    WalkContour(entities, n, {[&](geo_point from, geo_point to) { sketch.Line(m.At(from.x, from.y), m.At(to.x, to.y)); },
                              [&](geo_point from, geo_point to, geo_point centre, bool ccw) {
                                  const SketchPoint a = m.At(from.x, from.y), b = m.At(to.x, to.y),
                                                    c = m.At(centre.x, centre.y);
                                  if (ccw) sketch.Arc(a, b, c);
                                  else sketch.Arc(b, a, c);
                              }});
    return preview;
}

}  // namespace PolylineSketch
