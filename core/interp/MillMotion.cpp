// The mill's motion: dispatch of the motion codes, end points, straight and threading moves,
// inverse-time feeds and the emitters that hand moves to the canon.
#include "core/interp/MillInterpreter.h"

#include "core/interp/Canon.h"
#include "core/interp/InterpreterTrace.h"

#include <algorithm>
#include <cmath>

namespace {

using F = GCodeBlock::Flag;

bool HasAny(const GCodeBlock& block, std::initializer_list<F> flags)
{
    return std::any_of(flags.begin(), flags.end(), [&](F flag) { return block.Has(flag); });
}

}  // namespace

bool MillInterpreter::is_cycle_code(int code)
{
    // Codes 800 to 802 are left out, because convert_motion runs them without the CycleCancel that
    // follows the cycles listed here.
    switch (code) {
    case 730: case 740: case 760: case 810: case 820: case 830: case 840: case 842: case 843: case 850:
    case 860: case 870: case 880: case 890:
        return true;
    default:
        return false;
    }
}

bool MillInterpreter::makes_straight_move(const GCodeBlock& block) const
{
    // U, V and W count as well, because find_ends reads them as words for the A, B and C axes.
    return HasAny(block, {F::X, F::Y, F::Z, F::A, F::B, F::C, F::U, F::V, F::W});
}

void rotate_point_2d(double x, double y, double angle, double& out_x, double& out_y)
{
    // The angle is in radians and a positive one turns counter-clockwise: (1, 0) turned by 90
    // degrees gives (0, 1). The point comes in as copies, so a caller may receive the result in
    // the variables it was computed from.
    const double c = std::cos(angle), s = std::sin(angle);
    out_x = x * c - y * s;
    out_y = x * s + y * c;
}

int MillInterpreter::convert_motion(int code, GCodeBlock& block, MachineState& state)
{
    if (is_cycle_code(code)) {
        INTERP_PASS(convert_cycle(code, block, state, 0));
        canon->CycleCancel();
        return 0;
    }
    switch (code) {
    case 0: case 10:
        state.default_motion = code;
        // Without an axis word the code just becomes the motion mode. With one, convert_straight
        // stores #4001 itself after its first checks, so a move they refuse leaves that parameter
        // unchanged.
        if (makes_straight_move(block)) INTERP_PASS(convert_straight(code, block, state));
        else P(4001) = code;
        return 0;
    case 20: case 30:
        if (HasAny(block, {F::I, F::J, F::K, F::R})) INTERP_PASS(convert_arc(code, block, state));
        else P(4001) = code;
        return 0;
    case 60:
        INTERP_CHECK(!block.Has(F::Z) || HasAny(block, {F::X, F::Y, F::A, F::B, F::C}), kErrorBugUnknownMotionCode);
        canon->Queue551(block.z_number);
        return 0;
    case 120: case 130:
        INTERP_PASS(convert_circle_pocket(code, block, state));
        return 0;
    case 310: case 311: case 312: case 313:
        INTERP_PASS(convert_probe(block, state));
        return 0;
    case 320:
        INTERP_PASS(convert_thread(code, block, state));
        return 0;
    case 670:
        return 0;
    case 800: case 801: case 802:
        INTERP_PASS(convert_cycle(code, block, state, 0));
        return 0;
    default:
        INTERP_ERROR(kErrorBugUnknownMotionCode);
    }
}

int MillInterpreter::rotary_nearest_angle(double current, double target, int, double& out)
{
    // The whole turns that bring the target nearest; the division may round a half turn
    // either way, so the result is put back within a half turn, a tie on the positive side.
    out = target + 360.0 * std::round((current - target) / 360.0);
    // Seen from 0, a target of 180 is rounded to -180, and the second test brings it back to 180.
    // An ordinary case needs neither test: from 350, a target of 10 becomes 370.
    if (out - current > 180.0) out -= 360.0;
    else if (out - current <= -180.0) out += 360.0;
    return 0;
}

