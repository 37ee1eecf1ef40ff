// The knife's emitters: the mill's, with the blade turned along the path before each cut and,
// for a rapid, towards the next cut found by a look-ahead scan of the following lines.
#include "core/interp/tang/TangInterpreter.h"

#include "core/interp/Canon.h"
#include "core/machine/ToolPathDisplayRecord.h"
#include "core/platform/IntValue.h"

#include <cmath>
#include <numbers>

namespace {

constexpr double kDegreesPerRadian = 180.0 / std::numbers::pi;
// A rapid that travels more than this in X and Y turns the blade to the next cut; a feed that
// travels more than kFeedTravel turns it along itself.
constexpr double kRapidTravel = 0.001;
constexpr double kFeedTravel = 0.0001;
// Start and end tangents of an arc this close (degrees) make a full circle.
constexpr double kFullCircle = 0.001;

// The direction of travel (degrees, 0 to 360) of an arc about (cx, cy) where it passes (x, y).
double ArcTangent(double x, double y, double cx, double cy, bool counter_clockwise)
{
    const double angle = counter_clockwise ? std::atan2(x - cx, cy - y) : std::atan2(cx - x, y - cy);
    const double degrees = angle * kDegreesPerRadian;
    return degrees < 0 ? degrees + 360.0 : degrees;
}

}  // namespace

double TangInterpreter::program_zero_z()
{
    return P(2035) + P(4142) + P(5032) + P(5112) + P(5203);
}

int TangInterpreter::knife_turn(double& angle)
{
    const double zero = program_zero_z();
    if (!(P(5003) < zero)) return 0;
    rotary_nearest_angle(P(5024), angle, 1, angle);
    const int system = TruncateClamped(P(4014)), tool = TruncateClamped(P(2032));
    const double x = P(5001), y = P(5002), b = P(5005), c = P(5006);
    if (std::fabs(angle - P(5024)) > knife_turn_limit) {
        // Up out of the material with the blade as it is, turned there, and down again.
        const double above = zero + knife_lift;
        canon->StraightTraverse(x, y, above, P(5004), b, c, system, Canon::kAllAxes, tool);
        canon->StraightTraverse(x, y, above, angle, b, c, system, Canon::kAllAxes, tool);
    }
    canon->StraightTraverse(x, y, P(5003), angle, b, c, system, Canon::kAllAxes, tool);
    return 0;
}

bool TangInterpreter::knife_next_direction(double& angle)
{
    // A cycle block asks once for each hole: the answer is the same for the whole line.
    if (direction_cache.block == executed_blocks) {
        if (direction_cache.found) angle = direction_cache.angle;
        return true;
    }
    // The scan takes the interpreter's look-ahead record and compensation point for its own;
    // a compensated move in progress keeps them.
    const ToolPathDisplayRecord record = canon->LookAhead();
    const std::array<double, 3> comp_point = pending_comp_point;
    const bool found = look_ahead_found;
    look_ahead_found = false;
    scan_to_line(machine_state->line_number);
    const ToolPathDisplayRecord next = canon->LookAhead();
    direction_cache = {executed_blocks, look_ahead_found, angle};
    if (look_ahead_found) {
        const double x0 = look_ahead_start[0], y0 = look_ahead_start[1];
        direction_cache.angle = next.IsStraight() ? std::atan2(next.end[1] - y0, next.end[0] - x0) * kDegreesPerRadian
                                                  : ArcTangent(x0, y0, next.centre[0], next.centre[1],
                                                               next.IsCounterClockwise());
        angle = direction_cache.angle;
    }
    canon->LookAhead() = record;
    pending_comp_point = comp_point;
    look_ahead_found = found;
    return true;
}

bool TangInterpreter::rapid_travels(double x, double y)
{
    return std::hypot(x - P(5021), y - P(5022)) > kRapidTravel;
}

void TangInterpreter::orient_feed(bool rapid, double x, double y, double& a)
{
    if (rapid || !(P(5023) < program_zero_z())) return;
    const double dx = x - P(5001), dy = y - P(5002);
    if (std::hypot(dx, dy) <= kFeedTravel) return;  // a plunge keeps the blade as it is
    double angle = std::atan2(dy, dx) * kDegreesPerRadian;
    knife_turn(angle);
    a = angle;
}

int TangInterpreter::emit_straight(GCodeBlock& block, MachineState& state, bool rapid, double x, double y, double z,
                                   double& a, double b, double c, int kind)
{
    if (scan_mode()) return MillInterpreter::emit_straight(block, state, rapid, x, y, z, a, b, c, kind);
    if (rapid && rapid_travels(x, y)) {
        // On the way, the blade turns (without lifting) to the coming cut.
        double angle = a;
        knife_next_direction(angle);
        rotary_nearest_angle(P(5024), angle, 1, a);
    }
    int system = 0, tool = 0;
    straight_target(block, x, y, system, tool);
    orient_feed(rapid, x, y, a);
    queue_straight(rapid, x, y, z, a, b, c, system, tool, kind);
    return 0;
}

int TangInterpreter::emit_cycle_move(bool rapid, double x, double y, double z, double& a, double b, double c,
                                     int kind)
{
    if (scan_mode() || P(4002) != 170) return MillInterpreter::emit_cycle_move(rapid, x, y, z, a, b, c, kind);
    if (rapid && rapid_travels(x, y)) {
        // Between holes below program zero Z the blade may be lifted to turn before the rapid.
        double angle = a;
        knife_next_direction(angle);
        knife_turn(angle);
        a = angle;
    }
    rotate_xy(x, y);
    orient_feed(rapid, x, y, a);
    queue_straight(rapid, x, y, z, a, b, c, TruncateClamped(P(4014)), TruncateClamped(P(2032)), kind);
    return 0;
}

int TangInterpreter::emit_arc(GCodeBlock& block, MachineState& state, double end1, double end2, double end3,
                              double centre1, double centre2, double& a, double b, double c, int turn)
{
    if (scan_mode() || P(4002) != 170)
        return MillInterpreter::emit_arc(block, state, end1, end2, end3, centre1, centre2, a, b, c, turn);
    arc_target(block, end1, end2, centre1, centre2);
    if (P(5023) < program_zero_z()) {
        // The blade starts along the arc's start tangent and turns with the arc to its end
        // tangent, the same way round as the arc.
        const bool counter_clockwise = turn > 0;
        double start = ArcTangent(P(5001), P(5002), centre1, centre2, counter_clockwise);
        const double end = ArcTangent(end1, end2, centre1, centre2, counter_clockwise);
        const double apart = std::fabs(start - end);
        const bool full_circle = std::min(apart, 360.0 - apart) < kFullCircle;
        knife_turn(start);
        if (full_circle) {
            a = counter_clockwise ? start + 360.0 : start - 360.0;
        } else {
            double to = std::floor(start / 360.0) * 360.0 + end;
            if (counter_clockwise && start > to) to += 360.0;
            if (!counter_clockwise && to > start) to -= 360.0;
            a = to;
        }
    }
    queue_arc(end1, end2, end3, centre1, centre2, a, b, c, turn);
    return 0;
}
