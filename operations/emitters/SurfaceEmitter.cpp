// Surfacing: rows along X, one tool diameter past the stock at both ends, cut alternately
// towards +X and -X and joined by a step in -Y, from half a row step below the top edge to
// half a row step above the bottom edge.
#include "operations/base/DepthPasses.h"
#include "operations/base/Limits.h"
#include "operations/emitters/ShapeEmitting.h"
#include "operations/params/SurfaceParams.h"

bool GCodeWriter::EmitSurface(SurfaceParams& p, const JobSetup& job, const ToolRecord& tool)
{
    constexpr double U = UnknownValue;
    const double D = tool.ToolDia;
    const double rows = p.Width / (p.StepOver / 100 * D) + 1;
    // A stepover or tool without size, or a negative width, gives no row spacing to cut with.
    if (!(rows >= 1) || !WithinLimit(rows, kMaxRings, kTooManyRows)) return false;
    const int ny = static_cast<int>(rows);
    const double Ystep = p.Width / ny;
    double count = 0;
    const double step = CalcZPasses(p.Ztop, p.Zdepth, p.Zstep, count);
    if (!WithinLimit(count, kMaxPasses, kTooManyPasses)) return false;
    p.Zstep = step;
    if (job.UseGcodeComments) {
        AppendLine("(***Surface Stock***)");
        AppendLine("(Xorign: " + FormatCoordinate(p.Xorign) + " Yorign: " + FormatCoordinate(p.Yorign) + " )");
        AppendLine("(Length: " + FormatCoordinate(p.Length) + "Width: " + FormatCoordinate(p.Width) + " )");
        AppendLine("(Rapid: " + FormatCoordinate(job.Rapid) + " Ztop: " + FormatCoordinate(p.Ztop) + " Zdepth: " +
                   FormatCoordinate(p.Zdepth) + " Zstep: " + FormatCoordinate(p.Zstep) + ")");
        AppendLine("(Ypass: " + FormatGCodeNumber(ny) + " Ystep: " + FormatCoordinate(Ystep) + ")");
        AppendLine("(Zpass: " + FormatCoordinate(count) + " Zstep: " + FormatCoordinate(p.Zstep) + ")");
    }
    RotateFigure(*this, p.Xorign, p.Yorign, p.RotAngle, true);

    const OutlineBox box = BoxFromReference(p.Xorign, p.Yorign, p.Length, p.Width, p.Orign);
    const double xs = box.xmin - D, xe = box.xmax + D;
    const double y0 = box.ymax - Ystep / 2, ylast = box.ymin + Ystep / 2;
    // With a fractional pass count the final depth is cut twice.
    for (double k = 1; k < count + 1 && !Stopped(); ++k) {
        const double z = PassZ(p.Ztop, p.Zdepth, k, p.Zstep);
        LinearMove(0, U, U, job.Rapid);
        LinearMove(0, xs, y0, U);
        LinearMove(0, U, U, z + job.Clear);
        SetFeed(tool.Plunge);
        LinearMove(1, U, U, z);
        SetFeed(tool.Feed);
        int i = 0;
        double y = y0;
        // Each row ends at the far side and steps down; the last row is the one near ylast.
        auto nextRow = [&] {
            y = y0 - ++i * Ystep;
            LinearMove(1, U, y, U);
        };
        for (;;) {
            LinearMove(1, xe, U, U);
            if (y - ylast < 0.001) break;
            nextRow();
            LinearMove(1, xs, U, U);
            if (y - ylast < 0.001) break;
            nextRow();
            LinearMove(1, xe, U, U);
            if (i > ny - 1) break;
        }
    }
    LinearMove(0, U, U, job.Rapid);
    return true;
}
