#pragma once
// A thread milled by helical interpolation, one full turn per lead, inside or outside.
#include "operations/params/ThreadMillParams.h"
#include "operations/records/Operation.h"

class opThreadmill : public OperationOf<opThreadmill, ThreadMillParams> {
public:
    static constexpr int kType = 11;
    using OperationOf::OperationOf;

protected:
    bool Emit(const JobSetup& job, ToolRecord& tool) override { return writer.EmitThreadMill(params, job, tool); }
    std::string Check(const JobSetup& job, const ToolRecord* tool) const override;
};
