#pragma once
// A slot with rounded ends whose centre line is a circular arc.
#include "operations/Operation.h"

struct ArcSlotParams {
    double Xcen = 0, Ycen = 0;  // centre of the slot's arc
    double Radius = 0;          // radius of the centre line
    double SlotWidth = 0;
    double StAngle = 0;         // degrees, counter-clockwise from +X
    double ArcAngle = 0;        // degrees swept counter-clockwise from StAngle
    double Ztop = 0;
    double Zdepth = 0;
    double Zstep = 0;           // replaced by the step each generation cuts with

    template <class Self, class Visitor>
    static void JobLineFields(Self& r, Visitor&& v)
    {
        v("Xcen", r.Xcen), v("Ycen", r.Ycen), v("Radius", r.Radius), v("SlotWidth", r.SlotWidth),
            v("StAngle", r.StAngle), v("ArcAngle", r.ArcAngle), v("Ztop", r.Ztop), v("Zdepth", r.Zdepth),
            v("Zstep", r.Zstep);
    }
};

class opSlotArc : public OperationOf<opSlotArc, ArcSlotParams> {
public:
    static constexpr int kType = 4;
    using OperationOf::OperationOf;

protected:
    bool Emit(const JobSetup& job, ToolRecord& tool) override { return writer.EmitArcSlot(params, job, tool); }
    std::string Check(const JobSetup& job, const ToolRecord* tool) const override;
};
