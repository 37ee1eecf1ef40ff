// Generating the program of a job: every operation of the list writes its G-code.
#include "operations/records/Operation.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

// A job read from job-file lines; each later operation class adds its lines here.
std::vector<std::unique_ptr<Operation>> MakeJob(int copies)
{
    // One record per operation, 21 in all. Neighbouring literals without a comma between them join
    // into one record, as in the Job, HOLELIST and TOOL entries, so a misplaced comma would split
    // a record in two. The Job record has to stay first, because the benchmarks read their
    // settings from the front of the list.
    const char* lines[] = {
        "1|1|Job|part.tap|Aluminum|1|250.0000|300.0000|800.0000|1000.0000|G40|0| As Entered|1|1.0000|0.1000|t.wtl|"
        "24000.0000|100.0000|50.0000",
        "3|1|KEYWAYSLOT|0.0000|0.0000|2.0000|30.0000|0.6000|0.0100|0.0000|-0.5000|0.1000",
        "4|1|ARCSLOT|0.0000|0.0000|2.0000|0.6000|0.0000|120.0000|0.0000|-0.5000|0.1000",
        "16|1|LINK|0.0000|0.0000|3.0000|1.0000|1.0000|0.7500|1|0.0000|-0.5000|0.1000",
        "10|1|GEAR|0.0000|2.0000|3.0000|24|0|0.1000|0.0200",
        "17|1|SPLINE|0.0000|2.0000|0.3750|6|0.0000|-0.2000|0.0500",
        "12|1|HOLECIRCLE|0.0000|0.0000|12|4.0000|15.0000|-0.5000|0.1000|1|0.2500|0.0000",
        "13|1|HOLELIST|-0.5000|0.1000|3|0.2500|1|1.0000|1.0000|0|0.0000|0.0000|1|2.0000|-1.0000|0|0.0000|0.0000|"
        "0|0.0000|0.0000|0|0.0000|0.0000|0|0.0000|0.0000|0|0.0000|0.0000|0|0.0000|0.0000|0|0.0000|0.0000|"
        "0|0.0000|0.0000|0|0.0000|0.0000|0|0.0000|0.0000|0|0.0000|0.0000|0|0.0000|0.0000|0|0.0000|0.0000|"
        "0|0.0000|0.0000|0|0.0000|0.0000|0|0.0000|0.0000|1|-3.0000|0.5000|0.0000",
        "14|1|HOLELINE|0.0000|0.0000|8|0.5000|0.5236|-0.5000|0.1000|2|0.2500|0.0000",
        "15|1|HOLERCTANGLE|0.0000|0.0000|4.0000|3.0000|6|5|2|1|-0.5000|0.1000|0|0.2500|0.0000|15.0000",
        "2|1|TOOL|0|3|0.2500|0.2500|0|4|2|200.0000|0.0010|3000.0000|10.0000|5.0000|1|0|3.0000|1/4 END MILL|0|0|"
        "0.0000|0.0000|0.0000|0.0000|0.0000",
        "20|1|TOOLSTRATEGY|300.0000|0.0020|4000.0000|20.0000|4.0000|0|1|5.0000",
        "5|1|CIRCLE|1.0000|2.0000|4.0000|0|0|0.0000|-0.5000|0.1000|0|50.0000",
        "5|1|CIRCLE|1.0000|2.0000|4.0000|1|3|0.0000|-0.5000|0.1000|0|40.0000",
        "19|1|UserGCode|G04 P0.5`(probe here)`M00",
        "7|1|CIRCLEPOCKET|0.0000|0.0000|6.0000|0|0.0000|-0.3000|0.1000|45.0000",
        "6|1|RECTANGLE|0.0000|0.0000|3.0000|2.0000|0.2500|0|2|1|0.0000|-0.5000|0.1000|15.0000|50.0000",
        "8|1|RECTPOCKET|0.0000|0.0000|3.0000|2.0000|2|0.0000|-0.5000|0.1000|40.0000|0.2500|15.0000|0",
        "18|1|SURFACE|4.0000|3.0000|0.0000|0.0000|3|0.0000|-0.1000|0.0500|50.0000|10.0000",
        "21|1|POLYGON|0.0000|0.0000|3.0000|0|6|0.0000|0|3|0.0000|-0.3000|0.1000|0|40.0000",
        "11|1|THREAD|0.0000|0.0000|10.0000|1.5000|0.0000|-12.0000|0|0|0",
    };
    std::vector<std::unique_ptr<Operation>> job;
    // Whole copies follow one another in order, so from the second copy on, the operations ahead
    // of the TOOL record run with the tool left by the copy before.
    for (int i = 0; i < copies; ++i)
        for (const char* l : lines) job.push_back(CreateOperationFromJobLine(l));
    return job;
}

