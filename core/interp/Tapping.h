#pragma once
// The tapping sequence of the dialects' tapping cycles: feed hold and the overrides off and the
// feed synchronised with the spindle while the tap is in the hole; then the spindle in its own
// direction again and hold and overrides as they were.
#include <functional>

class Canon;
struct MachineStateValues;

// Queues the sequence around `moves`, which queue the tap's way in and out. Without `sync` the
// moves are taps of their own kind that the spindle follows: no synchronisation point after them.
void QueueTapping(Canon& canon, const MachineStateValues& state, bool clockwise, const std::function<void()>& moves,
                  bool sync = true);
// The way in and out of a tap without rigid tapping: a feed to the bottom, the spindle stopped
// there and reversed, a feed back to the clear level (with a synchronisation point at the bottom
// when `sync`).
void QueueTapMoves(Canon& canon, bool clockwise, const std::function<void(double level)>& feed, double bottom,
                   double clear, bool sync = true);
