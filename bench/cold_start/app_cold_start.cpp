// The program's first start in a fresh home, as a whole process: from starting the program
// to its preview's first frame on the screen. Each iteration starts the real program in a new
// home (so the first-run copies are timed too) with FirstFrameProbe preloaded, which reports
// the first buffer swap and ends the program. Needs a display (xvfb-run).
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

extern char** environ;

namespace {

constexpr int kProbeFd = 3;
constexpr int kMostWaitMs = 20000;  // a program that never draws fails the iteration

// The environment of the child: this one's, with a fresh home and the probe.
std::vector<std::string> ChildEnvironment(const std::string& home)
{
    const std::string replaced[] = {"HOME=", "XDG_CONFIG_HOME=", "XDG_DATA_HOME=", "LD_PRELOAD="};
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        if (std::none_of(std::begin(replaced), std::end(replaced),
                         [&](const std::string& name) { return entry.rfind(name, 0) == 0; }))
            env.push_back(entry);
    }
    env.push_back("HOME=" + home);
    env.push_back("XDG_CONFIG_HOME=" + home + "/.config");
    env.push_back("XDG_DATA_HOME=" + home + "/.local/share");
    env.push_back(std::string("LD_PRELOAD=") + FIRST_FRAME_PROBE);
    env.push_back("DEVIZEV_FIRST_FRAME_FD=" + std::to_string(kProbeFd));
    return env;
}

// Seconds from starting the program to its first frame; negative when it failed.
double StartToFirstFrame(const std::string& home)
{
    int ends[2];
    if (::pipe(ends) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The reading end goes first: it may hold the number the probe's descriptor takes.
    posix_spawn_file_actions_addclose(&actions, ends[0]);
    posix_spawn_file_actions_adddup2(&actions, ends[1], kProbeFd);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> env = ChildEnvironment(home);
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string program = DEVIZEV_PROGRAM;
    char* argv[] = {program.data(), nullptr};

    const auto start = std::chrono::steady_clock::now();
    pid_t child = 0;
    const int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(ends[1]);
    if (spawned != 0) {
        ::close(ends[0]);
        return -1;
    }
    pollfd drawn{ends[0], POLLIN, 0};
    char byte = 0;
    const bool reported = ::poll(&drawn, 1, kMostWaitMs) == 1 && ::read(ends[0], &byte, 1) == 1;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ::close(ends[0]);
    if (!reported) ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    return reported ? seconds : -1;
}

void FirstStartToFirstFrame(benchmark::State& state)
{
    for (auto _ : state) {
        char folder[] = "/tmp/devizev-bench-XXXXXX";
        if (!::mkdtemp(folder)) {
            state.SkipWithError("no temporary home");
            break;
        }
        const double seconds = StartToFirstFrame(folder);
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
        if (seconds < 0) {
            state.SkipWithError("the program drew no frame (is a display available?)");
            break;
        }
        state.SetIterationTime(seconds);
    }
}
BENCHMARK(FirstStartToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
