// Canned cycles of the mill: G80, G80.1 and G80.2 end a cycle; the drilling, tapping and
// boring cycles find their holes, R plane, clear plane and repeats here, and each hole's moves
// are queued by its body (MillCycleBodies.cpp).
#include "core/interp/MillCycle.h"

#include "core/interp/Canon.h"
#include "core/interp/InterpreterTrace.h"

#include <algorithm>
#include <cmath>

namespace {

using F = GCodeBlock::Flag;

// Indexed by machine axis, 0 X to 5 C, in the order of the words in Given(), so one axis number
// serves both lookups.
constexpr F kAxisFlags[6] = {F::X, F::Y, F::Z, F::A, F::B, F::C};

// How near a whole number of pecks the depth must come to be one: the depth and the peck reach
// the cycle in machine units, where a depth of five 1-inch pecks is 127 mm give or take the
// last bit.
constexpr double kWholePecks = 1e-9;

// Pecks of G73 and G83: one every peck increment from R towards the bottom, the last one left
// out when it would reach the bottom (the final feed goes there).
double PeckCount(double r, double bottom, double peck)
{
    // The caller must pass a peck above zero; SettleWords refuses others before it gets here. From
    // R 0.1 to a bottom of -1 with a peck of 0.25 the quotient is 4.4, so four pecks and then the
    // final feed. From R 0 it is 4, so three pecks, as the fourth would end at the bottom.
    const double pecks = std::fabs(bottom - r) / peck;
    const double whole = std::round(pecks);
    const double count = std::fabs(pecks - whole) < kWholePecks ? whole - 1 : std::trunc(pecks);
    // With R at the bottom the quotient is 0 and the whole-number case gives -1, which becomes no
    // pecks.
    return count > 0 ? count : 0;
}

}  // namespace

const MillCycle::Plane MillCycle::kXY{170, "convert_cycle_xy", {0, 1, 2}, false,
                                      kErrorZValueUnspecifiedInXyPlaneCannedCycle, kErrorRLessThanZInCycleInXyPlane};
const MillCycle::Plane MillCycle::kYZ{190, "convert_cycle_yz", {1, 2, 0}, true,
                                      kErrorXValueUnspecifiedInYzPlaneCannedCycle, kErrorRLessThanXInCycleInYzPlane};
const MillCycle::Plane MillCycle::kZX{180, "convert_cycle_zx", {2, 0, 1}, true,
                                      kErrorYValueUnspecifiedInXzPlaneCannedCycle, kErrorRLessThanYInCycleInXzPlane};

// Codes are ten times the G number, so 842 is G84.2. The cancelling codes return from the switch;
// a drilling code goes on to the plane body, and its R and its code become modal only when that
// has succeeded.
int MillInterpreter::convert_cycle(int code, GCodeBlock& block, MachineState& state, int force)
{
    const bool cycle = code != 800 && code != 801 && code != 802;
    if (cycle && block.Has(GCodeBlock::L)) INTERP_CHECK(!(block.l_value >= 0),
                                                        kErrorNegativeLWordUsed);  // negative or not a number
    // A count of -1 becomes one repeat, while L0 stays 0 and takes the path in Drill that
    // positions without drilling.
    if (block.l_number == -1) block.l_number = 1;
    state.cycle_repeat = block.l_number;
    switch (code) {
    // G80 also puts the motion mode back to the default. G80.2 cancels the cycle but leaves #4001
    // alone, and G80.1 only records its code, so the M29 request in cycle_flag outlives it.
    case 800:
        canon->CycleCancel();
        P(4001) = state.default_motion;
        P(4009) = 800;
        cycle_flag = false;
        return 0;
    case 801:
        P(4009) = 801;
        return 0;
    case 802:
        P(4009) = 802;
        canon->CycleCancel();
        cycle_flag = false;
        return 0;
    default:
        break;
    }
    // FindHeights reads the R level from the block in either case. If no cycle has given an R yet,
    // the value copied here is not used, because FindHeights refuses the block first.
    if (!block.Has(GCodeBlock::R)) block.r_number = state.cycle_retract;
    const int plane = TruncateClamped(P(4002));
    INTERP_CHECK(plane != 170 && plane != 190 && plane != 180, kErrorBugPlaneNotXyYzOrXz);
    INTERP_PASS(convert_cycle_plane(code, block, state, force));
    // R is kept as programmed, before unit conversion, scaling or the G91 shift, since FindHeights
    // applies those again when a later block repeats it.
    state.cycle_retract = block.r_number;
    state.cycle_retract_given = true;
    // This has to follow the plane body: Run compares the code with the one still stored here to
    // tell a new cycle from a repeat.
    P(cycle_rules.modal_parameter) = code;
    return 0;
}

