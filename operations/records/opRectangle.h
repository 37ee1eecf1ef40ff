#pragma once
// A rectangle with optionally rounded corners, cut inside, outside or on its outline, or
// cleared as a pocket; rotated about its reference point.
#include "operations/params/RectangleParams.h"
#include "operations/records/Operation.h"

class opRectangle : public OperationOf<opRectangle, RectangleParams> {
public:
    static constexpr int kType = 6;
    using OperationOf::OperationOf;

protected:
    bool Emit(const JobSetup& job, ToolRecord& tool) override { return writer.EmitCutRectangle(params, job, tool); }
    std::string Check(const JobSetup& job, const ToolRecord* tool) const override;
};
