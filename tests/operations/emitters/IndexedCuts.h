#pragma once
// The trace of a blank cut tooth by tooth and turned on the A axis between teeth, for the
// generated checks of the gear and the spline: split where the A axis turns, each turn made
// clear of the work, every tooth cut once at its angle, and the axis left a whole turn on.
#include "tests/core/interp/Rs274Reference.h"

#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace IndexedCuts {

// What the four decimals of an A word take off an angle, degrees, with room: far finer than
// the spacing of the most teeth a blank may have (360 / 1000).
constexpr double kAngleTolerance = 1e-3;
constexpr double kWholeTurn = 360;

// Whether the cutter at a point of the machine (millimetres) is clear of the work: a half-space,
// so that a straight move between two clear points stays clear.
using Clear = std::function<bool(const pose_cart&)>;
// What is wrong with the moves of one tooth, made at its angle.
using ToothProblems = std::function<std::string(const Rs274Reference::Trace&)>;

// What is wrong with the indexing of a blank of `teeth` teeth: the first cut at A 0 and each
// next 360 / teeth further on, each at one angle only and none twice; the axis turned only
// while the cutter is clear of the work, and left at 360. Then what is wrong with each tooth's
// moves, those from the turn to its angle to the next turn.
inline std::string Problems(const Rs274Reference::Trace& trace, int teeth, const Clear& clear, const ToothProblems& tooth)
{
    std::ostringstream out;
    struct Run {
        double angle = 0;
        Rs274Reference::Trace moves;
        bool cuts = false;
    };
    std::vector<Run> runs(1);
    for (const auto& m : trace.moves) {
        if (m.a != runs.back().angle) {
            if (!clear(m.start) || !clear(m.end))
                out << "call " << m.call << " turns A to " << m.a << " with the cutter in the work\n";
            runs.push_back({m.a, {}, false});
        }
        runs.back().moves.moves.push_back(m);
        runs.back().cuts = runs.back().cuts || m.kind != Rs274Reference::MoveKind::Traverse;
    }
    int cut = 0;
    for (const Run& run : runs) {
        if (!run.cuts) continue;
        const double due = cut * kWholeTurn / teeth;
        if (cut >= teeth || std::fabs(run.angle - due) > kAngleTolerance) {
            out << "cuts at A " << run.angle << " where ";
            if (cut < teeth) out << "tooth " << cut + 1 << " is due at " << due << "\n";
            else out << "all " << teeth << " teeth are cut\n";
            return out.str();
        }
        ++cut;
        const std::string problems = tooth(run.moves);
        if (!problems.empty()) out << "tooth " << cut << " at A " << run.angle << ":\n" << problems;
    }
    if (cut != teeth) out << cut << " teeth cut, not " << teeth << "\n";
    if (std::fabs(runs.back().angle - kWholeTurn) > kAngleTolerance)
        out << "A is left at " << runs.back().angle << ", not " << kWholeTurn << "\n";
    return out.str();
}

}  // namespace IndexedCuts
