// The first tvCntlInit of a fresh process (a cold start: nothing of the core has run in it yet),
// timed inside a new process of FirstInit.cpp for every iteration. The time reported is that
// call's wall time; the counter cpu_ms is its processor time over all the child's threads.
#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

extern char** environ;

namespace {

// The child's two figures, "cpu wall" in microseconds; false when it failed.
bool RunFirstInit(const std::string& base, double& cpu, double& wall)
{
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    const std::string program = CORE_FIRST_INIT;
    char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(base.c_str()), nullptr};
    pid_t child = 0;
    const int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[1]);
    if (spawned != 0) {
        ::close(pipeEnds[0]);
        return false;
    }
    FILE* out = ::fdopen(pipeEnds[0], "r");
    const bool read = out && std::fscanf(out, "%lf %lf", &cpu, &wall) == 2;
    if (out) std::fclose(out);
    int status = 0;
    ::waitpid(child, &status, 0);
    return read && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void FirstInitOfAFreshProcess(benchmark::State& state)
{
    std::string folder = (std::filesystem::temp_directory_path() / "devizev-bench-XXXXXX").string();
    if (!::mkdtemp(folder.data())) {
        state.SkipWithError("no temporary folder");
        return;
    }
    // The child's profile and user data stay inside the folder.
    ::setenv("HOME", folder.c_str(), 1);
    const std::string base = folder + "/Qls";
    double cpuTotal = 0.0;
    for (auto _ : state) {
        double cpu = 0.0, wall = 0.0;
        if (!RunFirstInit(base, cpu, wall)) {
            state.SkipWithError("core_first_init failed");
            break;
        }
        state.SetIterationTime(wall / 1e6);
        cpuTotal += cpu;
    }
    state.counters["cpu_ms"] = benchmark::Counter(cpuTotal / 1e3, benchmark::Counter::kAvgIterations);
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}
BENCHMARK(FirstInitOfAFreshProcess)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
