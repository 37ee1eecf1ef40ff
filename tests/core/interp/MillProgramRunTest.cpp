// Programs with stops and sub-program calls run as a preview runs them: line by line through
// the mill interpreter, each line's commands through the runner in display mode.
#include "core/controller/Controller.h"
#include "core/controller/ControllerTable.h"
#include "core/program/GcodeString.h"
#include "core/interp/Canon.h"
#include "core/exec/CanonRunner.h"
#include "core/interp/InterpreterErrors.h"
#include "core/interp/MillInterpreter.h"
#include "tests/core/ControllerFixture.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

// One run of a program: what each line answered and where the tool went.
struct ProgramRun {
    std::vector<int> line_results;    // the interpreter's result of each line executed
    std::vector<int> runner_results;  // the runner's result after each line
    std::vector<std::array<double, 6>> ends;  // the end of every drawn move
    int error = 0;                    // the interpreter error that ended the run, 0 for none
    int error_line = -1;
};

// A mill interpreter with its own state and layer on a program text of the controller.
struct ProgramRig {
    explicit ProgramRig(Controller& owner) : controller(owner) {}
    Controller& controller;
    MachineState state;
    Canon canon{&controller, &state};
    GcodeString program{&controller};
    MillInterpreter interp{&canon, &program, &state};
};

class MillProgramRunTest : public ControllerFixture {
protected:
    void SetUp() override
    {
        ControllerFixture::SetUp();
        Build();
    }
    void TearDown() override
    {
        rig.reset();
        ControllerFixture::TearDown();
    }
    // A new rig on the instance's controller (again after Reinit).
    void Build() { rig = std::make_unique<ProgramRig>(controller()); }
    Controller& controller() { return *ControllerTable::Find(kInstance); }

    // Runs the program as the preview does: a jump continues at its line, an error or a
    // runner result that ends a preview ends the run. A run of more than kLineLimit lines
    // fails the test rather than hang it.
    ProgramRun Run(const std::string& text)
    {
        GcodeString& program = rig->program;
        MillInterpreter& interp = rig->interp;
        EXPECT_EQ(program.SetText(text), 0);
        program.ClearCallStack();  // a run that failed inside a call leaves its frames
        interp.init_modal_state(210, 10.0, 0, 0, 0);
        ProgramRun run;
        wxString line_text;
        for (int line = 0, count = 0; program.GetLine(line, line_text) == 0; ++line) {
            if (++count > kLineLimit) {
                ADD_FAILURE() << "the run did not end";
                break;
            }
            const int result = interp.execute_line(line_text, line, false, program.GetActiveNumber());
            if (result == GCodeInterpreter::kJump) {
                line = interp.goto_line - 1;
                continue;
            }
            if (!IsLineResultSuccess(result)) {
                run.error = result;
                run.error_line = line;
                break;
            }
            run.line_results.push_back(result);
            CanonRunner runner(controller(), rig->canon, controller().GetTrajectoryControl(), true, &line,
                               &rig->state, -1, nullptr, &program);
            runner.SetSegmentSink([&](const CanonSegment& s) { run.ends.push_back(s.end); });
            const CanonRunResult ran = runner.Run();
            run.runner_results.push_back(ran);
            if (ran < 0 && ran != CanonRun::TV_CANON_STOP && ran != CanonRun::TV_CANON_OP_STOP &&
                ran != CanonRun::CANON_RUN_NOTHING)
                break;
        }
        return run;
    }

    static std::vector<double> Axis(const ProgramRun& run, int axis)
    {
        std::vector<double> values;
        for (const auto& end : run.ends) values.push_back(end[std::size_t(axis)]);
        return values;
    }

    static constexpr int kLineLimit = 100000;
    std::unique_ptr<ProgramRig> rig;
};

TEST_F(MillProgramRunTest, StopsPauseThePreviewAndEndsFinishIt)
{
    const ProgramRun run = Run("G0 X1\nM0\nG1 X2\nM1\nG1 X3\nM2\nG1 X4\n");
    EXPECT_EQ(run.error, 0);
    EXPECT_EQ(run.line_results, (std::vector<int>{0, 207, 0, 208, 0, 1}));
    EXPECT_EQ(run.runner_results,
              (std::vector<int>{CanonRun::CANON_RUN_OK, CanonRun::TV_CANON_STOP, CanonRun::CANON_RUN_OK,
                                CanonRun::TV_CANON_OP_STOP, CanonRun::CANON_RUN_OK, CanonRun::TV_CANON_END}));
    EXPECT_EQ(Axis(run, 0), (std::vector<double>{1, 2, 3}));
}

TEST_F(MillProgramRunTest, M30EndsAndRewindsAndLeavesTheMachineStopped)
{
    const ProgramRun run = Run("M3 M8 S1000\nG1 X1 F100\nM30\nG1 X5\n");
    EXPECT_EQ(run.line_results, (std::vector<int>{0, 0, 1}));
    EXPECT_EQ(run.runner_results.back(), CanonRun::TV_CANON_REWIND);
    EXPECT_EQ(Axis(run, 0), (std::vector<double>{1}));
    EXPECT_TRUE(rig->state.program_ended);
    EXPECT_EQ(rig->state.spindle_direction, 1);
    EXPECT_FALSE(rig->state.flood_on);
}

