#include "dialogs/shapes/SlotSketches.h"

#include "operations/base/DepthPasses.h"

#include <cmath>

namespace SlotSketches {
namespace {

constexpr double kMiddle = Sketch::kCentre;
constexpr SketchPen kAngleArc{SketchColour::Blue, 1, SketchDash::Solid};
// Where the name of the angle a slot's sketch shows stands: right of the centre, above the
// horizontal centre line, with room for "StartAngle" in the label font before the edge.
constexpr SketchPoint kAngleLabel{200, 130};

// The point at the radius and angle (radians) about the panel's centre.
SketchPoint Polar(double radius, double angle)
{
    return Sketch::At(kMiddle + radius * std::cos(angle), kMiddle - radius * std::sin(angle));
}

// Pixels per unit for a feature of the extent drawn over the pixels, none when there is no
// finite scale.
bool ScaleFor(double extent, double pixels, double& scale)
{
    scale = pixels / extent;
    return std::isfinite(scale);
}

// Where an end of the radius meets the edges half the width from the centre line, measured along
// the line from the end's centre; an end narrower than the edges meets them at its centre.
double EdgeMeet(double halfWidth, double radius)
{
    const double leg = RightTriangleLeg(halfWidth, radius);
    return std::isfinite(leg) ? leg : 0;
}

}  // namespace

Sketch Link(double length, double width, double r1, double r2)
{
    Sketch sketch;
    sketch.CentreLines(220);
    double s = 0;
    if (!ScaleFor(r1 + length + r2, 260, s)) return sketch;
    const double half = s * width / 2;
    const double d1 = EdgeMeet(half, s * r1), d2 = EdgeMeet(half, s * r2);
    const double c1 = kMiddle - s * length / 2, c2 = kMiddle + s * length / 2;
    sketch.ReferenceMark(Sketch::At(c1, kMiddle));
    sketch.SetPen({SketchColour::Black, 1, SketchDash::Solid});
    const SketchPoint top1 = Sketch::At(c1 + d1, kMiddle - half), bottom1 = Sketch::At(c1 + d1, kMiddle + half);
    const SketchPoint top2 = Sketch::At(c2 - d2, kMiddle - half), bottom2 = Sketch::At(c2 - d2, kMiddle + half);
    sketch.Arc(top1, bottom1, Sketch::At(c1, kMiddle));
    sketch.Arc(bottom2, top2, Sketch::At(c2, kMiddle));
    sketch.Line(top1, top2);
    sketch.Line(bottom1, bottom2);
    return sketch;
}

Sketch ArcSlot(double radius, double width, double startAngle, double arcAngle)
{
    Sketch sketch;
    const SketchPoint centre{Sketch::kCentre, Sketch::kCentre};
    sketch.ReferenceMark(centre);
    sketch.CentreLines(275);
    double k = 0;
    const bool scaled = ScaleFor(width + radius, 120, k);
    const double rc = k * radius, h = k * width / 2, ri = rc - h, ro = rc + h;
    const double a = DegToRad(startAngle), b = DegToRad(startAngle + arcAngle);
    const SketchPoint cs = Polar(rc, a), ce = Polar(rc, b);
    if (scaled) {
        sketch.Line(centre, cs);
        sketch.Line(centre, ce);
        sketch.Arc(cs, ce, centre);
        sketch.SetPen(SketchPens::kOutline);
        sketch.Arc(Polar(ri, a), Polar(ro, a), cs);
        sketch.Arc(Polar(ro, b), Polar(ri, b), ce);
        sketch.Arc(Polar(ri, a), Polar(ri, b), centre);
        sketch.Arc(Polar(ro, a), Polar(ro, b), centre);
    }
    sketch.Text(kAngleLabel, "StartAngle");
    if (scaled && startAngle > 0) {
        sketch.SetPen(kAngleArc);
        sketch.Arc(Polar(rc, 0), cs, centre);
    }
    return sketch;
}

Sketch KeywaySlot(double length, double angle, double width)
{
    Sketch sketch;
    sketch.CentreLines(275);
    const SketchPoint centre{Sketch::kCentre, Sketch::kCentre};
    double k = 0;
    if (!ScaleFor(length + width, 120, k)) {
        sketch.ReferenceMark(centre);
        return sketch;
    }
    const double lk = k * length, h = k * width / 2, t = DegToRad(angle);
    const double ex = kMiddle + lk * std::cos(t), ey = kMiddle - lk * std::sin(t);
    const double nx = h * std::sin(t), ny = h * std::cos(t);
    const SketchPoint end = Sketch::At(ex, ey);
    sketch.Line(centre, end);
    sketch.ReferenceMark(centre);
    const SketchPoint a1 = Sketch::At(kMiddle + nx, kMiddle + ny), b1 = Sketch::At(ex + nx, ey + ny);
    const SketchPoint a2 = Sketch::At(kMiddle - nx, kMiddle - ny), b2 = Sketch::At(ex - nx, ey - ny);
    sketch.SetPen(SketchPens::kOutline);
    sketch.Line(a1, b1);
    sketch.Line(a2, b2);
    sketch.Arc(a2, a1, centre);
    sketch.Arc(b1, b2, end);
    if (angle > 0) {
        sketch.Text(kAngleLabel, "Angle");
        sketch.SetPen(kAngleArc);
        sketch.Arc(Sketch::At(kMiddle + lk, kMiddle), end, centre);
    }
    return sketch;
}

}  // namespace SlotSketches
