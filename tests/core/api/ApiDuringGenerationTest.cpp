// The exported functions called from a second and a third thread while the preview generation
// runs the same machine state on its worker, and while a program runs: every call answers (a
// watchdog ends the test where two locks are taken in opposite orders), and the memory stays
// sound (run under the address and thread sanitizers).
#include "core/ApiResult.h"
#include "core/controller/Controller.h"
#include "core/controller/ControllerTable.h"
#include "core/controller/ControllerValue.h"
#include "core/exec/StateMachine.h"
#include "core/exec/Traj.h"
#include "core/exec/TrajectoryControl.h"
#include "core/machine/ToolPathDisplayRecord.h"
#include "core/toolpath/ToolPath.h"
#include "tests/core/ControllerFixture.h"
#include "tests/support/TempDir.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

// A program that writes parameters of every kind as it goes: common variables, work offsets
// (G10), tool offsets (G43 reads the tool table), positions and modal groups.
std::string ParameterHeavyProgram(int rounds)
{
    std::string text = "G21 G90 G17 F300\nT2 M6\nG43 H2\nS800 M3\n";
    for (int i = 0; i < rounds; ++i) {
        const std::string n = std::to_string(i % 50);
        text += "#" + std::to_string(500 + i % 100) + "=[#500+" + n + "]\n";
        text += "#1" + std::to_string(100 + i % 400) + "=" + n + "\n";
        text += "G10 L2 P" + std::to_string(1 + i % 6) + " X" + n + " Y-" + n + "\n";
        text += "G0 X" + n + " Y" + n + " Z1\n";
        text += "G1 Z-1\n";
        text += "G2 X" + std::to_string(i % 50 + 10) + " Y" + n + " I5 J0\n";
    }
    return text + "M30\n";
}

// A program for a run: absolute moves the planner queues, some of them feeds and arcs, with
// the spindle, dwells and tool changes that the runner counts and syncs between them.
std::string RunProgram(int moves)
{
    std::string text = "G21 G90 G17 F6000\nS800 M3\n";
    for (int i = 0; i < moves; ++i) {
        text += (i % 3 == 0 ? "G0 X" : "G1 X") + std::to_string(i % 7) + " Y" + std::to_string(i % 5) + "\n";
        if (i % 25 == 0) text += "G2 X" + std::to_string(i % 7 + 2) + " Y" + std::to_string(i % 5) + " I1 J0\n";
        if (i % 50 == 0) text += "G4 P0.001\nM5\nT" + std::to_string(1 + i % 3) + " M6\nM3\n";
    }
    return text + "M5\nM30\n";
}

// Arcs in the XZ plane: an interpreter left in the XY plane refuses their K words.
std::string XzArcProgram(int arcs)
{
    std::string text = "G21 G90 G18 F300\nG0 X0 Z0\n";
    for (int i = 0; i < arcs; ++i) text += i % 2 == 0 ? "G2 X10 Z0 I5 K0\n" : "G3 X0 Z0 I-5 K0\n";
    return text + "M30\n";
}

// The display records of the last generation, byte for byte.
std::string GeneratedRecords()
{
    std::string bytes;
    void* record = nullptr;
    int size = 0;
    for (int n = 0; tvToolPathGetExecution(0, n, &record, &size) == 0 && record; ++n)
        bytes.append(static_cast<const char*>(record), std::size_t(size));
    return bytes;
}

std::vector<std::string> PendingErrors()
{
    std::vector<std::string> errors;
    char text[2048];
    while (tvCntlGetLastError(0, text, sizeof text) == 0) errors.push_back(text);
    return errors;
}

// Ends the process with a message when it is not disarmed in time: a deadlock would otherwise
// hang the test run instead of failing it.
class Watchdog {
public:
    Watchdog(const char* what, std::chrono::seconds limit)
        : thread([this, what, limit] {
              std::unique_lock<std::mutex> lock(mutex);
              if (!disarmed.wait_for(lock, limit, [this] { return done; })) {
                  std::fprintf(stderr, "No answer within %lld s %s: a deadlock\n",
                               static_cast<long long>(limit.count()), what);
                  std::abort();
              }
          })
    {
    }
    ~Watchdog()
    {
        {
            const std::lock_guard<std::mutex> lock(mutex);
            done = true;
        }
        disarmed.notify_all();
        thread.join();
    }

private:
    std::mutex mutex;
    std::condition_variable disarmed;
    bool done = false;
    std::thread thread;
};

