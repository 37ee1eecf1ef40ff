// The mill's arcs: centre from offsets or a radius in the three planes, swept angle and
// length, and the arc emitter.
#include "core/interp/MillInterpreter.h"

#include "core/interp/Canon.h"
#include "core/interp/CanonCodes.h"
#include "core/interp/InterpreterTrace.h"
#include "core/machine/ToolPathDisplayRecord.h"

#include <cmath>
#include <numbers>

namespace {

using F = GCodeBlock::Flag;

constexpr double kTwoPi = 2.0 * std::numbers::pi;

// Whether the plane's two scale factors have opposite signs (the arc runs the other way).
bool Mirrored(double f1, double f2)
{
    // Equal signs add up to the same magnitude, opposite ones partly cancel: 1 and -1 give 0
    // against 2. Two negative factors count as not mirrored, since together they are a half turn,
    // which keeps the arc's direction. A zero factor does not count either.
    return std::fabs(f1 + f2) != std::fabs(f1) + std::fabs(f2);
}

}  // namespace

// Checks the words first, then finds the end point, then picks one of three routes: the start of
// cutter compensation, an arc under compensation, or the plain arc in convert_arc2. The checks
// come before P(4001) is written, so a line rejected by them leaves the motion code as it was.
int MillInterpreter::convert_arc(int code, GCodeBlock& block, MachineState& state)
{
    INTERP_START(axis_word_conflict(block));
    const bool offsets = block.Has(F::I) || block.Has(F::J) || block.Has(F::K);
    INTERP_CHECK(!block.Has(F::R) && !offsets, kErrorRIJKWordsAllMissingForArc);
    INTERP_CHECK(block.Has(F::R) && offsets, kErrorMixedRadiusIjkFormatForArc);
    INTERP_START(feed_error(block, true));

    const int plane = TruncateClamped(P(4002));
    INTERP_CHECK(plane != 170 && plane != 180 && plane != 190, kErrorBugPlaneNotXyYzOrXz);
    if (offsets) {
        // The offset along the axis normal to the plane has no place in the arc's centre, so it is
        // refused rather than ignored.
        INTERP_CHECK(plane == 170 && block.Has(F::K), kErrorKWordGivenForArcInXyPlane);
        INTERP_CHECK(plane == 190 && block.Has(F::I), kErrorIWordGivenForArcInYzPlane);
        INTERP_CHECK(plane == 180 && block.Has(F::J), kErrorJWordGivenForArcInXzPlane);
        // The reader keeps I, J and K from earlier lines: a plane offset not given is 0.
        if (!block.Has(F::I)) block.i_number = 0.0;
        if (!block.Has(F::J)) block.j_number = 0.0;
        if (!block.Has(F::K)) block.k_number = 0.0;
    }

    double end[6];
    // The order is X, Y, Z and then the three rotary values; the indexes from plane_axes below
    // depend on it.
    find_ends(block, state, end[0], end[1], end[2], end[3], end[4], end[5]);
    P(4001) = code;

    if (compensation_on() && P(2034) != 0) {
        // The slots from 5157 are counted by axis. X belongs to both the XY and the XZ plane, so
        // its slot answers for them; the YZ plane has no X and asks the next slot.
        const bool first = P(plane == 190 ? 5158 : 5157) == kUnset;
        if (scan_mode()) {
            // A scan marks the first compensated arc and goes on as a plain arc. convert_arc2 then
            // fills the slots, so the following arc is no longer the first.
            if (first) canon->LookAhead().flags |= ToolPathDisplayRecord::kCutterComp;
        } else if (first) {
            INTERP_PASS(convert_arc_comp_start(code, block, state, end[0], end[1], end[2], end[3], end[4], end[5]));
            return 0;
        } else {
            INTERP_PASS(convert_arc_comp(code, block, state, end[0], end[1], end[2], end[3], end[4], end[5]));
            return 0;
        }
    } else if (plane == 170 && P(4017) == 160) {
        // As an else branch this is skipped for arcs that enter the compensation branch, also in a
        // scan.
        polar_to_cartesian(state, end[0], end[1]);
    }

    const PlaneAxes axes = plane_axes(plane);
    const double ijk[3] = {block.i_number, block.j_number, block.k_number};
    // Passes the current position as pointers in plane order, so convert_arc2 works the same in
    // all three planes and writes the new position straight back to the parameters. The offsets
    // are converted to default units here, a radius is converted there.
    INTERP_PASS(convert_arc2(code, block, state, &P(5021 + axes.first), &P(5021 + axes.second), &P(5021 + axes.axis),
                             end[axes.first], end[axes.second], end[axes.axis], end[3], end[4], end[5],
                             to_default_units(ijk[axes.first]), to_default_units(ijk[axes.second])));
    return 0;
}

