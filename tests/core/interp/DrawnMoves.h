#pragma once
// What our interpreter draws for a program, in the form of the reference interpreter's trace
// (Rs274Reference), and the comparison of one drawn move with the reference's: the two
// differential tests share both.
#include "tests/core/interp/Rs274Reference.h"

#include <string>
#include <vector>

namespace DrawnMoves {

constexpr double kMillimetreTolerance = 1e-4;
// rs274 prints inch programs rounded to 0.0001 inch.
constexpr double kInchTolerance = 0.00254;
inline constexpr double kMillimetresPerInch = 25.4;

// Lines executed at most before a trace ends with an error: a program that loops for ever.
constexpr int kMostLinesExecuted = 1000000;

// The lines of a program's text, as the generators write it.
std::vector<std::string> LinesOf(const std::string& text);

// The dialect a program is drawn by: the mill's, or the lathe's with X words as diameters
// (machine type 1) or as radii (machine type 2).
enum class Machine { kMill, kDiameterLathe, kRadiusLathe };

// A millimetre interpreter on a fresh controller, of the machine's dialect,
// reading the program as its source (jumps, loops and sub-program calls follow it); each line
// is executed and its queued commands run in display mode, every drawn motion
// becoming one move (machine millimetres; an axis outside a move's axis mask stays where it was,
// as in the preview). The machine starts at its origin, as rs274 does. The first refused line
// ends the trace with its error. Tool n (from 1) has the n-th of the radii and of the lengths,
// in millimetres. Each move carries the settings queued before it, and the dwells and stops
// queued are the trace's events.
Rs274Reference::Trace Of(const std::vector<std::string>& program, Machine machine = Machine::kMill,
                         const std::vector<double>& tool_radii = {}, const std::vector<double>& tool_lengths = {});

// Kind, end, rotary axes and, for arcs, plane, turn and centre (its two coordinates in the
// plane: rs274 gives the one along the normal as the start's) agree with the expected move
// within the reference's printing precision.
void ExpectSame(const Rs274Reference::Move& ours, const Rs274Reference::Move& expected, const std::string& at);

}  // namespace DrawnMoves