int MillInterpreter::convert_cycle_plane(int code, GCodeBlock& block, MachineState& state, int force)
{
    switch (TruncateClamped(P(4002))) {
    case 170: return convert_cycle_xy(code, block, state, force);
    case 190: return convert_cycle_yz(code, block, state, force);
    default: return convert_cycle_zx(code, block, state, force);
    }
}

int MillInterpreter::active_cycle_code() const
{
    return TruncateClamped(machine_state->parameters[std::size_t(cycle_rules.modal_parameter)]);
}

// The cycle object lives for one block, so its steps, heights and words start afresh each time.
// What later blocks reuse is kept in the machine state.
int MillInterpreter::convert_cycle_xy(int code, GCodeBlock& block, MachineState& state, int force)
{
    return MillCycle(*this, MillCycle::kXY, code, block, state, force != 0).Run();
}

int MillInterpreter::convert_cycle_yz(int code, GCodeBlock& block, MachineState& state, int force)
{
    return MillCycle(*this, MillCycle::kYZ, code, block, state, force != 0).Run();
}

int MillInterpreter::convert_cycle_zx(int code, GCodeBlock& block, MachineState& state, int force)
{
    return MillCycle(*this, MillCycle::kZX, code, block, state, force != 0).Run();
}

// Only references are stored and nothing is computed before Run, so the interpreter, block and
// state must outlive the object.
MillCycle::MillCycle(MillInterpreter& interp, const Plane& plane, int code, GCodeBlock& block, MachineState& state,
                     bool force)
    : interp(interp), canon(*interp.canon), state(state), block(block), plane(plane), code(code), force(force)
{
}

MillCycle::Body MillCycle::FindBody(int code)
{
    switch (code) {
    case 730: return &MillCycle::convert_cycle_g73;
    case 740: return &MillCycle::convert_cycle_g74;
    case 760: return &MillCycle::convert_cycle_g76_bore;
    case 810: return &MillCycle::convert_cycle_g81;
    case 820: return &MillCycle::convert_cycle_g82;
    case 830: return &MillCycle::convert_cycle_g83;
    case 840: return &MillCycle::convert_cycle_g84;
    case 842: return &MillCycle::convert_cycle_g842;
    case 843: return &MillCycle::convert_cycle_g843;
    case 850: return &MillCycle::convert_cycle_g85;
    case 860: return &MillCycle::convert_cycle_g86;
    case 870: return &MillCycle::convert_cycle_g87;
    case 880: return &MillCycle::convert_cycle_g88;
    case 890: return &MillCycle::convert_cycle_g89;
    default: return nullptr;  // G83.1, G83.2 and any other code
    }
}

// Does not tell whether the word was programmed; callers test the axis flag first.
double MillCycle::Given(int axis) const
{
    const double words[6] = {block.x_number, block.y_number, block.z_number,
                             block.a_number, block.b_number, block.c_number};
    return words[axis];
}

double MillCycle::Word(int axis) const
{
    return axis < 3 ? interp.to_default_units(Given(axis)) : Given(axis);
}

