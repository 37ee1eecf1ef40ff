// The mill's modal settings: feed and spindle modes, plane, units, distance modes, path
// control, coordinate systems, rotation, scaling, axis offsets, home moves, G10 and the
// circle pocket.
#include "core/interp/MillInterpreter.h"

#include "core/interp/Canon.h"
#include "core/interp/InterpreterTrace.h"

#include <algorithm>
#include <cmath>

namespace {

using F = GCodeBlock::Flag;

// The index here is the axis number used throughout: the same 0 to 5 picks the word in AxisWords,
// the bit in axis_word_mask and the parameter in runs such as #5021 to #5026, so these orders must
// change together.
constexpr F kAxisFlags[6] = {F::X, F::Y, F::Z, F::A, F::B, F::C};
// The most rings of a circle pocket; two moves each, as many as a long canned cycle queues.
constexpr double kMaxPocketRings = 10000;

// The block's six axis words, X to C.
std::array<double, 6> AxisWords(const GCodeBlock& block)
{
    return {block.x_number, block.y_number, block.z_number, block.a_number, block.b_number, block.c_number};
}

}  // namespace

int MillInterpreter::axis_word_mask(const GCodeBlock& block)
{
    int mask = 0;
    for (int axis = 0; axis < 6; ++axis)
        if (block.Has(kAxisFlags[axis])) mask |= 1 << axis;
    return mask;
}

int MillInterpreter::convert_feed_mode(int code, MachineState&)
{
    // Codes are ten times the G number, so G94 arrives as 940. The stored mode decides which test
    // feed_error applies and whether convert_straight works out a feed of its own.
    INTERP_CHECK(code != 930 && code != 940 && code != 950, kErrorBugCodeNotG93OrG94);
    P(4005) = code;
    return 0;
}

int MillInterpreter::convert_feed_rate(GCodeBlock& block, MachineState&)
{
    const double feed = to_default_units(block.f_number);
    canon->SetFeedRate(feed);
    P(2134) = feed;
    return 0;
}

int MillInterpreter::convert_dwell(double seconds)
{
    canon->Dwell(seconds);
    return 0;
}

int MillInterpreter::convert_polar(int code, GCodeBlock& block, MachineState& state)
{
    if (code == 150) {
        P(4017) = 150;
        state.polar_origin_x = state.polar_origin_y = 0.0;
        return 0;
    }
    INTERP_CHECK(code != 160, kErrorBugCodeNotG98OrG99);
    // A missing word puts the centre at zero on that axis instead of keeping the one of an earlier
    // G16; polar_to_cartesian adds this centre to the computed point.
    state.polar_origin_x = block.Has(F::X) ? block.x_number : 0.0;
    state.polar_origin_y = block.Has(F::Y) ? block.y_number : 0.0;
    block.motion_to_be = -1;  // the X and Y words of a G16 line are the centre, not a move
    P(4017) = 160;
    return 0;
}

int MillInterpreter::convert_spindle_mode(int code, MachineState& state)
{
    if (code == 960) {
        // With no speed limit set, the last S given outside G96 becomes the limit: S1500 followed
        // by G96 is limited to 1500. If both are zero the next check refuses the code before the
        // mode changes.
        if (P(2130) == 0) P(2130) = P(2132);
        INTERP_CHECK(P(2130) == 0, kErrorSWordMissingForG96);
        P(4013) = 960;
        canon->CssOn();
        canon->SetSpindleSpeed(P(2131));
        return 0;
    }
    INTERP_CHECK(code != 970, kErrorBugCodeNotG98OrG99);
    // convert_speed updates programmed_speed only outside G96, so after S1000, G96 and S200 a G97
    // goes back to 1000. The value -1 means that no such S is known.
    INTERP_CHECK(state.programmed_speed == -1.0, kErrorSWordMissingForG97);
    P(4013) = 970;
    canon->CssOff();
    canon->SetSpindleSpeed(state.programmed_speed);
    return 0;
}

int MillInterpreter::convert_comp_mode(int code, MachineState&)
{
    INTERP_CHECK(code != 401 && code != 402, kErrorBugCodeNotG98OrG99);
    P(4018) = code;
    return 0;
}

