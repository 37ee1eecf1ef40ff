// The polyline: its entities become the edges of a path builder, which writes each depth pass
// on the contour's line, as a profile beside it, or as a pocket with a finishing profile.
#include "operations/DepthPasses.h"
#include "operations/Limits.h"
#include "operations/PocketPathBuilder.h"
#include "operations/PolylineShape.h"
#include "operations/ShapeEmitting.h"
#include "operations/opPolyline.h"

namespace {
constexpr double U = UnknownValue;
constexpr int kOutside = 1, kOnTheLine = 2, kPocket = 3;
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
    AddPolylineEntities(p, *builder);
    // Every pass starts at the clearance above the work, as the other shapes do.
    const double startHeight = p.Ztop + job.Clear;
    const int strategy = p.InOut == kOnTheLine ? kOutline
                         : p.InOut == kPocket  ? (p.ZigSpiral != 0 ? kPocketRings : kPocketRaster)
                                               : kBoundaryProfile;
    builder->SetProfileSide(p.InOut == kOutside ? ProfileSide::Outside : ProfileSide::Inside);
    builder->Build(p.StepOver, p.InOut == kPocket ? p.Finish : 0, ccw, strategy);
    bool cut = builder->GetMoveList(strategy) != nullptr;
    if (builder->TooManyPasses()) {
        builder.reset();
        Stop(kTooManyRings);
        return false;
    }
    double z = p.Ztop;
    for (double k = 1; k <= count && !Stopped(); ++k) {
        z = PassZ(p.Ztop, p.Zdepth, k, p.Zstep);
        builder->EmitMoves(strategy, z, startHeight);
    }
    if (p.InOut == kPocket) {
        // One pass round every contour at the final depth takes the finish allowance away.
        builder->Build(p.StepOver, 0, ccw, kRegionProfiles);
        cut = builder->EmitMoves(kRegionProfiles, z, startHeight) || cut;
    }
    builder.reset();
    if (!cut) {
        Stop(p.InOut == kOutside || p.InOut == kOnTheLine ? kNoToolpath : kToolTooLarge);
        return false;
    }
    LinearMove(0, U, U, job.Rapid);
    return true;
}
