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

bool IsPreset(int preset)
{
    return preset >= kTop && preset <= kHome;
}

void MillPreset(Preset preset, float q[4])
{
    switch (preset) {
    case kTop:
    case kHome: Rotation(1, 0, 0, 0.0f, q); break;
    case kBottom: Rotation(1, 0, 0, 3.14159f, q); break;
    case kYPlus90: Rotation(0, 1, 0, 1.570795f, q); break;
    case kYMinus90: Rotation(0, 1, 0, -1.570795f, q); break;
    case kIsometric: {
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
        Rotation(1, 0, 0, -0.7853f, step);
        Compose(step, home, tilted);
        Rotation(0, 1, 0, -0.63f, step);
        Compose(tilted, step, q);
        break;
    }
    }
}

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

double PixelSize(ViewSize extent, int clientWidth, int clientHeight, double zoom)
{
    if (clientWidth <= 0 || clientHeight <= 0 || zoom == 0.0 || !std::isfinite(zoom)) return 0.0;
    const double size = AspectFit(extent, clientWidth, clientHeight).width / clientWidth / std::fabs(zoom);
    return std::isfinite(size) ? size : 0.0;
}

double ArcTolerance(double pathExtent, double pixel)
{
    // The finest tolerance; it was the only one before the view set it.
    constexpr double kArcResolution = 20000.0;
    const double finest = std::isfinite(pathExtent) ? pathExtent / kArcResolution : 0.0;
    return pixel > 0.0 ? std::max(finest, pixel / 2.0) : finest;
}

bool ArcsWantRebuilding(double built, double wanted)
{
    return built > 2.0 * wanted || built < wanted / 4.0;
}

ViewFrame FrameOfExtents(const ToolPathRenderData& render, int upAxis)
{
    ViewFrame frame{};
    for (int axis = 0; axis < 3; ++axis)
        frame.centre[axis] = (render.maxima[axis] - render.minima[axis]) * 0.5f + render.minima[axis];
    frame.extent.width = render.maxima[0] - render.minima[0];
    frame.extent.height = render.maxima[upAxis] - render.minima[upAxis];
    return frame;
}

double ZoomAfterDrag(double zoom, int dy)
{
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
    tx = halfWidth > 0.0f ? -(x - halfWidth) / halfWidth : 0.0f;
    ty = halfHeight > 0.0f ? (y - halfHeight) / halfHeight : 0.0f;
}

int ParseGLVersion(const char* version)
{
    auto digit = [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; };
    if (!version || !digit(version[0]) || version[1] != '.' || !digit(version[2])) return 0;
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
    return std::clamp(render.line_tables[c][line], 0, std::max(render.vertex_count, 0));
}

}  // namespace ToolPathView
