// The link: the tool centre runs round the outline offset outwards by the tool radius.
#include "operations/base/DepthPasses.h"
#include "operations/base/Limits.h"
#include "operations/emitters/CutPasses.h"
#include "operations/emitters/EmitterLines.h"
#include "operations/params/LinkParams.h"

#include <cmath>

bool GCodeWriter::EmitLink(LinkParams& p, const JobSetup& job, ToolRecord& tool)
{
    double count = 0;
    const double step = CalcZPasses(p.Ztop, p.Zdepth, p.Zstep, count);
    if (!WithinLimit(count, kMaxPasses, kTooManyPasses)) return false;
    p.Zstep = step;
    if (job.UseGcodeComments) {
        AppendLine("(***Link***)");
        AppendLine("(Xorign: " + FormatCoordinate(p.Xorign) + " Yorign: " + FormatCoordinate(p.Yorign) + " Length " +
                   FormatCoordinate(p.Length) + " Width: " + FormatCoordinate(p.Width) + " R1: " +
                   FormatCoordinate(p.R1) + " R2: " + FormatCoordinate(p.R2) + " )");
        AppendLine(DepthComment(p.Ztop, p.Zdepth, step));
        AppendLine(PassComment(count, step));
    }
    const double r = tool.ToolDia / 2;
    const double x = p.Xorign, y = p.Yorign;
    const double h = p.Width / 2 + r;
    const double rho1 = p.R1 + r, rho2 = p.R2 + r;
    const double sx = x - rho1;                           // where every pass starts and ends
    double x1 = x + RightTriangleLeg(h, rho1);            // band edges meet the first circle
    double x2 = x + p.Length - RightTriangleLeg(h, rho2); // ... and the second
    const double xR = x + p.Length + rho2;
    double yT = y + h, yB = y - h;
    // Circles so near each other that the tool cannot reach the band between them: its edges
    // would run back through both circles. The circles' offsets meet above and below the band
    // instead, and the tool turns from one to the other there.
    if (x2 < x1) {
        const double along = (p.Length * p.Length + rho1 * rho1 - rho2 * rho2) / (2 * p.Length);
        const double up = RightTriangleLeg(along, rho1);
        x1 = x2 = x + along;
        yT = y + up, yB = y - up;
    }

    LinearMove(0, UnknownValue, UnknownValue, job.Rapid);
    LinearMove(0, sx, y, UnknownValue);
    SetFeed(tool.Feed);
    LinearMove(1, UnknownValue, UnknownValue, p.Ztop + job.Clear);
    LinearMove(1, sx, y, p.Ztop);
    // A band wider than a circle (possible only with a negative width), or circles whose offsets
    // do not meet (one within the other), have no corners.
    if ((p.Direction != 0 && p.Direction != 1) || !std::isfinite(x1) || !std::isfinite(x2) || !std::isfinite(yT))
        return false;

    const int code = p.Direction + 2;
    const double yE = p.Direction == 1 ? yB : yT, yOther = p.Direction == 1 ? yT : yB;
    for (double i = 1; i <= count && !Stopped(); ++i) {
        const double z = PassZ(p.Ztop, p.Zdepth, i, step);
        ArcRamp entry{curX, curY, 0, 0, x1, yE, p.Direction == 0, z};
        LinkArcEntry(entry, rho1, job, tool);
        ArcMoveRadius(code, x1, yE, z, rho1);
        LinearMove(1, x2, yE, UnknownValue);
        ArcMoveRadius(code, xR, y, z, rho2);
        ArcMoveRadius(code, x2, yOther, z, rho2);
        LinearMove(1, x1, UnknownValue, UnknownValue);
        ArcMoveRadius(code, sx, y, z, rho1);
    }
    LinearMove(0, UnknownValue, UnknownValue, job.Rapid);
    return true;
}
