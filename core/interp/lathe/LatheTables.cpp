// The lathe's modal-group tables, its construction, the diameter readers of X and U and the
// initial modal state.
#include "core/interp/lathe/LatheInterpreter.h"

#include "core/interp/Canon.h"

namespace {

struct GroupChange {
    int code;   // G code times ten
    int group;  // -1: not a code of the lathe
};

// Where the lathe's G table differs from the mill's: the canned cycles are motion codes (and
// the lathe has its own set of them), G92 is the threading cycle, there is no G90/G91 and
// G98/G99 choose the feed mode, G98.1/G99.1 the retract mode.
constexpr GroupChange kGChanges[] = {
    {281, 0},  {382, 1},  {730, 1},  {731, 1},  {740, -1}, {760, 1},  {770, 1},  {780, 1},  {800, 1},
    {810, -1}, {811, 1},  {820, -1}, {821, 1},  {830, 1},  {831, 1},  {832, 1},  {840, 1},  {841, 1},
    {842, 1},  {843, 1},  {850, 1},  {851, 1},  {860, -1}, {861, 1},  {870, 1},  {871, 1},  {880, 1},
    {881, 1},  {890, 1},  {891, 1},  {900, -1}, {902, 1},  {910, -1}, {920, 1},  {940, -1}, {950, -1},
    {980, 5},  {981, 10}, {990, 5},  {991, 10},
};

// M29 (rigid tapping) is a stop-group code of the lathe, which also makes it a macro M code.
constexpr int kRigidTapM = 29;
constexpr int kStopGroup = 4;

}  // namespace

LatheInterpreter::LatheInterpreter(Canon* canon, GcodeContainer* source, MachineState* state)
    : MillInterpreter(canon, source, state, kName)
{
    word_conflicts.clear();  // U, V and W are no rotary words here
    for (const GroupChange& change : kGChanges) g_group_table[std::size_t(change.code)] = change.group;
    m_group_table[kRigidTapM] = kStopGroup;
    comp_rules = {.sides_exchanged = true, .corner_arcs = false, .refuse_still_lead_in = false};
    cycle_rules.lathe_bodies = true;
    // The look-ahead runs on whatever a line or the runner reports, until a move is found.
    scan_rules = {.start_must_run_cleanly = false,
                  .end_results_stop = false,
                  .failed_line = ScanRules::FailedLine::RunsOn,
                  .runner_stop = ScanRules::RunnerStop::Never};
    P(5130) = 1.0;
}

int LatheInterpreter::read_x(char* line, int& position, GCodeBlock& block, ParameterBlock& parameters)
{
    const bool had = block.Has(GCodeBlock::X);
    const int status = MillInterpreter::read_x(line, position, block, parameters);
    if (status == 0 && !had && block.Has(GCodeBlock::X) && machine_state->diameter_mode) block.x_number *= 0.5;
    return status;
}

int LatheInterpreter::read_u(char* line, int& position, GCodeBlock& block, ParameterBlock& parameters)
{
    const bool had = block.Has(GCodeBlock::U);
    const int status = MillInterpreter::read_u(line, position, block, parameters);
    if (status == 0 && !had && block.Has(GCodeBlock::U) && machine_state->diameter_mode) block.u_number *= 0.5;
    return status;
}

int LatheInterpreter::init_modal_state(int units_code, double feed_rate, int rollover_a, int rollover_b,
                                       int rollover_c)
{
    // The surface-speed limit outlives a reset; the cycle and modal-macro groups are not the
    // lathe's to write.
    const double css_limit = P(2130), cycle_group = P(4009), macro_group = P(4012);
    MillInterpreter::init_modal_state(units_code, feed_rate, rollover_a, rollover_b, rollover_c);
    P(2130) = css_limit;
    P(4009) = cycle_group;
    P(4012) = macro_group;
    P(4005) = 950;
    machine_state->nose_comp_x = machine_state->nose_comp_z = 0.0;
    store_active_g_codes(nullptr, *machine_state);
    return 0;
}

std::unique_ptr<MillInterpreter> LatheInterpreter::make_scan_interpreter(Canon* scan_canon, MachineState* scan_state)
{
    auto scan = std::make_unique<LatheInterpreter>(scan_canon, source, scan_state);
    scan->g92_last = g92_last;
    scan->g90_2_last = g90_2_last;
    return scan;
}
