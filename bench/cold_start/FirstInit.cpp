// core_first_init PROFILE_BASE: the first tvCntlInit of a fresh process, as a windowless caller
// makes it. Prints the processor time (all the process's threads) and the wall time of that
// call in microseconds, "cpu wall", then cleans up. Exit status 0 on success.
#include "core/tvApi.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace {

double ProcessMicroseconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e6 + double(now.tv_nsec) / 1e3;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) return 2;
    const double cpuBefore = ProcessMicroseconds();
    const auto wallBefore = std::chrono::steady_clock::now();
    const int instance = tvCntlInit(argv[1], 0);
    const double wall = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - wallBefore).count();
    const double cpu = ProcessMicroseconds() - cpuBefore;
    if (instance != 0) return 3;
    std::printf("%.1f %.1f\n", cpu, wall);
    return tvCntlCleanup(0) == 0 ? 0 : 4;
}