int MillInterpreter::find_ends(GCodeBlock& block, MachineState& state, double& x, double& y, double& z, double& a,
                               double& b, double& c)
{
    // Read for every move: the held parameters through one look-up each run.
    ParameterBlock& parameters = machine_state->parameters;
    // This points into the parameters themselves, so taking up a pending point below changes #5021
    // to #5023 before the end is worked out.
    double* const position = parameters.HeldRun<5021, 6>();  // #5021 to #5026
    const double* const programPoint = parameters.HeldRun<5157, 3>();
    const bool comp = compensation_on();
    // Under cutter compensation the tool stands beside the programmed path. Once a program point
    // is held in #5157 to #5159, a missing X or Y word must take its value from there and not from
    // the tool position.
    const bool programmed = comp && (programPoint[0] != kUnset || programPoint[1] != kUnset);
    const double* const point = programmed ? programPoint : position;  // the program point in use
    const bool incremental = parameters.Held<4003>() == 910;
    const double rotary_word[3] = {block.a_number, block.b_number, block.c_number};
    const double extra_word[3] = {block.u_number, block.v_number, block.w_number};
    const F rotary_flag[3] = {F::A, F::B, F::C};
    const F extra_flag[3] = {F::U, F::V, F::W};
    double* rotary_out[3] = {&a, &b, &c};

    // G53 words are machine coordinates: no offset is added, G91 is ignored, and a pending
    // compensation point stays pending.
    if (block.g_modes[0] == 530) {
        x = block.Has(F::X) ? to_default_units(block.x_number) : position[0];
        y = block.Has(F::Y) ? to_default_units(block.y_number) : position[1];
        z = block.Has(F::Z) ? to_default_units(block.z_number) : position[2];
        for (int i = 0; i < 3; ++i) {
            *rotary_out[i] = block.Has(extra_flag[i])    ? to_default_units(extra_word[i])
                             : block.Has(rotary_flag[i]) ? rotary_word[i]
                                                         : position[3 + i];
        }
        return 0;
    }

    auto& pending = pending_comp_point;
    const bool has_pending = comp && pending[0] != kUnset;
    if (!incremental) {
        // A pending compensation point is used once: the axes without a word take it over as their
        // position, then it is cleared. A block with rotary words alone leaves it pending.
        if (has_pending && HasAny(block, {F::X, F::Y, F::Z})) {
            const F flags[3] = {F::X, F::Y, F::Z};
            for (int i = 0; i < 3; ++i)
                if (!block.Has(flags[i])) position[i] = pending[std::size_t(i)];
            pending.fill(kUnset);
        }
        double o[6];
        get_current_offsets(o[0], o[1], o[2], o[3], o[4], o[5]);
        x = block.Has(F::X) ? to_default_units(block.x_number) + o[0] : point[0];
        y = block.Has(F::Y) ? to_default_units(block.y_number) + o[1] : point[1];
        z = block.Has(F::Z) ? to_default_units(block.z_number) + o[2] : point[2];
        const bool rollover[3] = {state.rollover_a, state.rollover_b, state.rollover_c};
        for (int i = 0; i < 3; ++i) {
            double& out = *rotary_out[i];
            out = position[3 + i];
            if (block.Has(rotary_flag[i])) {
                double word = rotary_word[i];
                // The search runs in program coordinates, so the offset comes off first and is
                // added again afterwards. With position 370, offset 20 and word 10, the angle
                // nearest to 350 is 370 and the end becomes 390.
                if (rollover[i]) rotary_nearest_angle(position[3 + i] - o[3 + i], word, P(4001) == 0 ? 1 : 0, word);
                out = word + o[3 + i];
            }
            // U, V and W come last and so win over A, B and C on the same axis. They add the same
            // offset but skip the rollover search.
            if (block.Has(extra_flag[i])) out = extra_word[i] + o[3 + i];
        }
    } else {
        if (has_pending && HasAny(block, {F::X, F::Y})) {
            for (int i = 0; i < 3; ++i) position[i] = pending[std::size_t(i)];
            pending.fill(kUnset);
        }
        x = point[0] + (block.Has(F::X) ? to_default_units(block.x_number) : 0.0);
        y = point[1] + (block.Has(F::Y) ? to_default_units(block.y_number) : 0.0);
        z = position[2] + (block.Has(F::Z) ? to_default_units(block.z_number) : 0.0);
        for (int i = 0; i < 3; ++i) {
            *rotary_out[i] = position[3 + i] + (block.Has(extra_flag[i])    ? extra_word[i]
                                                : block.Has(rotary_flag[i]) ? rotary_word[i]
                                                                            : 0.0);
        }
    }

    // In polar mode X is a radius and Y an angle, so the ends found above are replaced by the bare
    // words and need polar_to_cartesian to become a position. A missing word adds zero in G91 and
    // repeats the last radius or angle in G90.
    if (parameters.Held<4017>() == 160) {
        x = block.Has(F::X) ? block.x_number : incremental ? 0.0 : state.polar_radius;
        y = block.Has(F::Y) ? block.y_number : incremental ? 0.0 : state.polar_angle;
    }
    return 0;
}

