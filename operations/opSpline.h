#pragma once
// Equally spaced straight splines along a shaft on a rotary A axis along X: one keyway slot
// per spline on the line Y = 0, the shaft turned between them.
#include "operations/Operation.h"

struct SplineParams {
    double X1 = 0;        // first end of the splines, the smaller X
    double X2 = 0;
    double SlotWidth = 0;
    int NumTeeth = 0;     // number of splines
    double Ztop = 0;
    double Zdepth = 0;
    double Zstep = 0;     // replaced by the step measured from Z 0 each generation

    template <class Self, class Visitor>
    static void JobLineFields(Self& r, Visitor&& v)
    {
        v("X1", r.X1), v("X2", r.X2), v("SlotWidth", r.SlotWidth), v("NumTeeth", r.NumTeeth), v("Ztop", r.Ztop),
            v("Zdepth", r.Zdepth), v("Zstep", r.Zstep);
    }
};

class opSpline : public OperationOf<opSpline, SplineParams> {
public:
    static constexpr int kType = 17;
    using OperationOf::OperationOf;

protected:
    bool Emit(const JobSetup& job, ToolRecord& tool) override { return writer.EmitSpline(params, job, tool); }
    std::string Check(const JobSetup& job, const ToolRecord* tool) const override;
};
