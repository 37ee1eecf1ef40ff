// Pocketing an ellipse of 2,000 to 8,000 line elements (100 by 60) with a round island through the
// path builder into the G-code writer, beside the same pocket built from Clipper's concentric
// offsets and written as G1 lines, measured in the same run. Counters: processor time and
// G-code lines of each, and our time over Clipper's.
#include "bench/ClipperPocket.h"
#include "operations/paths/PocketPathBuilder.h"
#include "operations/writer/GCodeWriter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <string>
#include <vector>

namespace {

constexpr double U = UnknownValue;
constexpr double kSemiMajor = 100, kSemiMinor = 60;
constexpr double kIslandX = 30, kIslandRadius = 12;
constexpr int kIslandVertices = 64; // Clipper's island: it takes no arcs
constexpr double kToolDiameter = 3, kStepover = 2.5;
constexpr double kCutDepth = -1, kStartHeight = 1, kRapid = 5;

JobSetup Job()
{
    JobSetup job;
    job.Rapid = kRapid;
    job.Clear = kStartHeight;
    return job;
}

ToolRecord Tool()
{
    ToolRecord tool;
    tool.ToolDia = kToolDiameter;
    tool.Feed = 500;
    tool.Plunge = 100;
    return tool;
}

long Lines(const std::string& gcode)
{
    return static_cast<long>(std::count(gcode.begin(), gcode.end(), '\n'));
}

// The boundary as line elements, the island as two half circles, the rings pocket written;
// -1 when no pocket was written.
long Ours(const std::vector<geo_point>& outer, std::string& gcode)
{
    GCodeWriter writer(gcode);
    PocketPathBuilder builder(writer, Job(), Tool());
    for (size_t i = 0; i < outer.size(); ++i)
        builder.AddLine(outer[i], outer[(i + 1) % outer.size()]);
    const geo_point centre{kIslandX, 0}, right{kIslandX + kIslandRadius, 0}, left{kIslandX - kIslandRadius, 0};
    builder.AddArcCentre(right, left, centre, -1);
    builder.AddArcCentre(left, right, centre, -1);
    builder.Build(kStepover / kToolDiameter * 100, 0, true, kPocketRings);
    if (!builder.EmitMoves(kPocketRings, kCutDepth, kStartHeight) || writer.Stopped())
        return -1;
    writer.LinearMove(0, U, U, kRapid);
    return Lines(gcode);
}

// Each loop: up, over, down, plunged, and round as G1 lines back to its start.
long Clipper(const ClipperLib::Paths& material, std::string& gcode)
{
    GCodeWriter writer(gcode);
    const ToolRecord tool = Tool();
    const double unit = 1 / clipper_pocket::kScale;
    for (const ClipperLib::Path& loop : clipper_pocket::Loops(material, kToolDiameter / 2, kStepover)) {
        const double x0 = loop[0].X * unit, y0 = loop[0].Y * unit;
        writer.LinearMove(0, U, U, kRapid);
        writer.LinearMove(0, x0, y0, kRapid);
        writer.LinearMove(0, U, U, kStartHeight);
        writer.SetFeed(tool.Plunge);
        writer.LinearMove(1, U, U, kCutDepth);
        writer.SetFeed(tool.Feed);
        for (size_t i = 1; i < loop.size(); ++i)
            writer.LinearMove(1, loop[i].X * unit, loop[i].Y * unit, kCutDepth);
        writer.LinearMove(1, x0, y0, kCutDepth);
    }
    writer.LinearMove(0, U, U, kRapid);
    return Lines(gcode);
}

template <class F> double ProcessorSeconds(F f)
{
    const std::clock_t start = std::clock();
    f();
    return static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
}

void BM_PocketThroughWriter(benchmark::State& state)
{
    const auto vertices = static_cast<int>(state.range(0));
    const std::vector<geo_point> outer = clipper_pocket::EllipsePoints(0, kSemiMajor, kSemiMinor, vertices, false);
    const std::vector<geo_point> island =
        clipper_pocket::EllipsePoints(kIslandX, kIslandRadius, kIslandRadius, kIslandVertices, true);
    const ClipperLib::Paths material = {clipper_pocket::ToPath(outer), clipper_pocket::ToPath(island)};
    std::string ourGCode, clipperGCode;
    long ourLines = 0, clipperLines = 0;
    double ourSeconds = 0, clipperSeconds = 0;
    for (auto _ : state) {
        ourSeconds = ProcessorSeconds([&] { ourLines = Ours(outer, ourGCode); });
        clipperSeconds = ProcessorSeconds([&] { clipperLines = Clipper(material, clipperGCode); });
        benchmark::DoNotOptimize(ourGCode.data());
        benchmark::DoNotOptimize(clipperGCode.data());
    }
    if (ourLines < 0)
        state.SkipWithError("the path builder made no pocket");
    state.counters["cpu_ms"] = ourSeconds * 1e3;
    state.counters["gcode_lines"] = static_cast<double>(ourLines);
    state.counters["clipper_cpu_ms"] = clipperSeconds * 1e3;
    state.counters["clipper_gcode_lines"] = static_cast<double>(clipperLines);
    state.counters["time_vs_clipper"] = ourSeconds / clipperSeconds;
}

} // namespace

BENCHMARK(BM_PocketThroughWriter)->Arg(2000)->Arg(4000)->Arg(8000)->Unit(benchmark::kMillisecond)->Iterations(1);