// The pointers still hold the start point until the arc has been emitted: centre, inverse time
// rate and emitter run first, and the position moves to the end afterwards. A failure in the
// centre calculation therefore leaves the position unchanged.
int MillInterpreter::convert_arc2(int code, GCodeBlock& block, MachineState& state, double* current1,
                                  double* current2, double* current3, double end1, double end2, double end3, double a,
                                  double b, double c, double offset1, double offset2)
{
    double centre1 = 0.0, centre2 = 0.0;
    int turn = 0;
    if (block.Has(F::R))
        INTERP_PASS(arc_data_r(code, *current1, *current2, end1, end2, to_default_units(block.r_number), centre1,
                               centre2, turn));
    else
        INTERP_PASS(arc_data_ijk(code, *current1, *current2, end1, end2, offset1, offset2, centre1, centre2, turn, 0.0));
    if (P(4005) == 930)
        inverse_time_rate_arc(*current1, *current2, *current3, centre1, centre2, turn, end1, end2, end3, block, state);
    emit_arc(block, state, end1, end2, end3, centre1, centre2, a, b, c, turn);
    *current1 = end1;
    *current2 = end2;
    *current3 = end3;
    P(5024) = a, P(5025) = b, P(5026) = c;
    if (scan_mode() && compensation_on()) {
        const PlaneAxes axes = plane_axes(TruncateClamped(P(4002)));
        P(5157 + axes.first) = end1;
        P(5157 + axes.second) = end2;
    }
    return 0;
}

int MillInterpreter::arc_data_ijk(int code, double current1, double current2, double end1, double end2,
                                  double offset1, double offset2, double& centre1, double& centre2, int& turn, double)
{
    const PlaneAxes axes = plane_axes(TruncateClamped(P(4002)));
    const double f1 = machine_state->axis_scale[std::size_t(axes.first)];
    const double f2 = machine_state->axis_scale[std::size_t(axes.second)];
    // A mirrored plane turns the arc round, so 20 and 30 change places before the turn is taken
    // from the code.
    if (Mirrored(f1, f2)) code = code == 20 ? 30 : 20;
    double base1 = current1, base2 = current2;
    if (P(4004) == 901) plane_offsets(base1, base2);
    // The offset is scaled with its sign: from 10 with an offset of -5, a factor of 2 puts the
    // centre at 0 and a factor of -1 puts it at 15.
    centre1 = base1 + offset1 * f1;
    centre2 = base2 + offset2 * f2;
    INTERP_CHECK(std::hypot(centre1 - current1, centre2 - current2) == 0, kErrorZeroRadiusArc);
    INTERP_CHECK(std::hypot(centre1 - end1, centre2 - end2) == 0, kErrorZeroRadiusArc);
    turn = code == 20 ? -1 : 1;
    return 0;
}

