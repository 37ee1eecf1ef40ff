// The exported program and run-control functions: loading, closing, rewinding and listing
// programs, state names, the reset codes, the machine-state stack, overrides and modal data.
#include "core/controller/ControllerValue.h"
#include "core/exec/GcodeExec.h"
#include "core/exec/TrajectoryControl.h"
#include "core/interp/Canon.h"
#include "tests/core/toolpath/ProgramFixture.h"

#include <climits>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// The buffer starts uninitialised and is returned whatever the call reports, so the tests rely on
// tvCntlGetGcodeLine writing a terminated string even when it fails. Pass result to tell an empty
// line from a refused index. Text beyond 63 characters would be cut.
std::string Line(int index, int* result = nullptr)
{
    char text[64];
    const int read = tvCntlGetGcodeLine(0, index, text, sizeof text);
    if (result) *result = read;
    return text;
}

// Binary mode keeps \r\n as it is on disk, so a comparison with the written program is byte for
// byte. A file that can't be opened reads as an empty string.
std::string ReadAll(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

class ProgramApiTest : public ProgramFixture {
protected:
    // The temporary stream is destroyed at the end of its statement, which flushes and closes the
    // file before the path is returned, so a caller can load it at once. Binary mode keeps the
    // line ends as given, and an existing file of that name is overwritten.
    std::string WriteProgram(const std::string& name, const std::string& text)
    {
        const auto path = home.Path() / name;
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }
};

TEST_F(ProgramApiTest, ArgumentsAreCheckedBeforeAnythingChanges)
{
    char text[8];
    int value = 0;
    // An instance number out of range and an instance that holds no controller, here 3, give the
    // same -1. A bad pointer or length on a valid instance gives -2.
    const struct {
        const char* call;
        int result;
        int expected;
    } cases[] = {
        {"load file, null path", tvCntlLoadGcodeFile(0, nullptr), -2},
        {"load string, null text", tvCntlLoadGcodeString(0, nullptr), -2},
        {"load string, bad instance", tvCntlLoadGcodeString(6, "G0"), -1},
        {"load string, empty instance", tvCntlLoadGcodeString(3, "G0"), -1},
        {"close, bad instance", tvCntlCloseGCodeFile(-1), -1},
        {"rewind, bad instance", tvCntlRewindFile(9), -1},
        {"line, null buffer", tvCntlGetGcodeLine(0, 0, nullptr, 8), -2},
        {"line, zero length", tvCntlGetGcodeLine(0, 0, text, 0), -2},
        {"state name, null buffer", tvCntlGetStateName(0, 0, nullptr, 8), -2},
        {"reset codes, null text", tvCntlSetResetCodes(0, nullptr), -2},
        {"modal group, null value", tvCntlGetModalGroup(0, 1, nullptr), -2},
        {"state, null out", tvCntlGetState(0, nullptr), -2},
        {"in cycle, bad instance", tvCntlIsInCycle(6, &value), -1},
    };
    for (const auto& c : cases) EXPECT_EQ(c.result, c.expected) << c.call;
}

TEST_F(ProgramApiTest, LoadedStringIsListedLineByLine)
{
    ASSERT_EQ(tvCntlLoadGcodeString(kInstance, "G0 X1\r\n\r\nG1 X2\r\n"), 0);
    EXPECT_EQ(Line(0), "G0 X1");
    EXPECT_EQ(Line(1), "G1 X2");
    int result = 0;
    EXPECT_EQ(Line(2, &result), "");
    EXPECT_EQ(result, -2);
    EXPECT_EQ(Line(-1, &result), "");
    EXPECT_EQ(result, -2);

    // Four bytes hold three characters and the terminator, so "G0 X1" is cut to "G0 ". Cutting
    // still counts as success.
    char small[4];
    EXPECT_EQ(tvCntlGetGcodeLine(kInstance, 0, small, sizeof small), 0);
    EXPECT_STREQ(small, "G0 ");
}

TEST_F(ProgramApiTest, LoadedStringKeepsItsCharactersAndRefusesTextThatIsNotUtf8)
{
    int count = 0;
    // A lone \r ends a line just as \n does, and the empty line made by \n\n is dropped, which
    // leaves three lines. The two- and three-byte characters must come back byte for byte.
    ASSERT_EQ(tvCntlLoadGcodeString(kInstance, "(\xC3\xA9t\xC3\xA9)\rG1 X\xE2\x82\xAC\n\nM2"), 0);
    EXPECT_EQ(Line(0), "(\xC3\xA9t\xC3\xA9)");
    EXPECT_EQ(Line(1), "G1 X\xE2\x82\xAC");
    EXPECT_EQ(Line(2), "M2");
    ASSERT_EQ(tvCntlGetGcodeLineCount(kInstance, &count), 0);
    EXPECT_EQ(count, 3);

    // One byte that is not UTF-8 anywhere in the text leaves the program without lines.
    ASSERT_EQ(tvCntlLoadGcodeString(kInstance, "G0 X1\nG1 X\xE9\nM2\n"), 0);
    // The load itself returned 0, so the refusal has to be looked for in the line count.
    ASSERT_EQ(tvCntlGetGcodeLineCount(kInstance, &count), 0);
    EXPECT_EQ(count, 0);
}

TEST_F(ProgramApiTest, LoadedFileIsMappedReadOnlyAndNeverModified)
{
    const std::string program = "G0 X1\r\nG1 X2\r\n";
    const std::string path = WriteProgram("part.tap", program);
    // With write permission gone, a load that asked for write access would normally fail. The time
    // stamp is taken after this step, when the test has finished its own changes to the file.
    std::filesystem::permissions(path, std::filesystem::perms::owner_read);
    const auto written = std::filesystem::last_write_time(path);

    ASSERT_EQ(tvCntlLoadGcodeFile(kInstance, path.c_str()), 0);
    EXPECT_EQ(Line(1), "G1 X2");
    EXPECT_EQ(Cntl().GetFileSource().ReplaceLine(0, "G0 X9"), -1) << "a user's program is never written through";
    ASSERT_EQ(tvToolPathGenerate(kInstance), 0);
    // The record count is final only once the generation has ended, and the file must stay loaded
    // until then because the generation reads it.
    Path().WaitForGeneration();
    EXPECT_EQ(RecordCount(), 2);
    EXPECT_EQ(tvCntlCloseGCodeFile(kInstance), 0);

    // The file is compared after the close, so a write made while unmapping or closing would show
    // as well.
    EXPECT_EQ(ReadAll(path), program);
    EXPECT_EQ(std::filesystem::last_write_time(path), written);
}

TEST_F(ProgramApiTest, FailedFileLoadKeepsTheCurrentProgram)
{
    ASSERT_EQ(tvCntlLoadGcodeString(kInstance, "G0 X1\n"), 0);
    const std::string missing = (home.Path() / "missing.tap").string();
    EXPECT_EQ(tvCntlLoadGcodeFile(kInstance, missing.c_str()), -33);
    EXPECT_EQ(Line(0), "G0 X1");
    // An empty file has its own code, -5, apart from the -33 of a missing one. Both leave the
    // string program in place.
    EXPECT_EQ(tvCntlLoadGcodeFile(kInstance, WriteProgram("empty.tap", "").c_str()), -5);
    EXPECT_EQ(Line(0), "G0 X1");
}

TEST_F(ProgramApiTest, ClosingAffectsOnlyALoadedFile)
{
    ASSERT_EQ(tvCntlLoadGcodeString(kInstance, "G0 X1\n"), 0);
    EXPECT_EQ(tvCntlCloseGCodeFile(kInstance), 0);
    EXPECT_EQ(Line(0), "G0 X1") << "the string program stays";

    ASSERT_EQ(tvCntlLoadGcodeFile(kInstance, WriteProgram("a.tap", "G0 X5\n").c_str()), 0);
    EXPECT_EQ(tvCntlCloseGCodeFile(kInstance), 0);
    int result = 0;
    EXPECT_EQ(Line(0, &result), "");
    EXPECT_EQ(result, -2) << "the closed file stays the current program, without lines";
}

TEST_F(ProgramApiTest, LoadingAndRewindingStartTheProgramAtItsFirstLine)
{
    GcodeExec& exec = *Cntl().GetFileExec();
    // Both positions are moved away from their start values first, so that the load has something
    // to undo. Afterwards the last executed line is -1, meaning none, since 0 would name the first
    // line.
    exec.SetCurrentLine(7);
    exec.SetLastExecutedLine(6);
    ASSERT_EQ(tvCntlLoadGcodeString(kInstance, "G0 X1\n"), 0);
    EXPECT_EQ(exec.GetCurrentLine(), 0);
    EXPECT_EQ(exec.GetLastExecutedLine(), -1);

    exec.SetCurrentLine(3);
    EXPECT_EQ(tvCntlRewindFile(kInstance), 0);
    EXPECT_EQ(exec.GetCurrentLine(), 0);
}

TEST_F(ProgramApiTest, FileLoadRunsTheResetCodes)
{
    // The variable starts at a value other than 0 so that its clearing by the load can be seen.
    // The reset codes run in the same load, which is why #102 holds 3 without any program having
    // run.
    P(3901) = 4.0;
    ASSERT_EQ(tvCntlSetResetCodes(kInstance, "#102=3\n"), 0);
    ASSERT_EQ(tvCntlLoadGcodeFile(kInstance, WriteProgram("b.tap", "G0 X1\n").c_str()), 0);
    EXPECT_EQ(P(102), 3.0);
    EXPECT_EQ(P(3901), 0.0);
}

TEST_F(ProgramApiTest, ResetCodesStopAtAnErrorWithTheEarlierSettingsInForce)
{
    P(3003) = 1.0;
    // The first two assignments take effect, G7.7 raises the one expected error and #103=4 is
    // never reached. The reset still returns 0, so the failure shows in the error list and not in
    // the result.
    ASSERT_EQ(tvCntlSetResetCodes(kInstance, "#100=1\n#101=2\nG7.7\n#103=4\n"), 0);
    EXPECT_EQ(tvCntlReset(kInstance), 0);
    EXPECT_EQ(P(100), 1.0);
    EXPECT_EQ(P(101), 2.0);
    // The value #103 had before is not fixed by this test, so it only rules out 4.
    EXPECT_NE(P(103), 4.0);
    EXPECT_EQ(P(3003), 0.0);
    EXPECT_EQ(Errors().size(), 1u);
    EXPECT_TRUE(Cntl().GetFileExec()->GetCanon()->Empty()) << "the reset codes move nothing";
}

TEST_F(ProgramApiTest, ResetDuringAGenerationEndsItFirst)
{
    ASSERT_EQ(tvCntlLoadGcodeString(kInstance, kEndless), 0);
    ASSERT_EQ(tvToolPathGenerate(kInstance), 0);
    ASSERT_EQ(tvCntlSetResetCodes(kInstance, "#104=1\n"), 0);
    EXPECT_EQ(tvCntlReset(kInstance), 0);
    // There is no wait between the reset and this check: the generation must be over by the time
    // tvCntlReset returns. The endless program could not have finished by itself.
    EXPECT_FALSE(Path().IsGenerating());
    EXPECT_EQ(P(104), 1.0);
}

TEST_F(ProgramApiTest, StateNamesAndCycleTest)
{
    // The refused numbers lie next to or between the named ones: 8 follows Config at 7, and 209
    // follows 208. State numbers therefore have gaps and can't be checked with a single upper
    // bound.
    const struct {
        int state;
        int result;
        const char* name;
    } cases[] = {
        {0, 0, "Idle"}, {7, 0, "Config"}, {108, 0, "File:Run:Macro Hold"}, {199, 0, "File:Run:Ending"},
        {208, 0, "MDI:Run:Macro Hold:Jog"}, {8, -25, ""}, {111, -25, ""}, {209, -25, ""}, {-1, -25, ""},
    };
    for (const auto& c : cases) {
        char text[40] = "untouched";
        EXPECT_EQ(tvCntlGetStateName(kInstance, c.state, text, sizeof text), c.result) << c.state;
        // The text is compared only for known states; what the buffer holds after -25 is left
        // open.
        if (c.result == 0) {
            EXPECT_STREQ(text, c.name);
        }
    }
    int state = -1;
    int inCycle = -1;
    EXPECT_EQ(tvCntlGetState(kInstance, &state), 0);
    EXPECT_EQ(state, 0);
    EXPECT_EQ(tvCntlIsInCycle(kInstance, &inCycle), 0);
    EXPECT_EQ(inCycle, 0);
    EXPECT_EQ(tvCntlConfigStart(kInstance), 0);
    EXPECT_EQ(tvCntlConfigStart(kInstance), -25) << "Config has no transition for Config Start";
}

TEST_F(ProgramApiTest, MachineStateStack)
{
    EXPECT_EQ(tvCntlMachineStatePop(kInstance), 0);
    P(100) = 1.0;
    // The pushed state takes its feed from #2134, which is why the trajectory control reports 25
    // after the pop.
    P(2134) = 25.0;
    EXPECT_EQ(tvCntlMachineStatePush(kInstance), 0);
    P(100) = 2.0;
    EXPECT_EQ(tvCntlMachineStatePop(kInstance), 0);
    EXPECT_EQ(P(100), 1.0);
    EXPECT_EQ(Cntl().GetTrajectoryControl()->GetFeed(), 25.0);
    P(100) = 3.0;
    EXPECT_EQ(tvCntlMachineStatePop(kInstance), 0) << "empty again: nothing changes";
    EXPECT_EQ(P(100), 3.0);
    EXPECT_EQ(tvCntlMachineStatePush(kInstance), 0);
    // The push saved #100 as 3. Had the clear left that entry, the last pop would bring back 3
    // instead of leaving 4.
    EXPECT_EQ(tvCntlMachineStateClear(kInstance), 0);
    P(100) = 4.0;
    EXPECT_EQ(tvCntlMachineStatePop(kInstance), 0);
    EXPECT_EQ(P(100), 4.0);
}

TEST_F(ProgramApiTest, FeedOverrideLockedByCntl2)
{
    double percent = 0.0;
    // A value of 2 in #3004 locks the override and 1 does not. The refused call must leave the 100
    // percent in force.
    P(3004) = 2.0;
    EXPECT_EQ(tvCntlSetFRO(kInstance, 50.0), -18);
    EXPECT_EQ(tvCntlGetFRO(kInstance, &percent), 0);
    EXPECT_EQ(percent, 100.0);
    EXPECT_EQ(Errors(), std::vector<std::string>{"Feed Rate Override disabled by CNTL2"});
    P(3004) = 1.0;
    EXPECT_EQ(tvCntlSetFRO(kInstance, 50.0), 0);
    EXPECT_EQ(tvCntlGetFRO(kInstance, &percent), 0);
    EXPECT_EQ(percent, 50.0);
    EXPECT_EQ(tvCntlSetRRO(kInstance, 25.0), 0);
    EXPECT_EQ(tvCntlGetRRO(kInstance, &percent), 0);
    EXPECT_EQ(percent, 25.0);
}

TEST_F(ProgramApiTest, ModalGroupsUnitsAndInterpreterData)
{
    double value = 0.0;
    // 25 is the highest group and is read below, so 26 and -1 are the nearest refused numbers on
    // either side.
    EXPECT_EQ(tvCntlGetModalGroup(kInstance, 26, &value), -2);
    EXPECT_EQ(tvCntlGetModalGroup(kInstance, -1, &value), -2);
    Cntl().CurrentState().active_g_codes[25] = 540.0;
    EXPECT_EQ(tvCntlGetModalGroup(kInstance, 25, &value), 0);
    EXPECT_EQ(value, 540.0);

    int units = 0;
    EXPECT_EQ(tvCntlGetUnitsCurrent(kInstance, &units), 0);
    EXPECT_EQ(units, 210);
    EXPECT_EQ(tvCntlGetUnitsDefault(kInstance, &units), 0);
    EXPECT_EQ(units, 210);

    // The modal array starts at #4001, so #4001 lands in modal[0] and #4025 in modal[24].
    P(4001) = 10.0;
    P(4025) = 7.0;
    P(2134) = 12.5;
    // #4013 selects the source of the spindle speed: 970 reports #2132, here 1200, while 960
    // further down reports #2131, here 300.
    P(4013) = 970.0;
    P(2132) = 1200.0;
    // The fraction is dropped, not rounded: 3.9 must come out as tool 3.
    P(2031) = 3.9;
    P(2028) = 2.0;
    Cntl().CurrentState().flood_on = true;
    InterpreterData data{};
    EXPECT_EQ(tvCntlGcodeInterpGetData(kInstance, &data), 0);
    EXPECT_EQ(data.modal[0], 10.0);
    EXPECT_EQ(data.modal[24], 7.0);
    EXPECT_EQ(data.feed_rate, 12.5);
    EXPECT_EQ(data.spindle_speed, 1200.0);
    EXPECT_EQ(data.flood, 1);
    EXPECT_EQ(data.mist, 0);
    EXPECT_EQ(data.selected_tool, 3);
    EXPECT_EQ(data.d_number, 2);
    P(4013) = 960.0;
    P(2131) = 300.0;
    EXPECT_EQ(tvCntlGcodeInterpGetData(kInstance, &data), 0);
    EXPECT_EQ(data.spindle_speed, 300.0) << "the surface speed in G96";
}

TEST_F(ProgramApiTest, NumbersNoIntHoldsAreClampedIntoTheIntegerOutputs)
{
    // Converting such a double straight to int is undefined behaviour in C++, so each must be
    // caught before the cast. Values too large either way, infinity included, become INT_MAX or
    // INT_MIN, and NaN becomes 0.
    P(4006) = 1e300;
    P(3005) = -1e300;
    P(2031) = std::nan("");
    P(2032) = HUGE_VAL;
    int units = 0;
    EXPECT_EQ(tvCntlGetUnitsCurrent(kInstance, &units), 0);
    EXPECT_EQ(units, INT_MAX);
    EXPECT_EQ(tvCntlGetUnitsDefault(kInstance, &units), 0);
    EXPECT_EQ(units, INT_MIN);
    InterpreterData data{};
    EXPECT_EQ(tvCntlGcodeInterpGetData(kInstance, &data), 0);
    EXPECT_EQ(data.selected_tool, 0);
    EXPECT_EQ(data.length_offset_tool, INT_MAX);
}

TEST_F(ProgramApiTest, LineCountAndLineSourceFollowTheCurrentProgram)
{
    int count = -1;
    EXPECT_EQ(tvCntlGetGcodeLineCount(kInstance, &count), 0);
    EXPECT_EQ(count, 0) << "nothing loaded";
    ASSERT_EQ(tvCntlLoadGcodeString(kInstance, "G0 X1\nG0 X2\nG0 X3\n"), 0);
    EXPECT_EQ(tvCntlGetGcodeLineCount(kInstance, &count), 0);
    EXPECT_EQ(count, 3);
    ASSERT_EQ(tvCntlLoadGcodeFile(kInstance, WriteProgram("five.tap", "G0 X1\nG0 X2\nG0 X3\nG0 X4\nM30\n").c_str()), 0);
    EXPECT_EQ(tvCntlGetGcodeLineCount(kInstance, &count), 0);
    EXPECT_EQ(count, 5);
    double source = -1.0;
    EXPECT_EQ(tvCntlGetValue(kInstance, CV_LINE_SOURCE, 0, &source), 0);
    EXPECT_EQ(source, 0.0) << "the program itself";
    EXPECT_EQ(tvCntlGetGcodeLineCount(kInstance, nullptr), -2);
    EXPECT_EQ(tvCntlGetGcodeLineCount(6, &count), -1);
}

TEST_F(ProgramApiTest, SettingTheLineChecksItAndClampsItToTheProgram)
{
    ASSERT_EQ(tvCntlLoadGcodeFile(kInstance, WriteProgram("five.tap", "G0 X1\nG0 X2\nG0 X3\nG0 X4\nM30\n").c_str()), 0);
    const struct {
        double line;
        int result;
        int current;  // the line in force afterwards
    } cases[] = {
        {2.0, 0, 2},     {3.9, 0, 3},           {0.0, 0, 0},       {40.0, 0, 4},
        {-1.0, -2, 4},   {-0.5, 0, 0},          {std::nan(""), -2, 0}, {-HUGE_VAL, -2, 0},
        {-3e9, -2, 0},   {HUGE_VAL, -2, 0},      {3e9, 0, 4},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(tvCntlSetGcodeLineNbr(kInstance, c.line), c.result) << c.line;
        int line = -1;
        EXPECT_EQ(tvCntlGetGcodeLineNbr(kInstance, &line), 0);
        EXPECT_EQ(line, c.current) << c.line;
    }
    EXPECT_EQ(tvCntlSetGcodeLineNbr(6, 1.0), -1);
}

TEST_F(ProgramApiTest, ModesDelaysAndDirectories)
{
    int flag = -1;
    // Any nonzero mode is meant to read back as a plain flag: 5 goes in and 1 comes out.
    EXPECT_EQ(tvCntlSetDiaMode(kInstance, 5), 0);
    EXPECT_EQ(tvCntlGetDiaMode(kInstance, &flag), 0);
    EXPECT_EQ(flag, 1);
    double delay = 0.0;
    EXPECT_EQ(tvCntlSetCoolantDelay(kInstance, 2.5), 0);
    EXPECT_EQ(tvCntlGetCoolantDelay(kInstance, &delay), 0);
    EXPECT_EQ(delay, 2.5);
    EXPECT_EQ(tvCntlSetMistDelay(kInstance, 1.5), 0);
    EXPECT_EQ(tvCntlGetMistDelay(kInstance, &delay), 0);
    EXPECT_EQ(delay, 1.5);
    double runTime = -1.0;
    double sameRunTime = -1.0;
    EXPECT_EQ(tvCntlGetRunTime(kInstance, &runTime), 0);
    EXPECT_EQ(tvCtrlGetRunTime(kInstance, &sameRunTime), 0);
    EXPECT_GE(runTime, 0.0);
    // The second name is called later and the clock may have moved on, so the two times can't be
    // compared for equality.
    EXPECT_GE(sameRunTime, runTime);

    char dir[4096];
    EXPECT_EQ(tvCntlGetCwd(kInstance, dir, sizeof dir), 0);
    EXPECT_EQ(std::filesystem::path(dir), std::filesystem::current_path());
    EXPECT_EQ(tvCntlGetTorvoDir(kInstance, dir, sizeof dir), 0);
    EXPECT_STRNE(dir, "");
    EXPECT_EQ(tvCntlProbeFileOpen(kInstance, "probe.txt", "%f", 1), 0);
    EXPECT_EQ(tvCntlProbeFileOpen(kInstance, nullptr, "%f", 1), -2);
    EXPECT_EQ(tvCntlProbeFileClose(kInstance), 0);
}
