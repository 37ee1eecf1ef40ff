// Offsets of an ellipse polygon of 200 and 2,000 vertices, ours beside Clipper's round-join
// offset: one inward and one outward offset, and the full set of concentric inward offsets a
// pocket uses; the same through the offset built from pieces, its loops combined into regions
// as the region offset combines them; and the raw offset stage alone (working copy, pieces,
// offset uses) beside Clipper's whole offset; and the outward offset of a region with an island,
// beside Clipper's: 1,000 and 4,000 vertices on each, and a 2,000- or 8,000-vertex ellipse with
// an island of 64; and a fine circle offset inwards nearly to its centre.
// Counters: output vertices of each (an arc counts as one vertex of ours) and the time of
// ours over Clipper's, measured in the same run.
#include "BenchPolygons.h"
#include "geometry/cam/model/Contour.h"
#include "geometry/cam/model/ContourQueries.h"
#include "geometry/cam/offset/Offset.h"
#include "geometry/cam/offset/RawOffset.h"

#include <benchmark/benchmark.h>
#include <polyclipping/clipper.hpp>

#include <algorithm>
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
constexpr double kNearCurvature = -0.95;

std::vector<geo_point> ellipsePoints(int n, double size = 1)
{
    std::vector<geo_point> pts;
    for (int i = 0; i < n; ++i) {
        const double t = 2 * 3.141592653589793 * i / n;
        // On Clipper's grid, so both see the same polygon.
        pts.push_back({std::round(size * kSemiMajor * std::cos(t) * kScale) / kScale,
                       std::round(size * kSemiMinor * std::sin(t) * kScale) / kScale});
    }
    return pts;
}

// The output vertices of a list of regions.
long regionVertices(const geo_list* regions)
{
    long vertices = 0;
    for (geo_list_node* n = geo_list_first(regions); n; n = geo_node_next(n)) {
        auto* r = static_cast<cam_region*>(geo_node_data(n));
        for (geo_list_node* c = geo_list_first(r->contours); c; c = geo_node_next(c))
            vertices += geo_list_count(static_cast<cam_contour*>(geo_node_data(c))->uses);
    }
    return vertices;
}

// Offsets at each distance; returns the output vertices.
long ours(const cam_region* region, const std::vector<double>& distances)
{
    long vertices = 0;
    for (double d : distances) {
        geo_list* out = geo_list_new();
        cam_region_offset(region, d, out);
        vertices += regionVertices(out);
        geo_list_delete_with(out, cam_region_free);
    }
    return vertices;
}

