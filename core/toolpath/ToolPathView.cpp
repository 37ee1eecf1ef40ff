/*
 * Turns camera and window settings into numbers for drawing the path, without keeping any state
 * between calls. A rotation quaternion and the path's extents give the centre and the size to
 * show; that size, fitted to the client area, goes with zoom and pan into a map from world to
 * window pixels. The map then decides which circles are near enough to matter and whether a later
 * view still lies inside the region an earlier one covered. Smaller helpers turn mouse input into
 * zoom and trackball positions and find how many vertices to highlight.
 */
#include "core/toolpath/ToolPathView.h"

#include "core/program/GcodeContainer.h"
#include "core/platform/IntValue.h"
#include "core/toolpath/Trackball.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace ToolPathView {

namespace {

// The turn by an angle about one of the world axes (single-precision angles).
void Rotation(float x, float y, float z, float angle, float q[4])
{
    float axis[3] = {x, y, z};
    tb_quat_from_axis(axis, angle, q);
}

void Compose(const float first[4], const float second[4], float out[4])
{
    tb_quat_compose(first, second, out);
}

}  // namespace

// Relies on the enumerators running unbroken from kTop to kHome; one added outside that span is
// refused.
bool IsPreset(int preset)
{
    return preset >= kTop && preset <= kHome;
}

// A preset without a case leaves q unwritten, so the caller must rule such values out first.
void MillPreset(Preset preset, float q[4])
{
    switch (preset) {
    case kTop:
    case kHome: Rotation(1, 0, 0, 0.0f, q); break;
    case kBottom: Rotation(1, 0, 0, 3.14159f, q); break;
    case kYPlus90: Rotation(0, 1, 0, 1.570795f, q); break;
    case kYMinus90: Rotation(0, 1, 0, -1.570795f, q); break;
    case kIsometric: {
        // Starts from the identity turn. The first two compositions read and write the same array,
        // which relies on tb_quat_compose finishing its reads before it stores.
        float turned[4] = {0, 0, 0, 1};
        float step[4];
        Rotation(0, 0, 1, -0.7853f, step);
        Compose(turned, step, turned);
        Rotation(1, 0, 0, -0.7853f, step);
        Compose(turned, step, turned);
        Rotation(0, 1, 0, 0.63f, step);
        Compose(turned, step, q);
        break;
    }
    }
}

void LathePreset(Preset preset, float q[4])
{
    switch (preset) {
    case kTop: Rotation(1, 0, 0, 0.0f, q); break;
    case kBottom: Rotation(1, 0, 0, 3.14159f, q); break;
    case kYPlus90: Rotation(0, 1, 0, 0.7853f, q); break;
    case kYMinus90: Rotation(0, 1, 0, -0.7853f, q); break;
    case kHome: {
        float aboutX[4];
        float aboutY[4];
        Rotation(1, 0, 0, -1.5f, aboutX);
        Rotation(0, 1, 0, 1.570795f, aboutY);
        Compose(aboutX, aboutY, q);
        break;
    }
    case kIsometric: {
        float home[4];
        float step[4];
        float tilted[4];
        LathePreset(kHome, home);
        // Composition does not commute: the X tilt goes in ahead of the home turn and the Y turn
        // after it, and swapping the arguments would give another view.
        Rotation(1, 0, 0, -0.7853f, step);
        Compose(step, home, tilted);
        Rotation(0, 1, 0, -0.63f, step);
        Compose(tilted, step, q);
        break;
    }
    }
}

// Only ever enlarges one side, so the whole extent stays visible. For example 200 x 50 in a 400 x
// 400 client compares 0.5 with 0.125 and becomes 200 x 200.
ViewSize AspectFit(ViewSize extent, int clientWidth, int clientHeight)
{
    if (extent.width == 0.0) extent.width = 100.0;
    if (extent.height == 0.0) extent.height = 100.0;
    if (clientWidth <= 0 || clientHeight <= 0) return extent;
    if (extent.width / clientWidth >= extent.height / clientHeight)
        extent.height = clientHeight * extent.width / clientWidth;
    else
        extent.width = clientWidth * extent.height / clientHeight;
    return extent;
}

// World units per pixel, or 0 when there is no usable answer. An extent of 200 x 50 in a 400 x 400
// client at zoom 2 gives 200 / 400 / 2 = 0.25.
double PixelSize(ViewSize extent, int clientWidth, int clientHeight, double zoom)
{
    if (clientWidth <= 0 || clientHeight <= 0 || zoom == 0.0 || !std::isfinite(zoom)) return 0.0;
    const double size = AspectFit(extent, clientWidth, clientHeight).width / clientWidth / std::fabs(zoom);
    return std::isfinite(size) ? size : 0.0;
}