int MillInterpreter::convert_set_plane(int code, MachineState&)
{
    INTERP_CHECK(code != 170 && code != 180 && code != 190, kErrorBugCodeNotG17G18OrG19);
    // While compensation is on, G17 alone is accepted. The tests come before the canon and #4002
    // are touched, so a refused code leaves the plane as it was.
    INTERP_CHECK(code == 180 && compensation_on(), kErrorCannotUseXzPlaneWithCutterRadiusComp);
    INTERP_CHECK(code == 190 && compensation_on(), kErrorCannotUseYzPlaneWithCutterRadiusComp);
    canon->SelectPlane(code);
    P(4002) = code;
    return 0;
}

int MillInterpreter::convert_length_units(int code, MachineState&)
{
    INTERP_CHECK(compensation_on(), kErrorCannotChangeUnitsWithCutterRadiusComp);
    int units = 0;
    if (code == 200 || code == 700) units = 200;
    else if (code == 210 || code == 710) units = 210;
    else INTERP_ERROR(kErrorBugCodeNotG20OrG21);
    canon->UseLengthUnits(units);
    if (P(4006) != units) {
        P(4006) = units;
        INTERP_PASS(write_parameter(2016, units));
    }
    return 0;
}

int MillInterpreter::convert_distance_mode(int code, MachineState&)
{
    INTERP_CHECK(code != 900 && code != 910, kErrorBugCodeNotG90OrG91);
    if (P(4003) != code) P(4003) = code;
    return 0;
}

int MillInterpreter::convert_arc_mode(int code, MachineState&)
{
    INTERP_CHECK(code != 901 && code != 911, kErrorBugCodeNotG98OrG99);
    P(4004) = code;
    return 0;
}

int MillInterpreter::convert_retract_mode(int code, GCodeBlock& block, MachineState&)
{
    if (code == 991) {
        canon->OnG99_1(block.p_number);
        return 0;
    }
    INTERP_CHECK(code != 980 && code != 990, kErrorBugCodeNotG98OrG99);
    P(4010) = code;
    return 0;
}

int MillInterpreter::convert_control_mode(int code, MachineState& state)
{
    if (code == 90) {
        state.exact_stop_line = true;
        return 0;
    }
    INTERP_CHECK(code != 610 && code != 640, kErrorBugCodeNotG61G611OrG64);
    canon->SetMotionControlMode(code);
    P(4015) = code;
    return 0;
}

void MillInterpreter::queue_origin_offsets(int system)
{
    // Adds the axis offset of G92 or G52 to the work offset, axis by axis. The callers in this
    // file run load_work_offsets first, so that the sums belong to the system being queued.
    canon->SetOriginOffsets(P(5030) + P(4140), P(5031) + P(4141), P(5032) + P(4142), P(5033) + P(4143),
                            P(5034) + P(4144), P(5035) + P(4145), system);
}

int MillInterpreter::convert_coordinate_system(int code, MachineState&, double p)
{
    int given = 0;  // -1 when the block has no P word
    INTERP_INT(std::min(p, 253.0), given, kErrorCoordinateSystemIndexParameter5220OutOfRange);
    int system = 0;
    switch (code) {
    case 540: case 550: case 560: case 570: case 580:
        system = (code - 530) / 10;
        break;
    case 590:
        // G59 without P is system 6, with P0 it is system 1 and with P12 system 12.
        system = p == -1.0 ? 6 : given == 0 ? 1 : given;
        break;
    case 541:
        // The extended systems follow the six basic ones: G54.1 P1 is system 7 and P3 is system 9.
        // convert_g10_data adds the same 6 for L20, so both must agree.
        system = given <= 0 ? 7 : given + 6;
        break;
    default:
        INTERP_ERROR(kErrorBugCodeNotInRangeG54ToG593);
    }
    // A negative P, or an extended system past the last fixture, names no work offsets.
    INTERP_CHECK(system < 1 || system > kMaxFixture, kErrorCoordinateSystemIndexParameter5220OutOfRange);
    P(4014) = system;
    load_work_offsets(system);
    queue_origin_offsets(system);
    return 0;
}