// The same through the offset built from pieces, as the region offset combines its contours'
// loops: every loop of the outer contour and the clockwise loops of the islands bound the
// area, the islands' other loops nest on their own.
long byPieces(const cam_region* region, const std::vector<double>& distances)
{
    long vertices = 0;
    for (double d : distances) {
        geo_list* loops = geo_list_new();
        geo_list* extra = geo_list_new();
        geo_list* scratch = geo_list_new();
        for (geo_list_node* c = geo_list_first(region->contours); c; c = geo_node_next(c)) {
            cam_contour_offset_by_pieces(static_cast<cam_contour*>(geo_node_data(c)), d, nullptr, scratch);
            const bool outer = c == geo_list_first(region->contours);
            while (auto* loop = static_cast<cam_contour*>(geo_list_first_data(scratch))) {
                geo_list_remove_first(scratch);
                geo_list_append(outer || cam_contour_orientation(loop) == CAM_CW ? loops : extra, loop);
            }
        }
        geo_list* out = cam_region_offset_combine(loops, cam_region_outer(region)->closed, nullptr, extra);
        vertices += regionVertices(out);
        geo_list_delete_with(out, cam_region_free);
        geo_list_delete_with(scratch, cam_contour_free);
        geo_list_delete_with(extra, cam_contour_free);
        geo_list_delete_with(loops, cam_contour_free);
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

// The raw offset stage of one offset by |d| to the side of d (the contour reversed for the
// left); returns the raw uses made.
long raw(cam_contour* contour, double d)
{
    if (d < 0)
        cam_contour_reverse(contour);
    geo_list* uses = cam_contour_offset_copy(contour, std::fabs(d), nullptr, nullptr);
    geo_list* made = uses ? cam_contour_offset_cut(contour, uses, std::fabs(d), nullptr, nullptr, nullptr) : nullptr;
    long count = 0;
    for (geo_list_node* n = geo_list_first(made); n; n = geo_node_next(n))
        count += geo_list_count(static_cast<cam_contour*>(geo_node_data(n))->uses);
    geo_list_delete_with(made, cam_contour_free);
    if (d < 0)
        cam_contour_reverse(contour);
    return count;
}

// Times ours (a function of the region giving its output count) beside Clipper's offsets at the
// distances, in the same run.
template <class Ours>
void runBeside(benchmark::State& state, const std::vector<double>& distances, const char* counter, Ours ours)
{
    const std::vector<geo_point> pts = ellipsePoints(static_cast<int>(state.range(0)));
    cam_region* region = bench_polygons::PolygonRegion(pts);
    const ClipperLib::Paths paths = bench_polygons::ClipperPaths(pts);
    long count = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(count = ours(region));
    constexpr int calls = 5;
    const double oursT = secondsPerCall([&] { return ours(region); }, calls);
    const double theirsT = secondsPerCall([&] { return clipper(paths, distances); }, calls);
    state.counters[counter] = static_cast<double>(count);
    state.counters["clipper_vertices"] = static_cast<double>(clipper(paths, distances));
    state.counters["time_vs_clipper"] = oursT / theirsT;
    cam_region_free(region);
}

void run(benchmark::State& state, const std::vector<double>& distances)
{
    runBeside(state, distances, "vertices", [&](const cam_region* region) { return ours(region, distances); });
}

void BM_OffsetInward(benchmark::State& state)
{
    const bench_polygons::PolylineTolerance tolerance;
    run(state, {kSingleOffset});
}

void BM_OffsetOutward(benchmark::State& state)
{
    const bench_polygons::PolylineTolerance tolerance;
    run(state, {kOutwardOffset});
}

void BM_PocketOffsets(benchmark::State& state)
{
    const bench_polygons::PolylineTolerance tolerance;
    run(state, pocketDistances());
}

void runByPieces(benchmark::State& state, const std::vector<double>& distances)
{
    runBeside(state, distances, "vertices", [&](const cam_region* region) { return byPieces(region, distances); });
}

void BM_OffsetByPiecesInward(benchmark::State& state)
{
    const bench_polygons::PolylineTolerance tolerance;
    runByPieces(state, {kSingleOffset});
}

void BM_OffsetByPiecesOutward(benchmark::State& state)
{
    const bench_polygons::PolylineTolerance tolerance;
    runByPieces(state, {kOutwardOffset});
}

void BM_PocketOffsetsByPieces(benchmark::State& state)
{
    const bench_polygons::PolylineTolerance tolerance;
    runByPieces(state, pocketDistances());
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

void runRaw(benchmark::State& state, double d)
{
    runBeside(state, {d}, "raw_uses", [d](const cam_region* region) { return raw(cam_region_outer(region), d); });
}

void BM_RawOffsetInward(benchmark::State& state)
{
    const bench_polygons::PolylineTolerance tolerance;
    runRaw(state, kSingleOffset);
}

void BM_RawOffsetOutward(benchmark::State& state)
{
    const bench_polygons::PolylineTolerance tolerance;
    runRaw(state, kOutwardOffset);
}

// The ellipse with a clockwise ellipse of a third its size about its centre as an island, of
// the vertices given.
struct IslandRegion {
    std::vector<geo_point> outer, island;
    IslandRegion(int outerVertices, int islandVertices)
        : outer(ellipsePoints(outerVertices)), island(ellipsePoints(islandVertices, 1.0 / 3))
    {
        std::reverse(island.begin(), island.end());
    }
    cam_region* region() const
    {
        cam_region* r = bench_polygons::PolygonRegion(outer);
        cam_region* hole = bench_polygons::PolygonRegion(island);
        geo_list_append(r->contours, geo_list_first_data(hole->contours));
        static_cast<cam_contour*>(geo_list_first_data(hole->contours))->region = r;
        geo_list_clear(hole->contours);
        cam_region_free(hole);
        return r;
    }
    ClipperLib::Paths paths() const
    {
        ClipperLib::Paths p = bench_polygons::ClipperPaths(outer);
        p.push_back(bench_polygons::ClipperPaths(island).front());
        return p;
    }
};

void BM_OffsetOutwardWithIsland(benchmark::State& state)
{
    const bench_polygons::PolylineTolerance tolerance;
    const IslandRegion shape(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    cam_region* region = shape.region();
    const ClipperLib::Paths paths = shape.paths();
    const std::vector<double> distances = {kOutwardOffset};
    long count = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(count = ours(region, distances));
    constexpr int calls = 5;
    const double oursT = secondsPerCall([&] { return ours(region, distances); }, calls);
    const double theirsT = secondsPerCall([&] { return clipper(paths, distances); }, calls);
    state.counters["vertices"] = static_cast<double>(count);
    state.counters["clipper_vertices"] = static_cast<double>(clipper(paths, distances));
    state.counters["time_vs_clipper"] = oursT / theirsT;
    cam_region_free(region);
}

void BM_ClipperOffsetOutwardWithIsland(benchmark::State& state)
{
    const ClipperLib::Paths paths =
        IslandRegion(static_cast<int>(state.range(0)), static_cast<int>(state.range(1))).paths();
    for (auto _ : state)
        benchmark::DoNotOptimize(clipper(paths, {kOutwardOffset}));
}

// A circle of radius 1 of the vertices given, on Clipper's grid, offset inwards by 0.95: about
// its centre the raw offsets of its sides cross all round, each point of them within tolerances
// of the distance from much of the circle.
void BM_OffsetFineCircleNearCurvature(benchmark::State& state)
{
    const bench_polygons::PolylineTolerance tolerance;
    const int n = static_cast<int>(state.range(0));
    std::vector<geo_point> pts;
    for (int i = 0; i < n; ++i) {
        const double t = 2 * 3.141592653589793 * i / n;
        pts.push_back({std::round(std::cos(t) * kScale) / kScale, std::round(std::sin(t) * kScale) / kScale});
    }
    cam_region* region = bench_polygons::PolygonRegion(pts);
    long count = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(count = ours(region, {kNearCurvature}));
    state.counters["vertices"] = static_cast<double>(count);
    cam_region_free(region);
}

// The vertices of the outline and the island: as many on each, and a small island.
void islandShapes(benchmark::internal::Benchmark* b)
{
    b->Args({1000, 1000})->Args({4000, 4000})->Args({2000, 64})->Args({8000, 64});
}

} // namespace

BENCHMARK(BM_OffsetOutwardWithIsland)->Apply(islandShapes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClipperOffsetOutwardWithIsland)->Apply(islandShapes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OffsetInward)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClipperOffsetInward)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OffsetOutward)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClipperOffsetOutward)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PocketOffsets)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClipperPocketOffsets)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OffsetByPiecesInward)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OffsetByPiecesOutward)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PocketOffsetsByPieces)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawOffsetInward)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawOffsetOutward)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OffsetFineCircleNearCurvature)->Arg(1000)->Arg(2000)->Arg(4000)->Unit(benchmark::kMillisecond);
