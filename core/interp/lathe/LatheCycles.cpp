// The lathe's canned cycles. The drilling, boring and tapping cycles G73.1 to G89.1 in the
// three planes run on the mill's cycle bodies; the turning cycles G83, G84, G85, G87 and G89
// drill and bore along Z (G83 to G85) or along X (G87, G89) from where the tool stands, every
// repeat back at the starting level.
#include "core/interp/lathe/LatheInterpreter.h"

#include "core/interp/Canon.h"
#include "core/interp/CanonHost.h"
#include "core/interp/InterpreterTrace.h"
#include "core/interp/Tapping.h"

#include <cmath>

namespace {

using F = GCodeBlock::Flag;

constexpr int kPlaneXY = 170, kPlaneZX = 180, kPlaneYZ = 190;
// Queued commands one cycle block may add, as the mill's cycles allow (each carries a state).
constexpr double kMaxCommands = 20000;
constexpr int kCommandsPerRepeat = 20;  // besides three per peck
// Peck clearances of the turning G83, inch and millimetre.
constexpr double kPeckClearanceInch = 0.01;
constexpr double kPeckClearanceMm = 0.254;

// The mill body of a lathe drilling cycle in the plane, or 0 where the plane has none.
int MillBody(int code, int plane)
{
    switch (code) {
    case 731: return 730;
    case 811: return 810;
    case 821: return 820;
    case 831: return 830;
    case 841: return plane == kPlaneXY ? 0 : 840;  // the tapping feed along X or Y
    case 842: return plane == kPlaneXY ? 842 : 0;  // rigid tapping along Z
    case 851: return 850;
    case 861: return plane == kPlaneXY ? 0 : 860;
    case 871: return 870;
    case 881: return 880;
    case 891: return 890;
    default: return 0;
    }
}

bool IsTurningCycle(int code)
{
    return code == 830 || code == 840 || code == 850 || code == 870 || code == 880 || code == 890;
}

// Whether the turning cycle drills along Z (else along X).
bool AlongZ(int code)
{
    return code >= 830 && code <= 850;
}

}  // namespace

int LatheInterpreter::active_cycle_code() const
{
    const ParameterBlock& p = machine_state->parameters;
    return MillBody(TruncateClamped(p[4001]), TruncateClamped(p[4002]));
}

int LatheInterpreter::convert_cycle(int code, GCodeBlock& block, MachineState& state, int)
{
    // The rotary axes go first, at the feed rate, where the tool stands.
    if (block.Has(F::A) || block.Has(F::B) || block.Has(F::C)) {
        double o[6];
        get_current_offsets(o[0], o[1], o[2], o[3], o[4], o[5]);
        const F flags[3] = {F::A, F::B, F::C};
        const double words[3] = {block.a_number, block.b_number, block.c_number};
        for (int i = 0; i < 3; ++i)
            if (block.Has(flags[i])) P(5024 + i) = words[i] + o[3 + i];
        emit_straight(block, state, false, P(5021), P(5022), P(5023), P(5024), P(5025), P(5026), Canon::kFeedKind);
    }
    INTERP_CHECK(block.Has(F::L) && !(block.l_value >= 0), kErrorNegativeLWordUsed);
    if (block.l_number == -1) block.l_number = 1;
    if (!block.Has(F::R)) block.r_number = state.cycle_retract;
    if (IsTurningCycle(code)) {
        INTERP_PASS(convert_cycle_turn(code, block, state));
    } else {
        const int plane = TruncateClamped(P(4002));
        INTERP_CHECK(plane != kPlaneXY && plane != kPlaneYZ && plane != kPlaneZX, kErrorBugPlaneNotXyYzOrXz);
        const int body = MillBody(code, plane);
        INTERP_CHECK(body == 0, kErrorBugFunctionShouldNotHaveBeenCalled);
        INTERP_PASS(convert_cycle_plane(body, block, state, 1));
    }
    state.cycle_repeat = block.l_number;
    state.cycle_retract = block.r_number;
    state.cycle_retract_given = true;
    P(4001) = code;
    return 0;
}

