// The crossings of the raw offsets of an ellipse polygon of 200 and 2,000 vertices with
// themselves, found as the untangling finds them (cam_contours_make_vertices over the raw offset
// contours, which sweeps their uses' boxes) and cleared again: outward (no crossings) and
// inward past the radius of the tight ends (where the offset crosses itself). Counters: the
// uses of the raw offset and the crossings found (pairs of partner vertices).
#include "geometry/cam/model/Contour.h"
#include "geometry/cam/model/Intersections.h"
#include "geometry/cam/offset/RawOffset.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

constexpr double kSemiMajor = 100, kSemiMinor = 60;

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

// The raw offset contours by |d| to the side of d (the contour reversed for the left), as the
// offset makes them.
geo_list* rawOffset(cam_contour* contour, double d)
{
    if (d < 0)
        cam_contour_reverse(contour);
    geo_list* uses = cam_contour_offset_copy(contour, std::fabs(d), nullptr, nullptr);
    return uses ? cam_contour_offset_cut(contour, uses, std::fabs(d), nullptr, nullptr, nullptr) : nullptr;
}

void run(benchmark::State& state, double distance)
{
    cam_contour* source = ellipseContour(static_cast<int>(state.range(0)));
    geo_list* raw = rawOffset(source, distance);
    long vertices = 0, uses = 0;
    for (auto _ : state) {
        cam_contours_make_vertices(raw, true, true);
        vertices = 0;
        for (geo_list_node* n = geo_list_first(raw); n; n = geo_node_next(n)) {
            auto* c = static_cast<cam_contour*>(geo_node_data(n));
            vertices += geo_list_count(c->vertices);
            cam_contour_clear_vertices(c);
        }
        benchmark::DoNotOptimize(vertices);
    }
    for (geo_list_node* n = geo_list_first(raw); n; n = geo_node_next(n))
        uses += geo_list_count(static_cast<cam_contour*>(geo_node_data(n))->uses);
    state.counters["crossings"] = static_cast<double>(vertices / 2);
    state.counters["uses"] = static_cast<double>(uses);
    geo_list_delete_with(raw, cam_contour_free);
    cam_contour_free(source);
}

void BM_CrossingsOfOutwardRawOffset(benchmark::State& state) { run(state, 5); }
void BM_CrossingsOfInwardRawOffset(benchmark::State& state) { run(state, -45); }

} // namespace

BENCHMARK(BM_CrossingsOfOutwardRawOffset)->Arg(200)->Arg(2000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CrossingsOfInwardRawOffset)->Arg(200)->Arg(2000)->Unit(benchmark::kMicrosecond);
