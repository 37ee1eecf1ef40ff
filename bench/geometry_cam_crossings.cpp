// The crossings of the raw offsets of an ellipse polygon of 200 and 2,000 vertices with
// themselves, found through the sweep of cam_use_index_crossings: outward (no crossings) and
// inward past the radius of the tight ends (where the offset crosses itself). Counters: the
// uses of the raw offset and the crossings found.
#include "geometry/cam/Contour.h"
#include "geometry/cam/Offset.h"
#include "geometry/cam/UseIndex.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

constexpr double kSemiMajor = 100, kSemiMinor = 60;
constexpr double kTolerance = 1e-6;

cam_contour* ellipseContour(int n)
{
    cam_contour* c = cam_contour_new(nullptr, nullptr);
    std::vector<geo_point> pts;
    for (int i = 0; i < n; ++i) {
        const double t = 2 * 3.141592653589793 * i / n;
        pts.push_back({kSemiMajor * std::cos(t), kSemiMinor * std::sin(t)});
    }
    for (int i = 0; i < n; ++i)
        cam_contour_push_use(c, cam_edge_use_new(c, geo_edge_new_line(&pts[i], &pts[(i + 1) % n]), 1), 0);
    return c;
}

void run(benchmark::State& state, double distance)
{
    cam_contour* source = ellipseContour(static_cast<int>(state.range(0)));
    cam_contour* raw = cam_contour_offset_raw(source, distance, nullptr);
    const std::vector<cam_contour*> loops = {raw};
    long crossings = 0;
    for (auto _ : state) {
        crossings = 0;
        cam_use_index_crossings(loops, kTolerance, [&](const cam_use_crossing&) { ++crossings; });
        benchmark::DoNotOptimize(crossings);
    }
    state.counters["crossings"] = static_cast<double>(crossings);
    state.counters["uses"] = geo_list_count(raw->uses);
    cam_contour_free(raw);
    cam_contour_free(source);
}

void BM_CrossingsOfOutwardRawOffset(benchmark::State& state) { run(state, 5); }
void BM_CrossingsOfInwardRawOffset(benchmark::State& state) { run(state, -45); }

} // namespace

BENCHMARK(BM_CrossingsOfOutwardRawOffset)->Arg(200)->Arg(2000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CrossingsOfInwardRawOffset)->Arg(200)->Arg(2000)->Unit(benchmark::kMicrosecond);