// The width of the spindle ranges the tests set, and of the gaps between them (RPM).
constexpr double kRangeWidth = 500.0;

// Sanitizer builds run several times slower; a deadlock never ends.
constexpr auto kDeadlockBound = std::chrono::seconds(240);

class ApiDuringGenerationTest : public ControllerFixture {
protected:
    static constexpr int kGenerations = 4;
    static constexpr int kRuns = 2;
    static constexpr int kCycleLimit = 5'000'000;

    using Calls = std::function<void(int round)>;

    Controller& C() { return *ControllerTable::Find(kInstance); }

    // Runs `calls` on a second and a third thread while `activity` runs on this one.
    void Hammer(const Calls& calls, const std::function<void()>& activity)
    {
        const Watchdog watchdog("from the exported functions", kDeadlockBound);
        std::atomic<bool> done{false};
        std::thread second([&] {
            for (int round = 0; !done; ++round) calls(round);
        });
        std::thread third([&] {
            for (int round = 0; !done; ++round) calls(round + 7);
        });
        activity();
        done = true;
        second.join();
        third.join();
    }

    // Runs `calls` on two threads until the generation has run kGenerations times.
    void HammerWhileGenerating(const Calls& calls)
    {
        ASSERT_EQ(tvCntlLoadGcodeString(kInstance, ParameterHeavyProgram(400).c_str()), 0);
        ToolPath& path = *C().GetToolPath();
        Hammer(calls, [&] {
            for (int generation = 0; generation < kGenerations; ++generation) {
                EXPECT_EQ(tvToolPathGenerate(kInstance), 0);
                path.WaitForGeneration();
            }
        });
    }

    // Runs `calls` on two threads while a program runs kRuns times, this thread playing the
    // machine cycle by cycle.
    void HammerWhileRunning(const Calls& calls)
    {
        ASSERT_EQ(tvCntlLoadGcodeFile(kInstance, files.Write("run.tap", RunProgram(300)).c_str()), 0);
        Traj& planner = *C().GetTrajectoryControl()->GetTraj();
        Hammer(calls, [&] {
            for (int run = 0; run < kRuns; ++run) {
                ASSERT_EQ(C().CycleStart(), 0);
                int cycle = 0;
                while (!(C().GetState() == kStateIdle && planner.GetQueueCount() == 0) && ++cycle < kCycleLimit) {
                    C().RunPlannerCycle();
                    if (planner.GetQueueCount() == 0) std::this_thread::yield();
                }
                ASSERT_LT(cycle, kCycleLimit) << "run " << run << " did not end";
            }
        });
    }

    // Every exported setter and getter, with arguments that keep a run going (no single block,
    // no zero override, the same machine type); `round` varies the values. The answers depend
    // on the moment, so only the absence of a hang and of memory faults is checked here.
    static void CallEveryAccessor(int round, const std::string& folder);

    TempDir files;
};