void MillInterpreter::polar_to_cartesian(MachineState& state, double& x, double& y)
{
    // Call this once per move, because in G91 each call adds to the stored radius and angle. From
    // radius 10 at 30 degrees, a Y word of 60 leads to 90 degrees, a point 10 above the centre.
    const bool incremental = state.parameters[4003] == 910;
    const double radius = incremental ? state.polar_radius + x : x;
    const double angle = incremental ? state.polar_angle + y : y;
    state.polar_radius = radius;
    state.polar_angle = angle;
    double ox, oy, oz, oa, ob, oc;
    get_current_offsets(ox, oy, oz, oa, ob, oc);
    // The offsets are added here because find_ends leaves them out of polar words.
    x = radius * std::cos(angle * kDegree) + state.polar_origin_x + ox;
    y = radius * std::sin(angle * kDegree) + state.polar_origin_y + oy;
}

// The feed checks of a feed move: per-minute feed zero, inverse time without F, per-revolution
// feed without spindle speed.
int MillInterpreter::feed_error(const GCodeBlock& block, bool arc) const
{
    const ParameterBlock& p = machine_state->parameters;
    const double mode = p[4005];
    if (mode == 940 && p[2134] == 0)
        return arc ? kErrorCannotMakeArcWithZeroFeedRate : kErrorCannotDoG1WithZeroFeedRate;
    // An inverse-time F belongs to a single move, so one from an earlier block does not count.
    if (mode == 930 && !block.Has(F::F))
        return arc ? kErrorFWordMissingWithInverseTimeArcMove : kErrorFWordMissingWithInverseTimeG1Move;
    if (mode == 950 && p[2132] == 0) return kErrorNoSpindleSpeedSetInG95Mode;
    return 0;
}

int MillInterpreter::axis_word_conflict(const GCodeBlock& block) const
{
    for (const WordConflict& pair : word_conflicts)
        if (block.Has(pair.first) && block.Has(pair.second)) return pair.error;
    return 0;
}

int MillInterpreter::convert_straight(int code, GCodeBlock& block, MachineState& state)
{
    if (code == 10) INTERP_START(feed_error(block, false));
    INTERP_START(axis_word_conflict(block));
    P(4001) = code;
    double x, y, z, a, b, c;
    find_ends(block, state, x, y, z, a, b, c);

    // A zero radius or a scan takes the plain branch even while compensation is on: there is then
    // no shift to make, and a scan follows the programmed path.
    if (compensation_on() && P(2034) > 0 && !scan_mode()) {
        INTERP_CHECK(block.g_modes[0] == 530, kErrorCannotUseG53WithCutterRadiusComp);
        // #5157 tells whether a program point is already held. If so, the move continues a
        // compensated path; if not, it is the first one and goes to advanced_straight_comp.
        if (P(5157) != kUnset) INTERP_PASS(convert_straight_comp2(code, block, state, x, y, z, a, b, c));
        else INTERP_PASS(advanced_straight_comp(code, block, state, x, y, z, a, b, c));
    } else {
        INTERP_CHECK(code != 0 && code != 10, kErrorBugCodeNotG0OrG1);
        if (P(4017) == 160) polar_to_cartesian(state, x, y);
        // Polar words must already be X and Y here, or the length would be wrong. The feed must
        // also be queued before the move, while #5021 to #5026 still hold the start from which the
        // length is measured.
        if (code == 10 && P(4005) == 930) inverse_time_rate_straight(x, y, z, a, b, c, block, state);
        // The target is reached in two moves, first to a point near it and then to the target
        // itself. The first G1 move stays 0.1 below the target in X and Y; G0 takes its distances
        // from #5440 to #5445.
        if (block.g_modes[0] == 600) {
            // The approach of G1 carries the move's own A, that of G0 a copy that it leaves.
            double approach_a = a - P(5443);
            if (code == 10)
                emit_straight(block, state, false, x - 0.1, y - 0.1, z, a, b, c, Canon::kFeedKind);
            else
                emit_straight(block, state, true, x - P(5440), y - P(5441), z - P(5442), approach_a, b - P(5444),
                              c - P(5445), Canon::kFeedKind);
        }
        emit_straight(block, state, code == 0, x, y, z, a, b, c, Canon::kFeedKind);
        // emit_straight rotates its own copies of X and Y, so the end stored here is the unrotated
        // one. The next block's missing and incremental words build on it.
        P(5021) = x, P(5022) = y, P(5023) = z;
    }
    P(5024) = a, P(5025) = b, P(5026) = c;
    // A scan bypasses the compensation methods, so the program point that find_ends reads is kept
    // up to date here.
    if (scan_mode() && compensation_on()) P(5157) = x, P(5158) = y, P(5159) = z;
    return 0;
}

