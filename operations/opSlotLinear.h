#pragma once
// A straight slot with rounded ends (a keyway), its sides finished in one pass at full depth.
#include "operations/Operation.h"

struct KeywaySlotParams {
    double Xorign = 0, Yorign = 0;  // start of the centre line: centre of the first rounded end
    double Length = 0;              // between the centres of the two rounded ends
    double Angle = 0;               // degrees, counter-clockwise from +X
    double SlotWidth = 0;
    double Finish = 0;              // allowance on each side that the finish pass removes
    double Ztop = 0;
    double Zdepth = 0;
    double Zstep = 0;               // replaced by the step each generation cuts with

    template <class Self, class Visitor>
    static void JobLineFields(Self& r, Visitor&& v)
    {
        v("Xorign", r.Xorign), v("Yorign", r.Yorign), v("Length", r.Length), v("Angle", r.Angle),
            v("SlotWidth", r.SlotWidth), v("Finish", r.Finish), v("Ztop", r.Ztop), v("Zdepth", r.Zdepth),
            v("Zstep", r.Zstep);
    }
};

class opSlotLinear : public OperationOf<opSlotLinear, KeywaySlotParams> {
public:
    static constexpr int kType = 3;
    using OperationOf::OperationOf;

protected:
    bool Emit(const JobSetup& job, ToolRecord& tool) override { return writer.EmitKeywaySlot(params, job, tool); }
    std::string Check(const JobSetup& job, const ToolRecord* tool) const override;
};
