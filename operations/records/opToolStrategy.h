#pragma once
// Keeps the tool and changes its cutting data for the operations after it.
#include "operations/params/ToolStrategyRecord.h"
#include "operations/records/Operation.h"

class opToolStrategy : public OperationOf<opToolStrategy, ToolStrategyRecord> {
public:
    static constexpr int kType = 20;
    using OperationOf::OperationOf;

protected:
    bool Emit(const JobSetup& job, ToolRecord& tool) override { return writer.EmitToolStrategy(params, job, tool); }
    std::string Check(const JobSetup& job, const ToolRecord* tool) const override;
};