int MillInterpreter::convert_coordinate_rotation(int code, GCodeBlock& block, MachineState& state)
{
    if (code == 690) {
        P(2137) = 0;
        return 0;
    }
    INTERP_CHECK(code != 680, kErrorBugCodeNotG98OrG99);
    // Rotation is applied to XY moves only.
    INTERP_CHECK(P(4002) != 170, kErrorFeatureNotSupported);
    double x, y, z, a, b, c, ox, oy, oz, oa, ob, oc;
    find_ends(block, state, x, y, z, a, b, c);
    get_current_offsets(ox, oy, oz, oa, ob, oc);
    // The centre is stored without the offsets, because rotate_xy adds those in force at each
    // move. For a missing X or Y it is whatever find_ends returns, normally the current point.
    P(2135) = x - ox;
    P(2136) = y - oy;
    // Without R the angle comes from #5410. In G91 an R word turns further from the present angle,
    // so R15 twice gives 30; in G90 it replaces the angle.
    if (!block.Has(F::R)) P(2137) = P(5410);
    else if (P(4003) == 910) P(2137) += block.r_number;
    else P(2137) = block.r_number;
    return 0;
}

int MillInterpreter::convert_scale(int code, GCodeBlock& block, MachineState& state)
{
    if (code == 510) {
        const auto words = AxisWords(block);
        // A zero factor would lose every later word of its axis (and divide by zero at the
        // next G51).
        for (int axis = 0; axis < 6; ++axis) INTERP_CHECK(block.Has(kAxisFlags[axis]) && words[axis] == 0,
                                                          kErrorAttemptToDivideByZero);
        P(4011) = 510;
        int mirror = TruncateClamped(P(3007));
        for (int axis = 0; axis < 6; ++axis) {
            if (!block.Has(kAxisFlags[axis])) continue;
            double& factor = state.axis_scale[std::size_t(axis)];
            // The division takes the factor in force back out of the word: with 2 in force, a word
            // of 6 gives the new factor 3. An axis without a word keeps its factor and its mirror
            // bit.
            factor = words[axis] / factor;
            mirror = factor < 0 ? (mirror | (1 << axis)) : (mirror & ~(1 << axis));
        }
        P(3007) = mirror;
        return 0;
    }
    INTERP_CHECK(code != 500, kErrorBugCodeNotG98OrG99);
    // G50 with a positive S sets the speed limit and returns, so scaling stays in force; without
    // S, or with S0, it cancels scaling. convert_speed skips the S of a G50 block, which would
    // otherwise also become the spindle speed.
    if (block.Has(F::S) && block.s_number > 0) {
        P(2130) = block.s_number;
        canon->UpdateCssLimit();
        return 0;
    }
    P(4011) = 500;
    state.axis_scale.fill(1.0);
    P(3007) = 0;
    return 0;
}

int MillInterpreter::convert_axis_offsets(int code, GCodeBlock& block, MachineState&)
{
    INTERP_CHECK(compensation_on(), kErrorCannotChangeAxisOffsetsWithCutterRadiusComp);
    const auto words = AxisWords(block);
    // G92 makes the program point the word: every offset an end point adds (the work offset,
    // the shifts of G10 L2 P0 and L20 P0, the tool offsets) stays out of the axis offset, so a
    // move to the same word right after does not move the tool.
    const double tool[6] = {P(2033), P(2036), P(2035), 0, 0, 0};
    for (int axis = 0; axis < 6; ++axis) {
        double& offset = P(5030 + axis);
        const bool word = block.Has(kAxisFlags[axis]);
        switch (code) {
        case 920:
            if (word) {
                const double others = P(4140 + axis) + P(5110 + axis) + P(5201 + axis) + tool[axis];
                // With the tool at 100, other offsets of 60 and a word of 10, the offset becomes
                // 100 - 60 - 10 = 30. A later move to 10 then ends at 10 + 60 + 30 = 100.
                offset = (P(5021 + axis) - others) - to_default_units(words[axis]);
            }
            break;
        // These codes, like G92.3 below, act on all six axes whatever words the block has.
        case 921: case 922:
            offset = 0;
            break;
        case 923:
            offset = P(5050 + axis);
            break;
        case 520:
            if (word) offset = to_default_units(words[axis]);
            break;
        default:
            INTERP_ERROR(kErrorBugCodeNotInG92Series);
        }
    }
    return 0;
}

