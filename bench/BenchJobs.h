#pragma once
// The jobs the shell's benchmarks work on: the job settings, a tool, then a mix of cuts,
// pockets, holes, tool strategies and user code up to the given number of operations (about
// 84 bytes of job file an operation).
#include <iterator>
#include <string>
#include <vector>

namespace BenchJobs {

inline std::vector<std::string> JobLines(int operations)
{
    static const char* const kinds[] = {
        "5|1|CIRCLE|1.0000|2.0000|4.0000|0|0|0.0000|-0.5000|0.1000|0|50.0000",
        "6|1|RECTANGLE|0.0000|0.0000|3.0000|2.0000|0.2500|0|2|1|0.0000|-0.5000|0.1000|15.0000|50.0000",
        "7|1|CIRCLEPOCKET|0.0000|0.0000|6.0000|0|0.0000|-0.3000|0.1000|45.0000",
        "12|1|HOLECIRCLE|0.0000|0.0000|12|4.0000|15.0000|-0.5000|0.1000|1|0.2500|0.0000",
        "20|1|TOOLSTRATEGY|300.0000|0.0020|4000.0000|20.0000|4.0000|0|1|5.0000",
        "19|1|UserGCode|G04 P0.5`M00",
    };
    std::vector<std::string> lines{
        "1|1|Job|part.tap|Aluminum|1|250.0000|300.0000|800.0000|1000.0000|G40|0| As Entered|1|1.0000|0.1000|t.wtl|"
        "24000.0000|100.0000|50.0000",
        "2|1|TOOL|0|3|0.2500|0.2500|0|4|2|200.0000|0.0010|3000.0000|10.0000|5.0000|1|0|3.0000|1/4 END MILL|0|0|"
        "0.0000|0.0000|0.0000|0.0000|0.0000",
    };
    for (int i = 2; i < operations; ++i) lines.push_back(kinds[i % std::size(kinds)]);
    return lines;
}

}  // namespace BenchJobs
