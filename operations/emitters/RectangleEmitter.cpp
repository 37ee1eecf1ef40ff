// The rectangle cut: the tool-centre path around the outline, offset by the tool radius inside
// or outside (or on the line for a groove), with an arc lead-in and lead-out for inside and
// outside cuts and a zig-zag ramp for the groove. The pocket choice is the rectangular pocket.
#include "operations/base/DepthPasses.h"
#include "operations/base/Limits.h"
#include "operations/emitters/ShapeEmitting.h"
#include "operations/params/RectangleParams.h"
#include "operations/writer/EmitterShorthand.h"

#include <algorithm>

namespace {
// The tool-centre path: its box and its corner radius p.
struct CentrePath {
    double XL, XR, YB, YT, p;
};

CentrePath PathFor(const OutlineBox& b, int inOut, double corR, double r)
{
    switch (inOut) {
    case 0: return {b.xmin + r, b.xmax - r, b.ymin + r, b.ymax - r, corR - r > 0 ? corR - r : 0};
    case 1: return {b.xmin - r, b.xmax + r, b.ymin - r, b.ymax + r, corR + r};
    default: return {b.xmin, b.xmax, b.ymin, b.ymax, 0};  // the corners are cut sharp
    }
}

// Once round the path from the middle of the top (clockwise) or bottom (counter-clockwise)
// edge's start; corners with a radius of 0.001 or less stay sharp.
void CutLoop(GCodeWriter& w, const CentrePath& c, bool clockwise)
{
    const double p = c.p;
    auto corner = [&](double x, double y) {
        if (p > 0.001) w.ArcMoveRadius(clockwise ? 2 : 3, x, y, U, p);
    };
    if (clockwise) {
        w.LinearMove(1, c.XR - p, c.YT, U);
        corner(c.XR, c.YT - p);
        w.LinearMove(1, c.XR, c.YB + p, U);
        corner(c.XR - p, c.YB);
        w.LinearMove(1, c.XL + p, c.YB, U);
        corner(c.XL, c.YB + p);
        w.LinearMove(1, c.XL, c.YT - p, U);
        corner(c.XL + p, c.YT);
    } else {
        w.LinearMove(1, c.XR - p, c.YB, U);
        corner(c.XR, c.YB + p);
        w.LinearMove(1, c.XR, c.YT - p, U);
        corner(c.XR - p, c.YT);
        w.LinearMove(1, c.XL + p, c.YT, U);
        corner(c.XL, c.YT - p);
        w.LinearMove(1, c.XL, c.YB + p, U);
        corner(c.XL + p, c.YB);
    }
}
}  // namespace