int MillInterpreter::convert_home(int code, GCodeBlock& block, MachineState& state)
{
    INTERP_CHECK(code != 280 && code != 300, kErrorBugCodeNotG28OrG30);
    // A pending tool length cancellation takes effect here, ahead of find_ends, so that the
    // intermediate point is computed without the tool offsets.
    if (tool_length_cancelled) {
        P(2033) = P(2036) = P(2035) = 0;
        tool_length_cancelled = false;
    }
    std::array<double, 6> via{};
    find_ends(block, state, via[0], via[1], via[2], via[3], via[4], via[5]);
    INTERP_CHECK(compensation_on(), kErrorCannotUseG28OrG30WithCutterRadiusComp);

    std::array<double, 6> home{};
    int stored = 0;  // first parameter of the stored G30 position
    if (code == 300) {
        int p = -1;
        if (block.Has(F::P)) INTERP_INT(block.p_number, p, kErrorParameterNumberOutOfRange);
        const int kStored[] = {5181, 5181, 5181, 5351, 5361, 5371};  // P -1 to 4
        // P must be tested before it serves as an index. No P counts as -1 and leads to #5181, as
        // do P0 and P1; P2 leads to #5351 and P4 to #5371.
        INTERP_CHECK(p < -1 || p > 4, kErrorParameterNumberOutOfRange);
        stored = kStored[p + 1];
    }
    for (int axis = 0; axis < 6; ++axis) {
        const bool word = block.Has(kAxisFlags[axis]);
        // An axis without a word gets its current position. A word of whatever value sends the
        // axis to machine zero with G28 and to the stored position with G30.
        home[std::size_t(axis)] = !word ? P(5021 + axis) : code == 280 ? 0.0 : P(stored + axis);
    }

    // A home move leaves the axes without a word where they are, and so does its drawing.
    const int mask = axis_word_mask(block);
    for (const auto& point : {via, home}) {
        if (P(4001) == 0)
            canon->StraightTraverse(point[0], point[1], point[2], point[3], point[4], point[5], 0, mask, 0);
        else
            canon->StraightFeed(point[0], point[1], point[2], point[3], point[4], point[5], 0, mask, 0,
                                Canon::kFeedKind);
    }
    for (int axis = 0; axis < 6; ++axis) P(5021 + axis) = home[std::size_t(axis)];
    return 0;
}

int MillInterpreter::convert_g10_data(GCodeBlock& block, MachineState&)
{
    int p = 0;
    // The small addition rescues a P calculated just below a whole number: 2.99995 becomes 3, not
    // 2.
    INTERP_INT(std::trunc(block.p_number + 0.0001), p, kErrorPValueOutOfRangeWithG10L2);
    const bool incremental = P(4003) == 910;
    const auto words = AxisWords(block);
    if (block.l_number == 1) {
        INTERP_CHECK(p < 1 || p > machine_state->tool_count, kErrorPValueOutOfRangeWithG10L2);
        double value[10];
        if (block.Has(F::I)) set_tool_value(9, p, block.i_number);
        for (int i = 0; i < 10; ++i) get_tool_value(i, p, value[i]);
        const auto put = [&](int index, double word, bool absolute) {
            // The local row is updated along with the table, so later words and the sums below
            // build on the new value.
            value[index] = absolute ? word : value[index] + word;
            set_tool_value(index, p, value[index]);
        };
        // Offsets, wears and radii are lengths: the table holds them in machine units.
        const auto put_length = [&](int index, double word, bool absolute) {
            put(index, to_default_units(word), absolute);
        };
        if (value[9] == 0) {
            if (block.Has(F::Z)) put_length(4, block.z_number, !incremental);
            if (block.Has(F::W)) put_length(5, block.w_number, !incremental);
            if (block.Has(F::D)) put_length(7, block.d_number, !incremental);
            if (block.Has(F::R)) put_length(8, block.r_number, !incremental);
            if (block.Has(F::Q)) put(6, block.q_number, true);
            // When the edited tool is the one in use, its active length, the sum of values 4 and
            // 5, is renewed at once; otherwise the old sum would stay in force. The next line does
            // the same for the radius.
            if ((block.Has(F::Z) || block.Has(F::W)) && p == TruncateClamped(P(2032))) P(2035) = value[4] + value[5];
            if ((block.Has(F::D) || block.Has(F::R)) && p == TruncateClamped(P(2028))) P(2034) = value[7] + value[8];
            return 0;
        }
        // X, Y, Z and R set a value while U, V, W and C add to it, whatever G90 or G91 says. The
        // order matters: X10 U0.5 in one block gives 10.5.
        if (block.Has(F::X)) put_length(0, block.x_number, true);
        if (block.Has(F::U)) put_length(0, block.u_number, false);
        if (block.Has(F::Y)) put_length(2, block.y_number, true);
        if (block.Has(F::V)) put_length(2, block.v_number, false);
        if (block.Has(F::Z)) put_length(4, block.z_number, true);
        if (block.Has(F::W)) put_length(4, block.w_number, false);
        if (block.Has(F::R)) put_length(7, block.r_number, true);
        if (block.Has(F::C)) put_length(7, block.c_number, false);
        if (block.Has(F::Q) && block.q_number > 0 && block.q_number <= 8) put(8, block.q_number, true);
        if (block.Has(F::A)) put(9, std::trunc(block.a_number), true);
        return 0;
    }

    const bool l20 = block.l_number == 20;
    if (p == 0) {
        const int base = l20 ? 5110 : 5201;
        for (int axis = 0; axis < 6; ++axis) {
            if (!block.Has(kAxisFlags[axis])) continue;
            const double word = to_default_units(words[axis]);
            P(base + axis) = incremental ? P(base + axis) + word : word;
        }
        return 0;
    }
    const int fixture = l20 ? p + 6 : p;
    INTERP_CHECK(fixture > kMaxFixture, kErrorPValueOutOfRangeWithG10L2);
    for (int axis = 0; axis < 6; ++axis) {
        if (!block.Has(kAxisFlags[axis])) continue;
        double stored = 0.0;
        get_fixture_value(axis, fixture, stored);
        const double word = to_default_units(words[axis]);
        set_fixture_value(axis, fixture, incremental ? stored + word : word);
    }
    // A change to the fixture in use is loaded and queued at once. Another fixture is just stored
    // and waits until it is selected.
    if (fixture == TruncateClamped(P(4014))) {
        load_work_offsets(fixture);
        queue_origin_offsets(fixture);
    }
    return 0;
}

