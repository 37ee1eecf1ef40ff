// Edge-edge intersection of 1,000 random lines and arcs against each other: every pair once,
// with the polyline build's tolerance. The base figure for contour offsetting.
#include "geometry/kernel/EdgeIntersection.h"
#include "geometry/kernel/Memory.h"
#include "geometry/kernel/Tolerance.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

constexpr int edgeCount = 1000;

// Lines and arcs (half of each) of up to 20 units in a field of 100 by 100, so that a good
// share of the pairs have meeting boxes.
std::vector<geo_edge*> RandomEdges()
{
    std::mt19937 random(20261213);
    std::uniform_real_distribution<double> coordinate(0, 100), length(0.5, 20), angle(0, GEO_TWO_PI), radius(0.5, 10);
    std::vector<geo_edge*> edges;
    while (static_cast<int>(edges.size()) < edgeCount) {
        const geo_point start = {coordinate(random), coordinate(random)};
        geo_edge* edge = nullptr;
        if (edges.size() % 2 == 0) {
            const double a = angle(random), l = length(random);
            const geo_point end = {start.x + l * std::cos(a), start.y + l * std::sin(a)};
            edge = geo_edge_new_line(&start, &end);
        } else {
            const double r = radius(random), a0 = angle(random), a1 = angle(random);
            const geo_point s = {start.x + r * std::cos(a0), start.y + r * std::sin(a0)};
            const geo_point e = {start.x + r * std::cos(a1), start.y + r * std::sin(a1)};
            edge = geo_edge_new_arc_center(&start, &s, &e, random() % 2 ? 1 : -1);
        }
        if (edge)
            edges.push_back(edge);
    }
    return edges;
}

void BM_EdgeIntersectAllPairs(benchmark::State& state)
{
    const double saved = geo_get_tolerance();
    geo_set_tolerance(1e-6);
    std::vector<geo_edge*> edges = RandomEdges();
    geo_list* hits = geo_list_new();
    long found = 0;
    for (auto _ : state) {
        found = 0;
        for (int i = 0; i < edgeCount; ++i) {
            for (int j = i + 1; j < edgeCount; ++j) {
                found += geo_edge_intersect(edges[i], edges[j], hits);
                geo_list_for_each(hits, geo_free_data);
                geo_list_clear(hits);
            }
        }
        benchmark::DoNotOptimize(found);
    }
    const double pairs = edgeCount * (edgeCount - 1) / 2.0;
    state.counters["hits"] = static_cast<double>(found);
    state.counters["pairs/s"] = benchmark::Counter(pairs, benchmark::Counter::kIsIterationInvariantRate);
    geo_list_delete(hits);
    for (geo_edge* e : edges)
        geo_edge_free(e);
    geo_set_tolerance(saved);
}
BENCHMARK(BM_EdgeIntersectAllPairs)->Unit(benchmark::kMillisecond);

} // namespace
