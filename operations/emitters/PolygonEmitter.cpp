// The polygon: a profile at the tool-centre radius with a zig-zag ramp along the first side,
// or a pocket of concentric polygons growing from the centre by one stepover each.
#include "operations/base/DepthPasses.h"
#include "operations/base/Limits.h"
#include "operations/emitters/ShapeEmitting.h"
#include "operations/params/PolygonParams.h"
#include "operations/writer/EmitterShorthand.h"

#include <cmath>
#include <vector>

namespace {
struct UnitVector {
    double x, y;
};

// Feed moves round the polygon of radius rho: vertices 0 .. N-1 and back to vertex 0.
void CutRing(GCodeWriter& w, double x, double y, double rho, const std::vector<UnitVector>& vertices)
{
    for (const auto& v : vertices) w.LinearMove(1, x + rho * v.x, y + rho * v.y, U);
    w.LinearMove(1, x + rho * vertices[0].x, y + rho * vertices[0].y, U);
}
}  // namespace

bool GCodeWriter::EmitPolygon(PolygonParams& p, const JobSetup& job, const ToolRecord& tool)
{
    const int N = p.NumSides;
    // Fewer than three sides make no polygon (and no angle to divide by).
    if (N < 3 || !WithinLimit(N, kMaxSides, kTooManySides)) return false;
    double count = 0;
    const double step = CalcZPasses(p.Ztop, p.Zdepth, p.Zstep, count);
    if (!WithinLimit(count, kMaxPasses, kTooManyPasses)) return false;
    p.Zstep = step;
    if (job.UseGcodeComments) {
        static const char* const kSides[] = {"Inside ", "Outside ", "on Line ", "Pocket "};
        const std::string side = p.InOut >= 0 && p.InOut <= 3 ? kSides[p.InOut] : "";
        AppendLine("(***Polygon***)");
        AppendLine("( Cut " + side + " defined by " + (p.Form == 0 ? " Inscribed Circle" : " Circumscribed Circle ") +
                   " cut in " + (p.Direction == 0 ? " CW " : " CCW ") + "direction)");
        AppendLine("(Xorign: " + FormatCoordinate(p.Xorign) + " Yorign: " + FormatCoordinate(p.Yorign) + " Dia: " +
                   FormatCoordinate(p.Dia) + " )");
        AppendLine("(" + FormatGCodeNumber(N) + " Sides, Start Angle: " + FormatCoordinate(p.StartAngle) + ")");
        AppendLine(DepthComment(p.Ztop, p.Zdepth, p.Zstep));
        AppendLine(PassComment(count, p.Zstep));
    }

    // Vertex radius from the half central angle; tool-centre radius from the half interior angle.
    const double r = tool.ToolDia * 0.5;
    const double R = p.Form != 0 ? p.Dia * 0.5 : p.Dia / (2 * std::cos(DegToRad(180.0 / N)));
    const double s = std::sin(DegToRad(0.5 * ((N - 2) * 180.0 / N)));
    double u = 0;
    switch (p.InOut) {
    case 0:
    case 3: u = R - r / s; break;
    case 1: u = R + r / s; break;
    case 2: u = R; break;
    default: break;
    }
    std::vector<UnitVector> vertices;
    vertices.reserve(N);
    double a = p.StartAngle;
    for (int i = 0; i < N; ++i) {
        vertices.push_back({std::cos(DegToRad(a)), std::sin(DegToRad(a))});
        a += p.Direction != 0 ? 360.0 / N : -360.0 / N;
    }
    const double X = p.Xorign, Y = p.Yorign;

    LinearMove(0, U, U, job.Rapid);
    if (p.InOut < 3) {
        for (double k = 1; k <= count && !Stopped(); ++k) {
            LinearMove(0, X + u * vertices[0].x, Y + u * vertices[0].y, job.Rapid);
            LinearMove(0, U, U, p.Ztop + job.Clear);
            SetFeed(tool.Feed);
            LineRamp ramp{curX, curY, X + u * vertices[1].x, Y + u * vertices[1].y,
                          PassZ(p.Ztop, p.Zdepth, k, p.Zstep)};
            ZigZagRamp(ramp, job, tool);
            CutRing(*this, X, Y, u, vertices);
        }
    } else {
        const double d = tool.ToolDia * p.StepOver / 100;
        // No usable stepover (0 included) gives no rings.
        const double q = u / d;
        const double rings = std::isfinite(q) && std::trunc(q) >= 0 ? std::trunc(q) + 1 : 0;
        if (!WithinLimit(rings, kMaxRings, kTooManyRings)) return false;
        // Each entry starts over the centre at the clearance above the floor cut last, as the
        // profile's ramp does, and not at the rapid height.
        double floor = p.Ztop;
        for (double k = 1; k <= count && !Stopped(); ++k) {
            ApproachPass(*this, X, Y, floor, job, tool);
            floor = PassZ(p.Ztop, p.Zdepth, k, p.Zstep);
            PocketEntry(HelixEntry{X, Y, p.Direction == 0, floor, p.InscribedDia()}, job, tool);
            SetFeed(tool.Feed);
            LinearMove(1, X, Y, U);
            double rho = d;
            for (double j = 0; j < rings && !Stopped(); ++j, rho += d) CutRing(*this, X, Y, rho > u ? u : rho, vertices);
        }
    }
    LinearMove(0, U, U, job.Rapid);
    return true;
}