// The order of the set-up matters: the peck count in SettleWords needs the heights, and
// CountCommands needs the peck count. StartHoles can change the modal polar radius and angle, so
// it waits until these checks have passed, and nothing is queued before Drill.
int MillCycle::Run()
{
    const double distance_mode = P(4003);
    if (distance_mode != 900 && distance_mode != 910) return trace_error(kErrorBugDistanceModeNotG90OrG91, plane.body);
    const Body body = FindBody(code);
    if (!body) return trace_error(kErrorBugFunctionShouldNotHaveBeenCalled, plane.body);
    incremental = distance_mode == 910;
    fresh = interp.active_cycle_code() != code;
    polar = plane.code == 170 && P(4017) == 160;
    interp.get_current_offsets(offset[0], offset[1], offset[2], offset[3], offset[4], offset[5]);
    if (const int error = FindHeights(); error != 0) return trace_error(error, plane.body);
    if (const int error = SettleWords(); error != 0) return trace_error(error, plane.body);
    const int holes = block.l_number;
    if (const int error = CountCommands(holes); error != 0) return trace_error(error, plane.body);
    StartHoles();

    // Exact path for the cycle's moves; the mode in force comes back afterwards.
    const double path_mode = P(4015);
    P(4015) = 610;
    const int status = Drill(holes, body);
    P(4015) = path_mode;
    // The path mode is already restored here, so an error from a hole does not leave exact path
    // on. Remember is skipped, and later blocks still repeat the words of the last cycle that
    // succeeded.
    if (status != 0) return trace_pass(status, plane.body);
    Remember();
    return 0;
}

int MillCycle::FindHeights()
{
    const int axis = plane.axis[2];
    if (block.Has(kAxisFlags[axis])) {
        axis_word = Given(axis);
    } else {
        // Under G17 even a new cycle may take its depth from a different earlier one, provided
        // some cycle has given it since the modal state was initialised.
        if ((plane.strict && fresh) || !state.cycle_normal_given) return plane.missing_axis_error;
        axis_word = state.cycle_normal;
    }
    if (!block.Has(F::R) && !state.cycle_retract_given) return kErrorRClearancePlaneUnspecifiedInCycle;
    // The stored position is in the machine frame; taking off the offset makes it comparable with
    // the programmed R and bottom.
    height = P(5021 + axis) - offset[std::size_t(axis)];
    r = interp.to_default_units(block.r_number) * state.axis_scale[std::size_t(axis)];
    bottom = interp.to_default_units(axis_word);
    // R must be shifted first because the bottom is measured from the shifted R. From a height of
    // 5, an R of -3 and a cycle-axis word of -10 give R at 2 and the bottom at -8.
    if (plane.strict && incremental) {
        r += height;
        bottom += r;
    }
    // An R equal to the bottom passes. Where the dialect accepts an R below the bottom, the mill's
    // pecks turn their direction round to suit.
    if (interp.cycle_refuses_r_below_bottom() && bottom > r) return plane.r_below_bottom_error;
    return 0;
}

int MillCycle::SettleWords()
{
    // Under G19 and G18 a new cycle must give the words of its body; a repeat reuses them.
    auto take = [&](F flag, double word, double last, int missing, double& out) {
        // A given word wins, then the strict planes refuse a new cycle without it, and otherwise
        // the last value is reused. A missing code of 0 marks the word as optional.
        if (block.Has(flag)) out = word;
        else if (plane.strict && fresh && missing != 0) return missing;
        else out = last;
        return 0;
    };
    switch (code) {
    case 730: case 830: {
        const int error = take(F::Q, block.q_number, state.cycle_peck, kErrorQWordMissingWithG83, q_given);
        if (error != 0) return error;
        double q = q_given;
        // G73 takes the size of Q, and for Q0 the size of the cycle-axis word: Q0 with a word of
        // -2 pecks by 2. G83 turns a Q of zero or less into 1 - Q, so -0.5 becomes 1.5. Only the
        // local copy changes; q_given stays as programmed for Remember.
        if (code == 730) q = std::fabs(q == 0 ? axis_word : q);
        else if (q <= 0) q = 1.0 - q;
        peck = interp.to_default_units(q);
        // Written as a negation so that a value that is not a number is refused too. G73 gets here
        // with zero when both Q and the cycle-axis word are zero, and PeckCount divides by this
        // value.
        if (!(peck > 0)) return kErrorNegativeOrZeroQValueUsed;
        pecks = PeckCount(r, bottom, peck);
        return 0;
    }
    case 820: return take(F::P, block.p_number, state.cycle_dwell, kErrorDwellTimePWordMissingWithG82, p);
    case 860: return take(F::P, block.p_number, state.cycle_dwell, kErrorDwellTimePWordMissingWithG86, p);
    case 880: return take(F::P, block.p_number, state.cycle_dwell, kErrorDwellTimePWordMissingWithG88, p);
    case 890: return take(F::P, block.p_number, state.cycle_dwell, kErrorDwellTimePWordMissingWithG89, p);
    case 760:
        // The results can be dropped: with a missing code of 0 the helper cannot fail.
        take(F::I, block.i_number, state.cycle_i, 0, i_given);
        take(F::J, block.j_number, state.cycle_j, 0, j_given);
        break;
    case 870: {
        int error = take(F::I, block.i_number, state.cycle_i, kErrorIWordMissingWithG87, i_given);
        if (error == 0) error = take(F::J, block.j_number, state.cycle_j, kErrorJWordMissingWithG87, j_given);
        if (error == 0) error = take(F::K, block.k_number, state.cycle_k, kErrorKWordMissingWithG87, k_given);
        if (error != 0) return error;
        middle = interp.to_default_units(k_given);
        // Under G91 K is measured from the bottom in every plane, so the bottom must be settled
        // already: a bottom of -8 with K3 ends the back boring at -5.
        if (incremental) middle += bottom;
        break;
    }
    default:
        return 0;
    }
    // Only G76 and G87 reach this line; the other cycles return above and keep a shift of zero.
    shift = {interp.to_default_units(i_given), interp.to_default_units(j_given)};
    return 0;
}

