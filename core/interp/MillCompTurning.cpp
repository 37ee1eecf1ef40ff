// Steps of cutter compensation for turning that no block of a dialect reaches: a compensated
// arc's radius check and a first straight move to a tangent point, both in the XZ plane (X
// first), the warning that an arc cannot lead compensation in, and the nose offsets of the
// tool-tip orientations.
#include "core/interp/MillInterpreter.h"

#include "core/interp/Canon.h"
#include "core/interp/CanonHost.h"
#include "core/interp/CircleGeometry.h"
#include "core/interp/CutterCompCorners.h"
#include "core/interp/InterpreterTrace.h"

#include <cmath>

namespace {

// The nose offset of each tip orientation 1 to 8, in radii along the first and second axis.
struct NoseOffset {
    double first, second;
};
constexpr NoseOffset kNoseOffsets[8] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}, {0, -1}, {-1, 0}, {0, 1}, {1, 0}};

const NoseOffset* TipNoseOffset(int tip)
{
    return tip >= 1 && tip <= 8 ? &kNoseOffsets[tip - 1] : nullptr;
}

}  // namespace

int MillInterpreter::convert_arc_comp2(int code, GCodeBlock& block, MachineState&, double x, double y, double z,
                                       double, double, double)
{
    const PlaneAxes axes = plane_axes(kPlaneXZ);
    const pose_cart start{P(5157), P(5159), P(5158)};
    const pose_cart end{x, z, y};
    double centre1 = 0.0, centre2 = 0.0;
    int turn = 0;
    INTERP_PASS(comp_arc_centre(code, block, axes, start, end, centre1, centre2, turn));
    // Seen from the lathe's side of the plane these two run outside the arc.
    const int side = TruncateClamped(P(4007));
    const bool outside = (code == 30 && side == CompCorner::kLeft) || (code == 20 && side == CompCorner::kRight);
    INTERP_CHECK(!outside && std::hypot(end.x - centre1, end.y - centre2) <= P(2034),
                 kErrorToolRadiusNotLessThanArcRadiusWithComp);
    P(5157) = x;
    P(5159) = z;
    return 0;
}

int MillInterpreter::advanced_straight_comp1(int code, GCodeBlock& block, MachineState&, double x, double y,
                                             double z, double a, double b, double c)
{
    const int side = TruncateClamped(P(4007));
    INTERP_CHECK(side != CompCorner::kLeft && side != CompCorner::kRight, kErrorBugSideNotRightOrLeft);
    INTERP_CHECK(code != 0 && code != 10, kErrorBugCodeNotG0OrG1);
    // The tangent touches the circle where the radius to it stands at acos(r / d) from the line
    // to the current point: before it on the left, after it on the right. A current point
    // inside the circle (or on its centre) leaves the end on that line.
    const double radius = P(2034);
    const double dx = P(5021) - x, dz = P(5023) - z;
    const double ratio = radius / std::hypot(dx, dz);
    const double spread = ratio >= -1.0 && ratio <= 1.0 ? std::acos(ratio) : 0.0;
    const double angle = std::atan2(dz, dx) + (side == CompCorner::kLeft ? -spread : spread);
    const double to_x = x + radius * std::cos(angle), to_z = z + radius * std::sin(angle);
    const int system = TruncateClamped(P(4014)), tool = TruncateClamped(P(2032));
    const int mask = axis_word_mask(block);
    if (code == 0) canon->StraightTraverse(to_x, y, to_z, a, b, c, system, mask, tool);
    else canon->StraightFeed(to_x, y, to_z, a, b, c, system, mask, tool, Canon::kFeedKind);
    P(5157) = x, P(5158) = y, P(5159) = z;
    return 0;
}

int MillInterpreter::warn_no_arc_leadin()
{
    if (CanonHost* host = Host()) host->SetLastError(" No G41/G42 Arc Leadins ");
    return 0;
}

double MillInterpreter::nose_offset_first(int tip, double radius)
{
    const NoseOffset* offset = TipNoseOffset(tip);
    return offset ? offset->first * radius : 0.0;
}

double MillInterpreter::nose_offset_second(int tip, double radius)
{
    const NoseOffset* offset = TipNoseOffset(tip);
    return offset ? offset->second * radius : 0.0;
}
