// The rectangular pocket: a slot along the middle of the longer side, then rectangular rings
// that grow from it by one step each until they reach the tool-centre boundary. Rings near the
// boundary get rounded corners that end in the pocket's corner radius.
#include "operations/base/DepthPasses.h"
#include "operations/base/Limits.h"
#include "operations/emitters/ShapeEmitting.h"
#include "operations/params/RectangleParams.h"
#include "operations/writer/EmitterShorthand.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {
// One ring: a square one while the gap to the boundary is larger than the corner radius, else
// one whose corners turn about the four fixed corner centres with radius Rc - gap.
struct Ring {
    double left, right, bottom, top, gap;
};

struct Boundary {
    double x0, x1, y0, y1, Rc;  // tool-centre box and its corner radius
};

void CutRectangleRing(GCodeWriter& w, const Ring& g, const Boundary& b, bool clockwise)
{
    if (g.gap > b.Rc) {
        const double first = clockwise ? g.bottom : g.top, second = clockwise ? g.top : g.bottom;
        w.LinearMove(1, g.right, first, U);
        w.LinearMove(1, g.left, U, U);
        w.LinearMove(1, U, second, U);
        w.LinearMove(1, g.right, U, U);
        w.LinearMove(1, U, first, U);
        return;
    }
    const double rho = b.Rc - g.gap, Rc = b.Rc, x0 = b.x0, x1 = b.x1, y0 = b.y0, y1 = b.y1, e = g.gap;
    if (clockwise) {
        w.LinearMove(1, x1 - Rc, y0 + e, U);
        w.LinearMove(1, x0 + Rc, U, U);
        w.ArcMove(2, x0 + e, y0 + Rc, U, 0, rho);
        w.LinearMove(1, U, y1 - Rc, U);
        w.ArcMove(2, x0 + Rc, y1 - e, U, rho, 0);
        w.LinearMove(1, x1 - Rc, U, U);
        w.ArcMove(2, x1 - e, y1 - Rc, U, 0, -rho);
        w.LinearMove(1, U, y0 + Rc, U);
        w.ArcMove(2, x1 - Rc, y0 + e, U, -rho, 0);
    } else {
        w.LinearMove(1, x1 - Rc, y1 - e, U);
        w.LinearMove(1, x0 + Rc, U, U);
        w.ArcMove(3, x0 + e, y1 - Rc, U, 0, -rho);
        w.LinearMove(1, U, y0 + Rc, U);
        w.ArcMove(3, x0 + Rc, y0 + e, U, rho, 0);
        w.LinearMove(1, x1 - Rc, U, U);
        w.ArcMove(3, x1 - e, y0 + Rc, U, 0, rho);
        w.LinearMove(1, U, y1 - Rc, U);
        w.ArcMove(3, x1 - Rc, y1 - e, U, -rho, 0);
    }
}
}  // namespace

bool GCodeWriter::EmitRectPocket(RectPocketParams& p, const JobSetup& job, const ToolRecord& tool)
{
    double count = 0;
    const double zStep = CalcZPasses(p.Ztop, p.Zdepth, p.Zstep, count);
    if (!WithinLimit(count, kMaxPasses, kTooManyPasses)) return false;
    p.Zstep = zStep;
    if (job.UseGcodeComments) {
        AppendLine("(***Rectangular Pocket***)");
        AppendLine("(Xorign: " + FormatCoordinate(p.Xorign) + " Yorign: " + FormatCoordinate(p.Yorign) + " Length " +
                   FormatCoordinate(p.Length) + " Width: " + FormatCoordinate(p.Width) + " )");
        AppendLine(DepthComment(p.Ztop, p.Zdepth, p.Zstep));
        AppendLine(std::string("(Cut Direction: ") + (p.Direction == 0 ? "CW" : "CCW") + ")");
        AppendLine(PassComment(count, p.Zstep));
    }
    RotateFigure(*this, p.Xorign, p.Yorign, p.RotAngle, true);

    const double D = tool.ToolDia, r = D / 2;
    const OutlineBox box = BoxFromReference(p.Xorign, p.Yorign, p.Length, p.Width, p.Orign);
    const Boundary b{box.xmin + r, box.xmax - r, box.ymin + r, box.ymax - r, std::max(p.CorR - r, 0.0)};

    // Steps across the smaller side, no wider than the stepover nor than clears the square
    // rings' corners. Without room beside the tool or without a usable stepover only the slot is
    // cut.
    const double e = CornerClearingStep(p.StepOver * D / 100, D, std::numbers::pi / 2);
    const double room = (p.Length > p.Width ? p.Width : p.Length) - D;
    double steps = 0, step = 0, half = room / 2;
    if (e > 0 && room > 0) {
        // Each ring takes a step on either side of the slot.
        if (!WithinLimit(room / e, 2 * kMaxRings, kTooManyRings)) return false;
        steps = std::ceil(room / e);
        step = room / steps;
        half = steps * step / 2;
    }
    const int rings = static_cast<int>(std::ceil(steps / 2));

    const bool wide = p.Length > p.Width;
    const bool clockwise = p.Direction == 0;
    double sx, sy, ex, ey;  // slot start and end
    // Up to the rapid height before moving across, whichever way the pocket runs: the tool may
    // come from anywhere (user G-code, a tool change).
    LinearMove(0, U, U, job.Rapid);
    if (wide) {
        sx = b.x0 + half, ex = b.x1 - half, sy = ey = box.ymid;
        LinearMove(0, sx, sy, U);
        SetFeed(tool.Feed);
    } else {
        const double yb = b.y0 + half, ya = b.y1 - half;
        sx = ex = box.xmid;
        sy = clockwise ? ya : yb;
        ey = clockwise ? yb : ya;
    }
    const double slotLow = std::min(sx, ex), slotHigh = std::max(sx, ex);
    const double slotBottom = std::min(sy, ey), slotTop = std::max(sy, ey);
    const HelixEntry entry{sx, sy, true, 0, wide ? p.Width : p.Length};

    double zAbove = p.Ztop;  // the floor of the previous pass: the tool comes down to its clearance
    for (double k = 1; k <= count && !Stopped(); ++k) {
        const double z = PassZ(p.Ztop, p.Zdepth, k, p.Zstep);
        LinearMove(0, sx, sy, U);
        LinearMove(0, U, U, zAbove + job.Clear);
        SetFeed(tool.Plunge);
        HelixEntry h = entry;
        h.TargetZ = z;
        PocketEntry(h, job, tool);
        SetFeed(tool.Feed);
        LinearMove(1, ex, ey, U);
        if (p.Direction == 0 || p.Direction == 1) {
            for (int j = 1; j <= rings; ++j) {
                const double d = j * step;
                const Ring g{std::max(slotLow - d, b.x0), std::min(slotHigh + d, b.x1), std::max(slotBottom - d, b.y0),
                             std::min(slotTop + d, b.y1),
                             std::max(wide ? b.y1 - (box.ymid + d) : b.x1 - (box.xmid + d), 0.0)};
                CutRectangleRing(*this, g, b, clockwise);
            }
        }
        LinearMove(0, U, U, CrossingHeight(p.Ztop, z, e, D, job));
        zAbove = z;
    }
    LinearMove(0, U, U, job.Rapid);
    return true;
}
