// The holes of the mill's canned cycles: the moves and the spindle, dwell, hold and tapping
// commands that each cycle queues once the plane body has brought the tool over the hole at
// the R plane.
#include "core/interp/CanonHost.h"
#include "core/interp/Canon.h"
#include "core/interp/InterpreterTrace.h"
#include "core/interp/MillCycle.h"
#include "core/interp/Tapping.h"

#include <wx/intl.h>

namespace {

// Chip-break clearances of the pecking cycles, 0.01 inch or 0.254 mm, in single precision.
constexpr float kPeckClearanceInch = 0.01f;
constexpr float kPeckClearanceMm = 0.254f;

}  // namespace

void MillCycle::QueueMove(bool rapid, double p1, double p2, double p3, int kind)
{
    double machine[3];
    const double plane_point[3] = {p1, p2, p3};
    for (std::size_t k = 0; k < 3; ++k) {
        const auto axis = std::size_t(plane.axis[k]);
        machine[axis] = plane_point[k] + offset[axis];
    }
    // A feed keeps the A that the emitter gives it; a rapid leaves the current A as it was.
    double rapid_a = P(5024);
    interp.emit_cycle_move(rapid, machine[0], machine[1], machine[2], rapid ? rapid_a : P(5024), P(5025), P(5026),
                           kind);
}

void MillCycle::cycle_feed_move(double p1, double p2, double p3, int kind)
{
    QueueMove(false, p1, p2, p3, kind);
}

void MillCycle::cycle_rapid(double p1, double p2, double p3)
{
    QueueMove(true, p1, p2, p3, kFeed);
}

void MillCycle::cycle_rapid_to(double p1, double p2, double p3, double a, double b, double c)
{
    P(5024) = a + offset[3];
    P(5025) = b + offset[4];
    P(5026) = c + offset[5];
    cycle_rapid(p1, p2, p3);
}

bool MillCycle::SpindleTurning() const
{
    return state.spindle_direction == 2 || state.spindle_direction == 3;
}

// Starts the spindle again in the direction it turned before the cycle stopped it.
void MillCycle::RestartSpindle()
{
    if (state.spindle_direction == 2) canon.StartSpindleCW(true);
    else if (state.spindle_direction == 3) canon.StartSpindleCCW(true);
}

void MillCycle::Sync()
{
    if (!Lathe()) canon.Sync();
}

// Stops the spindle and orients it (the orient request waits for the spindle).
void MillCycle::StopAndOrient()
{
    canon.StopSpindle(true);
    canon.WaitSpindleAtSpeed(0, 0, 0);
}

// Drilling with pecks: each peck feeds one increment deeper, backs off (to R for G83, by the
// chip-break retract for G73) and comes down again to just short of the depth reached; the
// final feed goes to the bottom.
void MillCycle::Pecks(bool back_to_r, double retract)
{
    const bool metric = P(3005) == 210;  // the clearances are in machine units
    const double clearance = double(metric ? kPeckClearanceMm : kPeckClearanceInch);
    const double s = r > bottom ? -1.0 : 1.0;
    for (int i = 1; i <= int(pecks); ++i) {
        const double depth = r + s * peck * i;
        Feed(depth);
        Rapid(back_to_r ? r : depth - s * (metric ? retract * 25.4 : retract));
        Rapid(depth - s * clearance);
    }
    Feed(bottom);
    Rapid(clear);
}

// The lathe's pecks go towards lower values, one increment at a time from R while above the
// bottom: G83.1 back to R, G73.1 back by the chip-break retract as it stands, in either unit
// system; then down to just short of the depth reached, the clearance in the program's units.
void MillCycle::LathePecks(bool back_to_r)
{
    const double clearance = double(kPeckClearanceInch) * (P(4006) == 210 ? 25.4 : 1.0);
    double depth = r - peck;
    // At most the pecks the block was counted for.
    for (int i = 0; depth > bottom && i <= int(pecks); ++i, depth -= peck) {
        Feed(depth);
        Rapid(back_to_r ? r : depth + state.peck_retract);
        Rapid(depth + clearance);
    }
    Feed(bottom);
    Rapid(clear);
}

