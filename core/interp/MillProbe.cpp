// The mill's probe moves G31 to G31.3: a straight feed towards the end point that the
// machine stops when its probe input trips.
#include "core/interp/MillInterpreter.h"

#include "core/interp/Canon.h"
#include "core/interp/InterpreterTrace.h"

namespace {

using F = GCodeBlock::Flag;

constexpr int kProbeKind = 7;  // planner segment kind of a probe move

}  // namespace

int MillInterpreter::convert_probe(GCodeBlock& block, MachineState& state)
{
    INTERP_CHECK(!block.Has(F::X) && !block.Has(F::Y) && !block.Has(F::Z) && !block.Has(F::A),
                 kErrorXYAndZWordsAllMissingWithG382);
    INTERP_CHECK(P(4005) == 930, kErrorCannotProbeInInverseTimeFeedMode);
    INTERP_CHECK(compensation_on(), kErrorCannotProbeWithCutterRadiusCompOn);
    INTERP_CHECK(P(2134) == 0, kErrorCannotProbeWithZeroFeedRate);
    double x, y, z, a, b, c;
    find_ends(block, state, x, y, z, a, b, c);
    INTERP_CHECK(b != P(5025) || c != P(5026), kErrorCannotMoveRotaryAxesDuringProbing);

    P(4001) = 10;
    canon->StraightProbe(x, y, z, a, b, c, block.motion_to_be - 310);
    emit_straight(block, state, false, x, y, z, a, b, c, kProbeKind);
    canon->Sync();
    P(5021) = x, P(5022) = y, P(5023) = z, P(5024) = a;
    // A machine reports where the probe stopped before the next line is read; a preview and a
    // scan go on from the programmed end.
    if (live_run && !scan_mode()) state.probe_pending = true;
    return 0;
}
