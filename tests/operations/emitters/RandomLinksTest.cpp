// Links from seeded random parameters, metric and inch, both ways round, run through the
// reference interpreter. The link is drawn here as what its fields say, two circles on a line
// parallel to X and the band of the given width between their centres; the tool's centre must
// keep the tool's radius off it and run along it at that distance in every pass, each pass once
// round the link the way asked (the last a second time where the pass count rounds up, see
// CutsTheLastPassTwice), no pass deeper than the step, down to the final depth and no deeper.
#include "operations/records/opLink.h"
#include "tests/operations/GeneratedCuts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace random_links {

using Rs274Reference::MoveKind;
using TracedMoves::kMillimetresPerInch;
using TracedMoves::kTolerance;

constexpr std::uint32_t kSeeds = 32;

// The distance of a point from the link (zero inside it), in the job's units.
double FromLink(const LinkParams& p, double x, double y)
{
    const double first = std::hypot(x - p.Xorign, y - p.Yorign) - p.R1;
    const double second = std::hypot(x - p.Xorign - p.Length, y - p.Yorign) - p.R2;
    const double alongBand = std::max({p.Xorign - x, 0.0, x - p.Xorign - p.Length});
    const double band = std::hypot(alongBand, std::max(std::fabs(y - p.Yorign) - p.Width / 2, 0.0));
    return std::max(0.0, std::min({first, second, band}));
}

// The link's program; empty when validation refuses it.
std::string Program(const LinkParams& p, const JobSetup& job, ToolRecord tool)
{
    opLink op(p);
    if (!op.Validate(job, &tool).empty()) return {};
    op.GenerateGCode(job, tool);
    return op.GetGcodeText();
}

// Whether the final depth is cut twice. The passes are counted as the ratio of the depth to the
// step, plus one unless that ratio is exactly whole; where the division of two four-decimal
// numbers misses a whole number k by its last bit, the count can still reach k + 1, and pass
// k + 1, raised to the final depth, cuts it again. Equal passes look for the count that the
// step gives back.
bool CutsTheLastPassTwice(const LinkParams& p, bool equalPasses)
{
    const double ratio = (p.Ztop - p.Zdepth) / p.Zstep, whole = std::round(ratio);
    return !equalPasses && ratio != whole && std::fabs(ratio - whole) < 1e-9 && ratio + 1 >= whole + 1;
}

// A link as cut: its record, the tool's diameter and whether the passes are equal.
struct LinkCut {
    std::string name;
    LinkParams link;
    double toolDia = 0;
    bool equalPasses = false;
};

// The tool's way round the link in rs274's trace of its program.
void ExpectRoundTheLink(const Rs274Reference::Trace& trace, const LinkCut& cut, bool inch)
{
    ASSERT_EQ(trace.error, "");
    const LinkParams& p = cut.link;
    // In the job's units.
    const double scale = inch ? kMillimetresPerInch : 1;
    const double tolerance = std::max(kTolerance / scale, TracedMoves::kArcRounding);
    const double radius = cut.toolDia / 2;
    const TracedMoves::Reach reach = TracedMoves::ReachOf(trace.moves);
    EXPECT_GE(reach.lowest / scale, p.Zdepth - tolerance);
    EXPECT_NEAR(reach.deepestCut / scale, p.Zdepth, tolerance);
    // Every lap passes once through the far end of the second circle's offset, which no ramp
    // reaches: the laps at each height.
    const double farX = p.Xorign + p.Length + p.R2 + radius;
    double nearest = INFINITY, farthest = 0, winding = 0;
    std::map<double, int> laps;
    for (const auto& m : trace.moves) {
        const auto points = TracedMoves::Along(m, scale);
        if (std::min(m.start.z, m.end.z) / scale >= p.Ztop - TracedMoves::kHalfLastDecimal) continue;
        for (const auto& q : points) {
            const double d = FromLink(p, q.x, q.y);
            nearest = std::min(nearest, d);
            if (m.kind != MoveKind::Traverse) farthest = std::max(farthest, d);
        }
        if (m.kind == MoveKind::Traverse) continue;
        winding += TracedMoves::Winding(points, p.Xorign, p.Yorign);
        const auto& end = points.back();
        if (std::hypot(end.x - farX, end.y - p.Yorign) <= tolerance) ++laps[std::round(end.z * 1e4) / 1e4];
    }
    EXPECT_GE(nearest, radius - tolerance) << "into the link";
    EXPECT_LE(farthest, radius + tolerance) << "off the outline";
    // Each lap goes once round the link the way asked; the ramps down to it go forth and back.
    int allLaps = 0;
    for (const auto& [height, count] : laps) allLaps += count;
    const double rounds = winding / (2 * std::numbers::pi);
    EXPECT_NEAR(rounds, (p.Direction == 1 ? 1 : -1) * allLaps, 1e-3);
    ASSERT_FALSE(laps.empty());
    EXPECT_NEAR(laps.begin()->first, p.Zdepth, tolerance);
    double above = p.Ztop;
    for (auto level = laps.rbegin(); level != laps.rend(); above = level++->first) {
        EXPECT_LE(above - level->first, p.Zstep + tolerance) << "a pass at " << level->first;
        const bool twice = std::next(level) == laps.rend() && CutsTheLastPassTwice(p, cut.equalPasses);
        EXPECT_EQ(level->second, twice ? 2 : 1) << "laps at " << level->first;
    }
}

