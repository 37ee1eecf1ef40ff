#pragma once
// A circular pocket: read from job files and validated for the pocketed holes of hole patterns.
#include "operations/params/CircleParams.h"
#include "operations/records/Operation.h"

// Shared with the pocket form of the circle cut.
inline constexpr const char* kToolLargerThanPocket = "Tool dia larger than pocket";
// Rings or surfacing rows farther apart than the tool is wide leave material between them and
// at the wall or edge; shared with the circle cut and the surfacing.
inline constexpr double kMaxStepOver = 100;
inline constexpr const char* kStepOverAbove100 = "Step Over must not be greater than 100";

class opPocketCircle : public OperationOf<opPocketCircle, CirclePocketParams> {
public:
    static constexpr int kType = 7;
    using OperationOf::OperationOf;

protected:
    bool Emit(const JobSetup& job, ToolRecord& tool) override { return writer.EmitCirclePocket(params, job, tool); }
    std::string Check(const JobSetup& job, const ToolRecord* tool) const override;
};
