#pragma once
// A lathe interpreter on its own machine state, for the lathe dialect's tests, and the moves it
// queues reduced to what a lathe program is about: the kind of move and its X and Z.
#include "core/interp/CanonCodes.h"
#include "core/interp/InterpreterErrors.h"
#include "core/interp/lathe/LatheInterpreter.h"
#include "tests/core/interp/MillRig.h"

#include <ostream>
#include <vector>

struct LatheMove {
    int code;  // TV_CANON_STRAIGHT_TRAVERSE, _STRAIGHT_FEED, _THREAD_MOVE or _ARC_FEED
    double x, z;
};

inline void PrintTo(const LatheMove& m, std::ostream* os)
{
    *os << "{" << m.code << ", X" << m.x << ", Z" << m.z << "}";
}

struct LatheRig : DialectRig<LatheInterpreter> {
    static constexpr int kRapid = TV_CANON_STRAIGHT_TRAVERSE;
    static constexpr int kFeed = TV_CANON_STRAIGHT_FEED;
    static constexpr int kThread = TV_CANON_THREAD_MOVE;

    // A lathe programmed in diameter (machine type 1) or in radius (type 2), turning at 500
    // revolutions a minute.
    explicit LatheRig(bool diameter = true)
    {
        state.diameter_mode = diameter;
        state.machine_mode = diameter ? 1 : 2;
        P(2132) = 500;
    }
    void SetTool(int tool, int index, double value) { interp.set_tool_value(index, tool, value); }
    // The straight, thread and arc moves queued since the last Take, in order (arcs of the XZ
    // plane, whose end comes as X then Z).
    std::vector<LatheMove> Moves()
    {
        std::vector<LatheMove> moves;
        for (const QueuedCommand& c : Take()) {
            if (c.code == kRapid || c.code == kFeed || c.code == kThread)
                moves.push_back({c.code, c.values[0], c.values[2]});
            else if (c.code == TV_CANON_ARC_FEED) moves.push_back({c.code, c.values[0], c.values[1]});
        }
        return moves;
    }
};