double ArcTolerance(double pathExtent, double pixel)
{
    // Half a pixel of error cannot be seen. A zero pixel size, as PixelSize returns on failure,
    // falls through to a share of the path: an extent of 100 gives 0.005.
    if (pixel > 0.0) return pixel / 2.0;
    constexpr double kArcResolution = 20000.0;
    return std::isfinite(pathExtent) ? pathExtent / kArcResolution : 0.0;
}

WindowMap MapOfView(ViewSize fitted, const float rotation[4], double zoom, const double pan[3], const double centre[3],
                    int width, int height)
{
    WindowMap map;
    map.width = width;
    map.height = height;
    if (width <= 0 || height <= 0 || !(fitted.width > 0.0) || !std::isfinite(zoom * fitted.width)) return map;
    // The canvases' modelview: the turn, then the zoom with Z mirrored, then the pan less the
    // centre; the orthographic box of the fitted size spans the client area.
    float turn[16];
    tb_quat_matrix(turn, rotation);
    // Width alone sets the scale, so `fitted` must already have the client's proportions, as
    // AspectFit leaves it. A 400 pixel client over 200 units at zoom 2 gives 4 pixels per unit.
    const double pixelsPerUnit = width / fitted.width * zoom;
    const double mirror[3] = {1.0, 1.0, -1.0};
    map.x[3] = width / 2.0;
    map.y[3] = height / 2.0;
    for (int axis = 0; axis < 3; ++axis) {
        map.x[axis] = pixelsPerUnit * mirror[axis] * turn[4 * axis];
        map.y[axis] = pixelsPerUnit * mirror[axis] * turn[4 * axis + 1];
        map.x[3] += map.x[axis] * (pan[axis] - centre[axis]);
        map.y[3] += map.y[axis] * (pan[axis] - centre[axis]);
    }
    map.scale = std::fabs(pixelsPerUnit);
    // An overflowed offset is marked by scale 0, which IsNearWindow and IsWithinNearRegion both
    // refuse.
    if (!std::isfinite(map.x[3]) || !std::isfinite(map.y[3])) map.scale = 0.0;
    return map;
}

namespace {

// Whether the window point lies within `reach` pixels of the near region: a window's width and
// height about the window.
bool IsInNearRegion(const WindowMap& map, double x, double y, double reach)
{
    return x + reach >= -map.width && x - reach <= 2.0 * map.width && y + reach >= -map.height &&
           y - reach <= 2.0 * map.height;
}

}  // namespace

bool IsNearWindow(const WindowMap& map, const Circle& circle)
{
    if (!(map.scale > 0.0) || circle.normal_axis < 0 || circle.normal_axis > 2) return false;
    const double* c = circle.centre;
    const double x = map.x[0] * c[0] + map.x[1] * c[1] + map.x[2] * c[2] + map.x[3];
    const double y = map.y[0] * c[0] + map.y[1] * c[1] + map.y[2] * c[2] + map.y[3];
    // Quick rejection by a sphere around the centre that holds the whole circle, its rise
    // included; no turn can make its picture larger.
    if (!IsInNearRegion(map, x, y, std::hypot(circle.farthest, circle.rise / 2.0) * map.scale)) return false;
    // The circle's picture is an ellipse about the centre's, no nearer to it than the nearest
    // radius times the cosine between the circle's axis and the line of sight (the cross
    // product of the map's rows), less half the rise.
    const int u = (circle.normal_axis + 1) % 3;
    const int v = (circle.normal_axis + 2) % 3;
    // 1 when the circle is seen face on, 0 when edge on, where no hole remains.
    const double cosine = std::fabs(map.x[u] * map.y[v] - map.x[v] * map.y[u]) / (map.scale * map.scale);
    const double hole = (circle.nearest * cosine - std::fabs(circle.rise) / 2.0) * map.scale;
    if (!(hole > 0.0)) return true;
    double farthestCorner = 0.0;
    for (const double cornerX : {-double(map.width), 2.0 * map.width})
        for (const double cornerY : {-double(map.height), 2.0 * map.height})
            farthestCorner = std::max(farthestCorner, std::hypot(cornerX - x, cornerY - y));
    // If even the farthest corner lies inside the hole, the curve passes around the region unseen.
    // In a 400 x 400 window with the circle centred, the corners are about 849 pixels away, so a
    // hole of 1000 rejects it.
    return farthestCorner >= hole;
}

