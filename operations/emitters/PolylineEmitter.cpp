// The polyline: its entities become the edges of a path builder, which writes each depth pass
// on the contour's line, as a profile beside it, or as a pocket with a finishing profile.
#include "operations/base/DepthPasses.h"
#include "operations/base/Limits.h"
#include "operations/emitters/ShapeEmitting.h"
#include "operations/paths/PocketPathBuilder.h"
#include "operations/paths/PolylineShape.h"
#include "operations/writer/EmitterShorthand.h"

#include <cstdio>
#include <memory>
#include <mutex>
#include <string_view>
#include <type_traits>
#include <vector>

namespace {
constexpr int kOutside = 1, kOnTheLine = 2, kPocket = 3;
// How much nearer than the tool radius a cut may come to a wall: the program's last decimal.
constexpr double kWallTolerance = 1e-4;
// The most rings or rows a polyline pocket may take, about a third of a second to make.
constexpr double kMaxPolylinePasses = 3000;
}  // namespace

namespace {

// Every value a record holds, exactly: what the program of a polyline is written from.
template <class Record>
void AddFingerprint(std::string& key, const Record& r)
{
    Record::JobLineFields(r, [&](std::string_view, const auto& field) {
        using T = std::decay_t<decltype(field)>;
        if constexpr (std::is_arithmetic_v<T>) {
            char buf[40];
            std::snprintf(buf, sizeof buf, "%a|", static_cast<double>(field));
            key += buf;
        } else {
            const std::string_view text = field;
            key += std::to_string(text.size()) + ":" + std::string(text) + "|";
        }
    });
}

// The last polyline program, with what it was written from: validation writes it in a trial
// run and the generation that follows would write it again, as would a dialog's own check
// before both. The toolpaths of a shape are made once per change.
class LastPolylineProgram {
public:
    static std::string Key(const PolylineParams& p, const JobSetup& job, const ToolRecord& tool)
    {
        std::string key;
        AddFingerprint(key, p), AddFingerprint(key, job), AddFingerprint(key, tool);
        return key + ZStepStrategy();
    }
    // The program and the record after writing it, when the key is the last one written.
    bool Find(const std::string& key, std::string& text, PolylineParams& written, std::string& stop)
    {
        const std::lock_guard lock(mutex);
        if (key != lastKey) return false;
        text = lastText, written = lastWritten, stop = lastStop;
        return true;
    }
    void Keep(std::string key, const std::string& text, const PolylineParams& written, const std::string& stop)
    {
        const std::lock_guard lock(mutex);
        // A program too long to be worth keeping is written again when asked for.
        constexpr size_t kMostKept = 8 << 20;
        lastKey = text.size() <= kMostKept ? std::move(key) : std::string();
        lastText = lastKey.empty() ? std::string() : text;
        lastWritten = written, lastStop = stop;
    }

private:
    std::mutex mutex;
    std::string lastKey, lastText, lastStop;
    PolylineParams lastWritten;
};

LastPolylineProgram lastProgram;

}  // namespace

bool GCodeWriter::EmitPolyline(PolylineParams& p, const JobSetup& job, const ToolRecord& tool)
{
    std::string key = LastPolylineProgram::Key(p, job, tool), text, stop;
    if (!lastProgram.Find(key, text, p, stop)) {
        GCodeWriter fresh(text);
        fresh.SetUnits(job.Units);
        fresh.WritePolyline(p, job, tool);
        stop = fresh.StopReason();
        lastProgram.Keep(std::move(key), text, p, stop);
    }
    // The program's lines go through this writer, which counts them or keeps them.
    for (size_t at = 0; at < text.size() && !Stopped();) {
        const size_t end = text.find("\r\n", at);
        AppendLine(text.substr(at, end - at));
        at = end == std::string::npos ? text.size() : end + 2;
    }
    if (!stop.empty()) Stop(stop);
    return !Stopped();
}

bool GCodeWriter::WritePolyline(PolylineParams& p, const JobSetup& job, const ToolRecord& tool)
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

    auto builder = std::make_unique<PocketPathBuilder>(*this, job, tool);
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