void ApiDuringGenerationTest::CallEveryAccessor(int round, const std::string& folder)
{
    const int inst = kInstance;
    const int range = round % 3;
    const int tool = 1 + round % 5;
    double d = 0.0;
    int i = 0;
    unsigned u1 = 0, u2 = 0, u3 = 0, u4 = 0;
    char text[64];
    double x = 0.0, y = 0.0, z = 0.0;
    void* record = nullptr;
    InterpreterData data{};

    // The controller's own values.
    tvCntlGetMode(inst, &i);
    tvCntlSetMode(inst, 0);
    tvCntlSetLastError(inst, "hammer");
    tvCntlGetLastError(inst, text, sizeof text);
    tvCntlLog(inst, "hammer", nullptr, round);
    tvCntlGetLastLogMsg(inst, text, sizeof text);
    tvCntlGetLogging(inst, &i);
    tvCntlSetLogging(inst, round % 2);
    tvCntlGetValue(inst, CV_LINE_NUMBER, 0, &d);
    tvCntlSetValue(inst, CV_AXIS_SCALE, round % 6, 1.0);
    tvCntlGetBlockDelete(inst, round % 10, &i);
    tvCntlSetBlockDelete(inst, round % 10, round % 2);
    tvCntlGetOptionalStop(inst, &i);
    tvCntlSetOptionalStop(inst, round % 2);
    tvCntlGetSingleBlock(inst, &i);
    tvCntlSetSingleBlock(inst, 0);
    tvCntlGetPoundVar(inst, 5221 + round % 20, &d);
    tvCntlSetPoundVar(inst, 600 + round % 100, round);
    tvCntlGcodeInterpGetPos(inst, round % 6, &d);
    tvCntlGetDistToGo(inst, round % 6, &d);
    tvCntlGetToolOffset(inst, round % 3, &d);
    tvCntlGetGcodeLineNbr(inst, &i);
    tvCntlSetGcodeLineNbr(inst, 0);
    tvCntlGetGcodeLineCount(inst, &i);
    tvCntlGetGcodeLine(inst, round % 20, text, sizeof text);
    tvCntlGetState(inst, &i);
    tvCntlGetStateName(inst, i, text, sizeof text);
    tvCntlIsInCycle(inst, &i);
    tvCntlMachineStatePush(inst);
    tvCntlMachineStatePop(inst);
    if (round % 50 == 0) tvCntlMachineStateClear(inst);
    tvCntlSetResetCodes(inst, "G21\n");
    tvCntlGetFRO(inst, &d);
    tvCntlSetFRO(inst, 100.0 + round % 20);
    tvCntlGetRRO(inst, &d);
    tvCntlSetRRO(inst, 100.0 - round % 20);
    tvCntlGetDiaMode(inst, &i);
    tvCntlSetDiaMode(inst, 0);
    tvCntlGetUnitsCurrent(inst, &i);
    tvCntlGetUnitsDefault(inst, &i);
    tvCntlGetModalGroup(inst, round % 26, &d);
    tvCntlGcodeInterpGetData(inst, &data);
    tvCntlGetCoolantDelay(inst, &d);
    tvCntlSetCoolantDelay(inst, round % 3);
    tvCntlGetMistDelay(inst, &d);
    tvCntlSetMistDelay(inst, round % 3);
    tvCntlGetRunTime(inst, &d);
    tvCtrlGetRunTime(inst, &d);
    tvCntlGetCwd(inst, text, sizeof text);
    tvCntlGetTorvoDir(inst, text, sizeof text);
    if (round % 50 == 0) {
        tvCntlProbeFileOpen(inst, (folder + "/probe" + std::to_string(round % 2) + ".txt").c_str(), "%.4f", 1);
        tvCntlProbeFileClose(inst);
    }
    tvSoftLimitGetState(inst, round % 6, &i);
    tvSoftLimitSetState(inst, round % 6, 0);
    tvSoftLimitMaxMinsClear(inst);
    tvSignalWait(inst, 1, 0, 0.001);

    // The profile.
    tvProfileWriteString(inst, "Hammer", "Text", "value");
    tvProfileGetString(inst, "Hammer", "Text", text, sizeof text, nullptr);
    tvProfileWriteInt(inst, "Hammer", "Int", round);
    tvProfileGetInt(inst, "Hammer", "Int", &i, 0);
    tvProfileWriteDouble(inst, "Hammer", "Double", round * 0.5);
    tvProfileGetDouble(inst, "Hammer", "Double", &d, 0.0);
    tvProfileExists(inst, "Hammer", "Int");
    tvProfileDeleteKey(inst, "Hammer", "Text");
    if (round % 20 == 0) tvProfileDeleteSection(inst, "Hammer");
    tvProfileGetName(inst, text, sizeof text);
    if (round % 50 == 0) tvProfileSave(inst);

    // The spindle.
    tvSpindleSetRange(inst, range);
    tvSpindleGetCurrentRange(inst, &i);
    tvSpindleCalcCSSToRPM(inst, 10.0 + round % 40, round % 2);
    tvSpindleGetCommandRPM(inst, &d);
    tvSpindleSetCommandRPM(inst, 100 + round % 50);
    tvSpindleGetMotorRPM(inst, &d);
    tvSpindleGetTrueRPM(inst, &d);
    tvSpindleGetSensorRPM(inst, &d);
    tvSpindleSetSensorRPM(inst, 100 + round % 50);
    tvSpindleGetOverride(inst, &d);
    tvSpindleSetOverride(inst, 1.0);
    tvSpindleGetMotorMaxRPM(inst, &d);
    tvSpindleSetMotorMaxRPM(inst, 3600.0);
    tvSpindleGetDirection(inst, &i);
    tvSpindleSetDirection(inst, round % 2);
    tvSpindleSetDirectionWait(inst, round % 2);
    // Ranges that do not overlap: every switch changes the commanded speed.
    tvSpindleGetMaxRPM(inst, range, &d);
    tvSpindleSetMaxRPM(inst, range, kRangeWidth * (2 * range + 1) + round % 7);
    tvSpindleGetMinRPM(inst, range, &d);
    tvSpindleSetMinRPM(inst, range, kRangeWidth * 2 * range + round % 7);
    tvSpindleGetFeedbackRatio(inst, range, &d);
    tvSpindleSetFeedbackRatio(inst, range, 1.0);
    tvSpindleGetMotorAccel(inst, range, &d);
    tvSpindleSetMotorAccel(inst, range, 1.0);
    tvSpindleGetAccelTime(inst, range, &d);
    tvSpindleSetAccelTime(inst, range, 0.5);
    tvSpindleGetDecelTime(inst, range, &d);
    tvSpindleSetDecelTime(inst, range, 0.5);
    tvSpindleGetMotorRatio(inst, range, &d);
    tvSpindleGetReverse(inst, range, &i);
    tvSpindleSetReverse(inst, range, 0);

    // Tools and fixtures.
    tvToolGetData(inst, round % 10, tool, &d);
    tvToolSetData(inst, round % 10, tool, round * 0.5);
    tvToolGetDesc(inst, tool, text, sizeof text);
    tvToolSetDesc(inst, tool, "hammer");
    tvToolGetCurrent(inst, &i);
    tvToolSetCurrent(inst, tool);
    tvToolGetSelected(inst, &i);
    if (round % 50 == 0) {
        tvToolSaveFile(inst);
        tvFixtureSaveFile(inst);
    }

    // The preview's values; no window is on the host id given.
    constexpr int kNoWindow = 4242;
    tvToolPathGeneratedPercent(inst, &d);
    tvToolPathGetGenerating(inst, &i);
    tvToolPathGetExecution(inst, round % 10, &record, &i);
    tvToolPathSetBackColor(inst, round, round * 3);
    tvToolPathGetBackColor(inst, &u1, &u2);
    tvToolPathSetPathColor(inst, round, round + 1, round + 2, round + 3);
    tvToolPathGetPathColor(inst, &u1, &u2, &u3, &u4);
    tvToolPathSetAxisColor(inst, round, round + 1);
    tvToolPathGetAxisColor(inst, &u1, &u2);
    tvToolPathSetDrawLimits(inst, round % 2);
    tvToolPathGetDrawLimits(inst, &i);
    tvToolPathSetFollowMode(inst, round % 2);
    tvToolPathGetFollowMode(inst, &i);
    tvToolPathSetSignalMouseClicks(inst, round % 2);
    tvToolPathIsSignalMouseClicks(inst, &i);
    tvToolPathGetLeftMouseDn(inst, &x, &y, &z);
    tvToolPathGetLeftMouseUp(inst, &x, &y, &z);
    tvToolPathSetView(inst, kNoWindow, round % 5);
    tvToolPathSetZoom(inst, kNoWindow, 1.5);
    tvToolPathResetView(inst, kNoWindow, round % 5);
    tvToolPathUpdate(inst, kNoWindow);

    // The hand wheels.
    const int mpg = round % 3;
    tvMpgSetAxis(inst, mpg, round % 3);
    tvMpgGetAxis(inst, mpg, &i);
    tvMpgSetInc(inst, mpg, 0.01);
    tvMpgGetInc(inst, mpg, &d);
    tvMpgSetAccel(inst, mpg, 10.0);
    tvMpgGetAccel(inst, mpg, &d);
    tvMpgSetRate(inst, mpg, 5.0);
    tvMpgGetRate(inst, mpg, &d);
    tvMpgSetCountsPerDetent(inst, mpg, 4);
    tvMpgGetCountsPerDetent(inst, mpg, &i);
    tvMpgMoveCounts(inst, mpg, 0);
}

