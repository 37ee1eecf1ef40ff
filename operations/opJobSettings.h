#pragma once
// The job settings: first entry of every job; writes the head of the program.
#include "operations/Operation.h"

#include <string_view>

// Refusal of heights that would send the rapid moves between features through the clearance
// plane, or along the top of the work.
inline constexpr std::string_view kRapidNotAboveClearanceMessage = "Rapid Height must be above the Clearance Height";

class opJobSettings : public OperationOf<opJobSettings, JobSetup> {
public:
    static constexpr int kType = 1;
    using OperationOf::OperationOf;

    // Whether the rapid height stands above the clearance height (false for a value that is no number).
    static bool RapidAboveClearance(double rapid, double clear) { return rapid > clear; }

protected:
    bool Emit(const JobSetup&, ToolRecord&) override { return writer.EmitJobHeader(params); }
    std::string Check(const JobSetup& job, const ToolRecord* tool) const override;
};