int MillInterpreter::convert_thread(int, GCodeBlock& block, MachineState& state)
{
    INTERP_CHECK(P(2134) == 0, kErrorCannotDoG1WithZeroFeedRate);
    double end[6];
    find_ends(block, state, end[0], end[1], end[2], end[3], end[4], end[5]);
    canon->ThreadMove(end[0], end[1], end[2], end[3], end[4], end[5], TruncateClamped(P(2032)));
    for (int axis = 0; axis < 6; ++axis) P(5021 + axis) = end[axis];
    return 0;
}

void MillInterpreter::rotate_xy(double& x, double& y)
{
    // The centre is the offsets in force plus the centre stored by G68. With no offsets, a centre
    // of 10, 0 and an angle of 90 degrees, the point 20, 0 becomes 10, 10.
    const double cx = P(5201) + P(5110) + P(4140) + P(2135);
    const double cy = P(5202) + P(5111) + P(4141) + P(2136);
    rotate_point_2d(x - cx, y - cy, P(2137) * kDegree, x, y);
    x += cx;
    y += cy;
}

void MillInterpreter::queue_straight(bool rapid, double x, double y, double z, double a, double b, double c,
                                     int system, int tool, int kind)
{
    if (rapid) canon->StraightTraverse(x, y, z, a, b, c, system, Canon::kAllAxes, tool);
    else canon->StraightFeed(x, y, z, a, b, c, system, Canon::kAllAxes, tool, kind);
    // In a scan the position is left to callers such as convert_straight, which store the end
    // themselves.
    if (!scan_mode()) set_current_position(x, y, z, a, b, c);
}

void MillInterpreter::straight_target(const GCodeBlock& block, double& x, double& y, int& system, int& tool)
{
    const int group0 = block.g_modes[0];
    const bool machine = group0 == 530 || group0 == 280 || group0 == 300;
    // Rotation needs a nonzero angle, the XY plane and no code in group 16. G53 is excluded
    // because its target is a machine point, which also gets system 0 and tool 0 below.
    const bool rotate = P(2137) != 0 && group0 != 100 && group0 != 530 && block.g_modes[16] == -1 && P(4002) == 170;
    if (rotate && !scan_mode()) rotate_xy(x, y);
    system = machine ? 0 : TruncateClamped(P(4014));
    tool = machine ? 0 : TruncateClamped(P(2032));
}

int MillInterpreter::emit_straight(GCodeBlock& block, MachineState&, bool rapid, double x, double y, double z,
                                   double& a, double b, double c, int kind)
{
    int system = 0, tool = 0;
    straight_target(block, x, y, system, tool);
    queue_straight(rapid, x, y, z, a, b, c, system, tool, kind);
    return 0;
}

int MillInterpreter::emit_cycle_move(bool rapid, double x, double y, double z, double& a, double b, double c, int kind)
{
    // No block is at hand here, so the exceptions that straight_target makes do not apply. With an
    // angle of zero the turn leaves the point where it is.
    if (P(4002) == 170 && !scan_mode()) rotate_xy(x, y);
    queue_straight(rapid, x, y, z, a, b, c, TruncateClamped(P(4014)), TruncateClamped(P(2032)), kind);
    return 0;
}

