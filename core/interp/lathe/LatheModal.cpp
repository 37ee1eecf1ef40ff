// The lathe's spindle modes with constant surface speed, its S word, coordinate rotation and
// polar coordinates.
#include "core/interp/lathe/LatheInterpreter.h"

#include "core/interp/Canon.h"
#include "core/interp/InterpreterTrace.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

using F = GCodeBlock::Flag;

// Surface speed per minute and spindle turns: feet from inches, metres from millimetres.
constexpr double kInchSurfaceFactor = 12.0;
constexpr double kMetricSurfaceFactor = 100.0;

}  // namespace

int LatheInterpreter::convert_spindle_mode(int code, MachineState& state)
{
    if (code == 960) {
        if (P(2130) == 0) P(2130) = P(2132);
        INTERP_CHECK(P(2130) == 0, kErrorSWordMissingForG96);
        // The S of the block that switches on is the surface speed.
        if (P(4013) != 960 && state.programmed_speed > 0) P(2131) = state.programmed_speed;
        P(4013) = 960;
        canon->CssOn();
        canon->SetSpindleSpeed(P(2131));
        return 0;
    }
    INTERP_CHECK(code != 970, kErrorBugCodeNotG98OrG99);
    if (state.programmed_speed == -1.0) {
        // Without S: the speed that gives the surface speed at the current diameter.
        double rpm = 1.0;
        if (P(2131) != 0) {
            double ox, oy, oz, oa, ob, oc;
            get_current_offsets(ox, oy, oz, oa, ob, oc);
            const double k = P(4006) == 200 ? kInchSurfaceFactor : kMetricSurfaceFactor;
            const double radius = P(5021) - ox;
            rpm = radius == 0 ? P(2130) : std::min(std::fabs(k * P(2131) / (radius * std::numbers::pi)), P(2130));
        }
        state.programmed_speed = rpm;
    }
    P(4013) = 970;
    canon->SetSpindleSpeed(state.programmed_speed);
    canon->CssOff();
    return 0;
}

int LatheInterpreter::convert_speed(GCodeBlock& block, MachineState& state)
{
    if (block.g_modes[11] == 500) return 0;  // the S of G50 is the surface-speed limit
    const int mode = block.g_modes[13];
    if (mode != -1 && mode != TruncateClamped(P(4013))) return 0;  // the mode switch takes it
    if (P(4013) == 960) {
        P(2131) = block.s_number;
    } else {
        P(2132) = block.s_number;
        state.programmed_speed = block.s_number;
    }
    canon->Sync();
    canon->SetSpindleSpeed(block.s_number);
    return 0;
}

int LatheInterpreter::convert_coordinate_rotation(int code, GCodeBlock& block, MachineState&)
{
    if (code == 690) {
        P(2137) = 0;
        return 0;
    }
    INTERP_CHECK(code != 680, kErrorBugCodeNotG98OrG99);
    if (P(4002) != 170) return -1;
    INTERP_CHECK(!block.Has(F::R), kErrorRWordMissingForG68Command);
    const bool xy = block.Has(F::X) || block.Has(F::Y);
    const double cx = xy ? (block.Has(F::X) ? block.x_number : 0.0) : block.Has(F::A) ? block.a_number : 0.0;
    const double cy = xy ? (block.Has(F::Y) ? block.y_number : 0.0) : block.Has(F::B) ? block.b_number : 0.0;
    P(2135) = cx;
    P(2136) = cy;
    P(2137) = block.Has(F::I) ? P(2137) + block.r_number : block.r_number;
    return 0;
}

int LatheInterpreter::convert_polar(int code, GCodeBlock&, MachineState& state)
{
    if (code == 150) {
        P(4017) = 150;
        state.polar_origin_x = state.polar_origin_y = 0.0;
        return 0;
    }
    INTERP_CHECK(code != 160, kErrorBugCodeNotG98OrG99);
    // The pole is where the tool stands.
    P(4017) = 160;
    state.polar_origin_x = P(5021);
    state.polar_origin_y = P(5022);
    return 0;
}