TEST_F(ApiDuringGenerationTest, EveryExportedAccessorAnswersFromTwoThreadsDuringGenerations)
{
    const std::string folder = files.Path().string();
    HammerWhileGenerating([&](int round) { CallEveryAccessor(round, folder); });
}

TEST_F(ApiDuringGenerationTest, EveryExportedAccessorAnswersFromTwoThreadsDuringARun)
{
    const std::string folder = files.Path().string();
    HammerWhileRunning([&](int round) { CallEveryAccessor(round, folder); });
}

// The spindle's range switch and the machine-state stack each take the spindle's data lock and
// the state lock when the commanded speed changes: in opposite orders they stopped each other.
TEST_F(ApiDuringGenerationTest, SpindleRangesSwitchWhileTheStateStackIsUsed)
{
    for (int range = 0; range < 2; ++range) {
        ASSERT_EQ(tvSpindleSetMinRPM(kInstance, range, kRangeWidth * 2 * range), ApiResult::Ok);
        ASSERT_EQ(tvSpindleSetMaxRPM(kInstance, range, kRangeWidth * (2 * range + 1)), ApiResult::Ok);
    }
    const Watchdog watchdog("from the spindle and the state stack", kDeadlockBound);
    constexpr int kRounds = 20'000;
    std::thread ranges([] {
        for (int round = 0; round < kRounds; ++round) {
            EXPECT_EQ(tvSpindleSetRange(kInstance, round % 2), ApiResult::Ok);
            tvSpindleCalcCSSToRPM(kInstance, 20.0, 0);
        }
    });
    for (int round = 0; round < kRounds; ++round) {
        EXPECT_EQ(tvCntlMachineStatePush(kInstance), ApiResult::Ok);
        EXPECT_EQ(tvCntlMachineStatePop(kInstance), ApiResult::Ok);
    }
    ranges.join();
}