double MillInterpreter::find_straight_length(double x, double y, double z, double a, double b, double c, double x0,
                                             double y0, double z0, double a0, double b0, double c0)
{
    // Rotary differences in degrees count like lengths: a move of X3 Y4 gives 5, and A90 alone
    // gives 90.
    const double d[6] = {x - x0, y - y0, z - z0, a - a0, b - b0, c - c0};
    double sum = 0.0;
    for (const double v : d) sum += v * v;
    return std::sqrt(sum);
}

int MillInterpreter::find_relative(double x, double y, double z, double a, double b, double c, double& px,
                                   double& py, double& pz, double& pa, double& pb, double& pc, MachineState&)
{
    // Takes the tool, work and axis offsets back off a position: 100 with offsets of 5, 60 and 30
    // gives 5. The rotary axes have no tool offset to remove.
    px = x - (P(2033) + P(4140) + P(5030));
    py = y - (P(2036) + P(4141) + P(5031));
    pz = z - (P(2035) + P(4142) + P(5032));
    pa = a - (P(4143) + P(5033));
    pb = b - (P(4144) + P(5034));
    pc = c - (P(4145) + P(5035));
    return 0;
}

// Queues and stores the inverse-time feed of a move of that length: F times the length, at
// least 0.1.
static void SetInverseTimeFeed(Canon& canon, const GCodeBlock& block, MachineState& state, double length)
{
    // F counts moves per minute: F2 over a length of 50 gives a feed of 100, which covers it in
    // half a minute. The floor keeps a move without length from setting a feed of zero.
    const double feed = std::max(block.f_number * length, 0.1);
    canon.SetFeedRate(feed);
    state.parameters[2134] = feed;
}

int MillInterpreter::inverse_time_rate_straight(double x, double y, double z, double a, double b, double c,
                                                GCodeBlock& block, MachineState& state)
{
    const double length = find_straight_length(x, y, z, a, b, c, P(5021), P(5022), P(5023), P(5024), P(5025), P(5026));
    SetInverseTimeFeed(*canon, block, state, length);
    return 0;
}

int MillInterpreter::inverse_time_rate_arc(double start1, double start2, double start3, double centre1,
                                           double centre2, int turn, double end1, double end2, double end3,
                                           GCodeBlock& block, MachineState& state)
{
    const double length = find_arc_length(start1, start2, start3, centre1, centre2, turn, end1, end2, end3);
    SetInverseTimeFeed(*canon, block, state, length);
    return 0;
}

int MillInterpreter::inverse_time_rate_arc2(double end1, double end2, double centre1, double centre2, int turn1,
                                            double mid_centre1, double mid_centre2, int turn2, double end3_1,
                                            double end3_2, double end3_3, GCodeBlock& block, MachineState& state)
{
    // The first arc runs from the current X, Y, Z to (end1, end2), the second on to end3.
    const double first = find_arc_length(P(5021), P(5022), P(5023), centre1, centre2, turn1, end1, end2, P(5023));
    // The first arc is measured at the current Z, so any Z travel falls to this one. One feed for
    // the summed length makes both arcs together take the time that F asks for.
    const double second = find_arc_length(end1, end2, P(5023), mid_centre1, mid_centre2, turn2, end3_1, end3_2, end3_3);
    SetInverseTimeFeed(*canon, block, state, first + second);
    return 0;
}

int MillInterpreter::inverse_time_rate_as(double centre1, double centre2, int turn, double end1, double end2,
                                          double end3, double x, double y, double z, double a, double b, double c,
                                          GCodeBlock& block, MachineState& state)
{
    const double arc = find_arc_length(P(5021), P(5022), P(5023), centre1, centre2, turn, end1, end2, end3);
    // The same rotary values are passed for start and end, so they cancel out and just the X, Y
    // and Z travel counts.
    const double straight = find_straight_length(x, y, z, a, b, c, end1, end2, end3, a, b, c);
    SetInverseTimeFeed(*canon, block, state, arc + straight);
    return 0;
}