int MillInterpreter::convert_circle_pocket(int code, GCodeBlock& block, MachineState& state)
{
    INTERP_CHECK(code != 120 && code != 130, kErrorBugCodeNotG98OrG99);
    const auto positive = [this](bool given, double word) {
        const double value = given ? to_default_units(word) : 0.0;
        return value > 0 ? value : 0.0;
    };
    const double step = positive(block.Has(F::P), block.p_number);
    const double start = positive(block.Has(F::Q), block.q_number);
    double ox = block.Has(F::I) ? to_default_units(block.i_number) : 0.0;
    double oy = block.Has(F::J) ? to_default_units(block.j_number) : 0.0;
    const double offset_length = std::hypot(ox, oy);
    double r = offset_length;
    if (state.comp_used) {
        const int inner_side = code == 120 ? 420 : 410;
        // The tool radius moves the path: G12 under G42 and G13 under G41 shrink the circle, the
        // other pairings enlarge it. A radius of 20 with a tool radius of 5 shrinks to 15.
        r += P(4007) == inner_side ? -P(2034) : P(2034);
    }
    // A pocket without a radius would be a circle of zero radius.
    INTERP_CHECK(offset_length == 0 || r <= 0, kErrorZeroRadiusArc);
    ox *= r / offset_length;
    oy *= r / offset_length;

    // The centre is copied before the first move, because queued moves update the position and the
    // rings must share one centre.
    const double cx = P(5021), cy = P(5022), z = P(5023), b = P(5025), c = P(5026);
    double& a = P(5024);  // as the moves turn it
    const int turn = code == 130 ? 1 : -1;
    const auto ring = [&](double x, double y) {
        emit_straight(block, state, false, x, y, z, a, b, c, Canon::kFeedKind);
        emit_arc(block, state, x, y, z, cx, cy, a, b, c, turn);
    };
    if (step > 0 && step < r) {
        const double ux = ox / r, uy = oy / r;
        // Starts one step short, because the loop adds the step before it cuts. With r 10, step 3
        // and start 4 the rings are 4 and 7; without a start they are 3, 6 and 9. The ring at r
        // follows after the loop.
        double run = start > 0 ? start - step : 0.0;
        // The negated comparison also refuses a ratio that is not a number, before it is converted
        // to int. A start beyond r gives a negative ratio and so leaves just the final ring.
        INTERP_CHECK(!((r - start) / step <= kMaxPocketRings), kErrorCommandTooLong);
        const int passes = int((r - start) / step);
        for (int pass = 0; pass < passes; ++pass) {
            run += step;
            ring(cx + run * ux, cy + run * uy);
        }
    }
    ring(cx + ox, cy + oy);
    emit_straight(block, state, false, cx, cy, z, a, b, c, Canon::kFeedKind);
    block.motion_to_be = 10;
    P(4001) = 10;
    return 0;
}
