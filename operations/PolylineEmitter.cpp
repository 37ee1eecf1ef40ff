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
constexpr int kOnTheLine = 2;
}  // namespace

bool GCodeWriter::EmitPolyline(PolylineParams& p, const JobSetup& job, const ToolRecord& tool)
{
    // A shape that cannot be cut writes nothing at all; validation names the entity at fault.
    std::string fault = PolylineShapeFault(p);
    if (fault.empty() && (p.InOut < 0 || p.InOut > 3)) fault = kUnknownCutPath;
    if (!fault.empty()) {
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
    bool cut = true;
    if (p.InOut == kOnTheLine) {
        for (double k = 1; k <= count && !Stopped(); ++k)
            cut = builder->EmitOutline(ccw, PassZ(p.Ztop, p.Zdepth, k, p.Zstep), startHeight) && cut;
    }
    LinearMove(0, U, U, job.Rapid);
    builder.reset();
    return cut;
}
