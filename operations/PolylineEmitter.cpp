// The polyline: its entities become the edges of a path builder, which writes each depth pass
// on the contour's line, as a profile beside it, or as a pocket with a finishing profile.
#include "operations/DepthPasses.h"
#include "operations/Limits.h"
#include "operations/PocketPathBuilder.h"
#include "operations/PolylineShape.h"
#include "operations/ShapeEmitting.h"
#include "operations/opPolyline.h"

#include <vector>

namespace {
constexpr double U = UnknownValue;
constexpr int kOutside = 1, kOnTheLine = 2, kPocket = 3;
// How much nearer than the tool radius a cut may come to a wall: the program's last decimal.
constexpr double kWallTolerance = 1e-4;
// The most rings or rows a polyline pocket may take, about a third of a second to make.
constexpr double kMaxPolylinePasses = 3000;
}  // namespace

bool GCodeWriter::EmitPolyline(PolylineParams& p, const JobSetup& job, const ToolRecord& tool)
{
    // A shape that cannot be cut writes nothing at all; validation names the entity at fault.
    if (const std::string fault = PolylineCutFault(p); !fault.empty()) {
        Stop(fault);
        return false;
    }
    double count = 0;
    const double step = CalcZPasses(p.Ztop, p.Zdepth, p.Zstep, count);
    if (!WithinLimit(count, kMaxPasses, kTooManyPasses)) return false;
    p.Zstep = step;
    const bool ccw = p.Direction != 0;
    if (job.UseGcodeComments) {
        static const char* const kSides[] = {"Inside ", "Outside ", "on Line ", "Pocket "};
        const std::string side = p.InOut >= 0 && p.InOut <= 3 ? kSides[p.InOut] : "";
        AppendLine("(***Polyline***)");
        AppendLine("( Cut " + side + " cut in " + (ccw ? " CCW " : " CW ") + "direction)");
        AppendLine(DepthComment(p.Ztop, p.Zdepth, p.Zstep));
        AppendLine(PassComment(count, p.Zstep));
    }

    builder = std::make_unique<PocketPathBuilder>(*this, job, tool);
    builder->SetAngle(p.ZigAngle);
    builder->SetLeadDistance(tool.ToolDia / 20);
    // Which entity made each edge of the builder, in order, to name the one a cut comes near.
    const std::vector<int> edgeEntities = AddPolylineEdges(p, *builder);
    // Every pass starts at the clearance above the work, as the other shapes do.
    const double startHeight = p.Ztop + job.Clear;
    const int strategy = p.InOut == kOnTheLine ? kOutline
                         : p.InOut == kPocket  ? (p.ZigSpiral != 0 ? kPocketRings : kPocketRaster)
                                               : kBoundaryProfile;
    // A pocket's finishing pass round every contour takes the finish allowance away.
    const int finish = p.InOut == kPocket ? kRegionProfiles : 0;
    // Rings and rows cost their offsets and clipping whether or not the program is kept: a
    // step-over that would make more than the shape's worth of them is refused before any is made.
    if (p.InOut == kPocket && builder->PassEstimate(p.StepOver, p.ZigSpiral != 0) > kMaxPolylinePasses) {
        builder.reset();
        Stop(kTooManyRings);
        return false;
    }
    builder->SetProfileSide(p.InOut == kOutside ? ProfileSide::Outside : ProfileSide::Inside);
    builder->Build(p.StepOver, p.InOut == kPocket ? p.Finish : 0, ccw, strategy | finish);
    const bool cut = builder->GetMoveList(strategy) || (finish && builder->GetMoveList(finish));
    if (builder->TooManyPasses()) {
        builder.reset();
        Stop(kTooManyRings);
        return false;
    }
    if (!cut) {
        builder.reset();
        Stop(p.InOut == kOutside || p.InOut == kOnTheLine ? kNoToolpath : kToolTooLarge);
        return false;
    }
    // Whatever the strategies made, no cut comes nearer a wall than the tool radius: the
    // operation is refused rather than cut into what the user keeps.
    for (const int made : {strategy, finish}) {
        if (!made || made == kOutline) continue;
        const int edge = builder->EdgeInToolsWay(made, tool.ToolDia / 2 - kWallTolerance, p.InOut == kOutside);
        if (edge >= 0 && static_cast<size_t>(edge) < edgeEntities.size()) {
            builder.reset();
            Stop(PolylineInToolsWay(p, edgeEntities[edge]));
            return false;
        }
    }
    double z = p.Ztop;
    for (double k = 1; k <= count && !Stopped(); ++k) {
        z = PassZ(p.Ztop, p.Zdepth, k, p.Zstep);
        builder->EmitMoves(strategy, z, startHeight);
    }
    if (finish) builder->EmitMoves(finish, z, startHeight);
    builder.reset();
    LinearMove(0, U, U, job.Rapid);
    return true;
}
