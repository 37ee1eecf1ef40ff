#pragma once
// rs274 -g, the reference interpreter of the differential tests, timed on a program file for
// the benchmarks that set our side beside it.
#include "tests/core/interp/Rs274Reference.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

namespace BenchRs274 {

// The path of rs274; empty, with the benchmark's label saying so, when it is not installed.
inline std::string Find(benchmark::State& bench)
{
    std::string rs274 = Rs274Reference::FindRs274();
    if (rs274.empty()) bench.SetLabel("rs274 (linuxcnc-uspace) is not installed: no ratio");
    return rs274;
}

// Adds the processor seconds rs274 took on the program (its output written into the folder)
// to `total`; nothing without rs274. False, the benchmark ending with the error, when it failed.
inline bool AddSeconds(benchmark::State& bench, const std::string& rs274, const std::filesystem::path& folder,
                       const std::string& programFile, double& total)
{
    if (rs274.empty()) return true;
    double seconds = 0;
    const int status = Rs274Reference::Interpret(rs274, folder, programFile, (folder / "canon.txt").string(),
                                                 (folder / "messages.txt").string(), &seconds);
    if (status != 0) {
        bench.SkipWithError("rs274 failed on the program");
        return false;
    }
    total += seconds;
    return true;
}

}  // namespace BenchRs274
