// The circle cut and the circular pocket; the hole patterns use both for their milled and
// pocketed holes.
#include "operations/base/DepthPasses.h"
#include "operations/base/Limits.h"
#include "operations/emitters/CircleIntersection.h"
#include "operations/emitters/CutPasses.h"
#include "operations/emitters/EmitterLines.h"
#include "operations/params/CircleParams.h"
#include "operations/writer/EmitterShorthand.h"
#include "operations/writer/GCodeWriter.h"

#include <algorithm>
#include <cmath>

namespace {
// How far off the pocket's boundary the rounding of a few sums may leave a point that lies on
// it, as a share of the size of the numbers summed.
constexpr double kRoundingShare = 1e-12;

// The arc code of a record's direction, Direction + 2: G02 for 0, G03 for 1. Any other
// direction gives a code that writes no arc, as the sum would, without overflowing at the end
// of the int's range.
int ArcCode(int direction)
{
    return direction == 0 || direction == 1 ? direction + 2 : 0;
}

std::string DepthWords(double top, double depth, double step)
{
    return "Ztop: " + FormatCoordinate(top) + " Zdepth: " + FormatCoordinate(depth) + " Zstep: " +
           FormatCoordinate(step) + ")";
}

// One full circle about (x, y) from the current point, as two half circles of the given radius.
void FullCircle(GCodeWriter& w, int code, double x, double y, double radius)
{
    const double dx = w.curX - x, dy = w.curY - y;
    w.ArcMoveRadius(code, x - dx, y - dy, U, radius);
    w.ArcMoveRadius(code, x + dx, y + dy, U, radius);
}

// The half circles that clear a pocket from its centre outwards, alternating right and left
// of the centre along its X line, each ring one step over wider than the one before.
class PocketRings {
public:
    PocketRings(GCodeWriter& w, const CirclePocketParams& p, double rmax, double stepOver)
        : w(w), x(p.Xorign), y(p.Yorign), dia(p.Dia), clockwise(p.Direction == 0), code(ArcCode(p.Direction)),
          rmax(rmax), s(stepOver)
    {
    }

    void Cut()
    {
        const double h = s / 2;
        if (rmax < h) {
            LastArc(x + h);
            return;
        }
        HalfCircle(x + h);
        const double n = Count();
        for (double k = 1; k <= n && !w.Stopped(); ++k) {
            const double a = k * s;
            if (a >= rmax) return LastArc(x - a);
            HalfCircle(x - a);
            const double b = a + h;
            if (b >= rmax) return LastArc(x + b);
            HalfCircle(x + b);
        }
    }

    // Rings without width would never reach the boundary.
    double Count() const { return s > 0 ? std::trunc(dia / 2 / s) : 0; }

private:
    void HalfCircle(double toX) { w.ArcMoveRadius(code, toX, y, U, std::fabs(toX - w.curX) / 2); }

    // The half circle towards toX would leave the pocket: it stops where it crosses the
    // boundary, on the side of the X line that it sweeps. A target on the boundary ends the
    // whole half circle there, where its circle touches the boundary: the sums that put the
    // target there may leave it off by their last bits, which would part the two circles and
    // leave the last ring uncut.
    void LastArc(double toX)
    {
        const double rho = std::fabs(toX - w.curX) / 2;
        if (std::fabs(std::fabs(toX - x) - rmax) <= kRoundingShare * (std::fabs(x) + rmax)) {
            w.ArcMoveRadius(code, toX, y, U, rho);
            return;
        }
        const bool towardsPlusX = toX > w.curX;
        const PlaneCircle arc{w.curX + (towardsPlusX ? rho : -rho), y, rho};
        PlanePoint p1{}, p2{};
        if (!CircleCircleIntersection({x, y, rmax}, arc, p1, p2)) return;
        const bool above = clockwise == towardsPlusX;
        const PlanePoint& p = (p1.y > p2.y) == above ? p1 : p2;
        w.ArcMoveRadius(code, p.x, p.y, U, rho);
    }

    GCodeWriter& w;
    const double x, y, dia;
    const bool clockwise;
    const int code;
    const double rmax, s;
};
}  // namespace

