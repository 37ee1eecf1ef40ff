#pragma once
// The teeth of a spur gear, the blank turned between teeth on a rotary A axis along X.
#include "operations/Operation.h"

struct GearParams {
    double Xstart = 0;  // where every cut starts
    double Xend = 0;    // where every cut ends
    double Diameter = 0;  // of the blank; checked and shown, not used for motion
    int NumTeeth = 0;
    int Setup = 0;      // 0..2 cut towards +Y from a retract at -Y; 3 towards -Y from +Y
    double Depth = 0;   // tooth depth in Y
    double Cut = 0;     // largest depth of one cut

    template <class Self, class Visitor>
    static void JobLineFields(Self& r, Visitor&& v)
    {
        v("Xstart", r.Xstart), v("Xend", r.Xend), v("Diameter", r.Diameter), v("NumTeeth", r.NumTeeth),
            v("Setup", r.Setup), v("Depth", r.Depth), v("Cut", r.Cut);
    }
};

class opGear : public OperationOf<opGear, GearParams> {
public:
    static constexpr int kType = 10;
    using OperationOf::OperationOf;

protected:
    bool Emit(const JobSetup& job, ToolRecord& tool) override { return writer.EmitGear(params, job, tool); }
    std::string Check(const JobSetup& job, const ToolRecord* tool) const override;
};
