// POCKET of an ellipse of 200 to 8,000 vertices with a round island, beside the same pocket built
// from Clipper's concentric round-join offsets (the loops alone, without links or rest
// material), measured in the same run. Counters: our moves, contour moves, retracts and loop
// edges; Clipper's loops and vertices; our time over Clipper's. RASTER of the same region at
// an angle, with its moves, contour moves, retracts and edges.
// POCKET of regions whose island carries most of the vertices, beside Clipper's loops: a 72 × 72
// square with a round island of 60 to 3,840 sides, a 2,000-vertex ellipse with a 1,024-vertex
// island, and a square with a gear island of 120 teeth.
// CONTOUR PASSES of a star whose every corner the large tool leaves: the rest areas and the
// smaller tool's pockets in them; and of the 9,000-vertex ellipse with its island, where the
// large tool leaves none. Counters: rest areas, moves and contour moves.
#include "bench/ClipperPocket.h"
#include "geometry/cam/model/Contour.h"
#include "geometry/cam/offset/Offset.h"
#include "geometry/cam/strategy/Strategies.h"
#include "geometry/kernel/Tolerance.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <vector>

namespace {

using clipper_pocket::EllipsePoints;

constexpr double kSemiMajor = 100, kSemiMinor = 60;
constexpr double kIslandX = 30, kIslandRadius = 12;
constexpr double kToolRadius = 1.5, kStepover = 2.5;
constexpr int kIslandVertices = 64;

cam_contour* polygon(const std::vector<geo_point>& pts)
{
    cam_contour* c = cam_contour_new(nullptr, nullptr);
    for (size_t i = 0; i < pts.size(); ++i)
        cam_contour_push_use(c, cam_edge_use_new(c, geo_edge_new_line(&pts[i], &pts[(i + 1) % pts.size()]), 1), 0);
    return c;
}

struct Pocket {
    long moves = 0, contours = 0, edges = 0, retracts = 0;
};

// The raster's angle: neither along the ellipse's axes nor across them.
constexpr double kRasterAngle = 0.3;

using Strategy = int (*)(geo_list*, cam_pocket_params*, cam_move_list*);

Pocket ours(geo_list* centres, Strategy run = cam_pocket_run)
{
    cam_pocket_params* params = cam_pocket_params_new();
    cam_pocket_params_set_offset(params, kToolRadius);
    cam_pocket_params_set_stepover(params, kStepover);
    cam_pocket_params_set_angle(params, kRasterAngle);
    cam_move_list* moves = cam_moves_new();
    run(centres, params, moves);
    Pocket p;
    for (geo_list_node* n = geo_list_first(moves->moves); n; n = geo_node_next(n)) {
        const auto* m = static_cast<const cam_move*>(geo_node_data(n));
        ++p.moves;
        p.retracts += m->type == CAM_MOVE_RETRACT;
        if (m->type == CAM_MOVE_CONTOUR) {
            ++p.contours;
            p.edges += geo_list_count(static_cast<const cam_contour*>(m->payload)->uses);
        }
    }
    cam_moves_free(moves);
    cam_pocket_params_free(params);
    return p;
}

Pocket clipper(const ClipperLib::Paths& material)
{
    Pocket p;
    for (const auto& path : clipper_pocket::Loops(material, kToolRadius, kStepover)) {
        ++p.contours;
        p.edges += static_cast<long>(path.size());
    }
    return p;
}

template <class F> double secondsPerCall(F f, int calls)
{
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < calls; ++i)
        benchmark::DoNotOptimize(f());
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / calls;
}

// The ellipse of n vertices with its island, as material and as the tool centre's region.
struct EllipseWithIsland {
    std::vector<geo_point> outer, island;
    cam_region* material;
    geo_list* centres = geo_list_new();

    explicit EllipseWithIsland(int n)
        : outer(EllipsePoints(0, kSemiMajor, kSemiMinor, n, false)),
          island(EllipsePoints(kIslandX, kIslandRadius, kIslandRadius, kIslandVertices, true))
    {
        geo_list* contours = geo_list_new();
        geo_list_append(contours, polygon(outer));
        geo_list_append(contours, polygon(island));
        material = cam_region_new(contours);
        cam_region_offset(material, -kToolRadius, centres);
    }
    ~EllipseWithIsland()
    {
        geo_list_delete_with(centres, cam_region_free);
        cam_region_free(material);
    }
};

void counters(benchmark::State& state, const Pocket& pocket)
{
    state.counters["moves"] = static_cast<double>(pocket.moves);
    state.counters["contour_moves"] = static_cast<double>(pocket.contours);
    state.counters["edges"] = static_cast<double>(pocket.edges);
    state.counters["retracts"] = static_cast<double>(pocket.retracts);
}

