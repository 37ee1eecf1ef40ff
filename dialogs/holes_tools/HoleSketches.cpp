#include "dialogs/holes_tools/HoleSketches.h"

#include "dialogs/shapes/ShapeSketches.h"

#include <cmath>
#include <numbers>

namespace HoleSketches {
namespace {

constexpr int kMiddle = Sketch::kCentre;
constexpr double kRadius = 100;
constexpr double kLineLength = 250;
constexpr int kLineBase = 250;
constexpr SketchPen kMarker{SketchColour::Black, 2, SketchDash::Solid};
constexpr SketchPen kRectangleMarker{SketchColour::Black, 1, SketchDash::Solid};

double Radians(double degrees)
{
    return degrees * std::numbers::pi / 180;
}

// A hole marker about a centre whose pixels are finite; one that is not is left out.
void Marker(Sketch& sketch, double x, double y)
{
    if (std::isfinite(x) && std::isfinite(y)) sketch.Tool(x, y);
}

// How many of a typed count of holes are drawn: none for no number, at most kMaxMarkers.
int Drawn(double holes)
{
    if (!(holes > 0)) return 0;
    return holes >= kMaxMarkers ? kMaxMarkers : static_cast<int>(std::ceil(holes));
}

}  // namespace

Sketch Circle(double typedHoles, double startAngle)
{
    // A count: the whole part of what is typed.
    const double holes = std::trunc(typedHoles);
    Sketch sketch;
    sketch.SetPen(SketchPens::kCentreLine);
    sketch.Ellipse({kMiddle - 100, kMiddle - 100}, {200, 200});
    const double start = std::isfinite(startAngle) ? startAngle : 0;
    // Without a count of holes (NaN included), only the first one.
    const int drawn = !(holes >= 1) ? 1 : Drawn(holes);
    // Beyond kMaxMarkers holes, the drawn ones spread round the whole circle.
    const double step = 360.0 / drawn;
    for (int i = 0; i < drawn; ++i) {
        const double a = Radians(start + i * step);
        const double x = kMiddle + kRadius * std::cos(a), y = kMiddle - kRadius * std::sin(a);
        if (i == 0) {
            sketch.SetPen(SketchPens::kCentreLine);
            sketch.Line({kMiddle, kMiddle}, Sketch::At(x, y));
            sketch.SetPen(SketchPens::kMark);
        } else {
            sketch.SetPen(kMarker);
        }
        Marker(sketch, x, y);
    }
    sketch.CentreLines(275);
    sketch.ReferenceMark({kMiddle, kMiddle});
    return sketch;
}

Sketch Line(double holes, double angle)
{
    Sketch sketch;
    const double s = std::isfinite(angle) ? angle : 0;
    const int x0 = s > 90 ? 275 : 25;
    sketch.SetPen(SketchPens::kCentreLine);
    sketch.Line({25, kLineBase}, {275, kLineBase});
    sketch.ReferenceMark({x0, kLineBase});
    sketch.SetPen(kMarker);
    const double a = Radians(s);
    sketch.Line({x0, kLineBase}, Sketch::At(x0 + kLineLength * std::cos(a), kLineBase - kLineLength * std::sin(a)));
    Marker(sketch, x0, kLineBase);
    // The holes after the first one, one spacing apart; a fraction of a hole typed draws one
    // more beyond the line's end.
    const double spacing = kLineLength / (holes - 1);
    for (int i = 1, drawn = Drawn(holes); i < drawn; ++i) {
        const double d = i * spacing;
        Marker(sketch, x0 + d * std::cos(a), kLineBase - d * std::sin(a));
    }
    return sketch;
}

Sketch Rectangle(const RectangleView& view)
{
    Sketch sketch;
    sketch.CentreLines(220);
    const auto area = ShapeSketches::ScaledArea::Of(view.length, view.width);
    if (!area) return sketch;
    sketch.Rectangle(area->Corner(), area->Size());
    sketch.ReferenceMark(area->Reference(view.reference));
    sketch.SetPen(kRectangleMarker);
    const int across = Drawn(view.holesInLength), down = Drawn(view.holesInWidth);
    const double dx = (area->right - area->left) / (view.holesInLength - 1);
    const double dy = (area->bottom - area->top) / (view.holesInWidth - 1);
    int markers = 0;
    auto mark = [&](double x, double y) {
        if (markers++ < kMaxMarkers) Marker(sketch, x, y);
    };
    if (view.pattern == 0) {
        for (int i = 0; i < across; ++i) mark(area->left + i * dx, area->top), mark(area->left + i * dx, area->bottom);
        for (int j = 0; j < down; ++j) mark(area->left, area->top + j * dy), mark(area->right, area->top + j * dy);
        return sketch;
    }
    for (int i = 0; i < across && markers < kMaxMarkers; ++i)
        for (int j = 0; j < down && markers < kMaxMarkers; ++j) mark(area->left + i * dx, area->top + j * dy);
    return sketch;
}

}  // namespace HoleSketches
