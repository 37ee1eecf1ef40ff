#pragma once
// The records of the rectangle cut and the rectangular pocket.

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
