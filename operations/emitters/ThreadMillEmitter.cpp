// Thread milling: after feeding in to the cutting radius, one full helical turn per lead from
// the top down or from the bottom up. Side, hand and climb or conventional milling decide where
// the helix starts and which way it turns.
#include "operations/base/Limits.h"
#include "operations/params/ThreadMillParams.h"
#include "operations/writer/GCodeWriter.h"

#include <cmath>

namespace {
struct HelixCase {
    bool fromTop;  // starts at the top and descends, else starts at the depth and climbs
    int arc;       // 2 clockwise, 3 counter-clockwise
};

// By (inside ? 4 : 0) + (left hand ? 2 : 0) + (conventional ? 1 : 0).
constexpr HelixCase kCases[8] = {{true, 2}, {false, 3}, {false, 2}, {true, 3},
                                 {false, 3}, {true, 2}, {true, 3}, {false, 2}};
}  // namespace

bool GCodeWriter::EmitThreadMill(const ThreadMillParams& p, const JobSetup& job, const ToolRecord& tool)
{
    constexpr double U = UnknownValue;
    const bool inside = p.InOut == 0;
    const double R = p.Diameter * 0.5, t = tool.ToolDia, r = t * 0.5;
    const double lead = job.Units != 0 ? p.Pitch : 1 / p.Pitch;
    // Without a positive, finite lead there is no turn to cut.
    const double span = std::fabs((p.Zdepth - p.Ztop) / lead);
    const double turns = lead > 0 && std::isfinite(span) ? std::trunc(span) : 0;
    if (!WithinLimit(turns, kMaxTurns, kTooManyTurns)) return false;

    if (job.UseGcodeComments) {
        AppendLine("(***Thread Dizi***)");
        AppendLine("(Xcen: " + FormatCoordinate(p.Xcen) + " Ycen: " + FormatCoordinate(p.Ycen) + " Diameter: " +
                   FormatCoordinate(p.Diameter) + " Pitch: " + FormatCoordinate(p.Pitch) + " )");
        AppendLine("(Depth: " + FormatCoordinate(p.Zdepth) + " Ztop: " + FormatCoordinate(p.Ztop) + ")");
    }
    AppendLine(std::string("(Thread is ") + (inside ? "Inside " : "Outside ") +
               (p.Hand == 0 ? " Right hand " : " Left hand ") + (p.Dizi == 0 ? "Climb Dizi)" : "Conventional Dizi)"));
    SetFeed(tool.Feed);

    const HelixCase& c = kCases[(inside ? 4 : 0) + (p.Hand != 0 ? 2 : 0) + (p.Dizi != 0 ? 1 : 0)];
    const double zStart = c.fromTop ? p.Ztop : p.Zdepth;
    const double rise = c.fromTop ? -lead : lead;
    const double ax = p.Xcen, ay = inside ? p.Ycen : p.Ycen + R + t;  // approach point
    const double rho = inside ? R - r : R + r;                         // cutting radius

    LinearMove(0, U, U, job.Rapid);
    LinearMove(0, ax, ay, U);
    LinearMove(0, U, U, zStart);
    LinearMove(1, U, p.Ycen + rho, U);
    for (double k = 1; k <= turns; ++k) ArcMove(c.arc, U, U, zStart + k * rise, 0, -rho);
    LinearMove(0, ax, ay, U);
    LinearMove(0, U, U, job.Rapid);
    return true;
}