int MillCycle::CountCommands(int holes) const
{
    // A hole queues at most 20 commands besides three for each peck.
    const double perHole = 20 + 3 * pecks;
    // 6660 pecks come to exactly 20000 and pass, 6661 are refused. Without pecks a block may have
    // 1000 holes. The limit also keeps the peck count within the int that the bodies convert it
    // to, and the product is taken in double so that a large L cannot overflow.
    if (perHole > kMaxCommands) return kErrorCyclePeckTooSmall;
    return double(holes) * perHole <= kMaxCommands ? 0 : kErrorCycleRepeatsTooMany;
}

void MillCycle::StartHoles()
{
    for (int k = 0; k < 2; ++k) {
        const int axis = plane.axis[std::size_t(k)];
        current[std::size_t(k)] = P(5021 + axis) - offset[std::size_t(axis)];
    }
    for (int k = 2; k < 5; ++k) current[std::size_t(k)] = P(5022 + k) - offset[std::size_t(k + 1)];
    // An axis without a word stays where it is, as the hole starts out as a copy of the current
    // position.
    hole = current;
    const int axes[5] = {plane.axis[0], plane.axis[1], 3, 4, 5};
    for (int k = 0; k < 5; ++k) {
        const bool given = block.Has(kAxisFlags[axes[k]]);
        // Under G91 the words become increments that NextHole adds, for the first hole as well.
        // Under G90 they are the hole itself and the step stays zero, so repeats drill the same
        // place.
        if (incremental) step[std::size_t(k)] = given ? Word(axes[k]) : 0.0;
        else if (given) hole[std::size_t(k)] = Word(axes[k]);
    }
    if (plane.code == 170 && interp.cycle_steps_from_uv()) {
        // U and V supply the steps in both distance modes and replace any increments read from X
        // and Y above; an absent one gives a step of 0.
        step[0] = block.Has(F::U) ? interp.to_default_units(block.u_number) : 0.0;
        step[1] = block.Has(F::V) ? interp.to_default_units(block.v_number) : 0.0;
    }
    if (!polar) return;
    // The X and Y words are the polar radius and angle (degrees), not lengths.
    if (incremental) {
        polar_step[0] = block.Has(F::X) ? block.x_number : 0.0;
        polar_step[1] = block.Has(F::Y) ? block.y_number : 0.0;
        // The loop above took the radius and angle for lengths, so those increments are cleared.
        step[0] = step[1] = 0;
    } else {
        // The hole's first two values were filled from these same words above, but NextHole
        // replaces them with the polar point. A word left out keeps the modal radius or angle.
        if (block.Has(F::X)) state.polar_radius = block.x_number;
        if (block.Has(F::Y)) state.polar_angle = block.y_number;
    }
}