// The tool current before the job's first tool change.
ToolRecord FirstTool()
{
    ToolRecord tool;
    tool.ToolDia = 0.25;
    tool.Feed = 20;
    tool.Plunge = 5;
    tool.RampAngle = 10;
    return tool;
}

// Times G-code generation alone: the job is built once before the loop, and each iteration
// generates the same operation objects again.
void BM_GenerateJob(benchmark::State& state)
{
    auto job = MakeJob(static_cast<int>(state.range(0)));
    // The cast holds only because the front operation comes from the Job record. The settings are
    // a copy, and the Job records of later copies do not replace them.
    JobSetup settings = *static_cast<JobSetup*>(job.front()->GetData());
    // Declared outside the loop, so it carries over between iterations: only the first eleven
    // operations of the first iteration, up to and including TOOL, are generated with this one.
    ToolRecord tool = FirstTool();
    for (auto _ : state) {
        size_t bytes = 0;
        for (auto& op : job) {
            op->GenerateGCode(settings, tool);
            // Taken after generating, so the TOOL operation itself still sees the previous tool
            // and the operations after it see the new one.
            if (op->Type() == 2) tool = *static_cast<ToolRecord*>(op->GetData());  // as regeneration does
            bytes += op->GetGcodeText().size();
        }
        benchmark::DoNotOptimize(bytes);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(job.size()));
}
// 100 copies make 2,100 operations and 1,000 make 21,000, which shows how the time grows with the
// job.
BENCHMARK(BM_GenerateJob)->Arg(100)->Arg(1000);

// Validating the same job: every operation's checks, the four-decimals check and its trial run,
// which generates the operation without keeping its text.
void BM_ValidateJob(benchmark::State& state)
{
    auto job = MakeJob(static_cast<int>(state.range(0)));
    const JobSetup settings = *static_cast<JobSetup*>(job.front()->GetData());
    // Stays the same for the whole list: unlike generation, this loop does not take up the TOOL
    // records.
    const ToolRecord tool = FirstTool();
    for (auto _ : state) {
        size_t refused = 0;
        // A non-empty result counts as one refusal.
        for (auto& op : job) refused += !op->Validate(settings, &tool).empty();
        benchmark::DoNotOptimize(refused);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(job.size()));
}
BENCHMARK(BM_ValidateJob)->Arg(100);

// The writer's hot path: rotated feed moves and arcs, as a rotated pocket writes them.
void BM_WriterRotatedMoves(benchmark::State& state)
{
    std::string out;
    GCodeWriter w(out);
    for (auto _ : state) {
        // Reset comes before the rotation and feed are set, so every iteration starts from the
        // same values.
        w.Reset();
        w.rotCentreX = 1;
        w.rotCentreY = 2;
        w.rotAngle = 30;
        w.SetFeed(20);
        for (int i = 0; i < 10000; ++i) {
            const double a = i * 0.01;
            w.LinearMove(1, std::cos(a) * 3, std::sin(a) * 3, -0.1);
            // A half circle of radius 0.25 from the point just reached: for i = 0 it runs from (3,
            // 0) to (3.5, 0) about (3.25, 0), before rotation.
            w.ArcMove(2, std::cos(a) * 3 + 0.5, std::sin(a) * 3, -0.1, 0.25, 0);
        }
        benchmark::DoNotOptimize(out.data());
    }
    // 10,000 passes of one line and one arc each.
    state.SetItemsProcessed(state.iterations() * 20000);
}
BENCHMARK(BM_WriterRotatedMoves);

}  // namespace
