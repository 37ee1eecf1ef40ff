#pragma once
// The record of the splines cut along X.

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
