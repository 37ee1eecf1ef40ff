#pragma once
// The job settings: first entry of every job; writes the head of the program.
#include "operations/records/Operation.h"

class opJobSettings : public OperationOf<opJobSettings, JobSetup> {
public:
    static constexpr int kType = 1;
    using OperationOf::OperationOf;

protected:
    bool Emit(const JobSetup&, ToolRecord&) override { return writer.EmitJobHeader(params); }
    std::string Check(const JobSetup& job, const ToolRecord* tool) const override;
};
