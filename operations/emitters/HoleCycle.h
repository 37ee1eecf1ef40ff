#pragma once
// The machining every hole of a pattern gets: a canned cycle for the drilled types (one text
// line per hole, closed by G80), hand drilling, tapping, or a circle cut or circular pocket per
// hole for the milled types.
#include "operations/emitters/HolePattern.h"
#include "operations/writer/GCodeWriter.h"

struct HoleCycle {
    int Type = 0;  // HoleType
    double Depth = 0, Peck = 0, HoleDia = 0, Ztop = 0;
    double Feed = 0;  // the drilling feed

    template <class Params>
    static HoleCycle Of(const Params& p, double feed)
    {
        return {p.Type, p.Depth, p.Peck, p.HoleDia, p.Ztop, feed};
    }
};

// The tapping feed a minute. In a metric job the tool holds the pitch: TapRPM x pitch. In an
// inch job it holds threads per inch: TapRPM / TPI; a value below 1 cannot be a thread count
// and is a pitch in inches, as jobs written with it hold it (0.05 at 500 rpm feeds 25).
double TapFeed(const ToolRecord& tool, int jobUnits);

// Whether the tap turns forward and feeds: its Tap RPM and pitch are above zero and its feed, as
// the two decimals of the tapping line write it, is too. A controller refuses a tapping cycle at
// F0.00 or a negative feed, and the tap would not turn forward.
bool TapFeedsForward(const ToolRecord& tool, int jobUnits);

// Whether the tap's repetitions, written as the first hole's L word, tap that hole: the word
// reads as a whole number of at least 1. A controller taps the hole L times; at L0 it keeps the
// cycle for the holes after and leaves that one untapped, and a fraction it refuses or cuts down
// (0.5 to 0).
bool TapsTheFirstHole(const ToolRecord& tool);

// Writes the holes in their visiting order; nothing at all for a pattern without holes, and
// stops the writer at one of too many. Drilled positions go through the writer's rotation;
// milled holes are rotated by the writer's moves. Tapping repetitions above kMaxTapRepeats, or
// more pecks than kMaxPecks, stop the writer too (GCodeWriter::WithinLimit).
void WriteHoleCycle(GCodeWriter& w, const HoleCycle& c, const HolePattern& pattern, const JobSetup& job,
                    const ToolRecord& tool);