TEST_F(ApiDuringGenerationTest, ParametersAndValuesAreReadAndWrittenSafely)
{
    HammerWhileGenerating([](int round) {
        double value = 0.0;
        const int number = round % 2 == 0 ? 500 + round % 100 : 5221 + round % 120;
        EXPECT_EQ(tvCntlSetPoundVar(kInstance, number, round), ApiResult::Ok);
        EXPECT_EQ(tvCntlGetPoundVar(kInstance, 1100 + round % 400, &value), ApiResult::Ok);
        EXPECT_EQ(tvCntlGetPoundVar(kInstance, 4003, &value), ApiResult::Ok);
        EXPECT_EQ(tvCntlGetValue(kInstance, CV_INTERP_POSITION, round % 6, &value), ApiResult::Ok);
        EXPECT_EQ(tvCntlGetValue(kInstance, CV_TOOL_OFFSET, 2, &value), ApiResult::Ok);
        EXPECT_EQ(tvCntlSetValue(kInstance, CV_AXIS_SCALE, round % 6, 1.0), ApiResult::Ok);
        EXPECT_EQ(tvCntlGetValue(kInstance, CV_LINE_COUNT, 0, &value), ApiResult::Ok);
        double group = 0.0;
        EXPECT_EQ(tvCntlGetModalGroup(kInstance, round % 26, &group), ApiResult::Ok);
        int units = 0, flag = 0;
        EXPECT_EQ(tvCntlGetUnitsCurrent(kInstance, &units), ApiResult::Ok);
        EXPECT_EQ(tvCntlSetDiaMode(kInstance, 0), ApiResult::Ok);
        EXPECT_EQ(tvCntlGetDiaMode(kInstance, &flag), ApiResult::Ok);
        InterpreterData data{};
        EXPECT_EQ(tvCntlGcodeInterpGetData(kInstance, &data), ApiResult::Ok);
        EXPECT_EQ(tvSpindleSetCommandRPM(kInstance, 100 + round % 50), ApiResult::Ok);
    });
}

