#pragma once
// The tool an operation cuts with: the record of a tool-change operation and the main
// frame's current tool. Plain data, copied whole.
#include "operations/base/JobLine.h"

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

    // A tap taps holes and cuts nothing else.
    bool IsTap() const { return ToolType != 0; }

    // The values of the job-file line, in order.
    template <class Self, class Visitor>
    static void JobLineFields(Self& r, Visitor&& v)
    {
        v("ToolType", r.ToolType), v("ToolNum", r.ToolNum), v("ToolDia", r.ToolDia), v("UserDia", r.UserDia),
            v("ToolUnits", r.ToolUnits), v("Flutes", r.Flutes), v("Type", r.Type), v("SFM", r.SFM),
            v("ChipLoad", r.ChipLoad), v("Speed", r.Speed), v("Feed", r.Feed), v("Plunge", r.Plunge),
            v("Flood", r.Flood), v("Mist", r.Mist), v("RampAngle", r.RampAngle),
            v("Description", JobLine::FixedText(r.Description)), v("TapHand", r.TapHand), v("TapHolder", r.TapHolder),
            v("TapPitch", r.TapPitch), v("TapRPM", r.TapRPM), v("TapDwell", r.TapDwell), v("TapReps", r.TapReps),
            v("TapRetRPM", r.TapRetRPM);
    }
};
