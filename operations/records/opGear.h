#pragma once
// The teeth of a spur gear, the blank turned between teeth on a rotary A axis along X.
#include "operations/params/GearParams.h"
#include "operations/records/Operation.h"

class opGear : public OperationOf<opGear, GearParams> {
public:
    static constexpr int kType = 10;
    using OperationOf::OperationOf;

protected:
    bool Emit(const JobSetup& job, ToolRecord& tool) override { return writer.EmitGear(params, job, tool); }
    std::string Check(const JobSetup& job, const ToolRecord* tool) const override;
};
