// Cutter radius compensation of the mill: G40, G41 and G42 and the compensated straight moves
// and arcs. A compensated move looks ahead to the next move of the program; a corner solver
// offsets both by the compensation radius and joins them; the move is queued to its compensated
// end, followed by the join of an outside corner.
#include "core/interp/MillInterpreter.h"

#include "core/interp/Canon.h"
#include "core/interp/CutterCompCorners.h"
#include "core/interp/InterpreterTrace.h"
#include "core/machine/ToolPathDisplayRecord.h"

#include <algorithm>
#include <cmath>

namespace {

using F = GCodeBlock::Flag;
using Record = ToolPathDisplayRecord;

constexpr int kSideLeft = CompCorner::kLeft;
constexpr int kSideRight = CompCorner::kRight;
// A move no longer than this in the plane runs along the axis only.
constexpr double kAxisOnly = 1e-8;
// How far an inside arc may be smaller than the tool before it gouges.
constexpr double kGougeTolerance = 0.00001;
constexpr double kArcRadiusMargin = 0.0000001;
// How far the start and end radii of a compensated arc may differ, in inches and millimetres.
constexpr double kInchArcTolerance = 0.5;
constexpr double kArcTolerance = 12.5;
// A full circle whose compensated end lies this near the tool closes on it.
constexpr double kCircleClosure = 0.0001;

// Whether b lies on a in the plane within the single precision of the look-ahead record.
bool SamePlanePoint(pose_cart a, pose_cart b)
{
    const double size = std::max({1.0, std::fabs(a.x), std::fabs(a.y)});
    return std::hypot(a.x - b.x, a.y - b.y) <= 1e-6 * size;
}

pose_cart ToPlane(const PlaneAxes& axes, const double (&xyz)[3])
{
    return {xyz[axes.first], xyz[axes.second], xyz[axes.axis]};
}

void FromPlane(const PlaneAxes& axes, pose_cart point, double (&xyz)[3])
{
    xyz[axes.first] = point.x;
    xyz[axes.second] = point.y;
    xyz[axes.axis] = point.z;
}

// A tool number from a word or parameter, truncated; -1 for a value no tool can have.
int ToolIndex(double value)
{
    return std::fabs(value) < 1e6 ? int(value) : -1;
}

}  // namespace

int MillInterpreter::convert_cutter_compensation(int code, GCodeBlock& block, MachineState& state)
{
    INTERP_CHECK(code != 400 && code != 410 && code != 420, kErrorBugCodeNotG40G41OrG42);
    if (scan_mode()) {
        // The scan only notes whether compensation is on at the next move.
        auto& flags = canon->LookAhead().flags;
        if (code == 400) {
            flags &= std::uint8_t(~Record::kCutterComp);
            return 0;
        }
        flags |= Record::kCutterComp;
    }
    if (code == 400) return comp_off(state);
    state.comp_used = true;
    INTERP_PASS(comp_on(code, block, state));
    return 0;
}

int MillInterpreter::comp_off(MachineState& state)
{
    P(2034) = 0;
    P(2028) = 0;
    P(4007) = 400;
    for (int n = 5157; n <= 5159; ++n) P(n) = kUnset;
    state.comp_exit_pending = true;
    return 0;
}

int MillInterpreter::comp_on(int side, GCodeBlock& block, MachineState& state)
{
    int index = ToolIndex(block.Has(F::D) ? block.d_number : P(2028));
    if (index <= 0) index = ToolIndex(P(2029));
    double radius = 0.0;
    if (block.Has(F::P)) {
        radius = block.p_number;
        write_parameter(2027, radius);
    } else {
        double wear = 0.0;
        get_tool_value(7, index, radius);
        get_tool_value(8, index, wear);
        radius += wear;
    }
    if (radius < 0) {
        radius = -radius;
        side = side == kSideRight ? kSideLeft : kSideRight;
        P(2017) = side;
    }
    for (int n = 5157; n <= 5159; ++n) P(n) = kUnset;
    P(2028) = index;
    P(4007) = side;
    P(2034) = radius;
    state.comp_point = {P(5021), P(5022), P(5023)};
    return 0;
}

