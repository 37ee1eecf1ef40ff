// display_file_peer PROFILE_BASE PROGRAM: previews PROGRAM on instance 0 of the profile and
// prints the number of records it generated; ends without cleaning up, as a peer that is still
// running (or crashed) leaves its files. Exit status 0 on success.
#include "core/tvApi.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

int main(int argc, char** argv)
{
    if (argc != 3 || tvCntlInit(argv[1], 0) != 0) return 2;
    if (tvCntlLoadGcodeFile(0, argv[2]) != 0 || tvToolPathGenerate(0) != 0) return 3;
    constexpr int kPolls = 30'000;  // a minute
    double percent = 0.0;
    for (int poll = 0; poll < kPolls && percent < 100.0; ++poll) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        if (tvToolPathGeneratedPercent(0, &percent) != 0) return 4;
    }
    int records = 0;
    void* record = nullptr;
    // Reading a record finishes the file's writing.
    while (tvToolPathGetExecution(0, records, &record, nullptr) == 0 && record) ++records;
    std::printf("%d\n", records);
    std::fflush(stdout);
    std::_Exit(percent < 100.0 ? 5 : 0);
}