int MillCycle::convert_cycle_g73()
{
    if (Lathe()) LathePecks(false);
    else Pecks(false, state.peck_retract);
    return 0;
}

int MillCycle::convert_cycle_g83()
{
    if (Lathe()) LathePecks(true);
    else Pecks(true, 0);
    return 0;
}

int MillCycle::convert_cycle_g81()
{
    const MillInterpreter::CycleApproach& approach = interp.g81_approach;
    const auto a1 = std::size_t(plane.axis[0]), a2 = std::size_t(plane.axis[1]);
    if (approach.on && (hole[0] != P(5021 + int(a1)) - offset[a1] || hole[1] != P(5021 + int(a2)) - offset[a2])) {
        cycle_feed_move(hole[0] - approach.distance, hole[1] - approach.distance, clear, kFeed);
        Rapid(clear);
        Finish(clear);
    }
    Feed(bottom);
    Rapid(clear);
    return 0;
}

int MillCycle::convert_cycle_g82()
{
    Feed(bottom);
    canon.Dwell(p);
    Rapid(clear);
    return 0;
}

int MillCycle::convert_cycle_g85()
{
    Feed(bottom);
    Feed(clear);
    return 0;
}

int MillCycle::convert_cycle_g89()
{
    Feed(bottom);
    canon.Dwell(p);
    Feed(clear);
    return 0;
}

// Feeds to the bottom, lets the move finish, dwells P and stops the spindle there.
void MillCycle::BoreAndStop()
{
    Feed(bottom);
    Sync();
    canon.Dwell(p);
    canon.StopSpindle(true);
}

int MillCycle::convert_cycle_g86()
{
    INTERP_CHECK(!SpindleTurning(), kErrorSpindleNotTurningInG86);
    BoreAndStop();
    Rapid(clear);
    Sync();
    RestartSpindle();
    return 0;
}

// The tool stays at the bottom: the operator retracts it by hand during the hold (the lathe
// stops the program there).
int MillCycle::convert_cycle_g88()
{
    INTERP_CHECK(!SpindleTurning(), kErrorSpindleNotTurningInG88);
    BoreAndStop();
    if (Lathe()) canon.ProgramStop();
    else canon.WaitForCycleStart(wxGetTranslation("Press Cycle Start to resume.").utf8_string());
    RestartSpindle();
    return 0;
}

// Stops and orients the spindle at the bottom, leaves the bore shifted by I and J (clear of
// the wall), comes back over the hole at the clear plane and starts the spindle again.
void MillCycle::LeaveShifted()
{
    Sync();
    StopAndOrient();
    RapidShifted(bottom);
    RapidShifted(clear);
    Rapid(clear);
    Sync();
    RestartSpindle();
}

// Fine boring: the oriented tool leaves the bore shifted by I and J, clear of the wall.
int MillCycle::convert_cycle_g76_bore()
{
    Feed(bottom);
    LeaveShifted();
    return 0;
}

// Back boring: the oriented tool goes down shifted by I and J, bores from the bottom up to the
// middle height (K) and back, and leaves shifted again.
int MillCycle::convert_cycle_g87()
{
    INTERP_CHECK(!SpindleTurning(), kErrorSpindleNotTurningInG87);
    RapidShifted(r);
    Sync();
    StopAndOrient();
    RapidShifted(bottom);
    Rapid(bottom);
    Sync();
    RestartSpindle();
    Feed(middle);
    Feed(bottom);
    LeaveShifted();
    return 0;
}

int MillCycle::convert_cycle_g84()
{
    if (Lathe()) INTERP_START(LatheTap());  // G84.1
    else if (interp.cycle_flag) INTERP_PASS(convert_cycle_g842());  // M29 asked for rigid tapping
    else INTERP_START(TapHole(true, false, kErrorSpindleNotTurningClockwiseInG84, clear));
    return 0;
}