void BM_PocketEllipseWithIsland(benchmark::State& state)
{
    const double before = geo_get_tolerance();
    geo_set_tolerance(1e-6);
    {
        const EllipseWithIsland region(static_cast<int>(state.range(0)));
        const ClipperLib::Paths paths = {clipper_pocket::ToPath(region.outer), clipper_pocket::ToPath(region.island)};
        Pocket pocket;
        for (auto _ : state)
            benchmark::DoNotOptimize(pocket = ours(region.centres));
        const double oursT = secondsPerCall([&] { return ours(region.centres).moves; }, 1);
        const double theirsT = secondsPerCall([&] { return clipper(paths).edges; }, 3);
        const Pocket reference = clipper(paths);
        counters(state, pocket);
        state.counters["clipper_loops"] = static_cast<double>(reference.contours);
        state.counters["clipper_vertices"] = static_cast<double>(reference.edges);
        state.counters["time_vs_clipper"] = oursT / theirsT;
    }
    geo_set_tolerance(before);
}

// POCKET of a material region given by its outline and one island, with its time over Clipper's.
void pocketBesideClipper(benchmark::State& state, const std::vector<geo_point>& outer,
                         const std::vector<geo_point>& island, double toolRadius, double stepover)
{
    const double before = geo_get_tolerance();
    geo_set_tolerance(1e-6);
    {
        geo_list* contours = geo_list_new();
        geo_list_append(contours, polygon(outer));
        geo_list_append(contours, polygon(island));
        cam_region* material = cam_region_new(contours);
        geo_list* centres = geo_list_new();
        cam_region_offset(material, -toolRadius, centres);
        cam_pocket_params* params = cam_pocket_params_new();
        cam_pocket_params_set_offset(params, toolRadius);
        cam_pocket_params_set_stepover(params, stepover);
        auto run = [&] {
            cam_move_list* moves = cam_moves_new();
            const int rc = cam_pocket_run(centres, params, moves);
            const long count = geo_list_count(moves->moves);
            cam_moves_free(moves);
            return rc == CAM_OK ? count : -1;
        };
        long moves = 0;
        for (auto _ : state)
            benchmark::DoNotOptimize(moves = run());
        const ClipperLib::Paths paths = {clipper_pocket::ToPath(outer), clipper_pocket::ToPath(island)};
        const double oursT = secondsPerCall(run, 1);
        const double theirsT = secondsPerCall([&] { return clipper_pocket::Loops(paths, toolRadius, stepover).size(); }, 1);
        state.counters["moves"] = static_cast<double>(moves);
        state.counters["island_vertices"] = static_cast<double>(island.size());
        state.counters["clipper_ms"] = theirsT * 1e3;
        state.counters["time_vs_clipper"] = oursT / theirsT;
        cam_pocket_params_free(params);
        geo_list_delete_with(centres, cam_region_free);
        cam_region_free(material);
    }
    geo_set_tolerance(before);
}

constexpr double kSquareHalf = 36, kPolygonIslandRadius = 31;
constexpr double kSquareToolRadius = 0.5, kSquareStepover = 0.6;

std::vector<geo_point> squarePoints()
{
    return {{-kSquareHalf, -kSquareHalf}, {kSquareHalf, -kSquareHalf}, {kSquareHalf, kSquareHalf}, {-kSquareHalf, kSquareHalf}};
}

void BM_PocketSquareWithPolygonIsland(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    pocketBesideClipper(state, squarePoints(),
                        EllipsePoints(0, kPolygonIslandRadius, kPolygonIslandRadius, n, true), kSquareToolRadius,
                        kSquareStepover);
}

void BM_PocketEllipseWithLargeIsland(benchmark::State& state)
{
    pocketBesideClipper(state, EllipsePoints(0, kSemiMajor, kSemiMinor, static_cast<int>(state.range(0)), false),
                        EllipsePoints(kIslandX, kIslandRadius, kIslandRadius, static_cast<int>(state.range(1)), true),
                        kToolRadius, kStepover);
}

// A gear of the given teeth about the origin, clockwise: each tooth a flank up, a flat top, a
// flank down and a flat root, on Clipper's grid.
std::vector<geo_point> gearPoints(int teeth, double root, double tip)
{
    std::vector<geo_point> pts;
    const double pitch = 2 * std::acos(-1.0) / teeth;
    const double at[] = {0, 0.2, 0.5, 0.7};
    const double radius[] = {root, tip, tip, root};
    for (int i = teeth - 1; i >= 0; --i)
        for (int k = 3; k >= 0; --k) {
            const double t = (i + at[k]) * pitch;
            pts.push_back({std::round(radius[k] * std::cos(t) * clipper_pocket::kScale) / clipper_pocket::kScale,
                           std::round(radius[k] * std::sin(t) * clipper_pocket::kScale) / clipper_pocket::kScale});
        }
    return pts;
}