int MillInterpreter::arc_data_r(int code, double current1, double current2, double end1, double end2, double radius,
                                double& centre1, double& centre2, int& turn)
{
    INTERP_CHECK(current1 == end1 && current2 == end2, kErrorCurrentPointSameAsEndPointOfArc);
    const int plane = TruncateClamped(P(4002));
    const PlaneAxes axes = plane_axes(plane);
    const double f1 = machine_state->axis_scale[std::size_t(axes.first)];
    const double f2 = machine_state->axis_scale[std::size_t(axes.second)];
    // Takes the magnitude of the factor because the sign of the radius carries a meaning of its
    // own: it selects the short or the long arc.
    radius *= std::fabs(f1);
    // A zero radius has no circle through two points.
    INTERP_CHECK(radius == 0, kErrorZeroRadiusArc);
    if (Mirrored(f1, f2)) code = code == 20 ? 30 : 20;
    const double abs_radius = std::fabs(radius);
    const double mid1 = (current1 + end1) / 2.0, mid2 = (current2 + end2) / 2.0;
    double half = std::hypot(end1 - current1, end2 - current2) / 2.0;
    // For a half circle, rounding can lift the ratio just above 1, where asin gives NaN. Setting
    // both lengths equal puts the centre on the middle of the chord.
    if (half / abs_radius > 0.999999999999) half = abs_radius;
    // Two circles of this radius pass through both points, and this selects the side of the chord
    // for the centre. From (0,0) to (8,0) in the XY plane with code 20, radius 5 gives (4,-3) and
    // the short arc, radius -5 gives (4,3) and the long one. The XZ plane swaps the sides because
    // its axis order runs the other way round.
    const bool clockwise_side = plane == 180 ? ((code == 20 && radius < 0) || (code == 30 && radius > 0))
                                             : ((code == 20 && radius > 0) || (code == 30 && radius < 0));
    const double direction =
        std::atan2(end2 - current2, end1 - current1) + (clockwise_side ? -1.0 : 1.0) * std::numbers::pi / 2.0;
    const double distance = std::cos(std::asin(half / abs_radius)) * abs_radius;
    centre1 = mid1 + distance * std::cos(direction);
    centre2 = mid2 + distance * std::sin(direction);
    turn = code == 20 ? -1 : 1;
    return 0;
}

int MillInterpreter::arc_data_comp_ijk(int code, int side, double tool_radius, double current1, double current2,
                                       double end1, double end2, double offset1, double offset2, double& centre1,
                                       double& centre2, int& turn, double tolerance)
{
    const PlaneAxes axes = plane_axes(TruncateClamped(P(4002)));
    const double f1 = machine_state->axis_scale[std::size_t(axes.first)];
    const double f2 = machine_state->axis_scale[std::size_t(axes.second)];
    double base1 = current1, base2 = current2;
    if (P(4004) == 901) plane_offsets(base1, base2);
    centre1 = base1 + offset1 * f1;
    centre2 = base2 + offset2 * f2;
    const double start_radius = std::hypot(offset1 * f1, offset2 * f2);
    // The tool runs inside the circle when it is left of a counterclockwise arc or right of a
    // clockwise one.
    const bool inside = (side == 410 && code == 30) || (side == 420 && code == 20);
    // The start is measured on the tool's path but the end on the contour, so the tool radius is
    // applied before comparing. An end 10 from the centre with a tool radius of 2 inside gives 8,
    // which the offset's length must match within the tolerance.
    const double end_radius = std::hypot(end1 - centre1, end2 - centre2) + (inside ? -tool_radius : tool_radius);
    INTERP_CHECK(std::fabs(start_radius - end_radius) > tolerance, kErrorRadiusToEndOfArcDiffersFromRadiusToStart);
    INTERP_CHECK(code != 20 && code != 30, kErrorBugCodeNotG2OrG3);
    turn = code == 20 ? -1 : 1;
    return 0;
}

// Finds the centre as the meeting point of two circles: comp_radius around the current point,
// where the tool already stands off the contour, and the given radius around the programmed end.
// The sign of the radius and the code choose between the two meeting points.
int MillInterpreter::arc_data_comp_r(int code, int side, double tool_radius, double current1, double current2,
                                     double end1, double end2, double radius, double& centre1, double& centre2,
                                     int& turn)
{
    const double abs_radius = std::fabs(radius);
    const bool inside = (side == 410 && code == 30) || (side == 420 && code == 20);
    INTERP_CHECK(inside && tool_radius >= abs_radius, kErrorToolRadiusNotLessThanArcRadiusWithComp);
    const double distance = std::hypot(end1 - current1, end2 - current2);
    INTERP_CHECK(distance == 0, kErrorCurrentPointSameAsEndPointOfArc);
    const bool left_turn = (code == 30 && radius > 0) || (code == 20 && radius < 0);
    const double chord = std::atan2(end2 - current2, end1 - current1);
    const double direction = chord + (left_turn ? 1.0 : -1.0) * std::numbers::pi / 2.0;
    const double comp_radius = inside ? abs_radius - tool_radius : abs_radius + tool_radius;
    INTERP_CHECK(distance > comp_radius + abs_radius, kErrorRadiusTooSmallToReachEndPoint);
    // Splits the way to the centre into a part along the chord and a part across it. With distance
    // 10, radius 10 and comp_radius 12, along is (100 + 144 - 100) / 20 = 7.2 and across is 9.6.
    const double along = (distance * distance + comp_radius * comp_radius - radius * radius) / (2.0 * distance);
    // Keeps the root below positive; it also refuses circles that just touch or lie one inside the
    // other.
    INTERP_CHECK(comp_radius * comp_radius <= along * along, kErrorBugInToolRadiusComp);
    const double across = std::sqrt(comp_radius * comp_radius - along * along);
    centre1 = current1 + along * std::cos(chord) + across * std::cos(direction);
    centre2 = current2 + along * std::sin(chord) + across * std::sin(direction);
    turn = code == 20 ? -1 : 1;
    return 0;
}

