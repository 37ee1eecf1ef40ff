// A rectangular array of holes, outline or full, turned about its reference point.
#include "operations/emitters/HoleCycle.h"

bool GCodeWriter::EmitHoleRectangle(const HoleRectangleParams& p, const JobSetup& job, const ToolRecord& tool)
{
    if (job.UseGcodeComments) {
        AppendLine("(***Rectangle of Holes***)");
        AppendLine("(Xstart:  " + FormatCoordinate(p.Xstart) + " Ystart: " + FormatCoordinate(p.Ystart) +
                   " NumLength: " + FormatGCodeNumber(p.NumLength) + " NumWidth: " + FormatGCodeNumber(p.NumWidth) +
                   " )");
        AppendLine("(Ztop: " + FormatCoordinate(p.Ztop) + " Depth: " + FormatCoordinate(p.Depth) +
                   " Peck: " + FormatCoordinate(p.Peck) + " )");
    }
    // The rotation is written whatever the comments flag says: it changes every position.
    if (p.RotAngle != 0) {
        rotCentreX = p.Xstart;
        rotCentreY = p.Ystart;
        rotAngle = p.RotAngle;
        AppendLine("(Rotated around X,Y orign by " + FormatCoordinate(p.RotAngle) + "degrees)");
    }
    WriteHoleCycle(*this, HoleCycle::Of(p, tool.Feed), VisitingOrder(p), job, tool);
    return true;
}
