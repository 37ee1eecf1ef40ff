/*
 * Gates generating, checking and output on the enabled flag: a disabled operation emits nothing,
 * reports no fault and hands out empty text.
 */
#include "operations/Operation.h"

void Operation::GenerateGCode(const JobSetup& job, ToolRecord& tool)
{
    if (!enabled) return;
    writer.Reset();
    Emit(job, tool);
}

std::string Operation::Validate(const JobSetup& job, const ToolRecord* tool) const
{
    return enabled ? Check(job, tool) : std::string();
}

const std::string& Operation::GetGcodeText() const
{
    // Static, because a reference to it is returned.
    static const std::string empty;
    return enabled ? gcode : empty;
}