int MillInterpreter::advanced_straight_comp(int code, GCodeBlock& block, MachineState& state, double x, double y,
                                            double z, double& a, double b, double c)
{
    INTERP_CHECK(comp_rules.refuse_still_lead_in && x == P(5021) && y == P(5022) && z == P(5023) && P(2034) != 0,
                 kErrorSpindleNotTurningCounterclockwiseInG74);
    INTERP_START(comp_straight(code, block, state, comp_plane_point(5021), {x, y, z}, a, b, c, true));
    return 0;
}

int MillInterpreter::convert_straight_comp2(int code, GCodeBlock& block, MachineState& state, double x, double y,
                                            double z, double& a, double b, double c)
{
    pose_cart start = comp_plane_point(5157);
    start.z = P(5021 + plane_axes(TruncateClamped(P(4002))).axis);
    INTERP_START(comp_straight(code, block, state, start, {x, y, z}, a, b, c, false));
    return 0;
}

int MillInterpreter::comp_straight(int code, GCodeBlock& block, MachineState& state, const pose_cart& start,
                                   const std::array<double, 3>& programmed, double& a, double b, double c, bool first)
{
    const PlaneAxes axes = plane_axes(TruncateClamped(P(4002)));
    const pose_cart end = ToPlane(axes, {programmed[0], programmed[1], programmed[2]});
    if (first) comp_tool.reset();
    if (std::hypot(end.x - start.x, end.y - start.y) <= kAxisOnly) {
        // Along the axis only: the tool moves there where it stands in the plane, which an
        // inside corner before it leaves short of the next move's offset start.
        for (int i = 0; i < 3; ++i) P(5157 + i) = programmed[std::size_t(i)];
        P(5021 + axes.axis) = end.z;
        state.comp_point = {P(5021), P(5022), P(5023)};
        double to[3] = {P(5021), P(5022), P(5023)};
        if (comp_tool) FromPlane(axes, {comp_tool->x, comp_tool->y, end.z}, to);
        emit_straight(block, state, false, to[0], to[1], to[2], a, b, c, Canon::kFeedKind);
        return 0;
    }
    // Only a later move in the plane leaves its end pending: a move along the axis alone keeps
    // the tool's compensated position for the line after it.
    if (!first) pending_comp_point = programmed;

    CompCorner corner;
    corner.start = start;
    corner.centre = {0, 0, start.z};
    corner.end = corner.corner = end;
    corner.radius = P(2034);
    corner.side = comp_side();
    corner.tool = comp_tool;
    bool comp_on_next = false;
    if (const int error = comp_next_move(corner, comp_on_next); error != 0) return error;
    // The lead-in is solved by the default solver, where the dialect closes corners with arcs.
    corner.end_mode = first ? CompCorner::kFirstMove : comp_on_next ? CompCorner::kOrdinary : CompCorner::kLastMove;
    const bool default_solver = comp_rules.corner_arcs && (first || P(4018) != 402);
    comp_corner_solve(corner, default_solver);
    if (corner.error != 0) return corner.error;
    if (code != 0 && code != 10) return kErrorBugCodeNotG0OrG1;

    double to[3];
    FromPlane(axes, {corner.end.x, corner.end.y, end.z}, to);
    if (code == 10 && P(4005) == 930) inverse_time_rate_straight(to[0], to[1], to[2], a, b, c, block, state);
    for (int i = 0; i < 3; ++i) P(5157 + i) = programmed[std::size_t(i)];
    comp_store_plane_point(5021, {corner.corner.x, corner.corner.y, end.z});
    state.comp_point = {P(5021), P(5022), P(5023)};
    emit_straight(block, state, code == 0, to[0], to[1], to[2], a, b, c, Canon::kFeedKind);
    if (corner.corner_arc) comp_close_corner(block, state, corner, end, default_solver, a, b, c);
    comp_tool = corner.corner_arc ? corner.corner : corner.end;
    return 0;
}

