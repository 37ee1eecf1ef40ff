#pragma once
// A circle cut inside, outside or on the line, or cleared as a pocket.
#include "operations/params/CircleParams.h"
#include "operations/records/Operation.h"

// Shared with the milled holes of hole patterns, each cut as an inside circle.
inline constexpr const char* kToolLargerThanCircle = "Tool Diameter larger than circle diameter";

class opCircle : public OperationOf<opCircle, CircleParams> {
public:
    static constexpr int kType = 5;
    using OperationOf::OperationOf;

protected:
    bool Emit(const JobSetup& job, ToolRecord& tool) override { return writer.EmitCutCircle(params, job, tool); }
    std::string Check(const JobSetup& job, const ToolRecord* tool) const override;
};