// The link's program as one of the cuts a run checks.
GeneratedCuts::Cut CutOf(const LinkCut& cut, const GeneratedCuts::Program& program)
{
    return {cut.name, program, [cut, inch = program.inch](const Rs274Reference::Trace& trace) {
                ExpectRoundTheLink(trace, cut, inch);
                return std::string();
            }};
}

class RandomLinks : public EmitterTest {};

TEST_F(RandomLinks, RunRoundTheLinkAtTheToolsRadiusInEveryPass)
{
    std::vector<GeneratedCuts::Cut> cuts;
    for (std::uint32_t seed = 1; seed <= kSeeds; ++seed) {
        SeededDraw draw(seed);
        const bool inch = seed / 2 % 2 == 1;
        const double unit = inch ? 1 : kMillimetresPerInch;
        LinkParams p;
        p.Direction = static_cast<int>(seed % 2);
        p.Xorign = draw.Typed(-unit, unit), p.Yorign = draw.Typed(-unit, unit);
        p.R1 = draw.Typed(0.05 * unit, unit), p.R2 = draw.Typed(0.05 * unit, unit);
        // Now and then the widest band the circles take.
        const double widest = 2 * std::min(p.R1, p.R2);
        p.Width = draw.Below(8) ? draw.Typed(0, widest) : widest;
        p.Length = draw.Typed(0.2 * (p.R1 + p.R2), 3 * (p.R1 + p.R2));
        p.Ztop = draw.Typed(-0.2 * unit, 0.2 * unit);
        p.Zdepth = p.Ztop - draw.Typed(0.002 * unit, 0.3 * unit);
        p.Zstep = std::max(1e-4, std::round((p.Ztop - p.Zdepth) * draw.Between(0.05, 1.2) * 1e4) / 1e4);
        job.Units = inch ? 0 : 1;
        job.Clear = draw.Typed(0.01 * unit, 0.08 * unit);
        job.Rapid = p.Ztop + job.Clear + draw.Typed(0.02 * unit, 0.4 * unit);
        tool.ToolDia = draw.Typed(0.02 * unit, 0.5 * unit);
        tool.RampAngle = std::vector<double>{0, 0.5, 1, 3, 10, 45}[draw.Below(6)];
        const bool equalPasses = draw.Below(2);
        SetZStepStrategy(equalPasses ? "Equal " : "");
        std::ostringstream name;
        name << "seed " << seed << ": at " << p.Xorign << ", " << p.Yorign << " length " << p.Length << " width "
             << p.Width << " R1 " << p.R1 << " R2 " << p.R2 << " direction " << p.Direction << " top " << p.Ztop
             << " depth " << p.Zdepth << " step " << p.Zstep << " tool " << tool.ToolDia << " ramp " << tool.RampAngle;
        const std::string gcode = Program(p, job, tool);
        if (gcode.empty()) continue;
        ASSERT_TRUE(AllFinite(gcode)) << name.str();
        cuts.push_back(CutOf({name.str(), p, tool.ToolDia, equalPasses}, {gcode, inch, job.Rapid, ""}));
    }
    EXPECT_GT(cuts.size(), kSeeds / 2);
    GeneratedCuts::ExpectEachClean(cuts);
}

// Circles nearer each other than the tool can pass between them, in an inch job with a quarter
// inch tool: the tool turns from one circle to the other where their offsets cross, above and
// below the band, rather than follow the band's edges back through both circles.
TEST_F(RandomLinks, TurnWhereTheCirclesAreTooNearForTheToolToReachTheBand)
{
    struct Case {
        const char* name;
        double length, width, r1, r2;
    } cases[] = {
        {"equal circles 0.1 apart", 2.1, 0.4, 1, 1},
        {"a smaller second circle", 1.55, 0.4, 1, 0.5},
        {"overlapping circles", 1.2, 1, 1, 0.6},
        {"a second circle reaching past the first", 1, 0.5, 0.5, 1.3},
    };
    job.Units = 0;
    job.Rapid = 1;
    job.Clear = 0.1;
    std::vector<GeneratedCuts::Cut> cuts;
    for (const Case& c : cases)
        for (int direction : {0, 1}) {
            LinkParams p;
            p.Length = c.length, p.Width = c.width, p.R1 = c.r1, p.R2 = c.r2;
            p.Direction = direction;
            p.Zdepth = -0.2, p.Zstep = 0.1;
            const LinkCut cut = {std::string(c.name) + (direction ? " counter-clockwise" : " clockwise"), p, tool.ToolDia};
            const std::string gcode = Program(p, job, tool);
            ASSERT_NE(gcode, "") << cut.name;
            cuts.push_back(CutOf(cut, {gcode, true, job.Rapid, ""}));
        }
    GeneratedCuts::ExpectEachClean(cuts);
}

}  // namespace random_links
