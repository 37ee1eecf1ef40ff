#pragma once
// The records of the slots: the arc slot and the keyway slot.

struct ArcSlotParams {
    double Xcen = 0, Ycen = 0;  // centre of the slot's arc
    double Radius = 0;          // radius of the centre line
    double SlotWidth = 0;
    double StAngle = 0;         // degrees, counter-clockwise from +X
    double ArcAngle = 0;        // degrees swept counter-clockwise from StAngle
    double Ztop = 0;
    double Zdepth = 0;
    double Zstep = 0;           // replaced by the step each generation cuts with

    template <class Self, class Visitor>
    static void JobLineFields(Self& r, Visitor&& v)
    {
        v("Xcen", r.Xcen), v("Ycen", r.Ycen), v("Radius", r.Radius), v("SlotWidth", r.SlotWidth),
            v("StAngle", r.StAngle), v("ArcAngle", r.ArcAngle), v("Ztop", r.Ztop), v("Zdepth", r.Zdepth),
            v("Zstep", r.Zstep);
    }
};

struct KeywaySlotParams {
    double Xorign = 0, Yorign = 0;  // start of the centre line: centre of the first rounded end
    double Length = 0;              // between the centres of the two rounded ends
    double Angle = 0;               // degrees, counter-clockwise from +X
    double SlotWidth = 0;
    double Finish = 0;              // allowance on each side that the finish pass removes
    double Ztop = 0;
    double Zdepth = 0;
    double Zstep = 0;               // replaced by the step each generation cuts with

    template <class Self, class Visitor>
    static void JobLineFields(Self& r, Visitor&& v)
    {
        v("Xorign", r.Xorign), v("Yorign", r.Yorign), v("Length", r.Length), v("Angle", r.Angle),
            v("SlotWidth", r.SlotWidth), v("Finish", r.Finish), v("Ztop", r.Ztop), v("Zdepth", r.Zdepth),
            v("Zstep", r.Zstep);
    }
};