// Drill calls this once before the first hole and then between holes. With the polar origin at
// zero, a radius of 2, a starting angle of 0 and a G91 step of 90 degrees, two repeats land at (0,
// 2) and (-2, 0).
void MillCycle::NextHole()
{
    for (std::size_t k = 0; k < hole.size(); ++k) hole[k] += step[k];
    if (!polar) return;
    state.polar_radius += polar_step[0];
    state.polar_angle += polar_step[1];
    const double angle = state.polar_angle * MillInterpreter::kDegree;
    hole[0] = state.polar_origin_x + state.polar_radius * std::cos(angle);
    hole[1] = state.polar_origin_y + state.polar_radius * std::sin(angle);
}

// Under G91 the increments decide, not the position reached. Under G90 the comparison is exact and
// covers the rotary axes, so a block that changes only A counts as a move.
bool MillCycle::HoleMoved() const
{
    if (force) return true;
    if (incremental)
        return polar_step[0] != 0 || polar_step[1] != 0 ||
               std::any_of(step.begin(), step.end(), [](double v) { return v != 0; });
    return hole != current;
}

int MillCycle::Drill(int holes, Body body)
{
    NextHole();
    const bool moved = HoleMoved();
    // Only a block that goes to a hole comes up to R: one that leaves the hole where it is
    // (a setting, or no hole word) moves nothing, even where its R is taken from the current
    // height (G91 in G18 and G19).
    if ((holes == 0 || moved) && height < r) {
        // Straight up over the current point, before any travel towards the hole.
        cycle_rapid(current[0], current[1], r);
        height = r;
    }
    // With #4010 at 990 the tool clears to R, otherwise to the starting height. From a height of 5
    // with R at 2 that is 2 or 5; from a height of 1 the rise above makes it 2 in both modes.
    clear = P(4010) == 990 ? r : height;
    if (holes == 0) {  // L0: to the hole at the clear plane, drilling nothing
        cycle_rapid(hole[0], hole[1], clear);
        Finish(clear);
        return 0;
    }
    const bool tapping = code == 740 || code == 840 || code == 842 || code == 843;
    const bool rigid = code == 842 || code == 843 || interp.cycle_flag;
    if (tapping) canon.TapStart(rigid);
    for (int n = 0; n < holes; ++n) {
        if (n > 0) NextHole();
        // Stopping short by the amounts in #5440 to #5445 makes the final approach come from the
        // same side: with 0.5 for X, a hole at 10 is reached through 9.5.
        if (block.g_modes[0] == 600) {  // G60: the unidirectional approach first
            const int a1 = plane.axis[0], a2 = plane.axis[1];
            cycle_rapid_to(hole[0] - P(5440 + a1), hole[1] - P(5440 + a2), height, hole[2] - P(5443),
                           hole[3] - P(5444), hole[4] - P(5445));
        }
        if (!moved) continue;
        // The tool travels at the starting height for the first hole and at the clear plane
        // afterwards, then drops to R. When the clear plane is R, that drop falls away between
        // holes.
        cycle_rapid_to(hole[0], hole[1], height, hole[2], hole[3], hole[4]);
        if (height != r) Rapid(r);
        if (const int error = (this->*body)(); error != 0) return error;
        // The height is taken as the clear plane after every body, including the mill's G88, where
        // the operator does the retracting.
        height = clear;
    }
    if (tapping) canon.TapEnd(rigid);
    Finish(height);
    return 0;
}

// Stores the hole and height in the machine frame. The rotary axes are not written here because
// cycle_rapid_to has already set them.
void MillCycle::Finish(double at)
{
    const int a1 = plane.axis[0], a2 = plane.axis[1], a3 = plane.axis[2];
    P(5021 + a1) = hole[0] + offset[std::size_t(a1)];
    P(5021 + a2) = hole[1] + offset[std::size_t(a2)];
    P(5021 + a3) = at + offset[std::size_t(a3)];
}

// Words are stored as programmed, because SettleWords and FindHeights convert them again on reuse.
// Cycles of a kind share a slot: G83 can repeat the Q of G73, and the dwelling cycles share one P.
void MillCycle::Remember()
{
    state.cycle_normal = axis_word;
    state.cycle_normal_given = true;
    switch (code) {
    case 730: case 830: state.cycle_peck = q_given; break;
    case 820: case 860: case 880: case 890: state.cycle_dwell = p; break;
    case 870: state.cycle_k = k_given; [[fallthrough]];
    case 760:
        state.cycle_i = i_given;
        state.cycle_j = j_given;
        break;
    default: break;
    }
}
