#pragma once
// Text engraving: one line of text in a stroke font, in a single pass at a fixed depth.
#include "operations/params/EngraveParams.h"
#include "operations/records/Operation.h"

class opEngrave : public OperationOf<opEngrave, EngraveParams> {
public:
    static constexpr int kType = 9;
    using OperationOf::OperationOf;

protected:
    bool Emit(const JobSetup& job, ToolRecord& tool) override { return writer.EmitEngrave(params, job, tool); }
    std::string Check(const JobSetup& job, const ToolRecord* tool) const override;
};
