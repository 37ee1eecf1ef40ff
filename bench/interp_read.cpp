// Lines per second through the interpreter's reader: normalising, parsing the words and
// evaluating their expressions and parameter references, on a generated 200,000-line program.
#include "common/Numbers.h"
// The minimal dialect of the interpreter tests fills the slots the base leaves to dialects.
#include "tests/core/interp/TestInterpreter.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> GenerateProgram(int count)
{
    std::vector<std::string> lines;
    lines.reserve(count);
    for (int i = 0; i < count; ++i) {
        const std::string n = Numbers::Int(i);
        switch (i % 4) {
        case 0: lines.push_back("N" + n + " G1 X" + Numbers::Fixed(i * 0.001, 4) + " Y-12.5 F#2 (pass " + n + ")"); break;
        case 1: lines.push_back("G2 X[#1 + " + n + " * 0.5] Y[sqrt[#3] - 1] I0.5 J-0.25"); break;
        case 2: lines.push_back("#1=[#1 + 1] #4=[sin[#1] * cos[30] + #_pi]"); break;
        default: lines.push_back("g0 z[#5 / 2 ** 2 mod 7] a#[1 + 2] ; rapid"); break;
        }
    }
    return lines;
}

void BM_ReadParseEvaluate(benchmark::State& bench)
{
    const auto program = GenerateProgram(200000);
    InterpreterRig rig;
    rig.P(1) = 0;
    rig.P(2) = 100;
    rig.P(3) = 16;
    rig.P(5) = 3;
    for (auto _ : bench) {
        for (const auto& line : program) {
            const int status = rig.interp.rs274ngc_read(line.c_str());
            if (status != 0) bench.SkipWithError("a line of the program was not read");
            benchmark::DoNotOptimize(rig.state.block);
        }
    }
    bench.SetItemsProcessed(bench.iterations() * int64_t(program.size()));
}
BENCHMARK(BM_ReadParseEvaluate)->Unit(benchmark::kMillisecond);

}  // namespace