int MillInterpreter::convert_arc_comp(int code, GCodeBlock& block, MachineState& state, double x, double y, double z,
                                      double a, double b, double c)
{
    const int plane = TruncateClamped(P(4002));
    const PlaneAxes axes = plane_axes(plane);
    const pose_cart start = comp_plane_point(5157);
    const pose_cart end = ToPlane(axes, {x, y, z});
    const bool full_circle = start.x == end.x && start.y == end.y;
    if (!full_circle) pending_comp_point = {x, y, z};
    double centre1 = 0.0, centre2 = 0.0;
    int turn = 0;
    INTERP_PASS(comp_arc_centre(code, block, axes, start, end, centre1, centre2, turn));

    // An arc on whose inner side the tool runs shrinks by the radius; one smaller than the tool
    // gouges, one as small as the tool runs with the radius just inside it.
    const int side = comp_side();
    double radius = P(2034);
    const bool inner = (side == kSideRight && turn != 1) || (side != kSideRight && turn == 1);
    const double arc_radius = std::hypot(end.x - centre1, end.y - centre2);
    const double offset_radius = arc_radius + (inner ? -radius : radius);
    INTERP_CHECK(offset_radius < -kGougeTolerance, kErrorCutterGougingWithCutterRadiusComp);
    if (offset_radius <= 0) radius = arc_radius - kArcRadiusMargin;

    CompCorner corner;
    corner.start = start;
    corner.centre = {centre1, centre2, end.z};
    corner.end = corner.corner = end;
    corner.straight = false;
    corner.turn = plane == kPlaneXZ ? -turn : turn;
    corner.radius = radius;
    corner.side = side;
    corner.tool = comp_tool;
    bool comp_on_next = false;
    INTERP_START(comp_next_move(corner, comp_on_next));
    corner.end_mode = comp_on_next ? CompCorner::kOrdinary : CompCorner::kLastMove;
    const bool default_solver = comp_rules.corner_arcs && P(4018) != 402;
    comp_corner_solve(corner, default_solver);
    INTERP_CHECK(corner.error != 0, corner.error);

    // A full circle ends where the tool starts it.
    const pose_cart tool = comp_plane_point(5021);
    pose_cart to{corner.end.x, corner.end.y, end.z};
    if (full_circle && std::hypot(to.x - tool.x, to.y - tool.y) < kCircleClosure) to.x = tool.x, to.y = tool.y;
    if (P(4005) == 930)
        inverse_time_rate_arc(tool.x, tool.y, tool.z, centre1, centre2, turn, to.x, to.y, to.z, block, state);
    emit_arc(block, state, to.x, to.y, to.z, centre1, centre2, a, b, c, turn);
    if (corner.corner_arc) comp_close_corner(block, state, corner, end, default_solver, a, b, c);
    comp_tool = corner.corner_arc ? corner.corner : to;

    comp_store_plane_point(5021, to);
    P(5024) = a, P(5025) = b, P(5026) = c;
    P(5157) = x, P(5158) = y, P(5159) = z;
    state.comp_point = {P(5021), P(5022), P(5023)};
    return 0;
}

int MillInterpreter::comp_arc_centre(int code, const GCodeBlock& block, const PlaneAxes& axes, const pose_cart& start,
                                     const pose_cart& end, double& centre1, double& centre2, int& turn)
{
    if (block.Has(F::R))
        return arc_data_r(code, start.x, start.y, end.x, end.y, to_default_units(block.r_number), centre1, centre2,
                          turn);
    const pose_cart offsets = ToPlane(axes, {block.i_number, block.j_number, block.k_number});
    return arc_data_ijk(code, start.x, start.y, end.x, end.y, to_default_units(offsets.x), to_default_units(offsets.y),
                        centre1, centre2, turn, P(4006) == 200 ? kInchArcTolerance : kArcTolerance);
}

int MillInterpreter::convert_arc_comp_start(int, GCodeBlock&, MachineState&, double, double, double, double, double,
                                            double)
{
    INTERP_ERROR(kErrorCompStartedWithArcInfeedError);
}

bool MillInterpreter::comp_look_ahead(pose_cart& centre, pose_cart& end, bool& straight, int& turn, bool& comp_on)
{
    scan_to_line(machine_state->line_number);
    const Record& record = canon->LookAhead();
    end = {record.end[0], record.end[1], record.end[2]};
    centre = {record.centre[0], record.centre[1], record.centre[2]};
    straight = record.IsStraight();
    turn = record.IsCounterClockwise() ? 1 : -1;
    comp_on = (record.flags & Record::kCutterComp) != 0;
    return true;
}

