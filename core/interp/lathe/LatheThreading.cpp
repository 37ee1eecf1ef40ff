// The lathe's threading and single-pass cycles: G92 (one thread pass with a pull-out), G90.2
// (one turning pass) and the multi-pass threading cycle G76 in its two-block form: a block
// without X and Z stores the cycle's settings in #5140 to #5145, a block with them cuts the
// thread. All positions here are machine positions (offsets included), X as a radius.
#include "core/interp/lathe/LatheInterpreter.h"

#include "core/interp/Canon.h"
#include "core/interp/CircleGeometry.h"
#include "core/interp/InterpreterTrace.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

namespace {

using F = GCodeBlock::Flag;

// The G92 pull-out, in leads of the thread.
constexpr double kMinPullOut = 0.1, kMaxPullOut = 12.7;
// The tool angle of G76 is in degrees; this is the factor the cycle has always used.
constexpr double kThreadDegree = 0.01745329;
// G76 stores: #5140 minimum cut, #5141 finishing allowance, #5142 finishing passes, #5143
// tool angle, #5144 chamfer in leads, #5145 infeed mode 0 to 3.
constexpr int kMinimumCut = 5140, kAllowance = 5141, kFinishPasses = 5142, kToolAngle = 5143, kChamfer = 5144,
              kInfeedMode = 5145;
constexpr double kMaxSettingP = 999999;  // six digits: passes, chamfer, angle
constexpr int kMaxFinishPasses = 99;
// The most roughing passes of one thread; each queues five moves.
constexpr int kMaxRoughingPasses = 4000;

}  // namespace

void LatheInterpreter::cycle_move(bool rapid, double x, double z)
{
    emit_cycle_move(rapid, x, P(5022), z, P(5024), P(5025), P(5026), Canon::kFeedKind);
}

void LatheInterpreter::thread_move(double x, double z)
{
    canon->ThreadMove(x, P(5022), z, P(5024), P(5025), P(5026), TruncateClamped(P(2032)));
}

int LatheInterpreter::pass_targets(GCodeBlock& block, MachineState& state, PassMemory& memory, double& x, double& z,
                                   double& taper)
{
    if (block.Has(F::R)) memory.r = to_default_units(block.r_number);
    taper = memory.r != kUnset ? memory.r : 0.0;
    double ex, ey, ez, ea, eb, ec;
    find_ends(block, state, ex, ey, ez, ea, eb, ec);
    if (block.Has(F::Z) || block.Has(F::W)) memory.z = ez;
    if (memory.z == kUnset) return kErrorNoZPositionInG92Cycle;
    if (block.Has(F::X) || block.Has(F::U)) memory.x = ex;
    if (memory.x == kUnset) return kErrorNoXPositionInG92Cycle;
    z = memory.z;
    x = memory.x;
    if (P(2134) == 0) return kErrorCannotDoG1WithZeroFeedRate;
    return 0;
}

int LatheInterpreter::convert_cycle_g92(GCodeBlock& block, MachineState& state)
{
    const double start_x = P(5021), start_z = P(5023);
    double x = 0, z = 0, taper = 0;
    INTERP_START(pass_targets(block, state, g92_last, x, z, taper));
    // The thread ends one pull-out short of the end along its line, then leaves it in X.
    const double dz = start_z - z;
    const double line = std::hypot(taper, dz);
    INTERP_CHECK(line == 0, kErrorNoZPositionInG92Cycle);
    const double pull_out = P(2134) * std::clamp(P(5130), kMinPullOut, kMaxPullOut);
    const double ux = taper / line * pull_out, uz = dz / line * pull_out;
    cycle_move(true, x + taper, start_z);
    thread_move(x + ux, z + uz);
    thread_move(ux > 0 ? x - pull_out : x + pull_out, z);
    cycle_move(true, start_x, z);
    cycle_move(true, start_x, start_z);
    return 0;
}

int LatheInterpreter::convert_cycle_g90_2(GCodeBlock& block, MachineState& state)
{
    const double start_x = P(5021), start_z = P(5023);
    double x = 0, z = 0, taper = 0;
    INTERP_START(pass_targets(block, state, g90_2_last, x, z, taper));
    cycle_move(true, x + taper, start_z);
    cycle_move(false, x, z);
    cycle_move(false, start_x, z);
    cycle_move(true, start_x, start_z);
    return 0;
}

namespace {

// The passes of one G76 thread, from the block and the stored settings.
struct ThreadPlan {
    double start_x, start_z, end_z;
    double taper;      // X change along the thread
    double height;     // k: the thread's depth
    double first_cut;  // the first pass's depth
    double s, f;       // pull-out side and infeed direction in X
    double flank;      // Z shift of the pass start per depth, for the flank infeed
    double slope;      // taper per Z
    double along_x, along_z;  // the threaded part without the chamfer
    double finish_x, rough_x;  // X at the start of the finishing and the first roughing pass

    // One pass started `shift` along Z: to its start, along the thread, out over the chamfer,
    // and back to the start of the next pass, shifted by `next_shift`.
    void Pass(double x, double shift, double next_shift, const std::function<void(bool, double, double)>& rapid,
              const std::function<void(double, double)>& thread) const
    {
        rapid(true, x, start_z + shift);
        thread(x + along_x - slope * shift, start_z + along_z);
        thread(x + s * height + taper - slope * shift, end_z);
        rapid(true, start_x + taper, end_z);
        rapid(true, start_x, start_z + next_shift);
    }
};

}  // namespace

