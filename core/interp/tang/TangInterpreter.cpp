// The knife dialect's tables and construction, and where its blocks differ from the mill's:
// the completion of a block, the motion codes (the canned cycles and G80 among them) and the
// end points.
#include "core/interp/tang/TangInterpreter.h"

#include "core/interp/Canon.h"
#include "core/interp/InterpreterTrace.h"

#include <cmath>

namespace {

using F = GCodeBlock::Flag;

// The codes the knife keeps in the motion group, not the canned-cycle group.
constexpr int kCycleCodes[] = {730, 740, 760, 800, 810, 820, 830, 831, 832, 840, 842, 843, 850, 860, 870, 880, 890};
constexpr int kMotionGroup = 1;
constexpr int kStopGroup = 4;
constexpr int kCycleCancel = 800;

}  // namespace

TangInterpreter::TangInterpreter(Canon* canon, GcodeContainer* source, MachineState* state)
    : MillInterpreter(canon, source, state)
{
    g_group_table[401] = g_group_table[402] = -1;
    for (const int code : kCycleCodes) g_group_table[std::size_t(code)] = kMotionGroup;
    m_group_table[29] = kStopGroup;
    cycle_rules = {4001, true};
    // The look-ahead goes on after the current line whatever the runner reported, and past lines
    // whose result is 1, 2 or 3; a line that fails ends it. Where the program ends or starts
    // over (M2, M30, M99 without a call) its lines end: a sub-program after it is no next cut.
    scan_rules = {.start_must_run_cleanly = false,
                  .end_results_stop = false,
                  .failed_line = ScanRules::FailedLine::RunThenEnds,
                  .runner_stop = ScanRules::RunnerStop::ProgramEnd};
    word_conflicts.clear();  // U, V and W are ignored beside A, B and C
    looks_ahead_every_move = true;
}

std::unique_ptr<MillInterpreter> TangInterpreter::make_scan_interpreter(Canon* scan_canon, MachineState* scan_state)
{
    return std::make_unique<TangInterpreter>(scan_canon, source, scan_state);
}

int TangInterpreter::init_modal_state(int units_code, double feed_rate, int rollover_a, int rollover_b,
                                      int rollover_c)
{
    ParameterBlock& p = machine_state->parameters;
    const double cycle = p[4009], macro = p[4012];
    const int result = MillInterpreter::init_modal_state(units_code, feed_rate, rollover_a, rollover_b, rollover_c);
    p[4009] = cycle;
    p[4012] = macro;
    return result;
}

int TangInterpreter::enhance_block(GCodeBlock& block, MachineState& state)
{
    const bool axis_values = has_axis_words(block);
    const bool takes_axis_values = uses_axis_values(block);
    const int group0 = block.g_modes[0];
    const int motion = block.g_modes[1];
    if (motion == kCycleCancel) {
        if (axis_values) INTERP_CHECK(!takes_axis_values, kErrorCannotUseAxisValuesWithG80);
        else INTERP_CHECK(group0 == 920, kErrorAllAxesMissingWithG92);
        block.motion_to_be = kCycleCancel;
    } else if (motion != -1) {
        INTERP_CHECK(group0 != 280 && group0 != 300 && takes_axis_values, kErrorCannotUseTwoGCodesThatBothUseAxisValues);
        block.motion_to_be = motion;
    } else if (takes_axis_values) {
        INTERP_CHECK(!axis_values && group0 == 920, kErrorAllAxesMissingWithG92);
    } else if (axis_values) {
        // An active cycle repeats at every block with axis words; after G80 (or a modal macro
        // code) the last of G0 and G1 does.
        const int modal = TruncateClamped(state.parameters[4001]);
        block.motion_to_be = modal == -1 || modal == kCycleCancel || modal == 670 ? state.default_motion : modal;
    }
    return 0;
}

int TangInterpreter::execute_block(GCodeBlock& block, MachineState& state)
{
    ++executed_blocks;
    return MillInterpreter::execute_block(block, state);
}

int TangInterpreter::convert_g_motion(GCodeBlock& block, MachineState& state)
{
    if (block.motion_to_be != -1) INTERP_PASS(convert_motion(block.motion_to_be, block, state));
    return 0;
}

bool TangInterpreter::makes_straight_move(const GCodeBlock& block) const
{
    return block.Has(F::X) || block.Has(F::Y) || block.Has(F::Z) || block.Has(F::A) || block.Has(F::B) ||
           block.Has(F::C);
}

int TangInterpreter::convert_motion(int code, GCodeBlock& block, MachineState& state)
{
    if (is_cycle_code(code)) {
        // Every call drills: the block gave the cycle or axis words while it is active.
        INTERP_PASS(convert_cycle(code, block, state, 1));
        canon->CycleCancel();
        return 0;
    }
    switch (code) {
    case 800:
        canon->CycleCancel();
        P(4001) = state.default_motion;
        cycle_flag = false;
        return 0;
    case 801:
        return 0;
    case 802:
        canon->CycleCancel();
        cycle_flag = false;
        return 0;
    case 831: case 832:
        INTERP_ERROR(kErrorBugUnknownMotionCode);
    default:
        INTERP_PASS(MillInterpreter::convert_motion(code, block, state));
        return 0;
    }
}

int TangInterpreter::find_ends(GCodeBlock& block, MachineState& state, double& x, double& y, double& z, double& a,
                               double& b, double& c)
{
    if (!block.Has(F::U) && !block.Has(F::V) && !block.Has(F::W))
        return MillInterpreter::find_ends(block, state, x, y, z, a, b, c);
    GCodeBlock rotary_only = block;
    rotary_only.Put(F::U, false);
    rotary_only.Put(F::V, false);
    rotary_only.Put(F::W, false);
    return MillInterpreter::find_ends(rotary_only, state, x, y, z, a, b, c);
}

int TangInterpreter::rotary_nearest_angle(double current, double target, int mode, double& out)
{
    if (mode == 1) return MillInterpreter::rotary_nearest_angle(current, target, mode, out);
    const double turn = std::trunc(current / 360.0);
    const double target_turns = std::trunc(target / 360.0);
    const double r = std::fmod(target, 360.0);
    out = (r > std::fmod(current, 360.0) ? turn + target_turns : turn - target_turns) * 360.0 + r;
    return 0;
}
