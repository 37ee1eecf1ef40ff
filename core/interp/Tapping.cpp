/*
 * Queues tapping as an ordered run of canon calls: one function brackets the caller's moves with
 * synchronisation and override handling, the other feeds in, reverses the spindle and feeds out.
 */
#include "core/interp/Tapping.h"

#include "core/interp/Canon.h"
#include "core/machine/MachineState.h"

void QueueTapping(Canon& canon, const MachineStateValues& state, bool clockwise, const std::function<void()>& moves,
                  bool sync)
{
    // Copied before the Disable calls, so the restore at the end does not depend on what state
    // holds by then.
    const bool feed_override = state.feed_override_enabled;
    const bool spindle_override = state.spindle_override_enabled;
    canon.DisableFeedHold();
    canon.DisableFeedOverride();
    canon.DisableSpindleOverride();
    canon.StartSpeedFeedSync();
    moves();
    if (sync) canon.Sync();
    if (state.speed_feed_mode != 1) canon.StopSpeedFeedSync();
    canon.StopSpindle(true);
    if (clockwise) canon.StartSpindleCW(true);
    else canon.StartSpindleCCW(true);
    canon.EnableFeedHold();
    if (feed_override) canon.EnableFeedOverride();
    if (spindle_override) canon.EnableSpindleOverride();
}

void QueueTapMoves(Canon& canon, bool clockwise, const std::function<void(double level)>& feed, double bottom,
                   double clear, bool sync)
{
    feed(bottom);
    if (sync) canon.Sync();
    canon.StopSpindle(true);
    // The tap must turn against its cutting direction to back out along its thread.
    if (clockwise) canon.StartSpindleCCW(false);
    else canon.StartSpindleCW(false);
    feed(clear);
}
