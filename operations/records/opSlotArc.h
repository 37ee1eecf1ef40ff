#pragma once
// A slot with rounded ends whose centre line is a circular arc.
#include "operations/params/SlotParams.h"
#include "operations/records/Operation.h"

class opSlotArc : public OperationOf<opSlotArc, ArcSlotParams> {
public:
    static constexpr int kType = 4;
    using OperationOf::OperationOf;

protected:
    bool Emit(const JobSetup& job, ToolRecord& tool) override { return writer.EmitArcSlot(params, job, tool); }
    std::string Check(const JobSetup& job, const ToolRecord* tool) const override;
};
