// Hole patterns from seeded random parameters, metric and inch, with every kind of hole, run
// through the reference interpreter. The holes a record asks for are worked out here from what
// its fields mean (a bolt circle's angles, a line's steps, a list's used entries, the corners,
// edges and turn of a rectangle's array), and the trace must machine each of them once where it
// lies: a drilled or tapped hole as plunges at its centre down to its depth, a milled or pocketed
// hole with the tool's centre inside its circle at the tool's radius down to its depth, the
// wall cut all round or, for a pocket, nothing left standing; a hand-drilled hole as an optional
// stop with the tool over it. Below the top of the work the tool never leaves the hole it is in.
// rs274 writes each canned cycle out as the traverses and feeds it makes (a tap's with the
// spindle stopped and reversed at the bottom), so the holes are read from the moves alone.
#include "operations/records/opHolePatterns.h"
#include "tests/operations/GeneratedCuts.h"
#include "tests/operations/paths/CoverCheck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

namespace random_hole_patterns {

using Rs274Reference::MoveKind;
using TracedMoves::kMillimetresPerInch;
using TracedMoves::kTolerance;

// Hole types and kinds of pattern.
constexpr std::uint32_t kTypes = 7, kPatterns = 4;
constexpr std::uint32_t kSeeds = kTypes * kPatterns * 2;
constexpr double kDegree = std::numbers::pi / 180;
// Neighbouring holes lie at least this many hole diameters apart, centre to centre: no hole's
// circle touches another's, so each point below the top of the work lies in one hole at most.
constexpr double kSpacing = 1.2;

struct Hole {
    double x = 0, y = 0;
};

// The fields every hole record shares.
struct HoleFields {
    double Depth = 0, Peck = 0;
    int Type = 0;
    double HoleDia = 0, Ztop = 0;
};

template <class Params>
void Fill(Params& p, const HoleFields& f)
{
    p.Depth = f.Depth, p.Peck = f.Peck, p.Type = f.Type, p.HoleDia = f.HoleDia, p.Ztop = f.Ztop;
}

// An operation and the holes its record asks for, in the job's units, in no particular order.
struct Pattern {
    std::unique_ptr<Operation> op;
    std::vector<Hole> holes;
    std::string what;
};

// The first hole's angle counter-clockwise from +X in degrees, the rest evenly round.
Pattern BoltCircle(SeededDraw& draw, const HoleFields& f, double unit)
{
    HoleCircleParams p;
    Fill(p, f);
    p.Num = 2 + draw.Below(11);
    const double least = kSpacing * f.HoleDia / std::sin(std::numbers::pi / p.Num);  // neighbours' chord
    p.Dia = draw.Typed(least, 2 * least);
    p.Xcen = draw.Typed(-unit, unit), p.Ycen = draw.Typed(-unit, unit);
    p.StAng = draw.Typed(-360, 360);
    std::vector<Hole> holes;
    for (int i = 0; i < p.Num; ++i) {
        const double a = (p.StAng + 360.0 * i / p.Num) * kDegree;
        holes.push_back({p.Xcen + p.Dia / 2 * std::cos(a), p.Ycen + p.Dia / 2 * std::sin(a)});
    }
    std::ostringstream what;
    what << "circle of " << p.Num << " on " << p.Dia << " at " << p.StAng << " degrees";
    return {std::make_unique<opHoleCircle>(p), holes, what.str()};
}

// Holes a step apart from the first along the angle, which the record keeps in radians.
Pattern Line(SeededDraw& draw, const HoleFields& f, double unit)
{
    HoleLineParams p;
    Fill(p, f);
    p.Num = 1 + draw.Below(10);
    p.Inc = draw.Typed(kSpacing * f.HoleDia, 2 * kSpacing * f.HoleDia);
    p.Angle = draw.Typed(-180, 180) * kDegree;
    p.Xstart = draw.Typed(-unit, unit), p.Ystart = draw.Typed(-unit, unit);
    std::vector<Hole> holes;
    for (int i = 0; i < p.Num; ++i)
        holes.push_back({p.Xstart + i * p.Inc * std::cos(p.Angle), p.Ystart + i * p.Inc * std::sin(p.Angle)});
    std::ostringstream what;
    what << "line of " << p.Num << " by " << p.Inc << " at " << p.Angle << " radians";
    return {std::make_unique<opHoleLine>(p), holes, what.str()};
}

// Entries used or not at random (none at all now and then), each used one somewhere in a cell
// of its own; the entries not used hold positions of their own that must not be drilled.
Pattern List(SeededDraw& draw, const HoleFields& f, double unit)
{
    HoleListParams p;
    Fill(p, f);
    const double cell = 2 * kSpacing * f.HoleDia;
    const int usedOneIn = 1 + draw.Below(6);
    std::vector<Hole> holes;
    for (int i = 0; i < HoleListParams::kEntries; ++i) {
        HoleListEntry& e = p.Holes[static_cast<size_t>(i)];
        e.Used = draw.Below(usedOneIn) == 0;
        e.X = -unit + (i % 5) * cell + draw.Typed(0, cell / 2);
        e.Y = -unit + (i / 5) * cell + draw.Typed(0, cell / 2);
        if (e.Used) holes.push_back({e.X, e.Y});
    }
    return {std::make_unique<opHoleList>(p), holes, "list of " + std::to_string(holes.size())};
}

// The array's rows and columns from the corner or centre the reference point is, its outline
// or all of it, turned about the reference point.
Pattern Rectangle(SeededDraw& draw, const HoleFields& f, double unit)
{
    HoleRectangleParams p;
    Fill(p, f);
    p.NumLength = 2 + draw.Below(5), p.NumWidth = 2 + draw.Below(5);
    const double least = kSpacing * f.HoleDia;
    p.Length = draw.Typed(least * (p.NumLength - 1), 2 * least * (p.NumLength - 1));
    p.Width = draw.Typed(least * (p.NumWidth - 1), 2 * least * (p.NumWidth - 1));
    p.Xstart = draw.Typed(-unit, unit), p.Ystart = draw.Typed(-unit, unit);
    p.Orign = draw.Below(5);
    p.Pattern = draw.Below(2);
    p.RotAngle = draw.Below(2) ? draw.Typed(-180, 180) : 0;
    // Where the reference point stands on the array: its share of the length from the left
    // column and of the width from the bottom row (top-left, top-right, centre, bottom-left,
    // bottom-right).
    constexpr double kFromLeft[] = {0, 1, 0.5, 0, 1}, kFromBottom[] = {1, 1, 0.5, 0, 0};
    const double left = p.Xstart - kFromLeft[p.Orign] * p.Length, bottom = p.Ystart - kFromBottom[p.Orign] * p.Width;
    const double turn = p.RotAngle * kDegree;
    std::vector<Hole> holes;
    for (int j = 0; j < p.NumWidth; ++j)
        for (int i = 0; i < p.NumLength; ++i) {
            const bool edge = i == 0 || j == 0 || i == p.NumLength - 1 || j == p.NumWidth - 1;
            if (p.Pattern == 0 && !edge) continue;
            const double dx = left + i * p.Length / (p.NumLength - 1) - p.Xstart;
            const double dy = bottom + j * p.Width / (p.NumWidth - 1) - p.Ystart;
            holes.push_back({p.Xstart + dx * std::cos(turn) - dy * std::sin(turn),
                             p.Ystart + dx * std::sin(turn) + dy * std::cos(turn)});
        }
    std::ostringstream what;
    what << "rectangle " << p.NumLength << " x " << p.NumWidth << " of " << p.Length << " x " << p.Width
         << " from corner " << p.Orign << (p.Pattern == 0 ? " outline" : " full") << " turned " << p.RotAngle;
    return {std::make_unique<opHoleRectangle>(p), holes, what.str()};
}

// By kind: a bolt circle, a line, a list, a rectangle.
Pattern Draw(int kind, SeededDraw& draw, const HoleFields& f, double unit)
{
    switch (kind) {
    case 0: return BoltCircle(draw, f, unit);
    case 1: return Line(draw, f, unit);
    case 2: return List(draw, f, unit);
    default: return Rectangle(draw, f, unit);
    }
}

// What the trace must show, in the job's units.
struct Expected {
    std::string name;
    std::vector<Hole> holes;
    HoleFields fields;
    double reach = 0;      // how far the tool's centre may come from a hole's centre below the top
    double toolRadius = 0;
    double tapLead = 0;    // a tap's advance per turn of the spindle
    bool rightHandTap = true;
    bool inch = false;
};

bool Drilled(int type)
{
    return type != kHoleMilled && type != kHolePocketed;
}

// The hole whose reach holds every point, or -1.
int HoleOf(const std::vector<TracedMoves::Point>& points, const Expected& e, double tolerance)
{
    for (size_t k = 0; k < e.holes.size(); ++k) {
        const Hole& h = e.holes[k];
        if (std::all_of(points.begin(), points.end(),
                        [&](const auto& p) { return std::hypot(p.x - h.x, p.y - h.y) <= e.reach + tolerance; }))
            return static_cast<int>(k);
    }
    return -1;
}

// Matches points where the tool stops with the holes, each once; what is wrong, or empty.
std::string MatchStops(const std::vector<Hole>& stops, const std::vector<Hole>& holes, double tolerance)
{
    std::vector<bool> taken(holes.size(), false);
    std::ostringstream out;
    for (const Hole& s : stops) {
        bool found = false;
        for (size_t k = 0; k < holes.size() && !found; ++k)
            if (!taken[k] && std::hypot(s.x - holes[k].x, s.y - holes[k].y) <= tolerance) taken[k] = found = true;
        if (!found) out << "a stop at (" << s.x << ", " << s.y << ") over no hole left to drill\n";
    }
    for (size_t k = 0; k < holes.size(); ++k)
        if (!taken[k]) out << "no stop over hole " << k << " at (" << holes[k].x << ", " << holes[k].y << ")\n";
    return out.str();
}

// The first lines of a text, and how many there are when more.
std::string FirstLines(const std::string& text, int most = 8)
{
    std::istringstream lines(text);
    std::string out, line;
    int count = 0;
    while (std::getline(lines, line))
        if (++count <= most) out += line + "\n";
    return count > most ? out + std::to_string(count) + " faults in all\n" : out;
}

// Everything wrong with the trace; empty when each hole is machined once, as its type says.
std::string Faults(const Rs274Reference::Trace& trace, const Expected& e)
{
    const HoleFields& f = e.fields;
    const double scale = e.inch ? kMillimetresPerInch : 1;
    const double tolerance = std::max(kTolerance / scale, TracedMoves::kArcRounding);
    const size_t n = e.holes.size();
    std::ostringstream out;
    std::vector<int> visits;  // the holes in the order the tool goes down into them
    std::vector<double> deepest(n, INFINITY), floor(n, f.Ztop), wallTurn(n, 0);
    std::vector<Rs274Reference::Trace> inHole(n);
    for (const auto& m : trace.moves) {
        const auto points = TracedMoves::Along(m, scale);
        double low = INFINITY;
        for (const auto& p : points) low = std::min(low, p.z);
        if (low >= f.Ztop - TracedMoves::kHalfLastDecimal) continue;
        const int k = HoleOf(points, e, tolerance);
        if (k < 0) {
            out << "call " << m.call << " goes below the top of the work outside every hole\n";
            continue;
        }
        if (visits.empty() || visits.back() != k) visits.push_back(k);
        deepest[k] = std::min(deepest[k], low);
        inHole[k].moves.push_back(m);
        const double start = m.start.z / scale, end = m.end.z / scale;
        if (m.kind == MoveKind::Feed && end < start && (f.Type == kHoleDeep || f.Type == kHolePeck)) {
            if (std::min(floor[k], start) - end > f.Peck + tolerance)
                out << "call " << m.call << " pecks " << std::min(floor[k], start) - end << " into the material\n";
            floor[k] = std::min(floor[k], end);
        }
        if (m.kind == MoveKind::Feed && end < start && f.Type == kHoleTapped) {
            const auto& s = m.settings;
            if (s.direction != (e.rightHandTap ? 1 : -1)) out << "call " << m.call << " taps turning the wrong way\n";
            if (std::fabs(s.feed / s.speed / scale - e.tapLead) > tolerance)
                out << "call " << m.call << " feeds " << s.feed / s.speed / scale << " a turn\n";
        }
        if (m.kind == MoveKind::Arc && std::fabs(start - f.Depth) <= tolerance && std::fabs(end - f.Depth) <= tolerance)
            wallTurn[k] += TracedMoves::Winding(points, e.holes[k].x, e.holes[k].y);
    }

    std::vector<int> times(n, 0);
    for (int k : visits) ++times[static_cast<size_t>(k)];
    for (size_t k = 0; k < n; ++k) {
        const Hole& h = e.holes[k];
        if (f.Type == kHoleHandDrill) {
            if (times[k]) out << "hand-drilled hole " << k << " entered by the machine\n";
            continue;
        }
        if (times[k] != 1) {
            out << "hole " << k << " at (" << h.x << ", " << h.y << ") machined " << times[k] << " times\n";
            continue;
        }
        if (std::fabs(deepest[k] - f.Depth) > tolerance) out << "hole " << k << " goes down to " << deepest[k] << "\n";
        // A tool as wide as the hole, to the program's decimals, cuts its wall as it plunges.
        const bool wallLeft = (2 * std::numbers::pi - std::fabs(wallTurn[k])) * e.reach > tolerance;
        if (f.Type == kHoleMilled && e.reach > tolerance && wallLeft)
            out << "hole " << k << " has its wall cut " << wallTurn[k] << " radians round at depth\n";
        if (f.Type == kHolePocketed) {
            // What cusps and the program's four decimals may leave.
            const double allowed = e.toolRadius * e.toolRadius * 1e-4;
            const auto uncut = CoverCheck::UncutArea({WallCheck::Circle({h.x, h.y}, f.HoleDia / 2)}, inHole[k],
                                                     e.toolRadius, f.Depth, e.inch);
            if (uncut.area > allowed) out << "pocketed hole " << k << " leaves " << uncut.Describe();
        }
    }

    std::vector<Hole> stops;
    for (const auto& event : trace.events) {
        if (event.kind != Rs274Reference::EventKind::OptionalStop) continue;
        if (event.moves == 0) stops.push_back({});  // where rs274's run of the program begins
        else stops.push_back({trace.moves[event.moves - 1].end.x / scale, trace.moves[event.moves - 1].end.y / scale});
    }
    if (f.Type == kHoleHandDrill) out << MatchStops(stops, e.holes, tolerance);
    else if (!stops.empty()) out << stops.size() << " optional stops\n";
    return FirstLines(out.str());
}

class RandomHolePatterns : public EmitterTest {};

// Every kind of hole in every kind of pattern, metric and inch: each of them once.
TEST_F(RandomHolePatterns, MachineEveryHoleOnceWhereItLies)
{
    std::vector<GeneratedCuts::Cut> cuts;
    for (std::uint32_t seed = 1; seed <= kSeeds; ++seed) {
        SeededDraw draw(seed);
        HoleFields f;
        f.Type = static_cast<int>(seed % kTypes);
        const int kind = static_cast<int>(seed / kTypes % kPatterns);
        const bool inch = seed / (kTypes * kPatterns) % 2 == 1;
        const double unit = inch ? 1 : kMillimetresPerInch;
        f.Ztop = draw.Typed(-0.2 * unit, 0.2 * unit);
        f.Depth = f.Ztop - draw.Typed(0.01 * unit, 0.4 * unit);
        f.Peck = std::max(1e-4, std::round((f.Ztop - f.Depth) * draw.Between(0.1, 1.2) * 1e4) / 1e4);
        f.HoleDia = draw.Typed(0.05 * unit, 0.6 * unit);
        job.Units = inch ? 0 : 1;
        job.Clear = draw.Typed(0.01 * unit, 0.08 * unit);
        job.Rapid = f.Ztop + job.Clear + draw.Typed(0.02 * unit, 0.4 * unit);
        job.MaxFeed = 1e5;
        tool.ToolType = f.Type == kHoleTapped ? 1 : 0;
        tool.ToolDia = Drilled(f.Type) ? f.HoleDia : std::round(f.HoleDia * draw.Between(0.2, 0.95) * 1e4) / 1e4;
        tool.RampAngle = std::vector<double>{0, 1, 3, 10, 45}[draw.Below(5)];
        tool.TapHand = draw.Below(2);
        tool.TapHolder = draw.Below(2);
        // A metric tap holds its pitch, an inch tap its threads per inch.
        tool.TapPitch = inch ? 4 + draw.Below(37) : draw.Typed(0.35, 3);
        tool.TapRPM = 100 + draw.Below(900);
        tool.TapReps = 1;
        SetZStepStrategy(draw.Below(2) ? "Equal " : "");
        Pattern pattern = Draw(kind, draw, f, unit);
        std::ostringstream name;
        name << "seed " << seed << ": " << pattern.what << ", type " << f.Type << " top " << f.Ztop << " depth "
             << f.Depth << " peck " << f.Peck << " hole " << f.HoleDia << " tool " << tool.ToolDia << " ramp "
             << tool.RampAngle << " tap " << tool.TapHand << tool.TapHolder << " " << tool.TapPitch;

        if (!pattern.op->Validate(job, &tool).empty()) continue;
        pattern.op->GenerateGCode(job, tool);
        const std::string gcode = pattern.op->GetGcodeText();
        ASSERT_TRUE(AllFinite(gcode)) << name.str();
        Expected e;
        e.name = name.str();
        e.holes = pattern.holes;
        e.fields = f;
        e.inch = inch;
        e.toolRadius = tool.ToolDia / 2;
        e.reach = Drilled(f.Type) ? 0 : f.HoleDia / 2 - e.toolRadius;
        e.tapLead = inch ? 1 / tool.TapPitch : tool.TapPitch;
        e.rightHandTap = f.Type != kHoleTapped || tool.TapHand == 0;
        std::ostringstream spindle;
        spindle << "S" << (f.Type == kHoleTapped ? tool.TapRPM : 1000) << (e.rightHandTap ? " M3\n" : " M4\n");
        cuts.push_back({e.name, {GeneratedCuts::ForTheReference(gcode), inch, job.Rapid, spindle.str()},
                        [e](const Rs274Reference::Trace& trace) { return Faults(trace, e); }});
    }
    EXPECT_GT(cuts.size(), kSeeds / 2);
    GeneratedCuts::ExpectEachClean(cuts);
}

}  // namespace random_hole_patterns