int LatheInterpreter::convert_cycle_g76(GCodeBlock& block, MachineState& state)
{
    ParameterBlock& p = state.parameters;
    if (!block.Has(F::X) && !block.Has(F::Z) && !block.Has(F::U) && !block.Has(F::W)) {
        // The settings block.
        if (block.Has(F::P)) {
            INTERP_CHECK(!(block.p_number >= 0 && block.p_number <= kMaxSettingP), kErrorIntegerOutOfRange);
            char digits[16];
            std::snprintf(digits, sizeof digits, "%06.0f", block.p_number);
            const auto pair = [&](int at) { return (digits[at] - '0') * 10 + (digits[at + 1] - '0'); };
            p[kToolAngle] = pair(4);
            p[kChamfer] = pair(2) / 10.0;
            p[kFinishPasses] = pair(0);
        }
        if (block.Has(F::K) && (block.k_number == 0 || block.k_number == 1 || block.k_number == 2 ||
                                block.k_number == 3))
            p[kInfeedMode] = block.k_number;
        if (block.Has(F::Q)) p[kMinimumCut] = std::fabs(block.q_number);
        if (block.Has(F::R)) p[kAllowance] = std::fabs(block.r_number);
        return 0;
    }

    for (const F word : {F::A, F::B, F::C, F::H, F::I, F::J, F::L})
        INTERP_CHECK(block.Has(word), kErrorSingleLineG76NotSupported);
    ThreadPlan plan{};
    plan.start_x = P(5021);
    plan.start_z = P(5023);
    plan.taper = block.Has(F::R) ? block.r_number * x_direction() : 0.0;
    INTERP_CHECK(!block.Has(F::P), kErrorNoPThreadHeightInG76Cycle);
    plan.height = std::fabs(block.p_number);
    INTERP_CHECK(!block.Has(F::Q), kErrorNoQFirstPassDepthInG76Cycle);
    plan.first_cut = block.q_number;
    double x, y, z, a, b, c;
    find_ends(block, state, x, y, z, a, b, c);
    plan.end_z = z;
    INTERP_CHECK(x == plan.start_x || z == plan.start_z, kErrorNoXOrZMoveInG76Cycle);
    INTERP_CHECK(P(2134) == 0, kErrorCannotDoG1WithZeroFeedRate);
    // A pass depth that cannot grow would never reach the thread's depth.
    const double minimum = p[kMinimumCut], allowance = p[kAllowance];
    INTERP_CHECK(!(plan.first_cut > 0 || minimum > 0), kErrorNoQFirstPassDepthInG76Cycle);
    int finishing = 0;
    INTERP_CHECK(!TruncateToInt(p[kFinishPasses], finishing) || finishing > kMaxFinishPasses,
                 kErrorParameterNumberOutOfRange);
    const int mode = TruncateClamped(p[kInfeedMode]);

    plan.s = x <= plan.start_x ? 1.0 : -1.0;
    const double half_angle = p[kToolAngle] * kThreadDegree * 0.5;
    plan.flank = std::fabs(std::sin(half_angle) / std::cos(half_angle));
    if (plan.start_z > z) plan.flank = -plan.flank;
    plan.f = plan.start_x > x ? -1.0 : 1.0;
    const double u = z - plan.start_z;
    const double length = std::hypot(plan.taper, u);
    const double threaded = length - p[kChamfer] * P(2134) * length / std::fabs(u);
    plan.slope = plan.taper / u;
    plan.along_x = plan.taper / length * threaded;
    plan.along_z = u / length * threaded;
    // The finishing X at the start: where the flank line of the tool meets the thread's root line.
    pose_cart meet{0, 0, 0};
    cgeo_line_line_intersect({0, 0, 0}, {plan.f, plan.flank, 0}, {plan.height, 0, 0},
                             {plan.along_x + plan.height, plan.along_z, 0}, &meet);
    plan.finish_x = x - (meet.x - plan.height);
    plan.rough_x = plan.finish_x - plan.f * plan.height;

    // The roughing passes, first counted (nothing is queued for a thread that would need too
    // many), then cut.
    const double depth = plan.height - allowance;
    // Each pass goes deeper by the increment, the next increment smaller by the square root of
    // the pass count (modes 0 and 1) but not below the minimum cut, and starts further along Z
    // so that the tool cuts on its flank (on alternate flanks in modes 1 and 3).
    const auto roughing = [&](const std::function<void(double, double, double)>& pass) {
        double reached = 0, increment = plan.first_cut, shift = 0, side = 1;
        int passes = 1;
        for (bool last = false; !last;) {
            reached += increment;
            if (reached >= depth) last = true, reached = depth;
            const double pass_shift = shift;
            if (++passes > kMaxRoughingPasses) return passes;
            if (mode == 1 || mode == 3) side = -side;
            increment = mode == 0 || mode == 1 ? plan.first_cut / std::sqrt(double(passes)) : plan.first_cut;
            increment = std::max(increment, minimum);
            if (increment + reached >= depth) increment = depth - reached;
            if (!last) shift += plan.flank * increment * side;
            pass(plan.rough_x + plan.f * reached, pass_shift, shift);
        }
        return passes;
    };
    double final_shift = 0;
    INTERP_CHECK(roughing([&](double, double, double next) { final_shift = next; }) > kMaxRoughingPasses,
                 kErrorCommandTooLong);
    const auto rapid = [this](bool fast, double to_x, double to_z) { cycle_move(fast, to_x, to_z); };
    const auto thread = [this](double to_x, double to_z) { thread_move(to_x, to_z); };
    roughing([&](double at_x, double shift, double next) { plan.Pass(at_x, shift, next, rapid, thread); });
    for (int pass = 0; pass < finishing; ++pass) plan.Pass(plan.finish_x, final_shift, final_shift, rapid, thread);
    return 0;
}