bool GCodeWriter::EmitCutCircle(CircleParams& rec, const JobSetup& job, const ToolRecord& tool)
{
    if (rec.InOut == 3) {
        CirclePocketParams pocket{rec.Xorign, rec.Yorign, rec.Dia,    rec.Direction,
                                  rec.Ztop,   rec.Zdepth, rec.Zstep, rec.StepOver};
        EmitCirclePocket(pocket, job, tool);
        return true;
    }
    const double pitch = rec.Zstep;
    double count = 0;
    const double step = CalcZPasses(rec.Ztop, rec.Zdepth, rec.Zstep, count);
    if (!WithinLimit(count, kMaxPasses, kTooManyPasses)) return false;
    rec.Zstep = step;
    static const char* const kSides[] = {"(Inside)", "(Outside)", "(Groove)"};
    const bool knownSide = rec.InOut >= 0 && rec.InOut <= 2;
    if (job.UseGcodeComments) {
        AppendLine("(***Cut Circle***)");
        if (knownSide) AppendLine(kSides[rec.InOut]);
        AppendLine("(Xorign: " + FormatCoordinate(rec.Xorign) + " Yorign: " + FormatCoordinate(rec.Yorign) +
                   " Dia: " + FormatCoordinate(rec.Dia) + "Dir: " + FormatGCodeNumber(rec.Direction) + " )");
        AppendLine("(" + DepthWords(rec.Ztop, rec.Zdepth, step));
        AppendLine(PassComment(count, step));
    }
    if (!knownSide) return false;
    const double t = tool.ToolDia, x = rec.Xorign, y = rec.Yorign;
    const double r = rec.InOut == 0 ? rec.Dia / 2 - t / 2 : rec.InOut == 1 ? rec.Dia / 2 + t / 2 : rec.Dia / 2;
    const int code = ArcCode(rec.Direction);

    LinearMove(0, U, U, job.Rapid);
    LinearMove(0, x + r, y, U);
    LinearMove(0, U, U, rec.Ztop + job.Clear);
    SetFeed(tool.Plunge);
    LinearMove(1, U, U, rec.Ztop);
    LinearMove(0, x + r, y, U);

    double dx = 0, dy = 0;
    for (double i = 1; i <= count && !Stopped(); ++i) {
        const double z = rec.SpiralStep ? rec.Zdepth : PassZ(rec.Ztop, rec.Zdepth, i, step);
        SetFeed(tool.Plunge);
        HelixDown(HelixEntry{x, y, rec.Direction == 0, z, 2 * r}, job, tool, r, rec.SpiralStep ? pitch : 0);
        dx = curX - x;
        dy = curY - y;
        SetFeed(tool.Feed);
        FullCircle(*this, code, x, y, std::hypot(dx, dy));
        if (z == rec.Zdepth) break;
    }

    // A tool that leaves no core in the middle comes off the wall along a quarter circle about
    // the point halfway between the centre and the tool, turning in the cutting direction.
    const double L = std::hypot(dx, dy);
    if (rec.InOut == 0 && t >= rec.Dia / 2 && L > 0) {
        const double ux = dx / L, uy = dy / L, h = L / 2;
        const double side = rec.Direction == 0 ? 1 : -1;
        ArcMoveRadius(code, curX - h * ux + side * h * uy, curY - h * uy - side * h * ux, U, h);
    }
    LinearMove(0, U, U, job.Rapid);
    return true;
}

bool GCodeWriter::EmitCirclePocket(CirclePocketParams& rec, const JobSetup& job, const ToolRecord& tool)
{
    double count = 0;
    const double step = CalcZPasses(rec.Ztop, rec.Zdepth, rec.Zstep, count);
    if (!WithinLimit(count, kMaxPasses, kTooManyPasses)) return false;
    rec.Zstep = step;
    if (job.UseGcodeComments) {
        AppendLine("(***Circlular Pocket***)");
        AppendLine("(Xorign: " + FormatCoordinate(rec.Xorign) + " Yorign: " + FormatCoordinate(rec.Yorign) +
                   " Dia: " + FormatCoordinate(rec.Dia) + " StepOver: " + FormatCoordinate(rec.StepOver) + " )");
        AppendLine("(Direction: " + FormatGCodeNumber(rec.Direction) + " " + DepthWords(rec.Ztop, rec.Zdepth, step));
        AppendLine(PassComment(count, step));
    }
    const double t = tool.ToolDia, x = rec.Xorign, y = rec.Yorign;
    const double rmax = (rec.Dia - t) / 2;  // farthest the tool centre may go from the centre
    const double stepOver = rec.StepOver * t / 100;
    PocketRings rings(*this, rec, rmax, stepOver);
    if (!WithinLimit(rings.Count(), kMaxRings, kTooManyRings)) return false;

    LinearMove(0, U, U, job.Rapid);
    double floor = rec.Ztop;
    for (double i = 1; i <= count && !Stopped(); ++i) {
        LinearMove(0, x, y, U);
        LinearMove(0, U, U, floor + job.Clear);
        SetFeed(tool.Plunge);
        const double z = PassZ(rec.Ztop, rec.Zdepth, i, step);
        floor = z;
        PocketEntry(HelixEntry{x, y, rec.Direction == 0, z, rec.Dia}, job, tool);
        SetFeed(tool.Feed);
        rings.Cut();
        FullCircle(*this, ArcCode(rec.Direction), x, y, rmax);
        LinearMove(0, U, U, CrossingHeight(rec.Ztop, z, stepOver, t, job));
    }
    LinearMove(0, U, U, job.Rapid);
    return true;
}
