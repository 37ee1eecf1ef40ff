#pragma once
// The view maths of the tool-path canvases, free of OpenGL so that it is tested without a
// context: the aspect fit, the zoom steps of drags and wheel notches, the view presets, the
// mapping of window points onto the trackball, the GL version text and the part of the path
// drawn in the highlight colour.
#include "core/toolpath/ToolPathRenderData.h"

#include <array>

namespace ToolPathView {

// The view presets by number, as the tool-path windows pass them.
enum Preset : int { kTop = 0, kBottom = 1, kYPlus90 = 2, kYMinus90 = 3, kIsometric = 4, kHome = 5 };
bool IsPreset(int preset);

// The rotation quaternion of a preset on the mill and tangential-knife canvases, and on the
// lathe canvas (whose home view has +Z to the right and +X downwards, and whose Y presets
// turn by 45 degrees).
void MillPreset(Preset preset, float q[4]);
void LathePreset(Preset preset, float q[4]);

// The world size a view shows: at least the extent, widened in one direction so that pixels
// stay square. A size that is exactly 0 counts as 100; a client area without pixels leaves
// the size as it is.
struct ViewSize {
    double width;
    double height;
};
ViewSize AspectFit(ViewSize extent, int clientWidth, int clientHeight);

// The world length one pixel spans when the extent is shown at the zoom in a client area of
// that many pixels; 0 (unknown) for a client area without pixels or a zoom of 0 or not finite.
double PixelSize(ViewSize extent, int clientWidth, int clientHeight, double zoom);

// How far a chord of a subdivided arc may stray from its arc: half a pixel of the view; with
// no view (pixel 0), a 20,000th of the path's largest extent.
double ArcTolerance(double pathExtent, double pixel);
// Arrays built to the tolerance `built` are built again for `wanted` when their chords would
// show as corners (stray more than a pixel, twice the wanted half pixel) or are finer than an
// eighth of a pixel, holding vertices the view cannot show.
bool ArcsWantRebuilding(double built, double wanted);

// Where world points fall in a canvas's window, in pixels from its lower left corner: a
// point's x is x[0] X + x[1] Y + x[2] Z + x[3], its y likewise. The views are orthographic:
// they turn the world and scale it alike in every direction, `scale` pixels a unit (0: the
// view shows no world).
struct WindowMap {
    std::array<double, 4> x{};
    std::array<double, 4> y{};
    int width = 0;
    int height = 0;
    double scale = 0.0;
    bool operator==(const WindowMap&) const = default;
};
// The map of a canvas's view: the path's extent fitted to the client area (AspectFit), turned
// by the quaternion, zoomed, panned and centred as the canvases draw it.
WindowMap MapOfView(ViewSize fitted, const float rotation[4], double zoom, const double pan[3], const double centre[3],
                    int width, int height);
// A circle, or any arc of it: about the world axis `normalAxis` (0 X, 1 Y, 2 Z) at the centre
// X, Y, Z, between the radii nearest and farthest, rising by `rise` along the axis.
struct Circle {
    double centre[3];
    int normal_axis;
    double nearest;
    double farthest;
    double rise;
};
// Whether the circle shows in the window or within a window's width or height of it (its near
// region, which a pan soon brings into view); a circle that surrounds it all is not near.
bool IsNearWindow(const WindowMap& map, const Circle& circle);
// Whether all that the window `now` shows lies in the near region of the window `built`: the
// same turn, at any zoom, and a window within that region.
bool IsWithinNearRegion(const WindowMap& built, const WindowMap& now);

// The size on the screen of the box between the minima and maxima (X, Y, Z) turned by the
// quaternion: the width and height that its eight corners span, so that a view of that size
// holds the whole box in any turn (in the top view, X across and Y up).
ViewSize ExtentInView(const float minima[3], const float maxima[3], const float rotation[4]);

// The middle of the path extents (X, Y, Z) and the extent a view in the turn must show to
// hold the whole path (ExtentInView).
struct ViewFrame {
    float centre[3];
    ViewSize extent;
};
ViewFrame FrameOfExtents(const ToolPathRenderData& render, const float rotation[4]);

// One step of a right-button zoom drag: dy pixels downwards shrink the picture by 3 % of
// the zoom each. Unbounded, so a long step can turn the zoom negative (a mirrored picture).
double ZoomAfterDrag(double zoom, int dy);
// One wheel event: delta is the toolkit's wheel delta (120 a notch); a positive rotation
// enlarges, any other shrinks.
double ZoomAfterWheel(double zoom, int rotation, int delta);

// A window point on the trackball square -1..1: x mirrored, y growing downwards. The centre
// of a window without pixels maps to 0.
void ScreenToTrackball(int x, int y, int clientWidth, int clientHeight, float& tx, float& ty);

// "major.minor..." -> major * 256 + minor (one digit each): "1.1" 0x101, "4.5.0" 0x405;
// 0 for a null or shorter text or one that does not start with digit, point, digit.
int ParseGLVersion(const char* version);

// How many vertices, from vertex 0, are drawn in the highlight colour: the line table entry
// of `container` for the current program line, with the line taken into the program's lines
// (the last one beyond them, 0 below) and the table's lines, and the entry clamped to the
// vertex count. 0 while a file runs, without a program, line tables or such a container.
int HighlightCount(const ToolPathRenderData& render, double currentLine, double container);

}  // namespace ToolPathView