void LatheInterpreter::turn_move(int plane, bool rapid, double p1, double p2, double p3, int kind)
{
    double o[6];
    get_current_offsets(o[0], o[1], o[2], o[3], o[4], o[5]);
    if (plane == kPlaneXY) {
        emit_cycle_move(rapid, p1 + o[0], p2 + o[1], p3 + o[2], P(5024), P(5025), P(5026), kind);
        return;
    }
    // Along X: the plane's order is (Y, Z, X).
    const double x = p3 + o[0], y = p1 + o[1], z = p2 + o[2];
    const int system = TruncateClamped(P(4014)), tool = TruncateClamped(P(2032));
    MachineState& state = *machine_state;
    if (rapid) {
        canon->StraightTraverse(x, y, z, P(5024), P(5025), P(5026), system, Canon::kAllAxes, tool);
        state.spindle_wait_marker = 0.0;
        return;
    }
    if (state.spindle_wait_marker == 0.0) spindle_wait_before_feed();
    canon->StraightFeed(x, y, z, P(5024), P(5025), P(5026), system, Canon::kAllAxes, tool, kind);
    state.spindle_wait_marker = 10.0;
}

int LatheInterpreter::convert_cycle_turn(int code, GCodeBlock& block, MachineState& state)
{
    const double d = x_direction();
    double q = state.cycle_peck != kUnset ? state.cycle_peck : 0.0;
    if (block.Has(F::Q)) q = state.cycle_peck = block.q_number;
    double p = state.cycle_dwell != kUnset ? state.cycle_dwell : 0.0;
    if (block.Has(F::P)) p = state.cycle_dwell = block.p_number;
    double o[6];
    get_current_offsets(o[0], o[1], o[2], o[3], o[4], o[5]);
    const double scale_z = state.axis_scale[2];
    const auto length = [&](F flag, double word, double absent) {
        return block.Has(flag) ? to_default_units(word) : absent;
    };

    const bool along_z = AlongZ(code);
    const int plane = along_z ? kPlaneXY : kPlaneYZ;
    double start, r, bottom, p1, p2, step1, step2;
    if (along_z) {
        if (!block.Has(F::Z)) block.z_number = state.cycle_normal;
        start = P(5023) - o[2];
        r = to_default_units(block.r_number) * scale_z + start;
        bottom = length(F::Z, block.z_number, block.z_number);
        if (block.Has(F::W)) bottom = to_default_units(block.w_number) + r;  // from the R level
        block.z_number = bottom;
        p1 = block.Has(F::X) ? to_default_units(block.x_number) * d : P(5021) - o[0];
        p2 = length(F::Y, block.y_number, P(5022) - o[1]);
        step1 = length(F::U, block.u_number, 0.0);
        step2 = length(F::V, block.v_number, 0.0);
    } else {
        if (!block.Has(F::X)) block.x_number = state.cycle_normal;
        start = P(5021) - o[0];
        r = to_default_units(block.r_number * d) * scale_z + start;
        bottom = block.Has(F::X) ? to_default_units(block.x_number * d) : block.x_number * d;
        if (block.Has(F::U)) bottom = to_default_units(block.u_number * d) + r;
        p1 = length(F::Y, block.y_number, P(5022) - o[1]);
        p2 = length(F::Z, block.z_number, P(5023) - o[2]);
        step1 = length(F::V, block.v_number, 0.0);
        step2 = length(F::W, block.w_number, 0.0);
    }

    // A peck against the whole depth sets how many commands a repeat queues.
    const double depth = std::fabs(bottom - r);
    const double pecks = (code == 830 || code == 870) && q != 0 ? depth / std::fabs(q) : 0.0;
    INTERP_CHECK(!(double(block.l_number) * (kCommandsPerRepeat + 3 * pecks) <= kMaxCommands), kErrorCommandTooLong);
    INTERP_CHECK((code == 830 || code == 870) && q < 0, kErrorNegativeOrZeroQValueUsed);

    for (int repeat = 0; repeat < block.l_number; ++repeat) {
        p1 += step1;
        p2 += step2;
        turn_move(plane, true, p1, p2, start, Canon::kFeedKind);
        if (start != r) turn_move(plane, true, p1, p2, r, Canon::kFeedKind);
        switch (code) {
        case 830: case 870: turn_cycle_pecks(plane, p1, p2, r, bottom, q, p); break;
        case 850: case 890: turn_cycle_bore(plane, p1, p2, r, bottom, p); break;
        case 840: INTERP_PASS(turn_cycle_tap(p1, p2, r, bottom)); break;
        default: break;  // G88 moves nothing
        }
        turn_move(plane, true, p1, p2, start, Canon::kFeedKind);
    }
    if (along_z) {
        P(5021) = o[0] + p1, P(5022) = o[1] + p2, P(5023) = o[2] + start;
        state.cycle_normal = block.z_number;
    } else {
        P(5022) = o[1] + p1, P(5023) = o[2] + p2, P(5021) = o[0] + start;
        state.cycle_normal = block.x_number;
    }
    state.cycle_normal_given = true;
    return 0;
}

