// Offsets of an ellipse polygon of 200 and 2,000 vertices, ours beside Clipper's round-join
// offset: one inward and one outward offset, and the full set of concentric inward offsets a pocket uses.
// Counters: output vertices of each (an arc counts as one vertex of ours) and the time of
// ours over Clipper's, measured in the same run.
#include "BenchPolygons.h"
#include "geometry/cam/Contour.h"
#include "geometry/cam/Offset.h"

#include <benchmark/benchmark.h>
#include <polyclipping/clipper.hpp>

#include <chrono>
#include <cmath>
#include <vector>

namespace {

using bench_polygons::kScale;
constexpr double kArcTolerance = 1e-3; // drawing units
constexpr double kSemiMajor = 100, kSemiMinor = 60;
constexpr double kSingleOffset = -5;
constexpr double kOutwardOffset = 5;
constexpr double kStepover = 2;

std::vector<geo_point> ellipsePoints(int n)
{
    std::vector<geo_point> pts;
    for (int i = 0; i < n; ++i) {
        const double t = 2 * 3.141592653589793 * i / n;
        // On Clipper's grid, so both see the same polygon.
        pts.push_back({std::round(kSemiMajor * std::cos(t) * kScale) / kScale,
                       std::round(kSemiMinor * std::sin(t) * kScale) / kScale});
    }
    return pts;
}

// Offsets at each distance; returns the output vertices.
long ours(const cam_region* region, const std::vector<double>& distances)
{
    long vertices = 0;
    for (double d : distances) {
        geo_list* out = geo_list_new();
        cam_region_offset(region, d, out);
        for (geo_list_node* n = geo_list_first(out); n; n = geo_node_next(n)) {
            auto* r = static_cast<cam_region*>(geo_node_data(n));
            for (geo_list_node* c = geo_list_first(r->contours); c; c = geo_node_next(c))
                vertices += geo_list_count(static_cast<cam_contour*>(geo_node_data(c))->uses);
        }
        geo_list_delete_with(out, cam_region_free);
    }
    return vertices;
}

long clipper(const ClipperLib::Paths& paths, const std::vector<double>& distances)
{
    long vertices = 0;
    for (double d : distances) {
        ClipperLib::ClipperOffset offset(2.0, kArcTolerance * kScale);
        offset.AddPaths(paths, ClipperLib::jtRound, ClipperLib::etClosedPolygon);
        ClipperLib::Paths out;
        offset.Execute(out, d * kScale);
        for (const auto& p : out)
            vertices += static_cast<long>(p.size());
    }
    return vertices;
}

std::vector<double> pocketDistances()
{
    std::vector<double> d;
    for (double k = kStepover; k < kSemiMinor; k += kStepover)
        d.push_back(-k);
    return d;
}

template <class F> double secondsPerCall(F f, int calls)
{
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < calls; ++i)
        benchmark::DoNotOptimize(f());
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / calls;
}

void run(benchmark::State& state, const std::vector<double>& distances)
{
    const std::vector<geo_point> pts = ellipsePoints(static_cast<int>(state.range(0)));
    cam_region* region = bench_polygons::PolygonRegion(pts);
    const ClipperLib::Paths paths = bench_polygons::ClipperPaths(pts);
    long vertices = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(vertices = ours(region, distances));
    constexpr int calls = 5;
    const double oursT = secondsPerCall([&] { return ours(region, distances); }, calls);
    const double theirsT = secondsPerCall([&] { return clipper(paths, distances); }, calls);
    state.counters["vertices"] = static_cast<double>(vertices);
    state.counters["clipper_vertices"] = static_cast<double>(clipper(paths, distances));
    state.counters["time_vs_clipper"] = oursT / theirsT;
    cam_region_free(region);
}

void BM_OffsetInward(benchmark::State& state)
{
    run(state, {kSingleOffset});
}

void BM_OffsetOutward(benchmark::State& state)
{
    run(state, {kOutwardOffset});
}

void BM_PocketOffsets(benchmark::State& state)
{
    run(state, pocketDistances());
}

void BM_ClipperOffsetInward(benchmark::State& state)
{
    const ClipperLib::Paths paths = bench_polygons::ClipperPaths(ellipsePoints(static_cast<int>(state.range(0))));
    for (auto _ : state)
        benchmark::DoNotOptimize(clipper(paths, {kSingleOffset}));
}

void BM_ClipperOffsetOutward(benchmark::State& state)
{
    const ClipperLib::Paths paths = bench_polygons::ClipperPaths(ellipsePoints(static_cast<int>(state.range(0))));
    for (auto _ : state)
        benchmark::DoNotOptimize(clipper(paths, {kOutwardOffset}));
}

void BM_ClipperPocketOffsets(benchmark::State& state)
{
    const ClipperLib::Paths paths = bench_polygons::ClipperPaths(ellipsePoints(static_cast<int>(state.range(0))));
    const std::vector<double> distances = pocketDistances();
    for (auto _ : state)
        benchmark::DoNotOptimize(clipper(paths, distances));
}

} // namespace

BENCHMARK(BM_OffsetInward)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClipperOffsetInward)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OffsetOutward)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClipperOffsetOutward)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PocketOffsets)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClipperPocketOffsets)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond);
