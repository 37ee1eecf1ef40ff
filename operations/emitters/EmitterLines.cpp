/*
 * Builds comment and rotary-axis lines as strings, which the emitters append themselves.
 */
#include "operations/emitters/EmitterLines.h"

#include "operations/writer/GCodeFormat.h"

std::string DepthComment(double top, double depth, double step)
{
    return "(Ztop: " + FormatCoordinate(top) + " Zdepth: " + FormatCoordinate(depth) + " Zstep: " +
           FormatCoordinate(step) + ")";
}

std::string PassComment(double count, double step)
{
    // The count is a double, so three passes print as 3.0000.
    return "(will make  " + FormatCoordinate(count) + " cuts of:  " + FormatCoordinate(step) + ")";
}

std::string AxisIndexLine(double angle)
{
    return "G0 A " + FormatCoordinate(angle);
}

std::string AxisHomeLine()
{
    // FormatGCodeNumber writes 00 here, where FormatCoordinate would write 0.0000.
    return "G0 A " + FormatGCodeNumber(0);
}