// Peck drilling from r to the bottom: each peck one increment deeper, back to r and down again
// to just short of the depth reached; the last feed to the bottom, a dwell and back to r.
void LatheInterpreter::turn_cycle_pecks(int plane, double p1, double p2, double r, double bottom, double peck,
                                        double dwell)
{
    const double whole = std::fabs(bottom - r);
    if (peck == 0) peck = whole;
    const double s = r <= bottom ? 1.0 : -1.0;
    int n = 0;
    if (peck != 0) {
        n = int(std::fabs(std::trunc((bottom - r) / peck)));
        if (n * peck == whole) --n;
    }
    const double clearance = s * (P(4006) == 210 ? kPeckClearanceMm : kPeckClearanceInch);
    for (int i = 1; i <= n; ++i) {
        const double depth = r + i * s * peck;
        turn_move(plane, false, p1, p2, depth, Canon::kFeedKind);
        turn_move(plane, true, p1, p2, r, Canon::kFeedKind);
        turn_move(plane, true, p1, p2, depth - clearance, Canon::kFeedKind);
    }
    turn_move(plane, false, p1, p2, bottom, Canon::kFeedKind);
    canon->Dwell(dwell);
    turn_move(plane, true, p1, p2, r, Canon::kFeedKind);
}

// Boring: in at the feed, a dwell, and out at twice the feed.
void LatheInterpreter::turn_cycle_bore(int plane, double p1, double p2, double r, double bottom, double dwell)
{
    turn_move(plane, false, p1, p2, bottom, Canon::kFeedKind);
    canon->Dwell(dwell);
    const double feed = P(2134);
    P(2134) = feed * 2;
    canon->SetFeedRate(P(2134));
    turn_move(plane, false, p1, p2, r, Canon::kFeedKind);
    P(2134) = feed;
    canon->SetFeedRate(feed);
}

// Tapping along Z with the spindle turning clockwise: in synchronised with the spindle, the
// spindle reversed, out again; feed hold and overrides off meanwhile. M29 asks for a rigid tap.
int LatheInterpreter::turn_cycle_tap(double x, double y, double r, double bottom)
{
    INTERP_CHECK(cycle_flag && !(Host() && Host()->IsStepDirRigidTap()), kErrorFeatureNotSupported);
    double o[6];
    get_current_offsets(o[0], o[1], o[2], o[3], o[4], o[5]);
    QueueTapping(*canon, *machine_state, true, [&] {
        if (cycle_flag)
            canon->RigidTap(x + o[0], y + o[1], bottom + o[2], r + o[2], P(5024), P(5025), P(5026),
                            TruncateClamped(P(4014)), Canon::kAllAxes, TruncateClamped(P(2032)));
        else
            QueueTapMoves(
                *canon, true, [&](double level) { turn_move(kPlaneXY, false, x, y, level, Canon::kTapFeedKind); },
                bottom, r);
    });
    return 0;
}
