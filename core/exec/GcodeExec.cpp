#include "core/exec/GcodeExec.h"

#include "core/ApiResult.h"
#include "core/controller/Controller.h"
#include "core/platform/IntValue.h"
#include "core/program/GcodeContainer.h"
#include "core/exec/DialectChoice.h"
#include "core/exec/TrajectoryControl.h"
#include "core/interp/Canon.h"
#include "core/interp/GCodeInterpreter.h"

GcodeExec::GcodeExec(Controller* owner, TrajectoryControl* trajectoryControl,
                     const MachineState& current, bool isMdi)
    : controller(owner), trajectory(trajectoryControl), machine_state(current), mdi(isMdi),
      source(isMdi ? static_cast<GcodeContainer*>(&owner->GetMdiSource()) : &owner->GetFileSource()),
      canon(std::make_unique<Canon>(owner, &owner->CurrentState()))
{
    MachineState& state = owner->CurrentState();
    dialect = DialectOf(state.machine_mode);
    SetInterpreter(CreateInterpreter(state.machine_mode, canon.get(), source, &state));
    const GcodeDefaults& defaults = owner->gcode_defaults;
    interpreter->init_modal_state(defaults.setup_units, 10.0, defaults.rollover_a, defaults.rollover_b,
                                  defaults.rollover_c);
}

void GcodeExec::FollowMachineType()
{
    const int type = controller->CurrentState().machine_mode;
    if (DialectOf(type) == dialect) return;
    dialect = DialectOf(type);
    SetInterpreter(CreateInterpreter(type, canon.get(), interpreter->source, &controller->CurrentState()));
    const GcodeDefaults& defaults = controller->gcode_defaults;
    interpreter->init_modal_state(defaults.setup_units, 10.0, defaults.rollover_a, defaults.rollover_b,
                                  defaults.rollover_c);
}

GcodeExec::~GcodeExec() = default;

void GcodeExec::SetInterpreter(std::unique_ptr<GCodeInterpreter> dialect)
{
    interpreter = std::move(dialect);
    if (interpreter) interpreter->line_maps = source->GetLineMaps();
}

void GcodeExec::AttachProgram(GcodeContainer* program)
{
    interpreter->line_maps = program->GetLineMaps();
    interpreter->source = program;
    program->ClearSubs();
}

void GcodeExec::Rewind()
{
    current_line = 0;
    last_executed_line = -1;
}

bool GcodeExec::HasBlockDelete(const wxString& line)
{
    const size_t start = line.find_first_not_of(" \t");
    return start != wxString::npos && line[start] == '/';
}

bool GcodeExec::IsBlockDeleted(wxString& line) const
{
    if (!HasBlockDelete(line)) return false;
    wxString rest = line.AfterFirst('/');
    rest.Trim(false);
    int level = 0;
    const wxUniChar first = rest.empty() ? wxUniChar(' ') : rest[0];
    const bool digit = first >= '0' && first <= '9';
    if (digit) level = static_cast<int>(first.GetValue() - '0');
    // A digit names the switch; a sign in its place is switch 0. Either goes with the blanks after it.
    if (digit || first == '+' || first == '-') rest = rest.Mid(1).Trim(false);
    if (controller->IsBlockDeleteOn(level)) return true;
    line = rest;
    return false;
}

int GcodeExec::SetSingleBlock(bool on)
{
    if (on && (TruncateClamped(controller->LockCurrentState()->parameters[3003]) & 1)) {
        controller->SetLastError("Single Block disabled by CNTL1");
        return ApiResult::Refused;
    }
    trajectory->GetTraj()->SetSingleBlock(on);
    return ApiResult::Ok;
}

bool GcodeExec::IsSingleBlock() const
{
    return trajectory->GetTraj()->IsSingleBlock();
}
