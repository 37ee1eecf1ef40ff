#pragma once
// Operations' programs as the reference interpreter runs them, read in the job's units: the
// programs run in their units, points along their moves, and how deep they go.
#include "tests/core/interp/Rs274Reference.h"
#include "tests/operations/paths/WallCheck.h"

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <numbers>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace TracedMoves {

constexpr double kMillimetresPerInch = 25.4;
// What the four decimals of an inch program may take off a distance, in millimetres.
constexpr double kTolerance = 3e-3;
// Half a unit of a program's last decimal, in the job's units: a height written as another
// lies at least this far from it.
constexpr double kHalfLastDecimal = 0.5e-4;
// How far the four decimals of a program may move the points of an arc, in the job's units:
// its centre is its start plus I and J, each rounded.
constexpr double kArcRounding = 3e-4;

// Machine X, Y and Z of the point each program of a run is reached from, millimetres: no
// program comes near it. The A axis is there turned back to 0 for the next.
constexpr double kMarker = -987.5;

inline bool AtMarker(const Rs274Reference::Move& m)
{
    return m.kind == Rs274Reference::MoveKind::Traverse && m.end.x == kMarker && m.end.y == kMarker &&
           m.end.z == kMarker;
}

// A program for rs274: its units, the height it starts from, the lines before it and its own.
struct Program {
    bool inch = false;
    double startZ = 0;
    std::string setup, gcode;
};

// The most program text one run of rs274 is given: its trace, a few times longer, must stay
// within what a text file may hold.
constexpr size_t kRunBytes = size_t{2} << 20;

// A program as one of a run: from the marker point to (0, 0, startZ) in its units, A at 0.
inline std::string FromMarker(const Program& p)
{
    std::ostringstream text;
    text << std::fixed << std::setprecision(6);
    text << "G21 G17 G90 G80\nG53 G00 X" << kMarker << " Y" << kMarker << " Z" << kMarker << " A0\n";
    text << (p.inch ? "G20" : "G21") << "\nG00 X0 Y0 Z" << p.startZ << "\n" << p.setup << p.gcode;
    return text.str();
}

// The programs run by rs274 one after the other, as few runs as their length allows (starting
// rs274 takes most of the time of a run), each from (0, 0, startZ) in its units: rs274 starts at
// the origin, which may lie in the work, and the way to the start is left out of each trace. A
// program rs274 stops in gets its message, and the next run begins with the program after it.
// The tool table is rs274's (see Rs274Reference::Run), for programs that change tools.
inline std::vector<Rs274Reference::Trace> RunEach(const std::string& rs274, const std::vector<Program>& programs,
                                                  std::string_view toolTable = {})
{
    std::vector<Rs274Reference::Trace> traces(programs.size());
    for (size_t first = 0; first < programs.size();) {
        std::string text;
        size_t end = first;
        for (; end < programs.size() && (end == first || text.size() + programs[end].gcode.size() < kRunBytes); ++end)
            text += FromMarker(programs[end]);
        const Rs274Reference::Trace run = Rs274Reference::Run(rs274, text + "M2\n", toolTable);
        // The program each move belongs to, and how many of its moves there are once it is
        // read, by the moves read so far; the marker and the way from it belong to none.
        long current = static_cast<long>(first) - 1;
        std::vector<std::pair<long, size_t>> after{{current, 0}};
        int skip = 0;
        for (const auto& m : run.moves) {
            if (AtMarker(m)) ++current, skip = 1;
            else if (skip) --skip;
            else if (current >= 0) traces[static_cast<size_t>(current)].moves.push_back(m);
            after.push_back({current, current >= 0 ? traces[static_cast<size_t>(current)].moves.size() : 0});
        }
        for (auto event : run.events) {
            const auto [owner, moves] = after.at(event.moves);
            if (owner < 0 || event.kind == Rs274Reference::EventKind::End) continue;  // the run's own end
            event.moves = moves;
            traces[static_cast<size_t>(owner)].events.push_back(event);
        }
        if (run.error.empty()) {
            first = end;
        } else if (current < static_cast<long>(first)) {
            // Not even the first marker was read: rs274 did not run, or its trace could not be read.
            for (size_t i = first; i < end; ++i) traces[i].error = run.error;
            first = end;
        } else {
            traces[static_cast<size_t>(current)].error = run.error;
            first = static_cast<size_t>(current) + 1;
        }
    }
    return traces;
}

// One program run on its own.
inline Rs274Reference::Trace Run(const std::string& rs274, const Program& program)
{
    return RunEach(rs274, {program}).front();
}

struct Point {
    double x = 0, y = 0, z = 0;
};

// Points along a move (every turn of a helix), in millimetres divided by scale, from its start
// to its end as rs274 gives them: an arc whose end the program's decimals put off its circle
// closes on it.
inline std::vector<Point> Along(const Rs274Reference::Move& m, double scale, int steps = 64)
{
    const WallCheck::Path path(m, scale);
    std::vector<Point> out;
    for (int i = 0; i < steps; ++i) {
        const double share = static_cast<double>(i) / steps;
        const WallCheck::Pt p = path.At(share);
        out.push_back({p.x, p.y, (m.start.z + (m.end.z - m.start.z) * share) / scale});
    }
    out.push_back({m.end.x / scale, m.end.y / scale, m.end.z / scale});
    return out;
}

// The angle the points turn through about (x, y), counter-clockwise.
inline double Winding(const std::vector<Point>& points, double x, double y)
{
    double turn = 0;
    for (size_t i = 1; i < points.size(); ++i)
        turn += std::remainder(std::atan2(points[i].y - y, points[i].x - x) -
                                   std::atan2(points[i - 1].y - y, points[i - 1].x - x),
                               2 * std::numbers::pi);
    return turn;
}

// The lowest Z of any move and of the cutting moves (feeds and arcs), millimetres; infinite
// when there are none.
struct Reach {
    double lowest = INFINITY, deepestCut = INFINITY;
};

inline Reach ReachOf(const std::vector<Rs274Reference::Move>& moves)
{
    Reach reach;
    for (const auto& m : moves) {
        const double low = std::min(m.start.z, m.end.z);
        reach.lowest = std::min(reach.lowest, low);
        if (m.kind != Rs274Reference::MoveKind::Traverse) reach.deepestCut = std::min(reach.deepestCut, low);
    }
    return reach;
}

}  // namespace TracedMoves
