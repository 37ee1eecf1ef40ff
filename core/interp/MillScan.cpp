// The look-ahead scan of cutter compensation (and of the knife's blade): a private interpreter of
// the dialect runs the current line and the lines after it on a copy of its line-start state
// until one of them moves away, in the plane, from where the current line's move ends; the move
// found becomes this canon's look-ahead record. What else ends the scan is the dialect's choice
// (ScanRules).
#include "core/interp/MillInterpreter.h"

#include "core/interp/Canon.h"
#include "core/interp/CanonHost.h"
#include "core/machine/ToolPathDisplayRecord.h"

#include <memory>

namespace {

constexpr int kScanLineLimit = 100;

}  // namespace

std::unique_ptr<MillInterpreter> MillInterpreter::make_scan_interpreter(Canon* scan_canon, MachineState* scan_state)
{
    return std::make_unique<MillInterpreter>(scan_canon, source, scan_state);
}

void MillInterpreter::scan_to_line(int line)
{
    CanonHost* host = Host();
    if (source == nullptr || host == nullptr) return;
    wxString text;
    if (source->GetLine(line, text) != 0) return;
    const int active = source->GetActiveNumber();

    // The private state starts as this interpreter's line-start state: one copy, kept on the
    // heap. (Initialising it first would be overwritten entirely by that copy.)
    auto state = std::make_unique<MachineState>(state_backup);
    Canon scan_canon(host, state.get());
    GcodeCallPosition saved_calls = source->SaveCallPosition();
    const std::unique_ptr<MillInterpreter> scan_interp = make_scan_interpreter(&scan_canon, state.get());
    MillInterpreter& scan = *scan_interp;
    // The scanned lines drill and tap as this interpreter would.
    scan.g81_approach = g81_approach;
    scan.cycle_flag = cycle_flag;
    scan_canon.SetScanMode(true);
    ParameterBlock& p = state->parameters;
    if (p[4007] > 400)
        for (int i = 0; i < 3; ++i) p[5021 + i] = state->comp_point[std::size_t(i)];

    int index = line;
    bool found = false;
    scan.execute_line(text, index, false, active);
    // The end point a compensated move left pending is for the lines after it: the line itself
    // runs again from its own start (an incremental arc would start at its end).
    scan.pending_comp_point = pending_comp_point;
    // The next move is the first that leaves the end of this line's move in the plane: moves
    // along the axis only are passed over. Until one is found the record holds a straight move
    // that stays there.
    const double start_x = p[5021], start_y = p[5022], start_z = p[5023];
    look_ahead_start = {start_x, start_y, start_z};
    auto& record = scan_canon.LookAhead();
    record.flags = ToolPathDisplayRecord::kStraight;
    record.end[0] = float(start_x), record.end[1] = float(start_y), record.end[2] = float(start_z);
    CanonRunResult result = host->RunCanonScan(&scan_canon, &index, state.get(), source, start_x, start_y, start_z,
                                               &found);
    scan_canon.Clear();
    auto& flags = record.flags;
    if (p[4007] > 400 && p[2034] != 0) flags |= ToolPathDisplayRecord::kCutterComp;
    else flags &= std::uint8_t(~ToolPathDisplayRecord::kCutterComp);

    look_ahead_found = false;
    using Rules = ScanRules;
    const Rules& rules = scan_rules;
    auto runner_stops = [&rules](CanonRunResult run) {
        switch (rules.runner_stop) {
        case Rules::RunnerStop::AnyFailure: return run < 0;
        case Rules::RunnerStop::ProgramEnd:
            return run == CanonRun::TV_CANON_END || run == CanonRun::TV_CANON_REWIND || run == CanonRun::TV_CANON_RERUN;
        case Rules::RunnerStop::Never: return false;
        }
        return false;
    };
    const bool go_on = rules.start_must_run_cleanly ? result == 0 : !runner_stops(result);
    for (int count = 0; go_on && count < kScanLineLimit; ++count) {
        ++index;
        if (index >= source->GetLineCount() || source->GetLine(index, text) != 0) break;
        const int status = scan.execute_line(text, index, false, source->GetActiveNumber());
        if (status == kJump) {
            index = scan.goto_line - 1;
            continue;
        }
        if (rules.end_results_stop && (status == kProgramEnd || status == kProbePending || status == kPercentLine))
            break;
        // A line that fails (a modal code the scan's state refuses after G40, say) leaves the
        // commands queued before its error.
        const bool failed = !IsLineResultSuccess(status);
        if (failed && rules.failed_line == Rules::FailedLine::PassedOver) {
            scan_canon.Clear();
            continue;
        }
        const CanonRunResult run = host->RunCanonScan(&scan_canon, &index, state.get(), source, start_x, start_y,
                                                      start_z, &found);
        look_ahead_found = found;
        if (found || (failed && rules.failed_line == Rules::FailedLine::RunThenEnds) || runner_stops(run)) break;
        scan_canon.Clear();
    }

    canon->LookAhead() = scan_canon.LookAhead();
    pending_comp_point = scan.pending_comp_point;
    scan_canon.SetScanMode(false);
    scan_canon.Clear();
    source->RestoreCallPosition(std::move(saved_calls));
}
