// The 3D-printer dialect: the E word, the extruder's end point, the extrusion modes and the
// tool changes of a T word.
#include "core/interp/rp/rpInterpreter.h"

#include "core/interp/Canon.h"
#include "core/interp/InterpreterTrace.h"

namespace {

using F = GCodeBlock::Flag;

constexpr int kExtrusionMode = 599;  // 1 relative, 0 absolute
constexpr int kAbsoluteExtrusion = 82;
constexpr int kRelativeExtrusion = 83;
constexpr int kLengthOffsetOn = 430;  // G43
constexpr int kCAxis = 5;
constexpr int kSetAxisOffsets = 920;  // G92
constexpr int kLocalOffsets = 520;    // G52

}  // namespace

rpInterpreter::rpInterpreter(Canon* canon, GcodeContainer* source, MachineState* state)
    : MillInterpreter(canon, source, state, kName)
{
    // C with E is refused, both would set the extruder's end; C with W is no conflict.
    word_conflicts.back() = {GCodeBlock::C, GCodeBlock::E, kErrorCWordWithWWordNotSupported};
    // The look-ahead goes on after the current line whatever the runner reported, and past lines
    // whose result is 1, 2 or 3; it ends at a line that fails or a move found, the runner's
    // result otherwise unread.
    scan_rules = {.start_must_run_cleanly = false,
                  .end_results_stop = false,
                  .failed_line = ScanRules::FailedLine::RunThenEnds,
                  .runner_stop = ScanRules::RunnerStop::Never};
}

std::unique_ptr<MillInterpreter> rpInterpreter::make_scan_interpreter(Canon* scan_canon, MachineState* scan_state)
{
    return std::make_unique<rpInterpreter>(scan_canon, source, scan_state);
}

int rpInterpreter::read_e(char* line, int& position, GCodeBlock& block, ParameterBlock& parameters)
{
    return read_e_length(line, position, block, parameters);
}

int rpInterpreter::execute_block(GCodeBlock& block, MachineState& state)
{
    relative_extrusion = P(kExtrusionMode) > 0.0;
    const int group0 = block.g_modes[0];
    if ((group0 == kSetAxisOffsets || group0 == kLocalOffsets) && block.Has(F::E)) {
        // "G92 E0" restarts the extruder's count: E sets the C axis offset as a C word would.
        INTERP_CHECK(block.Has(F::C), kErrorCWordWithWWordNotSupported);
        block.c_number = block.e_value;
        block.Set(F::C);
    }
    return MillInterpreter::execute_block(block, state);
}

bool rpInterpreter::has_axis_words(const GCodeBlock& block) const
{
    return block.Has(F::E) || MillInterpreter::has_axis_words(block);
}

bool rpInterpreter::makes_straight_move(const GCodeBlock& block) const
{
    for (const F flag : {F::X, F::Y, F::Z, F::A, F::B, F::C, F::E, F::U, F::V})
        if (block.Has(flag)) return true;
    return false;
}

int rpInterpreter::find_ends(GCodeBlock& block, MachineState& state, double& x, double& y, double& z, double& a,
                             double& b, double& c)
{
    INTERP_PASS(MillInterpreter::find_ends(block, state, x, y, z, a, b, c));
    const bool e_word = block.Has(F::E), c_word = block.Has(F::C);
    if (block.g_modes[0] == 530) {
        c = e_word ? to_default_units(block.e_value) : c_word ? block.c_number : P(5026);
    } else if (relative_extrusion) {
        c = P(5026) + (e_word ? block.e_value : c_word ? block.c_number : 0.0);
    } else {
        const double offsets = P(4145) + P(5115) + P(5206) + P(5035);
        c = e_word ? block.e_value + offsets : c_word ? block.c_number + offsets : P(5026);
    }
    return 0;
}

void rpInterpreter::set_extrusion(bool relative)
{
    relative_extrusion = relative;
    P(kExtrusionMode) = relative ? 1.0 : 0.0;
}

int rpInterpreter::convert_stop(GCodeBlock& block, MachineState& state)
{
    switch (block.m_modes[4]) {
    case kAbsoluteExtrusion:
        // Absolute E words count from where the extruder stands now.
        set_extrusion(false);
        set_fixture_value(kCAxis, TruncateClamped(P(4014)), P(5026));
        P(4145) = P(5026);
        return 0;
    case kRelativeExtrusion:
        set_extrusion(true);
        return 0;
    default:
        break;
    }
    INTERP_PASS(MillInterpreter::convert_stop(block, state));
    return 0;
}

int rpInterpreter::convert_tool_select(GCodeBlock& block, MachineState& state)
{
    INTERP_CHECK(!(block.t_number <= kMaxTool), kErrorSelectedToolSlotNumberTooLarge);
    int tool = 0;
    INTERP_INT(block.t_number, tool, kErrorSelectedToolSlotNumberTooLarge);
    P(2031) = tool;
    P(2032) = tool;
    canon->SelectTool(tool);
    INTERP_PASS(convert_tool_change(block, state));
    INTERP_PASS(convert_tool_length_offset(kLengthOffsetOn, block, state));
    return 0;
}
