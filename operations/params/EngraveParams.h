#pragma once
// The record of a text engraving: one line of text drawn with a stroke font at a fixed depth.
// Lengths in the job's units.
#include <string>

struct EngraveParams {
    double Xstart = 0;      // start of the text's base line
    double Ystart = 0;
    double Height = 0;      // character height: font units times Height / 21
    std::string Text;
    double Ztop = 0;        // top of the work; the pen lifts to Ztop + the job's clearance
    double Zdepth = 0;      // the one cutting depth
    std::string FontFile;   // path of the ".chr" font
    double RotAngle = 0;    // degrees about (Xstart, Ystart); 0 for none

    // The values of the job-file line, in order.
    template <class Self, class Visitor>
    static void JobLineFields(Self& r, Visitor&& v)
    {
        v("Xstart", r.Xstart), v("Ystart", r.Ystart), v("Height", r.Height), v("Text", r.Text), v("Ztop", r.Ztop),
            v("Zdepth", r.Zdepth), v("FontFile", r.FontFile), v("RotAngle", r.RotAngle);
    }
};
