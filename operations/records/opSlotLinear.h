#pragma once
// A straight slot with rounded ends (a keyway), its sides finished in one pass at full depth.
#include "operations/params/SlotParams.h"
#include "operations/records/Operation.h"

class opSlotLinear : public OperationOf<opSlotLinear, KeywaySlotParams> {
public:
    static constexpr int kType = 3;
    using OperationOf::OperationOf;

protected:
    bool Emit(const JobSetup& job, ToolRecord& tool) override { return writer.EmitKeywaySlot(params, job, tool); }
    std::string Check(const JobSetup& job, const ToolRecord* tool) const override;
};
