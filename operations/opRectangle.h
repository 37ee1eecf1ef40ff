#pragma once
// A rectangle with optionally rounded corners, cut inside, outside or on its outline, or
// cleared as a pocket; rotated about its reference point.
#include "operations/Operation.h"

struct RectangleParams {
    double Xorign = 0, Yorign = 0;  // the reference point
    double Length = 0;              // along X
    double Width = 0;               // along Y
    double CorR = 0;                // corner radius of the finished outline; 0 sharp
    int Direction = 0;              // 0 clockwise, 1 counter-clockwise
    int Orign = 0;                  // reference point: 0 NW, 1 NE, 2 centre, 3 SW, 4 SE
    int InOut = 0;                  // 0 inside, 1 outside, 2 groove (on the line), 3 pocket
    double Ztop = 0, Zdepth = 0;
    double Zstep = 0;               // replaced by the step used, except for the pocket
    double RotAngle = 0;            // degrees about the reference point
    double StepOver = 0;            // pocket only: percent of the tool diameter

    template <class Self, class Visitor>
    static void JobLineFields(Self& r, Visitor&& v)
    {
        v("Xorign", r.Xorign), v("Yorign", r.Yorign), v("Length", r.Length), v("Width", r.Width), v("CorR", r.CorR),
            v("Direction", r.Direction), v("Orign", r.Orign), v("InOut", r.InOut), v("Ztop", r.Ztop),
            v("Zdepth", r.Zdepth), v("Zstep", r.Zstep), v("RotAngle", r.RotAngle), v("StepOver", r.StepOver);
    }
};

class opRectangle : public OperationOf<opRectangle, RectangleParams> {
public:
    static constexpr int kType = 6;
    using OperationOf::OperationOf;

protected:
    bool Emit(const JobSetup& job, ToolRecord& tool) override { return writer.EmitCutRectangle(params, job, tool); }
    std::string Check(const JobSetup& job, const ToolRecord* tool) const override;
};
