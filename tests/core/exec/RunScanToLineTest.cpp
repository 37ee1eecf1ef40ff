// The run-to-line scan: the machine state of a line without motion, stopping at the target,
// following jumps and reporting the first error with its line number.
#include "core/controller/Controller.h"
#include "core/controller/ControllerTable.h"
#include "core/exec/GcodeExec.h"
#include "core/exec/TrajectoryControl.h"
#include "tests/core/ControllerFixture.h"

#include <string>

namespace {

class RunScanToLineTest : public ControllerFixture {
protected:
    Controller& C() { return *ControllerTable::Find(kInstance); }
    double Parameter(int number) { return C().CurrentState().parameters[number]; }

    void Load(const char* program) { ASSERT_EQ(C().LoadGcodeString(program), 0); }

    // The oldest text of the error list, or "" when it is empty.
    std::string TakeError()
    {
        char text[512] = {};
        return tvCntlGetLastError(kInstance, text, sizeof text) == 0 ? text : "";
    }
};

constexpr const char* kCounting = "#100=1\n#100=2\nG1 X5 F100\n#100=3\n#100=4\n";

TEST_F(RunScanToLineTest, StopsBeforeTheTargetLineInModesZeroAndOne)
{
    const struct {
        int target, mode;
        double counted;
        int currentLine;
    } cases[] = {
        {2, 0, 2, 2},   // lines 0 and 1 ran; line 2 is next
        {4, 1, 3, 4},
        {1, 1, 1, 1},
        {2, 2, 4, 0},   // mode 2 runs the whole program and leaves the run's line alone
        {99, 0, 4, 0},  // a target past the end: the whole program
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "target " << c.target << " mode " << c.mode);
        Load(kCounting);
        C().CurrentState().parameters[100] = 0;
        EXPECT_EQ(C().RunScanToLine(c.target, c.mode), 0);
        EXPECT_EQ(Parameter(100), c.counted);
        EXPECT_EQ(C().GetFileExec()->GetCurrentLine(), c.currentLine);
        EXPECT_EQ(C().GetScanProgress(), 100);
        EXPECT_FALSE(C().IsGeneratingToolPath());
        EXPECT_EQ(TakeError(), "");
    }
    // Nothing moved: the scan's queued commands never reached the planner.
    EXPECT_EQ(C().GetTrajectoryControl()->GetTraj()->GetQueueCount(), 0);
}

TEST_F(RunScanToLineTest, FollowsJumpsAndEndsQuietlyAtProgramEnd)
{
    Load("#1=0\nN20 #1=[#1+1]\nIF [#1 lt 3] GOTO 20\nM30\n#1=99\n");
    C().RunScanToLine(0, 2);
    EXPECT_EQ(Parameter(1), 3);
    EXPECT_EQ(TakeError(), "");  // program end is no error
}

TEST_F(RunScanToLineTest, ReportsTheFirstErrorWithItsLineNumberAndStops)
{
    // The error reaches the list although the scan runs as a generation.
    Load("#100=1\n#100=[1/0]\n#100=3\n#101=[1/0]\n");
    C().RunScanToLine(4, 1);
    EXPECT_EQ(TakeError(), "Line 2: Attempt to divide by zero");
    EXPECT_EQ(TakeError(), "");
    EXPECT_EQ(Parameter(100), 1);
    EXPECT_EQ(C().GetScanProgress(), 100);
    EXPECT_FALSE(C().IsGeneratingToolPath());
}

TEST_F(RunScanToLineTest, AProgramThatNeverEndsStopsAtTheLineLimitNamingTheLine)
{
    C().ProfileWriteInt("Preferences", Controller::kLineLimitKey, 1000);
    Load("#1=0\nN10 #1=[#1+1]\nGOTO 10\n");
    EXPECT_EQ(C().RunScanToLine(0, 2), 0);
    // Line 0 once, then lines 1 and 2 in turn: line 1 ran 500 times and the GOTO of line 2
    // would be the 1001st line.
    EXPECT_EQ(TakeError(), "Line 3: Run to line stopped: the program ran more than 1000 lines and does not seem to "
                           "end (limit: PreviewLineLimit in [Preferences]).");
    EXPECT_EQ(Parameter(1), 500);
    EXPECT_FALSE(C().IsGeneratingToolPath());
}

TEST_F(RunScanToLineTest, BlockDeletedLinesArePassedOverWhileTheirSwitchIsOn)
{
    ASSERT_EQ(tvCntlSetBlockDelete(kInstance, 0, 1), 0);
    Load("#100=1\n/#100=2\n/1#101=5\n#102=7\n");
    C().CurrentState().parameters[101] = 0;
    EXPECT_EQ(C().RunScanToLine(0, 2), 0);
    EXPECT_EQ(TakeError(), "");
    EXPECT_EQ(Parameter(100), 1) << "switch 0 is on";
    EXPECT_EQ(Parameter(101), 5) << "switch 1 is off";
    EXPECT_EQ(Parameter(102), 7);
}

TEST_F(RunScanToLineTest, TargetZeroInModeZeroScansWithoutDividingByZero)
{
    Load(kCounting);
    EXPECT_EQ(C().RunScanToLine(0, 0), 0);
    EXPECT_EQ(Parameter(100), 4);
    EXPECT_EQ(C().GetScanProgress(), 100);
}

}  // namespace
