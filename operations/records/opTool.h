#pragma once
// A tool change: the record becomes the current tool for the operations after it.
#include "operations/records/Operation.h"

class opTool : public OperationOf<opTool, ToolRecord> {
public:
    static constexpr int kType = 2;
    using OperationOf::OperationOf;

protected:
    bool Emit(const JobSetup& job, ToolRecord&) override { return writer.EmitToolChange(job, params); }
    std::string Check(const JobSetup& job, const ToolRecord* tool) const override;
};
