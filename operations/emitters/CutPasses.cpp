/*
 * Works out pass depths and ring offsets, and moves the tool above each pass.
 */
#include "operations/emitters/CutPasses.h"

#include <algorithm>
#include <cmath>

double PassZ(double top, double depth, double pass, double step)
{
    // Top 0, depth -1, step 0.4: pass 3 gives -1, not -1.2.
    return std::max(top - pass * step, depth);
}

void ApproachPass(GCodeWriter& w, double x, double y, double floor, const JobSetup& job, const ToolRecord& tool)
{
    // Lifting first keeps the sideways rapid out of the previous cut.
    w.LinearMove(0, UnknownValue, UnknownValue, job.Rapid);
    w.LinearMove(0, x, y, UnknownValue);
    w.LinearMove(0, UnknownValue, UnknownValue, floor + job.Clear);
    w.SetFeed(tool.Plunge);
}

double CrossingHeight(double top, double floor, double stepOver, double toolDia, const JobSetup& job)
{
    return (stepOver > toolDia ? top : floor) + job.Clear;
}

double SlotRings::Offset(double k, double room) const
{
    return std::min(k * step, room);
}

SlotRings RingsFor(double room, double toolDia)
{
    const double q = room / (toolDia / 2);
    if (!(room > 0) || !std::isfinite(q) || !(q > 0)) return {};
    // Room 0.6 with tool diameter 0.5: q is 2.4, so 3 rings of 0.2.
    const double count = std::ceil(q);  // whole rings, one more for a part
    return {count, room / count};
}
