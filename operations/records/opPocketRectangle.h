#pragma once
// A rectangular pocket with optionally rounded corners, rotated about its reference point.
// It comes only from job lines and copies; a rectangle with the pocket choice writes the same.
#include "operations/params/RectangleParams.h"
#include "operations/records/Operation.h"

class opPocketRectangle : public OperationOf<opPocketRectangle, RectPocketParams> {
public:
    static constexpr int kType = 8;
    using OperationOf::OperationOf;

protected:
    bool Emit(const JobSetup& job, ToolRecord& tool) override { return writer.EmitRectPocket(params, job, tool); }
    std::string Check(const JobSetup& job, const ToolRecord* tool) const override;
};