TEST_F(MillProgramRunTest, SubProgramsRunTheirRepeatsAndReturnAfterTheCall)
{
    const struct {
        const char* name;
        const char* call;
        std::vector<double> x;
    } cases[] = {
        {"once", "M98 P100", {0, 1, 2, 9}},
        {"twice", "M98 P100 L2", {0, 1, 2, 1, 2, 9}},
        {"from a label", "M98 P100 Q20", {0, 2, 9}},
        {"found but not called", "M98 P100 L0", {0, 9}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ProgramRun run =
            Run(std::string("G0 X0\n") + c.call + "\nG0 X9\nM30\nO100\nN10 G1 X1\nN20 G1 X2\nM99\n");
        EXPECT_EQ(run.error, 0);
        EXPECT_EQ(Axis(run, 0), c.x);
    }

    const ProgramRun missing = Run("G0 X0\nM98 P200\nG0 X9\nM30\n");
    EXPECT_EQ(missing.error, 239);
    EXPECT_EQ(missing.error_line, 1);
    EXPECT_EQ(Axis(missing, 0), (std::vector<double>{0}));
}

TEST_F(MillProgramRunTest, MacroCallsPassTheArgumentsOfTheirLineAndNoOthers)
{
    const std::string macro = "M30\nO200\nG0 X#1 Y#2\nM99\n";
    // The second call gives no A: the called program finds #1 vacant, and X stays.
    const ProgramRun g65 = Run("G0 X0 Y0\nG65 P200 A5 B7\nG0 X0 Y0\nG65 P200 B2\n" + macro);
    EXPECT_EQ(g65.error, 0);
    EXPECT_EQ(Axis(g65, 0), (std::vector<double>{0, 5, 0, 0}));
    EXPECT_EQ(Axis(g65, 1), (std::vector<double>{0, 7, 0, 2}));

    // G66 calls after each move with the arguments of its own line, G66.1 at once.
    const ProgramRun g66 = Run("G0 X0 Y0\nG66 P200 A3 B4\nG0 Z1\nG67\n" + macro);
    EXPECT_EQ(g66.error, 0);
    EXPECT_EQ(Axis(g66, 0).back(), 3.0);
    EXPECT_EQ(Axis(g66, 1).back(), 4.0);
    const ProgramRun g661 = Run("G0 X0 Y0\nG66.1 P200 A6 B8\nG67\n" + macro);
    EXPECT_EQ(g661.error, 0);
    EXPECT_EQ(Axis(g661, 0).back(), 6.0);
    EXPECT_EQ(Axis(g661, 1).back(), 8.0);
}

TEST_F(MillProgramRunTest, SelfCallingProgramsEndAtTheCallDepthLimit)
{
    const ProgramRun m98 = Run("M98 P100\nM30\nO100\nM98 P100\nM99\n");
    EXPECT_EQ(m98.error, kErrorCallsTooDeep);
    EXPECT_EQ(m98.error_line, 3);
    // Each level counts itself in its argument: the call that fails is the one past the limit.
    const ProgramRun g65 = Run("G65 P100 A1\nM30\nO100\nG65 P100 A[#1+1]\nM99\n");
    EXPECT_EQ(g65.error, kErrorCallsTooDeep);
    EXPECT_EQ(g65.error_line, 3);
    EXPECT_EQ(rig->state.parameters[1], double(GCodeInterpreter::kMaxCallDepth));
    // A G66 whose repeats would nest past the limit calls nothing.
    EXPECT_EQ(Run("G66 P100 L33\nG0 X1\nM30\nO100\nM99\n").error, kErrorCallsTooDeep);
    // Calls that return stay at depth one however often they run.
    const ProgramRun loop = Run("#100=0\nWHILE [#100 LT 100] DO1\nM98 P100\n#100=[#100+1]\nEND1\nM30\nO100\nM99\n");
    EXPECT_EQ(loop.error, 0);
}

TEST_F(MillProgramRunTest, FileSubProgramsComeByNameOrFromTheSubroutinesFolder)
{
    TempDir folder;
    std::filesystem::create_directory(folder.Path() / "Subroutines");
    folder.Write("Subroutines/O500", "O500\nG1 Z-1\nG1 Z-2\nM99\n");
    const std::string named = folder.Write("pass.nc", "G1 Y1\nG1 Y2\nM99\n");
    // The controller looks for "Subroutines" in the folder it started in.
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(folder.Path());
    rig.reset();
    Reinit();
    std::filesystem::current_path(previous);
    Build();

    const ProgramRun numbered = Run("G0 X1\nM98 P500\nG0 X7\nM30\n");
    EXPECT_EQ(numbered.error, 0);
    EXPECT_EQ(Axis(numbered, 2), (std::vector<double>{0, -1, -2, -2}));
    EXPECT_EQ(Axis(numbered, 0), (std::vector<double>{1, 1, 1, 7}));

    const ProgramRun by_name = Run("G0 X1\nM98 (" + named + ") L2\nG0 X7\nM30\n");
    EXPECT_EQ(by_name.error, 0);
    EXPECT_EQ(Axis(by_name, 1), (std::vector<double>{0, 1, 2, 1, 2, 2}));

    EXPECT_EQ(Run("M98 (" + named + ") L0\nM30\n").error, 0);
    EXPECT_EQ(Run("M98 (" + (folder.Path() / "none.nc").string() + ")\n").error, 239);
}

TEST_F(MillProgramRunTest, OperatorMessagesGoToTheErrorListAndCommentsDoNot)
{
    Run("(MSG,Check the clamps)\n( m S g , spaced)\n(MSGX,plain)\n");
    char buffer[128];
    ASSERT_EQ(tvCntlGetLastError(kInstance, buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "Check the clamps");
    ASSERT_EQ(tvCntlGetLastError(kInstance, buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, " spaced");
    EXPECT_EQ(tvCntlGetLastError(kInstance, buffer, sizeof buffer), -11);
}

}  // namespace
