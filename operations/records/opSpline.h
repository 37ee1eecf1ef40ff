#pragma once
// Equally spaced straight splines along a shaft on a rotary A axis along X: one keyway slot
// per spline on the line Y = 0, the shaft turned between them.
#include "operations/params/SplineParams.h"
#include "operations/records/Operation.h"

class opSpline : public OperationOf<opSpline, SplineParams> {
public:
    static constexpr int kType = 17;
    using OperationOf::OperationOf;

protected:
    bool Emit(const JobSetup& job, ToolRecord& tool) override { return writer.EmitSpline(params, job, tool); }
    std::string Check(const JobSetup& job, const ToolRecord* tool) const override;
};
