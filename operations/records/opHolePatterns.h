#pragma once
// The four hole patterns: a bolt circle, a line, a list and a rectangular array of holes, each
// machined by the hole cycle its record's Type selects.
#include "operations/params/HoleParams.h"
#include "operations/records/Operation.h"

// Refusal of a tap whose repetitions would leave the pattern's first hole untapped or the
// program refused (see TapsTheFirstHole); the field as the tool dialog labels it.
inline constexpr std::string_view kTapRepsMessage = "The tap's Number Reps must be a whole number of at least 1";
// Refusal of a tap that would not turn forward or whose tapping feed is written as none or less
// (see TapFeedsForward).
inline constexpr std::string_view kTapFeedMessage = "The tap's Pitch and Tap RPM must give a feed larger than Zero";

class opHoleCircle : public OperationOf<opHoleCircle, HoleCircleParams> {
public:
    static constexpr int kType = 12;
    using OperationOf::OperationOf;

protected:
    bool Emit(const JobSetup& job, ToolRecord& tool) override { return writer.EmitHoleCircle(params, job, tool); }
    std::string Check(const JobSetup& job, const ToolRecord* tool) const override;
};

class opHoleList : public OperationOf<opHoleList, HoleListParams> {
public:
    static constexpr int kType = 13;
    using OperationOf::OperationOf;

protected:
    bool Emit(const JobSetup& job, ToolRecord& tool) override { return writer.EmitHoleList(params, job, tool); }
    std::string Check(const JobSetup& job, const ToolRecord* tool) const override;
};

class opHoleLine : public OperationOf<opHoleLine, HoleLineParams> {
public:
    static constexpr int kType = 14;
    using OperationOf::OperationOf;

protected:
    bool Emit(const JobSetup& job, ToolRecord& tool) override { return writer.EmitHoleLine(params, job, tool); }
    std::string Check(const JobSetup& job, const ToolRecord* tool) const override;
};

class opHoleRectangle : public OperationOf<opHoleRectangle, HoleRectangleParams> {
public:
    static constexpr int kType = 15;
    using OperationOf::OperationOf;

protected:
    bool Emit(const JobSetup& job, ToolRecord& tool) override { return writer.EmitHoleRectangle(params, job, tool); }
    std::string Check(const JobSetup& job, const ToolRecord* tool) const override;
};
