#pragma once
// How the holes of a pattern are made, as the hole dialogs offer it: four drilling cycles, a
// hole milled as a circle or as a circular pocket, or a tapped hole (HoleType numbers them).
// The current tool limits the choice: a tap taps and nothing else, any other tool does all but
// tapping. A milled hole is checked further by the circle or pocket operation that cuts it.
#include "operations/params/HoleParams.h"
#include "operations/params/JobSetup.h"
#include "operations/params/ToolRecord.h"

#include <string>

namespace DrillCycle {

inline constexpr int kCount = kHoleTapped + 1;

// The picture that explains a cycle's Z values.
enum class Picture { Drilling, Milled, Tapping };

bool IsMilled(int cycle);
// Whether the hole diameter counts for the cycle: the milled holes cut it, and the operation's
// check asks for it for the tapped hole as well.
bool ReadsHoleDiameter(int cycle);
// A tool of ToolType other than 0 is a tap.
bool IsTap(const ToolRecord* tool);
bool Allowed(int cycle, const ToolRecord* tool);
// The cycle the dialog shows for a stored one: tapping with a tap, drilling in place of
// tapping with any other tool, the stored cycle otherwise.
int AllowedCycle(int cycle, const ToolRecord* tool);
Picture PictureOf(int cycle);

// One hole of the pattern as the milled check sees it.
struct MilledHole {
    int cycle = 0;
    double x = 0, y = 0;
    double holeDia = 0, ztop = 0, depth = 0, peck = 0;
};
// For a Circle or Pocket cycle, the message of the inside circle cut or the circular pocket
// (step-over 50) that would mill the hole, with the hole's peck as its cut depth; empty when it
// accepts the hole or the cycle is not milled.
std::string CheckMilledHole(const MilledHole& hole, const JobSetup& job, const ToolRecord* tool);

}  // namespace DrillCycle