bool GCodeWriter::EmitCutRectangle(RectangleParams& p, const JobSetup& job, const ToolRecord& tool)
{
    if (p.InOut == 3) {
        // The pocket works on a copy, so the rectangle keeps the Z step entered.
        RectPocketParams pocket{p.Xorign, p.Yorign, p.Length,   p.Width,    p.Orign,    p.Ztop,
                                p.Zdepth, p.Zstep,  p.StepOver, p.CorR,     p.RotAngle, p.Direction};
        return EmitRectPocket(pocket, job, tool);
    }
    double count = 0;
    const double step = CalcZPasses(p.Ztop, p.Zdepth, p.Zstep, count);
    if (!WithinLimit(count, kMaxPasses, kTooManyPasses)) return false;
    p.Zstep = step;
    if (job.UseGcodeComments) {
        static const char* const kSides[] = {"(Inside)", "(Outside)", "(Groove)"};
        AppendLine("(***Cut Rectangle***)");
        if (p.InOut >= 0 && p.InOut <= 2) AppendLine(kSides[p.InOut]);
        AppendLine("(Xorign: " + FormatCoordinate(p.Xorign) + " Yorign: " + FormatCoordinate(p.Yorign) + " Length " +
                   FormatCoordinate(p.Length) + " Width: " + FormatCoordinate(p.Width) + " CorR: " +
                   FormatCoordinate(p.CorR) + " InOut: " + FormatGCodeNumber(p.InOut) + " )");
        AppendLine(DepthComment(p.Ztop, p.Zdepth, p.Zstep));
        AppendLine(PassComment(count, p.Zstep));
    }
    RotateFigure(*this, p.Xorign, p.Yorign, p.RotAngle, job.UseGcodeComments);

    const double D = tool.ToolDia, r = D / 2;
    const OutlineBox box = BoxFromReference(p.Xorign, p.Yorign, p.Length, p.Width, p.Orign);
    const CentrePath c = PathFor(box, p.InOut, p.CorR, r);
    const double xmid = box.xmid, above = p.Ztop + job.Clear;
    const bool inside = p.InOut == 0, outside = p.InOut == 1, groove = p.InOut == 2;

    // The groove starts at the corner's end on the first edge and ramps along that edge.
    auto grooveEntry = [&](double y, double z) {
        LinearMove(0, c.XL + c.p, y, job.Rapid);
        LinearMove(0, U, U, above);
        SetFeed(tool.Feed);
        LinearMove(1, c.XL + c.p, y, p.Ztop);
        LineRamp ramp{curX, curY, c.XR - c.p, y, z};
        ZigZagRamp(ramp, job, tool);
    };
    // From a pass's lead-out the tool first rises off the floor: the way across to the next
    // entry passes over the cusps that the lead-in and lead-out arcs leave between them.
    // Inside, the helix keeps within the room about its centre: the counter-clockwise cut's entry
    // lies off the middle of the width, and a helix as wide as the width allows ran into the far
    // side of a rectangle under 2.05 tool diameters wide.
    auto entry = [&](double approachX, double approachY, double x, double y, bool clockwise, double z) {
        if (curZ < above) LinearMove(0, U, U, above);
        LinearMove(0, approachX, approachY, U);
        LinearMove(0, U, U, above);
        SetFeed(tool.Plunge);  // the helix's first move is a feed move, and the first pass has no feed yet
        const double room = std::min({x - c.XL, c.XR - x, y - c.YB, c.YT - y});
        PocketEntry(HelixEntry{x, y, clockwise, z, inside ? std::min(p.Width, D + 2 * room) : p.Width}, job, tool);
    };
    // The counter-clockwise inside cut leaves along an arc of the radius to 0.6 of the diameter
    // above the bottom side's middle, which bulges a fiftieth of the radius past the quarter
    // circle: in a rectangle too short for that it leaves by the quarter circle.
    const double leaveY = [&] {
        double i = 0, j = 0;
        const bool found = ArcCentreFromRadius(xmid, c.YB, xmid + r, c.YB + 0.6 * D, r, false, i, j);
        return found && xmid + i + r > c.XR ? c.YB + r : c.YB + 0.6 * D;
    }();

    LinearMove(0, U, U, job.Rapid);
    for (double k = 1; k <= count && !Stopped(); ++k) {
        const double z = PassZ(p.Ztop, p.Zdepth, k, p.Zstep);
        if (p.Direction == 0) {
            if (groove) grooveEntry(c.YT, z);
            if (inside) {
                entry(xmid, c.YT - r, xmid, c.YT - r, true, z);
                LinearMove(1, xmid - r, c.YT - r, U);
                ArcMoveRadius(2, xmid, c.YT, U, r);
            }
            if (outside) {
                entry(xmid, c.YT + r, xmid, c.YT + 0.6 * D, false, z);
                LinearMove(1, xmid - r, c.YT + r, U);
                ArcMoveRadius(3, xmid, c.YT, U, r);
            }
            CutLoop(*this, c, true);
            if (inside || outside) {
                LinearMove(1, xmid, c.YT, U);
                ArcMoveRadius(inside ? 2 : 3, xmid + r, inside ? c.YT - r : c.YT + r, U, r);
            }
        } else if (p.Direction == 1) {
            const double below = c.YB - 0.6 * D;
            if (groove) grooveEntry(c.YB, z);
            if (inside) {
                entry(xmid, c.YB + r, xmid, c.YB + 0.6 * D, false, z);
                LinearMove(1, xmid - r, c.YB + r, U);
                ArcMoveRadius(3, xmid, c.YB, U, r);
            }
            if (outside) {
                entry(c.XL + c.p + r, below, c.XL + c.p, below, true, z);
                LinearMove(1, c.XL + c.p - r, below, U);
                ArcMoveRadius(2, c.XL + c.p, c.YB, U, r);
            }
            CutLoop(*this, c, false);
            if (inside) {
                LinearMove(1, xmid, c.YB, U);
                ArcMoveRadius(3, xmid + r, leaveY, U, r);
            }
            if (outside) ArcMoveRadius(2, c.XL + c.p + r, below, U, r);
        }
    }
    LinearMove(0, U, U, job.Rapid);
    return true;
}