void BM_PocketSquareWithGearIsland(benchmark::State& state)
{
    constexpr double kGearRoot = 28, kGearTip = 31;
    pocketBesideClipper(state, squarePoints(), gearPoints(static_cast<int>(state.range(0)), kGearRoot, kGearTip),
                        kSquareToolRadius, kSquareStepover);
}

void BM_RasterEllipseWithIsland(benchmark::State& state)
{
    const double before = geo_get_tolerance();
    geo_set_tolerance(1e-6);
    {
        const EllipseWithIsland region(static_cast<int>(state.range(0)));
        Pocket pocket;
        for (auto _ : state)
            benchmark::DoNotOptimize(pocket = ours(region.centres, cam_raster_run));
        counters(state, pocket);
    }
    geo_set_tolerance(before);
}

// A star of the given points about the origin, its tips and notches on two circles.
std::vector<geo_point> starPoints(int points, double outer, double inner)
{
    std::vector<geo_point> pts;
    const double step = std::acos(-1.0) / points;
    for (int i = 0; i < 2 * points; ++i) {
        const double r = i % 2 ? inner : outer;
        pts.push_back({r * std::cos(i * step), r * std::sin(i * step)});
    }
    return pts;
}

// CONTOUR PASSES of the regions with the large tool's radius and the small tool's offset and
// stepover, with its counters.
void contourPasses(benchmark::State& state, geo_list* regions, double largeRadius, double passOffset,
                   double passStepover)
{
    cam_pocket_params* params = cam_pocket_params_new();
    cam_pocket_params_set_offset(params, largeRadius);
    params->pass_offset = passOffset;
    params->pass_stepover = passStepover;
    params->emit_passes = 1;
    long areas = 0, moves = 0, contourMoves = 0;
    for (auto _ : state) {
        geo_list* rest = geo_list_new();
        cam_move_list* list = cam_moves_new();
        benchmark::DoNotOptimize(cam_contour_passes_run(regions, params, rest, list));
        areas = geo_list_count(rest);
        moves = geo_list_count(list->moves);
        contourMoves = 0;
        for (geo_list_node* n = geo_list_first(list->moves); n; n = geo_node_next(n))
            contourMoves += static_cast<const cam_move*>(geo_node_data(n))->type == CAM_MOVE_CONTOUR;
        cam_moves_free(list);
        geo_list_delete_with(rest, cam_region_free);
    }
    state.counters["rest_areas"] = static_cast<double>(areas);
    state.counters["moves"] = static_cast<double>(moves);
    state.counters["contour_moves"] = static_cast<double>(contourMoves);
    cam_pocket_params_free(params);
}

void BM_ContourPassesStar(benchmark::State& state)
{
    constexpr double kOuter = 60, kInner = 45, kLargeRadius = 3, kPassOffset = 0.75, kPassStepover = 0.6;
    const double before = geo_get_tolerance();
    geo_set_tolerance(1e-6);
    geo_list* contours = geo_list_new();
    geo_list_append(contours, polygon(starPoints(static_cast<int>(state.range(0)), kOuter, kInner)));
    geo_list* regions = geo_list_new();
    geo_list_append(regions, cam_region_new(contours));
    contourPasses(state, regions, kLargeRadius, kPassOffset, kPassStepover);
    geo_list_delete_with(regions, cam_region_free);
    geo_set_tolerance(before);
}

// The pocket's ellipse with its island: the large tool reaches everywhere a smaller one would,
// so the time is that of finding no rest area along the whole outline.
void BM_ContourPassesEllipseWithIsland(benchmark::State& state)
{
    constexpr double kPassOffset = 0.3, kPassStepover = 0.3;
    const double before = geo_get_tolerance();
    geo_set_tolerance(1e-6);
    {
        EllipseWithIsland region(static_cast<int>(state.range(0)));
        geo_list* regions = geo_list_new();
        geo_list_append(regions, region.material);
        contourPasses(state, regions, kToolRadius, kPassOffset, kPassStepover);
        geo_list_delete(regions);
    }
    geo_set_tolerance(before);
}

} // namespace

BENCHMARK(BM_ContourPassesStar)->Arg(12)->Arg(48)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ContourPassesEllipseWithIsland)->Arg(9000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PocketEllipseWithIsland)->Arg(200)->Arg(2000)->Arg(4000)->Arg(8000)->Arg(9000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PocketSquareWithPolygonIsland)->Arg(60)->Arg(120)->Arg(240)->Arg(480)->Arg(960)->Arg(1920)->Arg(3840)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PocketEllipseWithLargeIsland)->Args({2000, 1024})->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PocketSquareWithGearIsland)->Arg(120)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_RasterEllipseWithIsland)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond);
