#pragma once
// The records of the circle cut and the circular pocket. The hole patterns fill them too and
// hand them to the circle emitters, once per hole.

struct CircleParams {
    double Xorign = 0, Yorign = 0;  // centre
    double Dia = 0;
    int Direction = 0;              // 0 clockwise (G02), 1 counter-clockwise (G03)
    int InOut = 0;                  // 0 inside, 1 outside, 2 groove (tool centre on the circle), 3 pocket
    double Ztop = 0, Zdepth = 0;
    double Zstep = 0;               // replaced by the step that was cut (not for a pocket)
    bool SpiralStep = false;        // one helix of one Zstep per turn straight to Zdepth
    double StepOver = 0;            // pocket rings apart, percent of the tool diameter

    template <class Self, class Visitor>
    static void JobLineFields(Self& r, Visitor&& v)
    {
        v("Xorign", r.Xorign), v("Yorign", r.Yorign), v("Dia", r.Dia), v("Direction", r.Direction),
            v("InOut", r.InOut), v("Ztop", r.Ztop), v("Zdepth", r.Zdepth), v("Zstep", r.Zstep),
            v("SpiralStep", r.SpiralStep), v("StepOver", r.StepOver);
    }
};

struct CirclePocketParams {
    double Xorign = 0, Yorign = 0;
    double Dia = 0;
    int Direction = 0;
    double Ztop = 0, Zdepth = 0;
    double Zstep = 0;               // replaced by the step that was cut
    double StepOver = 0;

    template <class Self, class Visitor>
    static void JobLineFields(Self& r, Visitor&& v)
    {
        v("Xorign", r.Xorign), v("Yorign", r.Yorign), v("Dia", r.Dia), v("Direction", r.Direction), v("Ztop", r.Ztop),
            v("Zdepth", r.Zdepth), v("Zstep", r.Zstep), v("StepOver", r.StepOver);
    }
};
