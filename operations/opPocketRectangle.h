#pragma once
// A rectangular pocket with optionally rounded corners, rotated about its reference point.
// It comes only from job lines and copies; a rectangle with the pocket choice writes the same.
#include "operations/Operation.h"

struct RectPocketParams {
    double Xorign = 0, Yorign = 0;  // the reference point
    double Length = 0, Width = 0;   // along X and Y
    int Orign = 0;                  // reference point: 0 NW, 1 NE, 2 centre, 3 SW, 4 SE
    double Ztop = 0, Zdepth = 0;
    double Zstep = 0;               // replaced by the step used
    double StepOver = 0;            // percent of the tool diameter
    double CorR = 0;                // corner radius of the pocket; 0 sharp
    double RotAngle = 0;            // degrees about the reference point
    int Direction = 0;              // 0 clockwise, 1 counter-clockwise

    template <class Self, class Visitor>
    static void JobLineFields(Self& r, Visitor&& v)
    {
        v("Xorign", r.Xorign), v("Yorign", r.Yorign), v("Length", r.Length), v("Width", r.Width), v("Orign", r.Orign),
            v("Ztop", r.Ztop), v("Zdepth", r.Zdepth), v("Zstep", r.Zstep), v("StepOver", r.StepOver),
            v("CorR", r.CorR), v("RotAngle", r.RotAngle), v("Direction", r.Direction);
    }
};

class opPocketRectangle : public OperationOf<opPocketRectangle, RectPocketParams> {
public:
    static constexpr int kType = 8;
    using OperationOf::OperationOf;

protected:
    bool Emit(const JobSetup& job, ToolRecord& tool) override { return writer.EmitRectPocket(params, job, tool); }
    std::string Check(const JobSetup& job, const ToolRecord* tool) const override;
};