int MillInterpreter::comp_next_move(CompCorner& corner, bool& comp_on_next)
{
    const PlaneAxes axes = plane_axes(TruncateClamped(P(4002)));
    // Without a source line to scan, the look-ahead finds nothing: a straight move that stays
    // at the corner with compensation on.
    Record& record = canon->LookAhead();
    record.flags = Record::kStraight | Record::kCutterComp;
    double corner_xyz[3];
    FromPlane(axes, corner.corner, corner_xyz);
    for (int i = 0; i < 3; ++i) record.end[i] = float(corner_xyz[i]);

    pose_cart centre, end;
    comp_look_ahead(centre, end, corner.next_straight, corner.next_turn, comp_on_next);
    if (!look_ahead_found && !comp_on_next) {
        // G40 and then the program's end, without a move to lead out: the compensation ends
        // at the move's own offset end, as if the move ran on.
        corner.next_straight = true;
        end = {corner_xyz[0], corner_xyz[1], corner_xyz[2]};
        comp_on_next = true;
    }
    if (!corner.next_straight && !comp_on_next) return kErrorCompStartedWithArcInfeedError;
    corner.next_end = ToPlane(axes, {end.x, end.y, end.z});
    corner.next_centre = ToPlane(axes, {centre.x, centre.y, centre.z});
    if (TruncateClamped(P(4002)) == kPlaneXZ) corner.next_turn = -corner.next_turn;
    // A next move that does not leave the corner in the plane (a move along the axis, or none)
    // lets the current move run on: it ends at its own offset end.
    if (corner.next_straight && SamePlanePoint(corner.corner, corner.next_end)) {
        const pose_cart on = comp_travel_direction(corner.start, corner.centre, corner.end, corner.straight,
                                                   corner.turn, true);
        corner.next_end = {corner.corner.x + on.x, corner.corner.y + on.y, corner.corner.z};
    }
    return 0;
}

void MillInterpreter::comp_close_corner(GCodeBlock& block, MachineState& state, const CompCorner& corner,
                                        const pose_cart& programmed_end, bool default_solver, double& a, double b,
                                        double c)
{
    const double axis = programmed_end.z;
    if (default_solver) {
        // Round the programmed corner: clockwise on the left of the path, counter-clockwise on
        // the right (the other way in the mirrored XZ plane order).
        const bool xz = TruncateClamped(P(4002)) == kPlaneXZ;
        const int turn = (corner.side != kSideLeft) != xz ? 1 : -1;
        emit_arc(block, state, corner.corner.x, corner.corner.y, axis, programmed_end.x, programmed_end.y, a, b, c,
                 turn);
        return;
    }
    // G40.2 closes the corner squarely: on along the current move by the radius, to the radius
    // before the next move's compensated start along its start direction, and to that start.
    const pose_cart out =
        comp_travel_direction(corner.start, corner.centre, corner.end, corner.straight, corner.turn, true);
    const pose_cart in = comp_travel_direction(corner.corner, corner.next_centre, corner.next_end,
                                               corner.next_straight, corner.next_turn, false);
    const double r = corner.radius;
    const pose_cart points[3] = {{corner.end.x + r * out.x, corner.end.y + r * out.y, axis},
                                 {corner.corner.x - r * in.x, corner.corner.y - r * in.y, axis},
                                 {corner.corner.x, corner.corner.y, axis}};
    const PlaneAxes axes = plane_axes(TruncateClamped(P(4002)));
    for (const pose_cart& point : points) {
        double to[3];
        FromPlane(axes, point, to);
        emit_straight(block, state, false, to[0], to[1], to[2], a, b, c, Canon::kFeedKind);
    }
}

int MillInterpreter::comp_side() const
{
    const int side = TruncateClamped(machine_state->parameters[4007]);
    if (!comp_rules.sides_exchanged) return side;
    return side == kSideRight ? kSideLeft : kSideRight;
}

pose_cart MillInterpreter::comp_plane_point(int first) const
{
    const ParameterBlock& p = machine_state->parameters;
    const PlaneAxes axes = plane_axes(TruncateClamped(p[4002]));
    return {p[first + axes.first], p[first + axes.second], p[first + axes.axis]};
}

void MillInterpreter::comp_store_plane_point(int first, const pose_cart& point)
{
    const PlaneAxes axes = plane_axes(TruncateClamped(P(4002)));
    P(first + axes.first) = point.x;
    P(first + axes.second) = point.y;
    P(first + axes.axis) = point.z;
}
