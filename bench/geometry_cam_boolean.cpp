// Union, difference and intersection of two overlapping ellipse polygons of 200 and 2,000
// vertices each, ours beside Clipper's on the same polygons. Counters: the result's loops and
// the time of ours over Clipper's, measured in the same run.
#include "geometry/cam/boolean/Boolean.h"
#include "BenchPolygons.h"
#include "geometry/cam/model/Contour.h"

#include <benchmark/benchmark.h>
#include <polyclipping/clipper.hpp>

#include <chrono>
#include <cmath>
#include <vector>

namespace {

using bench_polygons::kScale;
constexpr double kSemiMajor = 100, kSemiMinor = 60;
// The second ellipse: turned a quarter and shifted, so the outlines cross four times.
constexpr double kShift = 30;

// Points run counter-clockwise and the first is not repeated at the end. The quarter turn maps (x,
// y) to (30 - y, x), which keeps that direction.
std::vector<geo_point> ellipsePoints(int n, bool turned)
{
    std::vector<geo_point> pts;
    for (int i = 0; i < n; ++i) {
        const double t = 2 * 3.141592653589793 * i / n;
        const double x = kSemiMajor * std::cos(t), y = kSemiMinor * std::sin(t);
        // On Clipper's grid, so both see the same polygons.
        const geo_point p = turned ? geo_point{kShift - y, x} : geo_point{x, y};
        // Rounding comes after the turn and shift, so the final coordinates are the ones that sit
        // on the grid.
        pts.push_back({std::round(p.x * kScale) / kScale, std::round(p.y * kScale) / kScale});
    }
    return pts;
}

// A result region may have several contours, so loops are summed over the regions. Counting and
// freeing the result are part of the time measured.
long ours(const cam_region* a, const cam_region* b, cam_bool_op op)
{
    geo_list* out = cam_region_boolean(a, b, op, nullptr);
    long loops = 0;
    for (geo_list_node* n = geo_list_first(out); n; n = geo_node_next(n))
        loops += geo_list_count(static_cast<cam_region*>(geo_node_data(n))->contours);
    geo_list_delete_with(out, cam_region_free);
    return loops;
}

// Paths is a flat list with holes as entries of their own, so its size compares with the contour
// count of ours. A new Clipper per call puts loading the polygons into the time as well.
long clipper(const ClipperLib::Paths& a, const ClipperLib::Paths& b, ClipperLib::ClipType op)
{
    ClipperLib::Clipper c;
    c.AddPaths(a, ClipperLib::ptSubject, true);
    c.AddPaths(b, ClipperLib::ptClip, true);
    ClipperLib::Paths out;
    c.Execute(op, out, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    return static_cast<long>(out.size());
}

// Mean wall time of one call; calls must be above zero.
template <class F> double secondsPerCall(F f, int calls)
{
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < calls; ++i)
        benchmark::DoNotOptimize(f());
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / calls;
}

// op and theirs must name the same operation, or the ratio means nothing. Both inputs are built
// before any timing starts.
void run(benchmark::State& state, cam_bool_op op, ClipperLib::ClipType theirs)
{
    const int n = static_cast<int>(state.range(0));
    const std::vector<geo_point> pa = ellipsePoints(n, false), pb = ellipsePoints(n, true);
    cam_region* a = bench_polygons::PolygonRegion(pa);
    cam_region* b = bench_polygons::PolygonRegion(pb);
    const ClipperLib::Paths ca = bench_polygons::ClipperPaths(pa), cb = bench_polygons::ClipperPaths(pb);
    long loops = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(loops = ours(a, b, op));
    // These extra calls run after the state loop, so they do not enter the reported time.
    constexpr int calls = 5;
    const double oursT = secondsPerCall([&] { return ours(a, b, op); }, calls);
    const double theirsT = secondsPerCall([&] { return clipper(ca, cb, theirs); }, calls);
    state.counters["loops"] = static_cast<double>(loops);
    state.counters["clipper_loops"] = static_cast<double>(clipper(ca, cb, theirs));
    // Below 1 means ours is faster: 2 ms against 4 ms gives 0.5.
    state.counters["time_vs_clipper"] = oursT / theirsT;
    cam_region_free(a);
    cam_region_free(b);
}

void BM_RegionUnion(benchmark::State& state)
{
    // A named local lives until run returns; an unnamed temporary would be gone before run starts.
    const bench_polygons::PolylineTolerance tolerance;
    run(state, CAM_BOOL_UNION, ClipperLib::ctUnion);
}

void BM_RegionSubtract(benchmark::State& state)
{
    const bench_polygons::PolylineTolerance tolerance;
    // Operand order matters here: Clipper takes the turned ellipse from the unturned one. The
    // turned one spans x from -30 to 90, so a piece is left at each end.
    run(state, CAM_BOOL_SUBTRACT, ClipperLib::ctDifference);
}

void BM_RegionIntersect(benchmark::State& state)
{
    const bench_polygons::PolylineTolerance tolerance;
    run(state, CAM_BOOL_INTERSECT, ClipperLib::ctIntersection);
}

} // namespace

// The argument is the vertex count of each polygon, so 2000 means 4,000 edges in all.
BENCHMARK(BM_RegionUnion)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RegionSubtract)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RegionIntersect)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond);
