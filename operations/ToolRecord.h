#pragma once
// The tool an operation cuts with: the record of a tool-change operation and the main
// frame's current tool. Plain data, copied whole.
#include "operations/JobLine.h"

struct ToolRecord {
    int ToolType = 0;       // 0 mill tool, 1 tap
    int ToolNum = 0;
    double ToolDia = 0;     // in the job's units: what every emitter uses
    double UserDia = 0;     // as entered, in the tool's own units
    int ToolUnits = 0;      // 0 inch, 1 metric
    int Flutes = 0;
    int Type = 0;           // 0 HSS, 1 HSS TiN, 2 carbide, 3 carbide TiN
    double SFM = 0;
    double ChipLoad = 0;
    double Speed = 0;       // spindle speed, rpm
    double Feed = 0;
    double Plunge = 0;
    int Flood = 0;
    int Mist = 0;
    double RampAngle = 0;   // degrees; entries ramp only strictly between 0 and 90
    char Description[64] = {};  // UTF-8, at most 63 bytes, zero-terminated
    int TapHand = 0;        // 0 right-hand, 1 left-hand
    int TapHolder = 0;      // 0 rigid, 1 floating
    double TapPitch = 0;
    double TapRPM = 0;
    double TapDwell = 0;
    double TapReps = 0;
    double TapRetRPM = 0;

    // The values of the job-file line, in order.
    template <class Self, class Visitor>
    static void JobLineFields(Self& r, Visitor&& v)
    {
        v(r.ToolType), v(r.ToolNum), v(r.ToolDia), v(r.UserDia), v(r.ToolUnits), v(r.Flutes), v(r.Type), v(r.SFM),
            v(r.ChipLoad), v(r.Speed), v(r.Feed), v(r.Plunge), v(r.Flood), v(r.Mist), v(r.RampAngle),
            v(JobLine::FixedText(r.Description)), v(r.TapHand), v(r.TapHolder), v(r.TapPitch), v(r.TapRPM),
            v(r.TapDwell), v(r.TapReps), v(r.TapRetRPM);
    }
};
