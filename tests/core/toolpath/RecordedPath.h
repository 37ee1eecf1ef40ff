#pragma once
// Test helpers for the toolpath recorder: motions handed over as the canonical runner hands
// them, and display records built directly for the vertex-array builder.
#include "core/toolpath/ToolPath.h"
#include "core/machine/ToolPathDisplayRecord.h"

#include <array>

namespace recorded {

constexpr int kAllAxes = 63;

// Starts a generation as the worker does: the next motion begins a new display file.
inline void StartGeneration(ToolPath& path)
{
    path.BeginGeneration();
}

inline void Straight(ToolPath& path, std::array<double, 4> end, bool rapid = false, int toolOffset = 0,
                     int axisMask = kAllAxes)
{
    path.AppendSegment(1, end[0], end[1], end[2], end[3], 0, 0, 0, 0, 0, 0, 0, 0, 0, rapid ? 1 : 0, 1, axisMask,
                       toolOffset);
}

// An arc in the XY plane.
inline void ArcXY(ToolPath& path, std::array<double, 3> end, std::array<double, 2> centre, int turns)
{
    path.AppendSegment(0, end[0], end[1], end[2], 0, 0, 0, centre[0], centre[1], end[2], 0, 0, 1, turns, 0, 1,
                       kAllAxes, 0);
}

// Display records made directly.
inline ToolPathDisplayRecord Line(float x, float y, float z, float a = 0.0f, int line = 0, bool rapid = false)
{
    ToolPathDisplayRecord r{};
    r.flags = ToolPathDisplayRecord::kStraight | (rapid ? ToolPathDisplayRecord::kRapid : 0);
    r.SetAxisMask(kAllAxes);
    r.end[0] = x;
    r.end[1] = y;
    r.end[2] = z;
    r.end[3] = a;
    r.source_line = line;
    return r;
}

inline ToolPathDisplayRecord Rapid(float x, float y, float z, int line = 0)
{
    return Line(x, y, z, 0.0f, line, true);
}

// An arc about the normal (0, 0, 1), (0, 1, 0) or (1, 0, 0).
inline ToolPathDisplayRecord Arc(std::array<float, 3> end, std::array<float, 3> centre, bool counterClockwise,
                                 std::array<float, 3> normal = {0, 0, 1}, int line = 0)
{
    ToolPathDisplayRecord r{};
    r.flags = counterClockwise ? ToolPathDisplayRecord::kCounterClockwise : 0;
    r.SetAxisMask(kAllAxes);
    for (int i = 0; i < 3; ++i) {
        r.end[i] = end[i];
        r.centre[i] = centre[i];
        r.normal[i] = normal[i];
    }
    r.source_line = line;
    return r;
}

}  // namespace recorded