int MillCycle::convert_cycle_g74()
{
    if (interp.cycle_flag) INTERP_PASS(convert_cycle_g843());  // M29 asked for rigid tapping
    else INTERP_START(TapHole(false, false, kErrorSpindleNotTurningCounterclockwiseInG74, clear));
    return 0;
}

// The lathe's rigid tap comes back to R and rapids on to the clear level.
int MillCycle::convert_cycle_g842()
{
    INTERP_START(TapHole(true, true, kErrorSpindleNotTurningClockwiseInG842, Lathe() ? r : clear));
    if (Lathe()) Rapid(clear);
    return 0;
}

int MillCycle::convert_cycle_g843()
{
    INTERP_START(TapHole(false, true, kErrorSpindleNotTurningCounterclockwiseInG843, clear));
    return 0;
}

// The lathe's G84.1 along X or Y: the feed synchronised with the spindle down to the bottom,
// the spindle reversed, out to the clear level, the spindle clockwise again.
int MillCycle::LatheTap()
{
    if (state.spindle_direction != 2) return kErrorSpindleNotTurningClockwiseInG84;
    canon.StartSpeedFeedSync();
    cycle_feed_move(hole[0], hole[1], bottom, kTapFeed);
    canon.StopSpindle(true);
    canon.StartSpindleCCW(true);
    cycle_feed_move(hole[0], hole[1], clear, kTapFeed);
    if (state.speed_feed_mode != 1) canon.StopSpeedFeedSync();
    canon.StopSpindle(true);
    canon.StartSpindleCW(true);
    return 0;
}

// The checks of a tapping body, then the tapping: 210 when rigid tapping is asked for but not
// available, the body's own error when the spindle does not turn the tapping way.
int MillCycle::TapHole(bool clockwise, bool rigid, int direction_error, double back)
{
    if (rigid && !interp.cycle_rules.feed_rigid_tap && !RigidTapAvailable()) return kErrorFeatureNotSupported;
    if (state.spindle_direction != (clockwise ? 2 : 3)) return direction_error;
    Tap(clockwise, rigid, back);
    return 0;
}

// Rigid tapping needs the profile's "EnableStepDirRtap" (no motion back end that could offer
// it is attached) and taps along Z only, so the XY plane.
bool MillCycle::RigidTapAvailable() const
{
    return plane.code == 170 && interp.Host() && interp.Host()->IsStepDirRigidTap();
}

// Tapping with the spindle turning clockwise (G84, G84.2) or counter-clockwise (G74, G84.3):
// feed hold and overrides off, the feed synchronised with the spindle down to the bottom and,
// with the spindle reversed, back to the clear plane; then the spindle in its own direction
// again and hold and overrides as they were.
void MillCycle::Tap(bool clockwise, bool rigid, double back)
{
    // Rigid tapping as feeds of their own kind goes without synchronisation points: the
    // spindle follows the feeds.
    const bool rigid_feeds = rigid && interp.cycle_rules.feed_rigid_tap;
    QueueTapping(
        canon, state, clockwise,
        [&] {
            if (rigid && !rigid_feeds) {
                QueueRigidTap(back);
            } else {
                const int kind = rigid_feeds ? kRigidTapFeed : kTapFeed;
                QueueTapMoves(
                    canon, clockwise, [&](double level) { cycle_feed_move(hole[0], hole[1], level, kind); }, bottom,
                    back, !rigid_feeds);
            }
        },
        !rigid_feeds);
}

// One rigid-tap command from the hole's bottom and return points in the machine frame.
void MillCycle::QueueRigidTap(double back)
{
    double x, y, z_bottom, z_clear;
    interp.plane_point_to_absolute(plane.code, hole[0], hole[1], bottom, x, y, z_bottom);
    interp.plane_point_to_absolute(plane.code, hole[0], hole[1], back, x, y, z_clear);
    canon.RigidTap(x, y, z_bottom, z_clear, P(5024), P(5025), P(5026), TruncateClamped(P(4014)), Canon::kAllAxes,
                   TruncateClamped(P(2032)));
}
