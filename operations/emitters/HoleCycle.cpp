#include "operations/emitters/HoleCycle.h"

#include "common/Numbers.h"
#include "operations/base/Limits.h"
#include "operations/base/UnitSystem.h"
#include "operations/params/CircleParams.h"

#include <cmath>

namespace {

std::string F(double v)
{
    return FormatCoordinate(v);
}

// The canned-cycle line of the first hole; empty for types without one.
std::string FirstHoleLine(const HoleCycle& c, double x, double y, const JobSetup& job, const ToolRecord& tool)
{
    const std::string at = " X " + F(x) + " Y " + F(y) + " Z " + F(c.Depth);
    switch (c.Type) {
    case kHoleDrill: return "G81" + at + " R " + F(c.Ztop + job.Clear) + " F " + F(c.Feed);
    case kHoleDeep:
    case kHolePeck:
        return (c.Type == kHoleDeep ? "G83" : "G73") + at + " R " + F(c.Ztop + job.Clear) + " Q " + F(c.Peck) +
               " F " + F(c.Feed);
    case kHoleTapped: {
        // The tap rapids down to the clearance above the top of the work, as the drills do.
        const bool floating = tool.TapHolder == 1, rightHand = tool.TapHand == 0;
        const char* code = floating ? (rightHand ? "G84" : "G74") : (rightHand ? "G84.2" : "G84.3");
        std::string line = code + at + " R " + F(c.Ztop + job.Clear) + " L " + F(tool.TapReps) + " F " +
                           FormatFeedRate(TapFeed(tool, job.Units));
        if (!floating) line += " J " + F(rightHand ? tool.TapDwell : tool.TapRetRPM);
        return line;
    }
    default: return {};
    }
}

void WriteDrilledHoles(GCodeWriter& w, const HoleCycle& c, const HolePattern& pattern, const JobSetup& job,
                       const ToolRecord& tool)
{
    if (c.Type > kHoleTapped) return;
    for (size_t k = 0; k < pattern.holes.size(); ++k) {
        double x = pattern.holes[k].X, y = pattern.holes[k].Y;
        w.RotatePoint(x, y);
        if (k > 0) {
            w.AppendLine("X " + F(x) + " Y " + F(y));
        } else if (c.Type == kHoleHandDrill) {
            w.AppendLine("G00 X " + F(x) + " Y " + F(y));
        } else if (c.Type >= 0) {
            if (c.Type == kHoleTapped && tool.TapHolder == 1) w.AppendLine("G94");
            w.AppendLine(FirstHoleLine(c, x, y, job, tool));
        }
        if (c.Type == kHoleHandDrill) w.AppendLine("M01");
    }
    w.AppendLine("G80");
}

// How near a whole number of pecks the controller takes a depth to be one: it pecks one less,
// as the last peck would reach the bottom where the final feed goes.
constexpr double kWholePecks = 1e-9;

// What the controller repeats within one canned-cycle block, reading the first hole's words as
// written: the tap's L word, and the pecks of a G83 or G73 hole, one every Q from R towards the
// bottom but the last. A peck that is not positive the pattern's checks refuse.
bool WithinCycleLimits(GCodeWriter& w, const HoleCycle& c, const JobSetup& job, const ToolRecord& tool)
{
    if (c.Type == kHoleTapped)
        return w.WithinLimit(PrintedCoordinate(tool.TapReps), kMaxTapRepeats, kTooManyTapRepeats);
    const double peck = PrintedCoordinate(c.Peck);
    if ((c.Type != kHoleDeep && c.Type != kHolePeck) || !(peck > 0)) return true;
    // A hole kMaxPecks + 1 pecks deep is pecked kMaxPecks times.
    const double depthInPecks = std::fabs(PrintedCoordinate(c.Ztop + job.Clear) - PrintedCoordinate(c.Depth)) / peck;
    return w.WithinLimit(depthInPecks, kMaxPecks + 1 + kWholePecks, kTooManyPecks);
}

// Each hole is one circle cut or pocket from the same record, so from the second hole on its
// Zstep is the step the emitter wrote back at the hole before.
template <class Record, class Emit>
void MillEachHole(GCodeWriter& w, Record rec, const HolePattern& pattern, Emit emit)
{
    for (size_t k = 0; k < pattern.holes.size() && !w.Stopped(); ++k) {
        rec.Xorign = pattern.holes[k].X;
        rec.Yorign = pattern.holes[k].Y;
        emit(rec);
        for (size_t end : pattern.edgeEnds)
            if (end == k + 1) w.AppendLine("");
    }
}

// Milled holes are cut inside, clockwise, in stepped passes each entered at the tool's ramp
// angle; pocketed holes clockwise at half the tool's diameter between rings.
void WriteMilledHoles(GCodeWriter& w, const HoleCycle& c, const HolePattern& pattern, const JobSetup& job,
                      const ToolRecord& tool)
{
    if (c.Type == kHoleMilled) {
        CircleParams rec;
        rec.Dia = c.HoleDia;
        rec.Direction = 0;
        rec.InOut = 0;
        rec.Ztop = c.Ztop;
        rec.Zdepth = c.Depth;
        rec.Zstep = c.Peck;
        rec.SpiralStep = false;
        MillEachHole(w, rec, pattern, [&](CircleParams& r) { w.EmitCutCircle(r, job, tool); });
        return;
    }
    CirclePocketParams rec;
    rec.Dia = c.HoleDia;
    rec.Direction = 0;
    rec.Ztop = c.Ztop;
    rec.Zdepth = c.Depth;
    rec.Zstep = c.Peck;
    rec.StepOver = 50.0;
    MillEachHole(w, rec, pattern, [&](CirclePocketParams& r) { w.EmitCirclePocket(r, job, tool); });
}

}  // namespace

double TapFeed(const ToolRecord& tool, int jobUnits)
{
    const bool threadsPerInch = !UnitSystem::IsMetric(jobUnits) && tool.TapPitch >= 1;
    return threadsPerInch ? tool.TapRPM / tool.TapPitch : tool.TapRPM * tool.TapPitch;
}

bool TapFeedsForward(const ToolRecord& tool, int jobUnits)
{
    return tool.TapRPM > 0 && tool.TapPitch > 0 && Numbers::Rounded(TapFeed(tool, jobUnits), 2) > 0;
}

bool TapsTheFirstHole(const ToolRecord& tool)
{
    const double reps = PrintedCoordinate(tool.TapReps);
    return std::isfinite(reps) && reps >= 1 && reps == std::floor(reps);
}

void WriteHoleCycle(GCodeWriter& w, const HoleCycle& c, const HolePattern& pattern, const JobSetup& job,
                    const ToolRecord& tool)
{
    // Such a pattern is refused, and the writer stops rather than write its header alone.
    if (pattern.tooMany) return w.Stop(kTooManyHoles);
    if (pattern.holes.empty() || !WithinCycleLimits(w, c, job, tool)) return;
    w.LinearMove(0, UnknownValue, UnknownValue, job.Rapid);
    if (c.Type == kHoleMilled || c.Type == kHolePocketed) WriteMilledHoles(w, c, pattern, job, tool);
    else WriteDrilledHoles(w, c, pattern, job, tool);
}
