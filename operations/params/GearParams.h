#pragma once
// The record of the gear cut.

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
