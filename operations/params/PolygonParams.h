#pragma once
// The record of the regular polygon.
#include "operations/base/DepthPasses.h"

#include <cmath>

struct PolygonParams {
    double Xorign = 0, Yorign = 0;  // the centre
    double Dia = 0;                 // diameter of the defining circle
    int Form = 0;                   // 0 the circle is inscribed (touches the sides), else circumscribed
    int NumSides = 0;               // at least 3
    double StartAngle = 0;          // polar angle of the first vertex, degrees
    int Direction = 0;              // 0 clockwise, else counter-clockwise
    int InOut = 0;                  // 0 inside, 1 outside, 2 on the line, 3 pocket
    double Ztop = 0, Zdepth = 0;
    double Zstep = 0;               // replaced by the step used
    bool SpiralStep = false;        // kept with the job; the passes do not depend on it
    double StepOver = 0;            // pocket: percent of the tool diameter

    template <class Self, class Visitor>
    static void JobLineFields(Self& r, Visitor&& v)
    {
        v("Xorign", r.Xorign), v("Yorign", r.Yorign), v("Dia", r.Dia), v("Form", r.Form), v("NumSides", r.NumSides),
            v("StartAngle", r.StartAngle), v("Direction", r.Direction), v("InOut", r.InOut), v("Ztop", r.Ztop),
            v("Zdepth", r.Zdepth), v("Zstep", r.Zstep), v("SpiralStep", r.SpiralStep), v("StepOver", r.StepOver);
    }

    // The diameter of the circle that touches the sides, the room a tool has inside: Dia, or
    // less when the defining circle passes through the corners.
    double InscribedDia() const { return Form != 0 ? Dia * std::cos(DegToRad(180.0 / NumSides)) : Dia; }
};
