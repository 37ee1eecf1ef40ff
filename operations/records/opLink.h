#pragma once
// The outside of a link: two circles on a line parallel to X joined by a straight band.
#include "operations/params/LinkParams.h"
#include "operations/records/Operation.h"

class opLink : public OperationOf<opLink, LinkParams> {
public:
    static constexpr int kType = 16;
    using OperationOf::OperationOf;

protected:
    // The arc entry may flatten the current tool's ramp angle (see GCodeWriter::LinkArcEntry).
    bool Emit(const JobSetup& job, ToolRecord& tool) override { return writer.EmitLink(params, job, tool); }
    std::string Check(const JobSetup& job, const ToolRecord* tool) const override;
};