bool IsWithinNearRegion(const WindowMap& built, const WindowMap& now)
{
    if (!(built.scale > 0.0) || !(now.scale > 0.0)) return false;
    // The same turn: the rows of `now` are those of `built` scaled by the zoom between them.
    constexpr double kSameTurn = 1e-6;
    // Each corner is carried back through this ratio. With both views centred in 400 x 400
    // windows, a ratio of 0.5 puts the corners at -200 and 600, inside -400 to 800; 0.25 puts them
    // at -600 and 1000, outside.
    const double zoom = now.scale / built.scale;
    for (int axis = 0; axis < 3; ++axis)
        if (std::fabs(now.x[axis] - zoom * built.x[axis]) > kSameTurn * now.scale ||
            std::fabs(now.y[axis] - zoom * built.y[axis]) > kSameTurn * now.scale)
            return false;
    // Each corner of the window `now`, where `built` shows the same world.
    for (const double x : {0.0, double(now.width)})
        for (const double y : {0.0, double(now.height)})
            if (!IsInNearRegion(built, (x - now.x[3]) / zoom + built.x[3], (y - now.y[3]) / zoom + built.y[3], 0.0))
                return false;
    return true;
}

// The uneven band avoids rebuilding at every small zoom step: arcs built at 1 are kept while the
// wanted tolerance is from 0.5 to 4.
bool ArcsWantRebuilding(double built, double wanted)
{
    return built > 2.0 * wanted || built < wanted / 4.0;
}

ViewSize ExtentInView(const float minima[3], const float maxima[3], const float rotation[4])
{
    // The screen's x and y of each world axis, as the canvases turn the world (MapOfView).
    float turn[16];
    tb_quat_matrix(turn, rotation);
    double low[2] = {0, 0};
    double high[2] = {0, 0};
    for (int corner = 0; corner < 8; ++corner) {
        double screen[2] = {0, 0};
        for (int axis = 0; axis < 3; ++axis) {
            // Bit `axis` of the corner number picks the maximum, so corner 5 takes X and Z maxima
            // and the Y minimum. Measuring from the minima leaves the size unchanged.
            const double world = double((corner >> axis) & 1 ? maxima[axis] : minima[axis]) - minima[axis];
            for (int s = 0; s < 2; ++s) screen[s] += turn[4 * axis + s] * world;
        }
        for (int s = 0; s < 2; ++s) {
            low[s] = corner == 0 ? screen[s] : std::min(low[s], screen[s]);
            high[s] = corner == 0 ? screen[s] : std::max(high[s], screen[s]);
        }
    }
    return {high[0] - low[0], high[1] - low[1]};
}

ViewFrame FrameOfExtents(const ToolPathRenderData& render, const float rotation[4])
{
    ViewFrame frame{};
    for (int axis = 0; axis < 3; ++axis)
        frame.centre[axis] = (render.maxima[axis] - render.minima[axis]) * 0.5f + render.minima[axis];
    frame.extent = ExtentInView(render.minima, render.maxima, rotation);
    return frame;
}

double ZoomAfterDrag(double zoom, int dy)
{
    // The step is a share of the current zoom, so dragging feels alike at any scale: dy 10 takes
    // zoom 2 to 1.4.
    return zoom - dy * 0.03 * zoom;
}

double ZoomAfterWheel(double zoom, int rotation, int delta)
{
    const double sign = rotation > 0 ? 1.0 : -1.0;
    return zoom + sign * delta * 0.003 * zoom;
}

void ScreenToTrackball(int x, int y, int clientWidth, int clientHeight, float& tx, float& ty)
{
    const float halfWidth = clientWidth / 2.0f;
    const float halfHeight = clientHeight / 2.0f;
    // X is negated and Y is not: in a client 400 wide, x = 0 gives 1 and x = 400 gives -1, while y
    // = 0 gives -1. A client without size gives 0.
    tx = halfWidth > 0.0f ? -(x - halfWidth) / halfWidth : 0.0f;
    ty = halfHeight > 0.0f ? (y - halfHeight) / halfHeight : 0.0f;
}

int ParseGLVersion(const char* version)
{
    auto digit = [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; };
    // The tests run left to right and stop at the terminator, so a short string is not read past
    // its end.
    if (!version || !digit(version[0]) || version[1] != '.' || !digit(version[2])) return 0;
    // Major and minor combine so that versions compare as integers: "4.6" gives 4 * 256 + 6 =
    // 1030. Only one minor digit is read.
    return (version[0] - '0') * 256 + (version[2] - '0');
}

int HighlightCount(const ToolPathRenderData& render, double currentLine, double container)
{
    if (render.file_running || !render.program || !render.line_tables || !render.line_table_lengths) return 0;
    const int c = TruncateClamped(container);
    if (c < 0 || c >= render.line_table_count || !render.line_tables[c]) return 0;
    int line = TruncateClamped(currentLine);
    line = std::min(line, render.program->CountLines() - 1);
    line = std::min(line, render.line_table_lengths[c] - 1);
    if (line < 0) {
        if (render.line_table_lengths[c] <= 0) return 0;
        line = 0;
    }
    // Keeps a table entry from asking for more vertices than exist; the inner max keeps the upper
    // bound from falling below the lower, which std::clamp requires.
    return std::clamp(render.line_tables[c][line], 0, std::max(render.vertex_count, 0));
}

}  // namespace ToolPathView