TEST_F(ApiDuringGenerationTest, ToolsAndDescriptionsAreReadAndWrittenSafely)
{
    HammerWhileGenerating([](int round) {
        const int tool = 1 + round % 5;
        double value = 0.0;
        EXPECT_EQ(tvToolSetData(kInstance, round % 10, tool, round * 0.5), ApiResult::Ok);
        EXPECT_EQ(tvToolGetData(kInstance, round % 10, tool, &value), ApiResult::Ok);
        const std::string text = "tool " + std::to_string(round);
        EXPECT_EQ(tvToolSetDesc(kInstance, tool, text.c_str()), ApiResult::Ok);
        char description[32];
        EXPECT_EQ(tvToolGetDesc(kInstance, tool, description, sizeof description), ApiResult::Ok);
        int current = 0;
        EXPECT_EQ(tvToolGetCurrent(kInstance, &current), ApiResult::Ok);
        EXPECT_EQ(tvToolGetSelected(kInstance, &current), ApiResult::Ok);
        EXPECT_EQ(tvToolSetCurrent(kInstance, tool), ApiResult::Ok);
    });
}

TEST_F(ApiDuringGenerationTest, MachineStateStackAndFilesAreUsedSafely)
{
    const std::string tools = (home.Path() / "tools.ini").string();
    const std::string fixtures = (home.Path() / "fixtures.ini").string();
    ASSERT_EQ(tvToolLoadFile(kInstance, tools.c_str()), ApiResult::FileEmpty);
    ASSERT_EQ(tvFixtureLoadFile(kInstance, fixtures.c_str()), ApiResult::FileEmpty);
    HammerWhileGenerating([](int round) {
        EXPECT_EQ(tvCntlMachineStatePush(kInstance), ApiResult::Ok);
        EXPECT_EQ(tvCntlSetPoundVar(kInstance, 7000 + round % 500, round), ApiResult::Ok);
        EXPECT_EQ(tvCntlMachineStatePop(kInstance), ApiResult::Ok);
        if (round % 50 == 0) {
            EXPECT_EQ(tvCntlMachineStateClear(kInstance), ApiResult::Ok);
            EXPECT_EQ(tvToolSaveFile(kInstance), ApiResult::Ok);
            EXPECT_EQ(tvFixtureSaveFile(kInstance), ApiResult::Ok);
        }
    });
}

// Pops in the middle of a generation (of a program that never ends, so that each pop comes
// while it runs): the preview goes on with the plane it set, and the stack acts on the
// controller's state, which the worker puts back at its end.
TEST_F(ApiDuringGenerationTest, PushesAndPopsDuringAGenerationLeaveThePreviewAlone)
{
    constexpr int kPushed = 20;
    constexpr int kRecordsBetweenPops = 50;
    ASSERT_EQ(tvCntlSetPoundVar(kInstance, 600, 1.0), ApiResult::Ok);
    for (int i = 0; i < kPushed; ++i) ASSERT_EQ(tvCntlMachineStatePush(kInstance), ApiResult::Ok);
    ASSERT_EQ(tvCntlSetPoundVar(kInstance, 600, 2.0), ApiResult::Ok);
    // Arcs in the XZ plane: an interpreter put back in the XY plane refuses their K words.
    ASSERT_EQ(tvCntlLoadGcodeString(kInstance, "G21 G90 G18 F300\nG0 X0 Z0\nWHILE [1 EQ 1] DO1\n"
                                               "G2 X10 Z0 I5 K0\nG3 X0 Z0 I-5 K0\nEND1\n"),
              ApiResult::Ok);
    ToolPath& path = *C().GetToolPath();

    const Watchdog watchdog("from the state stack", kDeadlockBound);
    ASSERT_EQ(tvToolPathGenerate(kInstance), ApiResult::Ok);
    auto waitForRecords = [&](int count) {
        while (path.IsGenerating() && path.GetRecordCount() < count) std::this_thread::yield();
    };
    for (int i = 1; i <= kPushed; ++i) {
        waitForRecords(i * kRecordsBetweenPops);
        ASSERT_TRUE(path.IsGenerating()) << "the generation ended after pop " << i - 1;
        EXPECT_EQ(tvCntlMachineStatePop(kInstance), ApiResult::Ok);
    }
    // The one state left on the stack is pushed during the generation.
    EXPECT_EQ(tvCntlMachineStatePush(kInstance), ApiResult::Ok);
    waitForRecords((kPushed + 1) * kRecordsBetweenPops);
    ASSERT_TRUE(path.IsGenerating()) << "the generation ended after the last pop";
    ASSERT_EQ(tvToolPathGenerateAbort(kInstance), ApiResult::Ok);
    path.WaitForGeneration();

    EXPECT_EQ(PendingErrors(), std::vector<std::string>{});
    double value = 0.0;
    ASSERT_EQ(tvCntlGetPoundVar(kInstance, 600, &value), ApiResult::Ok);
    EXPECT_EQ(value, 1.0) << "the pops restored the controller's state";
    ASSERT_EQ(tvCntlMachineStatePop(kInstance), ApiResult::Ok);
    ASSERT_EQ(tvCntlGetPoundVar(kInstance, 4002, &value), ApiResult::Ok);
    EXPECT_EQ(value, 17.0) << "the push kept the controller's plane, not the preview's";
}

