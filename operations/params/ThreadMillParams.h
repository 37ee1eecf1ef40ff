#pragma once
// The record of the thread mill.

struct ThreadMillParams {
    double Xcen = 0, Ycen = 0;  // the thread's axis
    double Diameter = 0;        // the circle the tool's cutting edge runs on
    double Pitch = 0;           // metric job: lead in mm; inch job: threads per inch
    double Ztop = 0, Zdepth = 0;
    int InOut = 0;              // 0 internal thread, else external
    int Hand = 0;               // 0 right-hand, else left-hand
    int Dizi = 0;               // 0 climb milling, else conventional

    template <class Self, class Visitor>
    static void JobLineFields(Self& r, Visitor&& v)
    {
        v("Xcen", r.Xcen), v("Ycen", r.Ycen), v("Diameter", r.Diameter), v("Pitch", r.Pitch), v("Ztop", r.Ztop),
            v("Zdepth", r.Zdepth), v("InOut", r.InOut), v("Hand", r.Hand), v("Dizi", r.Dizi);
    }
};
