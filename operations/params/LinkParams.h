#pragma once
// The record of the link: two circles joined by a band.

struct LinkParams {
    double Xorign = 0;  // centre of the first circle
    double Yorign = 0;  // Y of both centres
    double Length = 0;  // from the first centre to the second, along +X
    double Width = 0;   // of the band, centred on Y = Yorign
    double R1 = 0, R2 = 0;
    int Direction = 0;  // 0 clockwise (G02), 1 counter-clockwise (G03)
    double Ztop = 0;
    double Zdepth = 0;
    double Zstep = 0;   // replaced by the step each generation cuts with

    template <class Self, class Visitor>
    static void JobLineFields(Self& r, Visitor&& v)
    {
        v("Xorign", r.Xorign), v("Yorign", r.Yorign), v("Length", r.Length), v("Width", r.Width), v("R1", r.R1),
            v("R2", r.R2), v("Direction", r.Direction), v("Ztop", r.Ztop), v("Zdepth", r.Zdepth), v("Zstep", r.Zstep);
    }
};