// A generation asked for while a load waits for the state lock (held here by the test) starts
// only once the new program is in: its read-ahead would read the old program's mapping as the
// load closes it.
TEST_F(ApiDuringGenerationTest, AGenerationAskedForDuringALoadRunsOnTheNewProgram)
{
    const std::string first = files.Write("first.tap", XzArcProgram(2'000));
    const std::string second = files.Write("second.tap", "G0 X7\nG0 X8\nM30\n");
    ASSERT_EQ(tvCntlLoadGcodeFile(kInstance, first.c_str()), ApiResult::Ok);
    ToolPath& path = *C().GetToolPath();
    ASSERT_EQ(tvToolPathGenerate(kInstance), ApiResult::Ok);
    path.WaitForGeneration();
    ASSERT_TRUE(path.IsPathReady());

    const Watchdog watchdog("from a load", kDeadlockBound);
    std::optional<qlMutexLocker> stateLock(std::in_place, &C().StateMutex());
    std::thread load([&] { EXPECT_EQ(tvCntlLoadGcodeFile(kInstance, second.c_str()), ApiResult::Ok); });
    // Once the old path is gone, the load has stopped the preview and waits for the lock.
    while (path.IsPathReady()) std::this_thread::yield();
    ASSERT_EQ(tvToolPathGenerate(kInstance), ApiResult::Ok);
    EXPECT_FALSE(path.IsGenerating()) << "a generation started while the program was replaced";
    stateLock.reset();
    load.join();
    path.WaitForGeneration();
    EXPECT_EQ(GeneratedRecords().size(), 2 * sizeof(ToolPathDisplayRecord));
}

// Two threads load, generate and abort two programs (one a file, which the read-ahead reads
// through its mapping) while two more call every exported accessor: no load or close may
// unmap or replace a program a generation still reads.
TEST_F(ApiDuringGenerationTest, LoadsGenerationsAndAbortsOfTwoProgramsFromTwoThreads)
{
    const std::string folder = files.Path().string();
    const std::string programs[] = {files.Write("first.tap", ParameterHeavyProgram(300)),
                                    files.Write("second.tap", XzArcProgram(3'000))};
    const std::string text = RunProgram(500);
    constexpr int kRounds = 24;
    ToolPath& path = *C().GetToolPath();
    Hammer([&](int round) { CallEveryAccessor(round, folder); },
           [&] {
               auto loadAndGenerate = [&](int first) {
                   for (int round = first; round < first + kRounds; ++round) {
                       switch (round % 6) {
                       case 0:
                       case 3: EXPECT_EQ(tvCntlLoadGcodeFile(kInstance, programs[round % 2].c_str()), ApiResult::Ok); break;
                       case 1: EXPECT_EQ(tvCntlLoadGcodeString(kInstance, text.c_str()), ApiResult::Ok); break;
                       case 2: EXPECT_EQ(tvToolPathGenerateAbort(kInstance), ApiResult::Ok); break;
                       case 4: tvCntlCloseGCodeFile(kInstance); break;
                       default: break;
                       }
                       EXPECT_EQ(tvToolPathGenerate(kInstance), ApiResult::Ok);
                       // Let the read-ahead get under way now and then.
                       if (round % 4 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
                   }
               };
               std::thread other(loadAndGenerate, 1);
               loadAndGenerate(0);
               other.join();
               path.WaitForGeneration();
           });
}

}  // namespace
