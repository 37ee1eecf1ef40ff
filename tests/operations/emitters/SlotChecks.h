#pragma once
// What is wrong with the trace of a slot, computed from its record alone: the generated checks
// of the slots and of the splines, which are keyways cut round a shaft, judge by it.
//
// A slot is everything within half its width of its centre line (a segment, or an arc run
// counter-clockwise from its start angle): the tool stays inside at its radius where its centre
// keeps within the room, half the width less the radius, of that line, which is the on-the-line
// check with the room as its tolerance.
#include "operations/params/SlotParams.h"
#include "tests/operations/GeneratedCuts.h"
#include "tests/operations/paths/CoverCheck.h"
#include "tests/operations/paths/WallCheck.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace SlotChecks {

using WallCheck::Pt;

// What the program's four decimals take off a distance, in the job's units.
constexpr double kTolerance = 3e-4;

inline double Radians(double degrees)
{
    return degrees * std::numbers::pi / 180;
}

inline Pt Along(Pt from, double distance, double angle)
{
    return {from.x + distance * std::cos(angle), from.y + distance * std::sin(angle)};
}

// The keyway's centre line, from its origin along its angle.
inline WallCheck::Wall CentreLine(const KeywaySlotParams& p)
{
    const Pt origin{p.Xorign, p.Yorign};
    return {false, origin, Along(origin, p.Length, Radians(p.Angle)), {}, 0, 0, 0, 1};
}

// The arc slot's centre line: from the start angle counter-clockwise to the end, whatever the
// sign of the arc angle; a whole turn when a non-zero arc angle ends where it began.
inline WallCheck::Wall CentreLine(const ArcSlotParams& p)
{
    const Pt centre{p.Xcen, p.Ycen};
    double sweep = std::fmod(p.ArcAngle, 360);
    if (sweep < 0) sweep += 360;
    if (sweep == 0 && p.ArcAngle != 0) sweep = 360;
    const Pt start = Along(centre, p.Radius, Radians(p.StAngle));
    return {true, start, Along(centre, p.Radius, Radians(p.StAngle + p.ArcAngle)), centre, std::fabs(p.Radius),
            WallCheck::Angle(start, centre), Radians(sweep), 1};
}

// The outline of the slot round its centre line: along one side, round the far end, back along
// the other side and round the near end. Only where it does not overlap itself: a keyway, or an
// arc slot whose inner side has a radius and whose ends keep apart.
inline std::vector<WallCheck::Contour> Outline(const WallCheck::Wall& line, double width)
{
    const double h = width / 2;
    if (!line.arc) {
        const double a = std::atan2(line.b.y - line.a.y, line.b.x - line.a.x), right = a - std::numbers::pi / 2;
        const Pt a0 = Along(line.a, h, right), b0 = Along(line.b, h, right);
        const Pt b1 = Along(line.b, -h, right), a1 = Along(line.a, -h, right);
        return {{{false, a0, b0, {}, 0, 0, 0, 1}, WallCheck::ArcWall(b0, b1, line.b, true, 2),
                 {false, b1, a1, {}, 0, 0, 0, 3}, WallCheck::ArcWall(a1, a0, line.a, true, 4)}};
    }
    // The ends bulge into the gap between them: they meet across less than half a turn.
    const double gap = 2 * std::numbers::pi - line.sweep;
    const bool endsApart = gap >= std::numbers::pi || 2 * line.r * std::sin(gap / 2) > width;
    if (line.r <= h || !endsApart) return {};
    const double a0 = line.a0, a1 = line.a0 + line.sweep;
    const Pt outer0 = Along(line.c, line.r + h, a0), outer1 = Along(line.c, line.r + h, a1);
    const Pt inner1 = Along(line.c, line.r - h, a1), inner0 = Along(line.c, line.r - h, a0);
    WallCheck::Wall outer{true, outer0, outer1, line.c, line.r + h, a0, line.sweep, 1};
    WallCheck::Wall inner{true, inner1, inner0, line.c, line.r - h, a1, -line.sweep, 3};
    return {{outer, WallCheck::ArcWall(outer1, inner1, line.b, true, 2), inner, WallCheck::ArcWall(inner0, outer0, line.a, true, 4)}};
}

// What is wrong with a slot's trace: its depths, a cut outside the slot at the tool radius, or
// (where the outline is simple) material left standing at the depth: the tool reaches every bit
// of a slot.
template <class Record>
inline std::string SlotProblems(const Record& p, const ToolRecord& tool, const GeneratedCuts::Units& units,
                         const Rs274Reference::Trace& trace)
{
    const double mm = units.mm, radius = tool.ToolDia / 2, width = p.SlotWidth;
    std::string problems =
        GeneratedCuts::DepthProblems(trace, p.Ztop * mm, p.Zdepth * mm, p.Zstep * mm, kTolerance * mm);
    const WallCheck::Wall line = CentreLine(p);
    problems += GeneratedCuts::FeedProblems(trace, units, [&](const Rs274Reference::Move& m) {
        // The arc slot is cut at the plunge feed throughout; the keyway's rings, off its centre
        // line, at the cutting feed.
        if (line.arc) return tool.Plunge;
        const Pt middle{(m.start.x + m.end.x) / 2 / mm, (m.start.y + m.end.y) / 2 / mm};
        return WallCheck::Distance(line, middle) > kTolerance ? tool.Feed : GeneratedCuts::PlungeDown(m, tool, units);
    });
    problems += WallCheck::Check({{line}}, trace, WallCheck::Side::OnTheLine, radius, p.Ztop, units.inch,
                                 width / 2 - radius + kTolerance);
    const auto outline = Outline(line, width);
    if (outline.empty()) return problems;
    const auto uncut =
        CoverCheck::UncutArea(outline, trace, radius, p.Zdepth, units.inch, CoverCheck::Margin(radius, kTolerance));
    if (uncut.movesAtDepth == 0 || uncut.area >= radius * radius * 1e-4) problems += "left standing:\n" + uncut.Describe();
    return problems;
}

}  // namespace SlotChecks
