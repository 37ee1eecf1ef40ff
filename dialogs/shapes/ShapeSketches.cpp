/*
 * Turns the values of the shape dialogs into lists of outlines in the pixels of the preview panel.
 * The circle's tool path and the pockets come from fixed tables, while the rectangle and surface
 * outlines go through ScaledArea and the polygon's corners are computed from its start angle. The
 * pen is shared state within one Sketch: a shape takes the pen set last, and CentreLines and
 * ReferenceMark leave their own pen behind, so the order of the SetPen calls decides how each
 * outline looks.
 */
#include "dialogs/shapes/ShapeSketches.h"

#include "operations/base/DepthPasses.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <optional>

namespace ShapeSketches {
namespace {

constexpr int kMiddle = Sketch::kCentre;

// Two strokes from the tip of an arrow.
void ArrowHead(Sketch& sketch, SketchPoint tip, SketchPoint end1, SketchPoint end2)
{
    sketch.Line(tip, end1);
    sketch.Line(tip, end2);
}

// The quarter of the tool's path round the circle, the tool at its right-hand point and the
// arrow at its end, for the inside, outside and groove cuts.
struct CirclePathRow {
    int cutType, direction;
    // toolCorner is the top-left corner of the tool's 20 pixel box, not its centre: {215, 140}
    // puts the tool's centre on {225, 150}.
    SketchPoint from, to, toolCorner, tip, end1, end2;
};
// Sketch arcs run counter-clockwise from the first point to the second, so a clockwise row lists
// its path backwards: the tool stands at to and the arrow's tip at from. In a counter-clockwise
// row it is the other way round. The radii are 75, 125 and 100 for inside, outside and groove,
// against a drawn circle of 100.
constexpr CirclePathRow kCirclePaths[] = {
    {kInside, kClockwise, {150, 225}, {225, 150}, {215, 140}, {150, 225}, {170, 240}, {170, 210}},
    {kInside, kCounterClockwise, {225, 150}, {150, 75}, {215, 140}, {150, 75}, {165, 90}, {165, 60}},
    {kOutside, kClockwise, {150, 275}, {275, 150}, {265, 140}, {150, 275}, {170, 290}, {170, 260}},
    {kOutside, kCounterClockwise, {275, 150}, {150, 25}, {265, 140}, {150, 25}, {165, 40}, {165, 10}},
    {kGroove, kClockwise, {150, 250}, {250, 150}, {240, 140}, {150, 250}, {160, 240}, {170, 260}},
    {kGroove, kCounterClockwise, {250, 150}, {150, 50}, {240, 140}, {150, 50}, {165, 40}, {165, 60}},
};

// The pocket's spiral: five half circles on the horizontal centre line about two centres.
struct HalfCircle {
    SketchPoint from, to, centre;
};
struct CirclePocketRow {
    // The diameters grow by 25 pixels from 25 to 125, and the half circles alternate between the
    // two centres so that they join up. Centres such as 137 are 137.5 cut to a whole pixel.
    HalfCircle arcs[5];
    SketchPoint tip, end1, end2;
};
// The arcs are stored against the direction of travel, because arcs are drawn counter-clockwise:
// each one's to is the from of the arc before it. The path leaves {150, 150}, the first arc's to,
// and ends at the last arc's from, {75, 150}, where the tip is.
constexpr CirclePocketRow kClockwisePocket = {
    {{{125, 150}, {150, 150}, {137, 150}},
     {{175, 150}, {125, 150}, {150, 150}},
     {{100, 150}, {175, 150}, {137, 150}},
     {{200, 150}, {100, 150}, {150, 150}},
     {{75, 150}, {200, 150}, {137, 150}}},
    {75, 150}, {60, 175}, {90, 175}};
constexpr CirclePocketRow kCounterClockwisePocket = {
    {{{150, 150}, {175, 150}, {162, 150}},
     {{175, 150}, {125, 150}, {150, 150}},
     {{125, 150}, {200, 150}, {162, 150}},
     {{200, 150}, {100, 150}, {150, 150}},
     {{100, 150}, {225, 150}, {162, 150}}},
    {225, 150}, {240, 175}, {210, 175}};

void PocketSpiral(Sketch& sketch, int direction)
{
    // Any direction other than kClockwise gets the counter-clockwise spiral. The pen is the
    // caller's, so it must be set before the call.
    const CirclePocketRow& row = direction == kClockwise ? kClockwisePocket : kCounterClockwisePocket;
    for (const HalfCircle& arc : row.arcs) sketch.Arc(arc.from, arc.to, arc.centre);
    ArrowHead(sketch, row.tip, row.end1, row.end2);
}

// More corners than the panel's pixels can show are drawn as this many.
constexpr int kMostPolygonSides = 720;
constexpr double kPolygonRadius = 100;

// The point at the radius and angle (degrees) about the panel's centre.
SketchPoint PolygonPoint(double radius, double degrees)
{
    const double a = DegToRad(degrees);
    // The sine is subtracted because y grows downwards, which makes angles run counter-clockwise
    // on the screen: radius 100 at 90 degrees gives {150, 50}.
    return Sketch::At(kMiddle + radius * std::cos(a), kMiddle - radius * std::sin(a));
}

// The rectangle's pocket: a fixed zig-zag, mirrored by the direction and turned for a tall
// rectangle.
struct Stroke {
    SketchPoint from, to;
};
struct RectanglePocketRow {
    int direction;
    bool tall;
    // Here the point is the tool's centre, as Sketch::Tool takes it, unlike toolCorner in
    // CirclePathRow.
    SketchPoint tool;
    Stroke path[6];
    Stroke head[2];
};
// The rows depend on each other: the two directions mirror each other about 150, and swapping x
// and y in a wide row gives the tall row of the opposite direction. A change to one row has to be
// carried into the other three.
constexpr RectanglePocketRow kRectanglePockets[] = {
    {kCounterClockwise, true, {150, 180},
     {{{150, 180}, {150, 100}}, {{150, 180}, {170, 200}}, {{170, 200}, {170, 80}}, {{170, 80}, {130, 80}},
      {{130, 80}, {130, 220}}, {{130, 220}, {180, 220}}},
     {{{180, 220}, {160, 230}}, {{180, 220}, {160, 210}}}},
    {kCounterClockwise, false, {180, 150},
     {{{180, 150}, {100, 150}}, {{180, 150}, {200, 130}}, {{200, 130}, {80, 130}}, {{80, 130}, {80, 170}},
      {{80, 170}, {220, 170}}, {{220, 170}, {220, 120}}},
     {{{220, 120}, {230, 140}}, {{220, 120}, {210, 140}}}},
    {kClockwise, true, {150, 180},
     {{{150, 180}, {150, 100}}, {{150, 180}, {130, 200}}, {{130, 200}, {130, 80}}, {{130, 80}, {170, 80}},
      {{170, 80}, {170, 220}}, {{170, 220}, {120, 220}}},
     {{{120, 220}, {140, 230}}, {{120, 220}, {140, 210}}}},
    {kClockwise, false, {180, 150},
     {{{180, 150}, {100, 150}}, {{180, 150}, {200, 170}}, {{200, 170}, {80, 170}}, {{80, 170}, {80, 130}},
      {{80, 130}, {220, 130}}, {{220, 130}, {220, 180}}},
     {{{220, 180}, {230, 160}}, {{220, 180}, {210, 160}}}},
};

void RectanglePocket(Sketch& sketch, const ScaledArea& area, int direction)
{
    // The area is centred on the panel, so comparing these two edges compares width with length. A
    // length of 100 and width of 200 give a scale of 1.3, right 215 and bottom 280, hence tall; a
    // square counts as wide.
    const bool tall = area.bottom > area.right;
    for (const RectanglePocketRow& row : kRectanglePockets) {
        if (row.direction != direction || row.tall != tall) continue;
        sketch.SetPen(SketchPens::kToolOutline);
        sketch.Tool(row.tool.x, row.tool.y);
        sketch.SetPen(SketchPens::kPath);
        for (const Stroke& s : row.path) sketch.Line(s.from, s.to);
        for (const Stroke& s : row.head) sketch.Line(s.from, s.to);
    }
}

// The tool on the top or bottom edge (inside it, outside it or on it) and an arrow to the right.
void RectangleEdgeTool(Sketch& sketch, const ScaledArea& area, double cornerRadius, int cutType, int direction)
{
    // How far the tool's centre sits below the top edge (clockwise) or above the bottom edge.
    const double inset = cutType == kInside ? 10 : cutType == kOutside ? -10 : 0;
    // The tool starts where the straight part of the edge begins, past the rounded corner.
    const double x = area.left + area.scale * cornerRadius;
    // Moving right is clockwise along the top edge and counter-clockwise along the bottom one, so
    // the direction picks the edge and the arrow can point right in both cases. Outside has an
    // inset of -10, which lifts the tool above the top edge or drops it below the bottom one.
    const double y = direction == kClockwise ? area.top + inset : area.bottom - inset;
    sketch.SetPen(SketchPens::kToolOutline);
    sketch.Tool(x, y);
    sketch.SetPen(SketchPens::kPath);
    const SketchPoint tip = Sketch::At(x + 80, y);
    sketch.Line(Sketch::At(x, y), tip);
    ArrowHead(sketch, tip, Sketch::At(x + 60, y - 10), Sketch::At(x + 60, y + 10));
}

}  // namespace

Sketch Circle(int cutType, int direction)
{
    Sketch sketch;
    sketch.SetPen({SketchColour::Black, 3, SketchDash::Solid});
    sketch.Ellipse({50, 50}, {200, 200});
    sketch.CentreLines(275);
    sketch.ReferenceMark({kMiddle, kMiddle});
    sketch.SetPen(SketchPens::kPath);
    // The path table has no pocket rows, so the pocket is handled before the search.
    if (cutType == kPocket) {
        PocketSpiral(sketch, direction);
        return sketch;
    }
    for (const CirclePathRow& row : kCirclePaths) {
        // A cut type or direction without a row leaves just the circle, its centre lines and the
        // mark.
        if (row.cutType != cutType || row.direction != direction) continue;
        sketch.Arc(row.from, row.to, {kMiddle, kMiddle});
        sketch.Ellipse(row.toolCorner, {20, 20});
        ArrowHead(sketch, row.tip, row.end1, row.end2);
    }
    return sketch;
}

Sketch Rectangle(const RectangleView& view)
{
    Sketch sketch;
    sketch.CentreLines(220);
    const std::optional<ScaledArea> area = ScaledArea::Of(view.length, view.width);
    // Without a positive side there is no scale, so the sketch ends with the centre lines alone.
    if (!area) return sketch;
    sketch.SetPen(SketchPens::kOutline);
    // The radius is scaled like the sides but not limited here; the painter holds it to half the
    // shorter side.
    sketch.RoundedRectangle(area->Corner(), area->Size(), area->scale * view.cornerRadius);
    sketch.ReferenceMark(area->Reference(view.reference));
    // RectangleEdgeTool treats any type it does not know as a cut on the edge, so the range check
    // below keeps unknown types from showing a tool.
    if (view.cutType == kPocket)
        RectanglePocket(sketch, *area, view.direction);
    else if (view.cutType >= kInside && view.cutType <= kGroove)
        RectangleEdgeTool(sketch, *area, view.cornerRadius, view.cutType, view.direction);
    return sketch;
}

Sketch Surface(double length, double width, int reference)
{
    Sketch sketch;
    sketch.CentreLines(220);
    const std::optional<ScaledArea> area = ScaledArea::Of(length, width);
    if (!area) return sketch;
    sketch.SetPen(SketchPens::kOutline);
    sketch.Rectangle(area->Corner(), area->Size());
    sketch.ReferenceMark(area->Reference(reference));
    // The tool starts off the work, left of its top edge, and its first passes run across it.
    const double left = area->left, right = area->right, top = area->top;
    sketch.SetPen({SketchColour::Blue, 1, SketchDash::ShortDash});
    // With a radius of 10 the tool just touches the left edge from outside, and its top is level
    // with the work's top edge.
    sketch.Tool(left - 10, top + 10);
    // The first pass runs 5 pixels below the top edge and 10 pixels past the right one; the second
    // returns 10 pixels lower and stops at the panel's middle.
    const SketchPoint turn = Sketch::At(right + 10, top + 5), back = Sketch::At(right + 10, top + 15);
    const SketchPoint tip = Sketch::At(kMiddle, top + 15);
    sketch.Line(Sketch::At(left - 5, top + 5), turn);
    sketch.Line(turn, back);
    sketch.Line(back, tip);
    ArrowHead(sketch, tip, Sketch::At(170, top + 10), Sketch::At(170, top + 20));
    return sketch;
}

Sketch Polygon(const PolygonView& view)
{
    Sketch sketch;
    // The lower limit also keeps the divisions by sides away from zero.
    const int sides = std::clamp(view.sides, 3, kMostPolygonSides);
    const double step = 360.0 / sides;
    sketch.SetPen(SketchPens::kCentreLine);
    if (view.form == kAroundPoints) {
        sketch.Ellipse({50, 50}, {200, 200});
    } else {
        // The circle touching the flats has the corner radius times the cosine of half a step: six
        // sides give 100 * cos(30), cut to 86.
        const int r = static_cast<int>(kPolygonRadius * std::cos(DegToRad(180.0 / sides)));
        sketch.Ellipse({kMiddle - r, kMiddle - r}, {2 * r, 2 * r});
    }
    const SketchPoint centre{kMiddle, kMiddle};
    sketch.ReferenceMark(centre);
    sketch.SetPen(SketchPens::kOutline);
    sketch.Line(centre, PolygonPoint(kPolygonRadius, view.startAngle));
    // The modulo brings the last side back to the very angle of the first corner, so the outline
    // closes on the same pixel instead of one computed from a full turn further on.
    for (int i = 0; i < sides; ++i)
        sketch.Line(PolygonPoint(kPolygonRadius, view.startAngle + i * step),
                    PolygonPoint(kPolygonRadius, view.startAngle + ((i + 1) % sides) * step));
    sketch.CentreLines(275);
    const SketchPen path{SketchColour::Blue, 1, SketchDash::ShortDash};
    if (view.cutType == kPocket) {
        sketch.SetPen(path);
        PocketSpiral(sketch, view.direction);
        return sketch;
    }
    static constexpr double kToolPathRadius[] = {90, 110, 100};  // inside, outside, groove
    // The cut type indexes the table of three radii, so this check must stay ahead of the lookup.
    if (view.cutType < kInside || view.cutType > kGroove) return sketch;
    const double rt = kToolPathRadius[view.cutType];
    const SketchPoint tool = PolygonPoint(rt, view.startAngle);
    sketch.SetPen(SketchPens::kToolOutline);
    sketch.Ellipse({tool.x - 10, tool.y - 10}, {20, 20});
    sketch.SetPen(path);
    // Angles grow counter-clockwise, so the next corner clockwise lies one step lower. The line
    // then starts at that corner and ends at the tool, the reverse of the cut.
    if (view.direction == kClockwise)
        sketch.Line(PolygonPoint(rt, view.startAngle - step), tool);
    else
        sketch.Line(tool, PolygonPoint(rt, view.startAngle + step));
    return sketch;
}

}  // namespace ShapeSketches
