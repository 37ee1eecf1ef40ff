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
        v(r.Xorign), v(r.Yorign), v(r.Dia), v(r.Direction), v(r.InOut), v(r.Ztop), v(r.Zdepth), v(r.Zstep),
            v(r.SpiralStep), v(r.StepOver);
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
        v(r.Xorign), v(r.Yorign), v(r.Dia), v(r.Direction), v(r.Ztop), v(r.Zdepth), v(r.Zstep), v(r.StepOver);
    }
};
