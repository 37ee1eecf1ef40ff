// The motion planner: blocks planned per second for a 200,000-segment program with a
// look-ahead of 20 (the run pass retiring blocks to keep the window, as a machine would), and
// the time of one look-ahead pass over a queue of 20 and of 1,023 blocks, with the worst call.
#include "core/exec/TrajectoryControl.h"
#include "core/machine/MachineState.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <numbers>

namespace {

constexpr int kSegments = 200000;
constexpr int kLookAhead = 20;

// A spiral of short segments: every block turns a little, as a finely approximated curve does.
std::array<double, 6> SpiralPoint(int i)
{
    const double angle = i * 2.0 * std::numbers::pi / 500.0;
    const double radius = 5.0 + i * 1e-5;
    return {radius * std::cos(angle), radius * std::sin(angle), 0, 0, 0, 0};
}

void BM_PlanProgramWithLookAhead20(benchmark::State& state)
{
    long passes = 0;
    for (auto _ : state) {
        MachineState machine;
        TrajectoryControl control(nullptr, &machine);
        Traj& traj = *control.GetTraj();
        for (int i = 0; i < kSegments; ++i) {
            const std::array<double, 6> p = SpiralPoint(i);
            control.StraightMove(p[0], p[1], p[2], p[3], p[4], p[5], 6000, false, &machine, i, 1);
            while (traj.GetQueueCount() >= kLookAhead) {
                traj.RunPass(0, 0);
                ++passes;
            }
        }
        benchmark::DoNotOptimize(traj.GetExecutedPosition());
    }
    state.SetItemsProcessed(state.iterations() * kSegments);
    state.counters["run_passes_per_block"] = double(passes) / double(state.iterations() * kSegments);
}
BENCHMARK(BM_PlanProgramWithLookAhead20)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_PlanVelocities(benchmark::State& state)
{
    MachineState machine;
    TrajectoryControl control(nullptr, &machine);
    Traj& traj = *control.GetTraj();
    for (int i = 1; i <= state.range(0); ++i) {
        const std::array<double, 6> p = SpiralPoint(i);
        control.StraightMove(p[0], p[1], p[2], p[3], p[4], p[5], 6000, false, &machine, i, 1);
    }
    // The worst call in processor time of this thread, so that other processes taking the
    // processor away do not count.
    const auto now = [] {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return double(t.tv_sec) * 1e6 + double(t.tv_nsec) / 1e3;
    };
    double worst = 0.0;
    for (auto _ : state) {
        const double start = now();
        benchmark::DoNotOptimize(traj.PlanVelocities());
        worst = std::max(worst, now() - start);
    }
    state.counters["worst_cpu_us"] = worst;
}
BENCHMARK(BM_PlanVelocities)->Arg(20)->Arg(Traj::kQueueCapacity)->Unit(benchmark::kMicrosecond);

}  // namespace