void MillInterpreter::arc_target(const GCodeBlock& block, double& end1, double& end2, double& centre1,
                                 double& centre2)
{
    const int group0 = block.g_modes[0];
    // The exempt cases keep their coordinates. Otherwise end and centre are rotated together,
    // because turning one without the other would change the arc's radius.
    if (scan_mode() || P(4002) != 170 || group0 == 100 || group0 == 530 || block.g_modes[16] != -1) return;
    rotate_xy(end1, end2);
    rotate_xy(centre1, centre2);
}

void MillInterpreter::queue_arc(double end1, double end2, double end3, double centre1, double centre2, double a,
                                double b, double c, int turn)
{
    const int system = TruncateClamped(P(4014)), tool = TruncateClamped(P(2032));
    // A scan leaves the current position alone, but its arc still goes to the canon. The array
    // puts the plane's values back into X, Y, Z order, while ArcFeed takes them in plane order.
    if (!scan_mode()) {
        double xyz[3];
        const PlaneAxes axes = plane_axes(TruncateClamped(P(4002)));
        xyz[axes.first] = end1;
        xyz[axes.second] = end2;
        xyz[axes.axis] = end3;
        set_current_position(xyz[0], xyz[1], xyz[2], a, b, c);
    }
    canon->ArcFeed(end1, end2, centre1, centre2, turn, end3, a, b, c, Canon::kAllAxes, system, tool);
}

int MillInterpreter::emit_arc(GCodeBlock& block, MachineState&, double end1, double end2, double end3,
                              double centre1, double centre2, double& a, double b, double c, int turn)
{
    // The rotation changes this method's own copies, so convert_arc2 stores the unrotated end as
    // the current position.
    arc_target(block, end1, end2, centre1, centre2);
    queue_arc(end1, end2, end3, centre1, centre2, a, b, c, turn);
    return 0;
}

// Gives the swept angle with its sign, positive for counterclockwise. A turn of 1 or -1 stays
// within one circle, and each further count adds a full one.
double MillInterpreter::find_turn(double start1, double start2, double centre1, double centre2, int turn,
                                  double end1, double end2)
{
    if (turn == 0) return 0.0;
    double a1 = std::atan2(start2 - centre2, start1 - centre1);
    double a2 = std::atan2(end2 - centre2, end1 - centre1);
    if (turn > 0) {
        // Equality is included so that an end equal to the start gives a full circle instead of 0.
        // From 90 degrees to 0 with turn 1, the end becomes 360 and the sweep 270.
        if (a1 >= a2) a2 += kTwoPi;
        return (turn - 1) * kTwoPi + (a2 - a1);
    }
    if (a2 >= a1) a1 += kTwoPi;
    return (turn + 1) * kTwoPi + (a2 - a1);
}

double MillInterpreter::find_arc_length(double start1, double start2, double start3, double centre1, double centre2,
                                        int turn, double end1, double end2, double end3)
{
    const double radius = std::hypot(start1 - centre1, start2 - centre2);
    // The turn counts about the plane's normal. The XZ plane's order, X then Z, goes round Y
    // the other way: measured with the turn as it stands, a G18 arc would take the length of
    // the arc that completes it to a circle.
    const int about_order = TruncateClamped(P(4002)) == 180 ? -turn : turn;
    const double theta = find_turn(start1, start2, centre1, centre2, about_order, end1, end2);
    // Without a move along the normal the length is the plain arc; otherwise the arc is unrolled
    // into one side of a right triangle, so an arc of 30 with a rise of 40 gives 50.
    if (start3 == end3) return std::fabs(theta) * radius;
    return std::hypot(theta * radius, end3 - start3);
}
