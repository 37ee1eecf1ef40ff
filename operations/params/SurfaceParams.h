#pragma once
// The record of the surfacing of the stock.

struct SurfaceParams {
    double Length = 0, Width = 0;   // extent of the stock along X and Y
    double Xorign = 0, Yorign = 0;  // the reference point
    int Orign = 0;                  // reference point: 0 NW, 1 NE, 2 centre, 3 SW, 4 SE
    double Ztop = 0, Zdepth = 0;
    double Zstep = 0;               // replaced by the step used
    double StepOver = 0;            // largest row spacing, percent of the tool diameter
    double RotAngle = 0;            // degrees about the reference point

    template <class Self, class Visitor>
    static void JobLineFields(Self& r, Visitor&& v)
    {
        v("Length", r.Length), v("Width", r.Width), v("Xorign", r.Xorign), v("Yorign", r.Yorign), v("Orign", r.Orign),
            v("Ztop", r.Ztop), v("Zdepth", r.Zdepth), v("Zstep", r.Zstep), v("StepOver", r.StepOver),
            v("RotAngle", r.RotAngle);
    }
};
