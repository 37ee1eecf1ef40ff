/*
 * Drives JobList as the shell does and checks the generated G-code, the message boxes and the
 * saved lines. The list is ordered: a cut uses the nearest tool above it, changed by the
 * strategies in between, so edits to tools and strategies reach rows further down. Records are
 * often changed directly through GetData, which leaves the generated text as it was until
 * GenerateAt or RegenerateAll writes it again. A row that fails its checks is reported in a box
 * and disabled, and a later full pass can bring it back.
 */
#include "app/JobList.h"
#include "operations/base/DepthPasses.h"
#include "operations/params/ToolStrategyRecord.h"
#include "operations/records/opHolePatterns.h"
#include "tests/app/JobFixture.h"
#include "tests/operations/PolylineShapes.h"
#include "tests/support/CaseName.h"
#include "tests/support/MessageBoxAnswerer.h"

#include <gtest/gtest.h>

#include <functional>

using namespace JobFixture;

namespace {

using test_cases::PrintTo;

// Rows: 0 job, 1 tool T1 (feed 10), 2 circle A, 3 strategy (feed 20), 4 circle B,
// 5 tool T2 (feed 30), 6 circle C, 7 circle D; all generated.
class JobListTest : public testing::Test {
protected:
    // The tests rely on these row numbers and on the differing feeds, which tell from a circle's
    // text which tool or strategy it was cut with. The last check makes sure that each box a test
    // sees was caused by that test.
    void SetUp() override
    {
        jobs.Append(std::make_unique<opJobSettings>(Job()));
        jobs.Append(std::make_unique<opTool>(Tool(1, 10)));
        jobs.Append(std::make_unique<opCircle>(Circle(1)));
        jobs.Append(std::make_unique<opToolStrategy>(Strategy(20)));
        jobs.Append(std::make_unique<opCircle>(Circle(2)));
        jobs.Append(std::make_unique<opTool>(Tool(2, 30)));
        jobs.Append(std::make_unique<opCircle>(Circle(3)));
        jobs.Append(std::make_unique<opCircle>(Circle(4)));
        jobs.RegenerateAll();
        ASSERT_TRUE(boxes.Shown().empty());
    }

    // The cast is unchecked, so the operation must be a circle: row 2, 4, 6 or 7 in the list as
    // set up. Writing through the reference does not regenerate anything.
    CircleParams& Record(Operation* op) { return *static_cast<CircleParams*>(op->GetData()); }
    std::vector<int> Types() const
    {
        std::vector<int> types;
        for (int i = 0; i < jobs.Count(); ++i) types.push_back(jobs.FindOp(i)->Type());
        return types;
    }

    MessageBoxAnswerer boxes;
    JobList jobs;
};

TEST_F(JobListTest, EachOperationCutsWithTheToolAndStrategyAboveIt)
{
    EXPECT_NE(jobs.FindOp(2)->GetGcodeText().find("F10.00"), std::string::npos);
    EXPECT_NE(jobs.FindOp(4)->GetGcodeText().find("F20.00"), std::string::npos);
    EXPECT_NE(jobs.FindOp(6)->GetGcodeText().find("F30.00"), std::string::npos);
    // A full pass runs from top to bottom and leaves the last tool, T2, as the current one.
    EXPECT_EQ(jobs.CurrentTool().ToolNum, 2);
}

TEST_F(JobListTest, ActivatingAToolAppliesTheStrategiesBetweenItAndTheRow)
{
    struct Case {
        int row;
        int tool;
        double feed;
        double speed;
    };
    // Row 2 finds T1 at row 1; the strategy at row 3 stands below it and does not apply.
    for (Case c : {Case{2, 1, 10, 1000}, Case{1, 1, 10, 1000}, Case{3, 1, 10, 1000}, Case{4, 1, 20, 2000},
                   Case{7, 2, 30, 1000}, Case{5, 2, 30, 1000}}) {
        ToolRecord none;
        // A blank tool is set before each case, so the values checked cannot be left over from the
        // one before.
        jobs.SetCurrentTool(&none);
        jobs.ActivateToolAt(c.row);
        EXPECT_EQ(jobs.CurrentTool().ToolNum, c.tool) << c.row;
        EXPECT_EQ(jobs.CurrentTool().Feed, c.feed) << c.row;
        EXPECT_EQ(jobs.CurrentTool().Speed, c.speed) << c.row;
    }
    ToolRecord none;
    jobs.SetCurrentTool(&none);
    jobs.ActivateToolAt(0);  // row 0 is never a tool's row
    EXPECT_EQ(jobs.CurrentTool().ToolNum, 0);
}

// The program depends on the list as it stands, not on how it was edited: writing one row again
// (after an edit) or copying it gives what a full regeneration gives.
TEST_F(JobListTest, OneRowWrittenAgainOrCopiedCutsAsAFullRegenerationDoes)
{
    std::vector<std::string> full;
    for (int row = 0; row < jobs.Count(); ++row) full.push_back(jobs.FindOp(row)->GetGcodeText());
    for (int row = 1; row < jobs.Count(); ++row) {
        jobs.GenerateAt(row);
        EXPECT_EQ(jobs.FindOp(row)->GetGcodeText(), full[row]) << "row " << row;
    }
    // A copy is put at the row itself and pushes the original down by one. FindOp(row) is
    // therefore the copy, and deleting that row restores the list for the next number.
    for (int row : {2, 4, 6}) {
        SCOPED_TRACE(row);
        const std::string original = jobs.FindOp(row)->GetGcodeText();
        jobs.CopyOp(row);
        EXPECT_EQ(jobs.FindOp(row)->GetGcodeText(), original);
        const std::string copied = jobs.BuildProgramText();
        jobs.RegenerateAll();
        EXPECT_EQ(jobs.BuildProgramText(), copied);
        jobs.DeleteOp(row);
    }
    EXPECT_NE(jobs.FindOp(2)->GetGcodeText().find("F10.00"), std::string::npos);
    EXPECT_TRUE(boxes.Shown().empty());
}

struct ChangeCase {
    std::string name;
    std::function<void(JobList&)> change;
    // What the test can see is whether circle A at row 2 was written again. Editing row 2 itself
    // counts as true here, though GenerateAt writes that row alone.
    bool regeneratesEverything;
};

// JobListTest already derives from testing::Test, so the parameter comes through
// WithParamInterface; TestWithParam would bring in a second Test base.
class JobListChange : public JobListTest, public testing::WithParamInterface<ChangeCase> {};

// Circle A's record is changed behind the list's back: its text changes only when the change
// under test writes everything again.
TEST_P(JobListChange, RegeneratesOnlyWhatItMust)
{
    Operation* a = jobs.FindOp(2);
    const std::string before = a->GetGcodeText();
    // The diameter was 4, so the stored text is now out of date and differs from whatever a new
    // pass writes.
    Record(a).Dia = 3;
    GetParam().change(jobs);
    EXPECT_EQ(a->GetGcodeText() != before, GetParam().regeneratesEverything);
    EXPECT_TRUE(boxes.Shown().empty());
}

// Moving row 4 up passes the strategy at row 3, moving it down passes the tool at row 5; both can
// change what other rows cut with. Swapping, deleting or copying circles cannot. Deleting the
// strategy leaves circle A alone, since A stands above it, while deleting a tool writes the whole
// list again.
INSTANTIATE_TEST_SUITE_P(
    Changes, JobListChange,
    testing::Values(ChangeCase{"move two circles", [](JobList& j) { j.MoveOpDown(6); }, false},
                    ChangeCase{"move a circle past a strategy", [](JobList& j) { j.MoveOpUp(4); }, true},
                    ChangeCase{"move a circle past a tool", [](JobList& j) { j.MoveOpDown(4); }, true},
                    ChangeCase{"delete a circle", [](JobList& j) { j.DeleteOp(7); }, false},
                    ChangeCase{"delete a strategy", [](JobList& j) { j.DeleteOp(3); }, false},
                    ChangeCase{"delete a tool", [](JobList& j) { j.DeleteOp(5); }, true},
                    ChangeCase{"disable", [](JobList& j) { j.ToggleEnable(7); }, false},
                    ChangeCase{"enable again",
                               [](JobList& j) {
                                   // The first toggle disables without writing anything. The
                                   // second enables the row and regenerates the list, which is
                                   // what this case observes.
                                   j.ToggleEnable(7);
                                   j.ToggleEnable(7);
                               },
                               true},
                    ChangeCase{"copy another circle", [](JobList& j) { j.CopyOp(6); }, false},
                    ChangeCase{"rows 0 and 1 stay enabled", [](JobList& j) { j.ToggleEnable(1); }, false},
                    ChangeCase{"edit the operation", [](JobList& j) { j.GenerateAt(2); }, true}),
    CaseName<ChangeCase>);

TEST_F(JobListTest, DeletingAToolLetsTheOperationsAfterItUseThePreviousOne)
{
    jobs.DeleteOp(5);
    // Circle C moved up from row 6 to row 5. With T2 gone it falls back to T1 and the strategy at
    // row 3, so its feed drops from 30 to 20.
    EXPECT_NE(jobs.FindOp(5)->GetGcodeText().find("F20.00"), std::string::npos);
}

TEST_F(JobListTest, ProgramTextJoinsTheEnabledOperationsOnly)
{
    std::string all;
    for (int i = 0; i < jobs.Count(); ++i) all += jobs.FindOp(i)->GetGcodeText();
    EXPECT_EQ(jobs.BuildProgramText(), all);

    const std::string c = jobs.FindOp(6)->GetGcodeText();
    jobs.ToggleEnable(6);
    EXPECT_EQ(jobs.BuildProgramText().find(c), std::string::npos);
    // The size check shows that exactly this circle's text left the program and nothing else
    // changed.
    EXPECT_EQ(jobs.BuildProgramText().size(), all.size() - c.size());
}

TEST_F(JobListTest, CopyGoesBeforeTheOriginalEnabledAndWithTheToolAboveIt)
{
    // Circle B is disabled before it is copied, which tells the two apart: the copy at row 4 comes
    // out enabled, the original at row 5 stays off.
    jobs.ToggleEnable(4);
    ASSERT_EQ(jobs.CopyOp(4), 0);
    ASSERT_EQ(jobs.Count(), 9);
    Operation* copy = jobs.FindOp(4);
    EXPECT_TRUE(copy->IsEnabled());
    EXPECT_FALSE(jobs.FindOp(5)->IsEnabled());
    EXPECT_NE(copy->GetGcodeText().find("F20.00"), std::string::npos);
    EXPECT_EQ(Record(copy).Xorign, 2);

    // Rows 0 and 1 are not copied. The call still returns 0 and not kNoRow, so only the count
    // shows that nothing happened.
    for (int row : {0, 1}) EXPECT_EQ(jobs.CopyOp(row), 0);
    EXPECT_EQ(jobs.Count(), 9);
}

TEST_F(JobListTest, AnInvalidCopyIsReportedAndDisabledNotGenerated)
{
    Record(jobs.FindOp(7)).Zdepth = 1;  // below nothing: the cut would go up
    // The copy takes over the changed record and fails its checks. It now stands at row 7, with
    // the original at row 8.
    jobs.CopyOp(7);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].caption, "Invalid Entry");
    EXPECT_TRUE(boxes.Shown()[0].message.ends_with("\rOperation will be disabled"));
    EXPECT_FALSE(jobs.FindOp(7)->IsEnabled());
    EXPECT_TRUE(jobs.FindOp(7)->GetGcodeText().empty());
}

TEST_F(JobListTest, EnablingAnOperationThatNoLongerPassesDisablesItAgain)
{
    // The row is switched off, spoiled, and switched on again: enabling runs the checks, and the
    // one box comes from there.
    jobs.ToggleEnable(7);
    Record(jobs.FindOp(7)).Zdepth = 1;
    jobs.ToggleEnable(7);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].caption, "Invalid Entry");
    EXPECT_FALSE(jobs.FindOp(7)->IsEnabled());
}

TEST_F(JobListTest, MovesSwapNeighboursAndRefuseRowsOutsideTheList)
{
    // Success is 0. Circles C and D change places, so row 6 now holds the circle at X 4, and
    // moving row 7 up undoes the swap.
    EXPECT_EQ(jobs.MoveOpDown(6), 0);
    EXPECT_EQ(Record(jobs.FindOp(6)).Xorign, 4);
    EXPECT_EQ(Record(jobs.FindOp(7)).Xorign, 3);
    EXPECT_EQ(jobs.MoveOpUp(7), 0);
    EXPECT_EQ(Record(jobs.FindOp(7)).Xorign, 4);

    const auto types = Types();
    // With eight rows, row 7 has no neighbour below and row 8 is already outside. Moving up has
    // its edge at row 0. A refused call must leave the list untouched, which the types confirm.
    for (int row : {-1, 7, 8}) EXPECT_EQ(jobs.MoveOpDown(row), JobList::kNoRow) << row;
    for (int row : {0, 8, -3}) EXPECT_EQ(jobs.MoveOpUp(row), JobList::kNoRow) << row;
    for (int row : {-1, 8}) EXPECT_EQ(jobs.DeleteOp(row), JobList::kNoRow) << row;
    EXPECT_EQ(Types(), types);
    EXPECT_EQ(jobs.FindOp(8), nullptr);
    EXPECT_EQ(jobs.FindOp(-1), nullptr);
}

TEST_F(JobListTest, MoveButtonsNeverMoveRowsZeroAndOneNorIntoRowOne)
{
    struct Case {
        int row;
        bool up, down;
    };
    // Row 2 may not go up because it would land in row 1, and row 7 is the last row. CanMoveUp
    // needs only the row number and is static; CanMoveDown depends on the length of the list.
    for (Case c : {Case{0, false, false}, Case{1, false, false}, Case{2, false, true}, Case{3, true, true},
                   Case{6, true, true}, Case{7, true, false}}) {
        EXPECT_EQ(JobList::CanMoveUp(c.row), c.up) << c.row;
        EXPECT_EQ(jobs.CanMoveDown(c.row), c.down) << c.row;
    }
}

TEST_F(JobListTest, DeletingTheJobSettingsLeavesNoCurrentJob)
{
    ASSERT_NE(jobs.CurrentJob(), nullptr);
    jobs.DeleteOp(0);
    EXPECT_EQ(jobs.CurrentJob(), nullptr);
    jobs.RegenerateAll();  // validates against empty settings: the tools are refused, nothing crashes
    EXPECT_FALSE(boxes.Shown().empty());
}

TEST_F(JobListTest, LoadingTakesTheMachineMaximaAndTheJobsOwnStrategy)
{
    // Another strategy is set first, so the value checked after loading can only come from the
    // job. The blanks inside these strategy names are part of the text.
    SetZStepStrategy("Equal ");
    std::vector<std::unique_ptr<Operation>> ops;
    ops.push_back(std::make_unique<opTool>(Tool(7, 10)));
    JobSetup stored = Job();
    // A stored maximum of 1 must not survive: Load replaces it by the machine's 4000.
    stored.MaxRPM = 1;
    ops.push_back(std::make_unique<opJobSettings>(stored));
    ops.push_back(std::make_unique<opCircle>(Circle(5)));
    jobs.Load(std::move(ops), MachineLimits{4000, 90, 50});

    EXPECT_EQ(Types(), (std::vector<int>{2, 1, 5}));  // the file's order is kept
    ASSERT_NE(jobs.CurrentJob(), nullptr);
    EXPECT_EQ(jobs.CurrentJob()->MaxRPM, 4000);
    EXPECT_EQ(jobs.CurrentJob()->MaxFeed, 90);
    EXPECT_EQ(jobs.CurrentJob()->MaxPlunge, 50);
    EXPECT_EQ(ZStepStrategy(), " As Entered");
    // The tool stands above the job settings in this file and is still accepted and current after
    // loading.
    EXPECT_EQ(jobs.CurrentTool().ToolNum, 7);
    EXPECT_FALSE(jobs.FindOp(2)->GetGcodeText().empty());
    // The strategy is shared by the whole process and is reset for later tests.
    SetZStepStrategy("");
}

// The rapid height is an absolute Z; the clearance plane lies Clear above each operation's top
// of work. A rapid plane at or under the clearance plane of an operation refuses that operation;
// the job settings and the program's header stay.
TEST_F(JobListTest, TheRapidHeightIsComparedWithEachOperationsClearancePlane)
{
    struct Case {
        const char* name;
        double rapid, clear, top;
        bool refused;
    };
    // The clearance plane is top plus clear, and rapid must lie above it. Case by case: 0 against
    // 0 is refused, since equal is not enough; 0.5 against 0.6 is refused; 1 against -10 + 2 = -8
    // passes; 1 against -1.0001 + 2 = 0.9999 just passes.
    for (Case c : {Case{"rapid0 job: rapid and clearance at the work top", 0, 0, 0, true},
                   Case{"rapid height under the clearance plane", 0.5, 0.6, 0, true},
                   Case{"metric job with the work top at -10", 1, 2, -10, false},
                   Case{"work top just below the plane", 1, 2, -1.0001, false}}) {
        SCOPED_TRACE(c.name);
        std::vector<std::unique_ptr<Operation>> ops;
        JobSetup stored = Job();
        stored.Units = 1;
        stored.Rapid = c.rapid;
        stored.Clear = c.clear;
        ops.push_back(std::make_unique<opJobSettings>(stored));
        ops.push_back(std::make_unique<opTool>(Tool(1, 10)));
        CircleParams circle = Circle(1);
        circle.Ztop = c.top;
        // The depth follows the top, so every case cuts the same 0.5 down and only the heights
        // under test can cause a refusal.
        circle.Zdepth = c.top - 0.5;
        ops.push_back(std::make_unique<opCircle>(circle));
        // Made anew for each case, so that the count of boxes starts from none.
        MessageBoxAnswerer answers;
        JobList list;
        list.Load(std::move(ops), MachineLimits{4000, 90, 50});
        EXPECT_TRUE(list.FindOp(0)->IsEnabled());
        EXPECT_EQ(list.WhyNoProgram(), "");
        // A search from the end limited to position 0 tests whether the text starts with the
        // header. Units of 1 give G21, where the default job gives G20.
        EXPECT_EQ(list.BuildProgramText().rfind("G98 G80 G17 G90 G54 G64 G91.1\r\n\r\nG21 G90\r\n", 0), 0u);
        EXPECT_EQ(list.FindOp(2)->IsEnabled(), !c.refused);
        if (c.refused) {
            ASSERT_EQ(answers.Shown().size(), 1u);
            // Messages number rows from 1, so index 2 is called row 3.
            EXPECT_EQ(answers.Shown()[0].message,
                      "Row 3, Circle: Rapid Height must be above the Clearance Height\rOperation will be disabled");
        } else {
            EXPECT_TRUE(answers.Shown().empty());
        }
    }
}

// Without its header (units and modes) the program would run in whatever units the machine
// was left in: while the job settings are refused or disabled, the job writes no program.
TEST_F(JobListTest, NoProgramWhileTheJobSettingsAreRefusedOrDisabled)
{
    EXPECT_EQ(jobs.WhyNoProgram(), "");
    EXPECT_EQ(jobs.BuildProgramText().rfind("G98 G80 G17 G90 G54 G64 G91.1\r\n", 0), 0u);

    // No material chosen makes the job settings fail their checks. The reason for the refusal is
    // then repeated in the answer of WhyNoProgram.
    static_cast<JobSetup*>(jobs.FindOp(0)->GetData())->MatNum = -1;
    jobs.RegenerateAll();
    EXPECT_FALSE(jobs.FindOp(0)->IsEnabled());
    EXPECT_EQ(jobs.WhyNoProgram(),
              "The Job Settings were refused: You must select a material\rNo program is written without its header");
    EXPECT_EQ(jobs.BuildProgramText(), "");
    EXPECT_FALSE(jobs.FindOp(2)->GetGcodeText().empty());  // the operations keep their own text

    static_cast<JobSetup*>(jobs.FindOp(0)->GetData())->MatNum = 1;
    jobs.RegenerateAll();
    EXPECT_EQ(jobs.WhyNoProgram(), "");
    EXPECT_EQ(jobs.BuildProgramText().rfind("G98 G80 G17 G90 G54 G64 G91.1\r\n", 0), 0u);

    // Set on the operation itself, because ToggleEnable leaves rows 0 and 1 alone. The answer now
    // speaks of disabled and not of refused settings.
    jobs.FindOp(0)->SetEnabled(false);  // as a job file may hold it
    jobs.RegenerateAll();
    EXPECT_EQ(jobs.WhyNoProgram(), "The Job Settings are disabled\rNo program is written without its header");
    EXPECT_EQ(jobs.BuildProgramText(), "");
}

// Rows 1 (T1) and 3 (the strategy) can be refused, disabled or left alone; every cut must use
// only an enabled tool that passed its checks.
TEST_F(JobListTest, ARefusedOrDisabledFirstToolLeavesTheCutsAfterItWithoutATool)
{
    struct Case {
        const char* name;
        bool refuse;  // a plunge rate the checks refuse, else disabled by the file
    };
    for (Case c : {Case{"refused", true}, Case{"disabled", false}}) {
        SCOPED_TRACE(c.name);
        JobList list;
        list.Append(std::make_unique<opJobSettings>(Job()));
        ToolRecord tiny = Tool(1, 10);
        if (c.refuse) tiny.Plunge = 0;
        // In the refused case the tool goes in enabled with a plunge rate of 0, and the checks
        // turn it down. In the other it is sound but already switched off.
        list.Append(c.refuse ? std::make_unique<opTool>(tiny) : Disabled(std::make_unique<opTool>(tiny)));
        list.Append(std::make_unique<opCircle>(Circle(1)));
        list.Append(std::make_unique<opTool>(Tool(2, 30)));
        list.Append(std::make_unique<opCircle>(Circle(2)));
        MessageBoxAnswerer answers;
        list.RegenerateAll();

        EXPECT_FALSE(list.FindOp(1)->IsEnabled());
        EXPECT_FALSE(list.FindOp(2)->IsEnabled()) << "cut with a tool that is not there";
        EXPECT_TRUE(list.FindOp(2)->GetGcodeText().empty());
        // The second tool passes its checks, so the circle below it is cut as usual with its feed
        // of 30.
        EXPECT_NE(list.FindOp(4)->GetGcodeText().find("F30.00"), std::string::npos);
        // The only tool at or above this row is unusable, so none becomes current and the tool
        // number reads 0.
        list.ActivateToolAt(2);
        EXPECT_FALSE(list.HasCurrentTool());
        EXPECT_EQ(list.CurrentTool().ToolNum, 0);
        ASSERT_EQ(answers.Shown().size(), 1u);
        const std::string& text = answers.Shown()[0].message;
        // A tool disabled by the file is not an error and is not named; the box then holds the
        // circle's line alone.
        EXPECT_EQ(text.find("Row 2, Tool Change: ") != std::string::npos, c.refuse) << text;
        EXPECT_NE(text.find(std::string("Row 3, Circle: ") + JobList::kNoToolMessage), std::string::npos) << text;
    }
}

// A tool over the machine's maximum feed is refused; the pocket after it is refused for want of
// a tool, not for the rings an empty tool's size would give it.
TEST_F(JobListTest, ARowWithoutAToolIsRefusedForThatAlone)
{
    namespace shapes = PolylineShapes;
    JobList list;
    list.Append(std::make_unique<opJobSettings>(Job()));
    // The feed of 150 exceeds the job's maximum of 100, so this tool is refused and both cuts
    // below it are left without one.
    list.Append(std::make_unique<opTool>(Tool(2, 150)));
    shapes::Header pocket;
    pocket.InOut = 3;
    list.Append(std::make_unique<opPolyline>(shapes::Record(
        pocket, {shapes::Open(0, 0), shapes::Line(1, 0), shapes::Line(1, 1), shapes::Line(0, 1), shapes::Close()})));
    list.Append(std::make_unique<opCircle>(Circle(1)));
    list.RegenerateAll();
    ASSERT_EQ(boxes.Shown().size(), 1u);
    // The whole text is compared, so any further reason given for the polyline would fail the
    // test.
    EXPECT_EQ(boxes.Shown()[0].message,
              "Row 2, Tool Change: Requested feed greater than Machine maximum\r"
              "Row 3, Polyline: " + std::string(JobList::kNoToolMessage) + "\r"
              "Row 4, Circle: " + JobList::kNoToolMessage + "\r"
              "These operations will be disabled");
    for (int row = 1; row < list.Count(); ++row) EXPECT_FALSE(list.FindOp(row)->IsEnabled()) << row;
}

TEST_F(JobListTest, ARefusedToolStrategyHandsNoCuttingDataOn)
{
    // A plunge rate of 0 refuses the strategy. Circle B then falls back to T1's own feed of 10,
    // where it had 20 before.
    static_cast<ToolStrategyRecord*>(jobs.FindOp(3)->GetData())->Plunge = 0;
    jobs.RegenerateAll();
    EXPECT_FALSE(jobs.FindOp(3)->IsEnabled());
    EXPECT_NE(jobs.FindOp(4)->GetGcodeText().find("F10.00"), std::string::npos);
    jobs.ActivateToolAt(4);
    EXPECT_EQ(jobs.CurrentTool().Feed, 10);
}

TEST_F(JobListTest, OneBoxNamesEveryRowThatOnePassRefuses)
{
    // The two rows fail for different reasons, one cutting upwards and one with a step of 0. They
    // still share one box, in row order, with the closing line in the plural.
    Record(jobs.FindOp(2)).Zdepth = 1;
    Record(jobs.FindOp(7)).Zstep = 0;
    jobs.RegenerateAll();
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].caption, "Invalid Entry");
    const std::string& text = boxes.Shown()[0].message;
    EXPECT_EQ(text.find("Row 3, Circle: "), 0u) << text;
    EXPECT_NE(text.find("\rRow 8, Circle: "), std::string::npos) << text;
    EXPECT_TRUE(text.ends_with("\rThese operations will be disabled")) << text;

    // Still refused, already told: the next pass says nothing more.
    jobs.RegenerateAll();
    EXPECT_EQ(boxes.Shown().size(), 1u);
}

TEST_F(JobListTest, ARefusedRowComesBackOnceItsProblemIsMended)
{
    // The job-settings row cannot be switched by hand: it must recover by itself.
    JobSetup& job = *jobs.CurrentJob();
    // The bar separates the values of a job line, so a file name holding one is refused.
    job.FileName = "a|b.tap";
    jobs.RegenerateAll();
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_NE(boxes.Shown()[0].message.find("Row 1, Job Settings: "), std::string::npos);
    EXPECT_FALSE(jobs.FindOp(0)->IsEnabled());
    // Being refused and being disabled by the user are kept apart: IsEnabled is false for both,
    // but the saved flag turns 0 only for the user's choice.
    EXPECT_EQ(jobs.JobLines()[0].rfind("1|1|", 0), 0u) << "the file keeps the row enabled";

    job.FileName = "ab.tap";
    Record(jobs.FindOp(2)).Dia = 3;
    // Writes and checks row 2 alone. The job settings are already mended, yet they stay refused
    // until the full pass below checks every row.
    jobs.GenerateAt(2);  // any later pass checks the refused row again
    EXPECT_FALSE(jobs.FindOp(0)->IsEnabled()) << "only a full pass checks other rows";
    jobs.RegenerateAll();
    EXPECT_TRUE(jobs.FindOp(0)->IsEnabled());
    EXPECT_NE(jobs.BuildProgramText().find("G98 G80 G17 G90 G54"), std::string::npos);
    EXPECT_EQ(boxes.Shown().size(), 1u);

    // A row the user disabled stays disabled, and is saved so.
    jobs.ToggleEnable(6);
    jobs.RegenerateAll();
    EXPECT_FALSE(jobs.FindOp(6)->IsEnabled());
    // The user's own disabling is written as flag 0, unlike the refusal above, which kept the flag
    // at 1.
    EXPECT_EQ(jobs.JobLines()[6].rfind("5|0|", 0), 0u);
}

TEST_F(JobListTest, AnAddedOrEditedOperationThatFailsIsRefusedNotGenerated)
{
    Record(jobs.FindOp(6)).Zdepth = 1;
    // The edited row is checked before it is written, just as in a full pass, but only this row.
    jobs.GenerateAt(6);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_TRUE(boxes.Shown()[0].message.starts_with("Row 7, Circle: ")) << boxes.Shown()[0].message;
    EXPECT_FALSE(jobs.FindOp(6)->IsEnabled());
}

TEST_F(JobListTest, AnAddedStrategyWritesTheSpeedItChanges)
{
    ToolStrategyRecord faster = Strategy(40);
    faster.Speed = 3000;
    faster.Flood = 1;
    jobs.Append(std::make_unique<opToolStrategy>(faster));
    // The appended row has index 8. Its speed of 3000 differs from T2's 1000 and flood is switched
    // on, so the text must hold M8 and then S3000.
    jobs.GenerateAt(8);
    const std::string text = jobs.FindOp(8)->GetGcodeText();
    EXPECT_NE(text.find("M8\r\nS3000\r\n"), std::string::npos) << text;
    EXPECT_EQ(jobs.CurrentTool().Speed, 3000);
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(JobListTest, KeptLinesAreWrittenBackAfterTheOperationTheyFollowed)
{
    std::vector<std::unique_ptr<Operation>> ops;
    ops.push_back(std::make_unique<opJobSettings>(Job()));
    ops.push_back(std::make_unique<opTool>(Tool(1, 10)));
    ops.push_back(std::make_unique<opCircle>(Circle(1)));
    ops.push_back(std::make_unique<opCircle>(Circle(2)));
    JobList list;
    // The second value of each kept line counts the operations before it. With 0 it precedes the
    // settings, with 3 it follows circle 1, with 4 it ends the file. The lines are then: first,
    // settings, tool, circle 1, its kept line, circle 2, last, which explains the indexes 0, 4 and
    // 6.
    list.Load(std::move(ops), MachineLimits{},
              {{1, 0, "22|1|POLYLINE|first", ""}, {5, 3, "22|1|POLYLINE|after circle 1", ""}, {9, 4, "22|1|POLYLINE|last", ""}});
    std::vector<std::string> lines = list.JobLines();
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[0], "22|1|POLYLINE|first");
    EXPECT_EQ(lines[4], "22|1|POLYLINE|after circle 1");
    EXPECT_EQ(lines[6], "22|1|POLYLINE|last");

    // Deleting circle 1 leaves its line after the tool; moves take it along.
    list.DeleteOp(2);
    // One operation fewer moves the kept lines from 4 and 6 to 3 and 5; none of them is lost with
    // the deleted circle.
    lines = list.JobLines();
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[3], "22|1|POLYLINE|after circle 1");
    EXPECT_EQ(lines[5], "22|1|POLYLINE|last");
    // Clearing drops the kept lines too, so they cannot turn up in the next job.
    list.Clear();
    EXPECT_TRUE(list.JobLines().empty());
}


// A row refused as it stands is saved so that the reopened job refuses it again: whole where
// four decimals would let it pass, with four decimals where they keep it refused. Accepted rows
// keep the file's four decimals.
struct SavedRefusalCase {
    const char* name;
    int row;
    void (*edit)(Operation&);
    const char* field;  // as the saved line writes it
};

class JobListSavedRefusal : public testing::TestWithParam<SavedRefusalCase> {};

TEST_P(JobListSavedRefusal, ReadsBackRefusedAgain)
{
    const auto& c = GetParam();
    MessageBoxAnswerer boxes;
    JobList jobs;
    jobs.Append(std::make_unique<opJobSettings>(Job()));
    jobs.Append(std::make_unique<opTool>(Tool(1, 10)));
    jobs.Append(std::make_unique<opCircle>(Circle(1)));
    // The record is spoiled before the first pass, so the row is accepted or refused with the
    // edited value.
    c.edit(*jobs.FindOp(c.row));
    jobs.RegenerateAll();
    const std::vector<std::string> lines = jobs.JobLines();
    // With the bars on both sides the whole value must match, not just a part of a longer number.
    EXPECT_NE(lines[c.row].find(std::string("|") + c.field + "|"), std::string::npos) << lines[c.row];

    std::vector<std::unique_ptr<Operation>> ops;
    for (const auto& line : lines) ops.push_back(CreateOperationFromJobLine(line));
    JobList reopened;
    reopened.Load(std::move(ops), MachineLimits{});
    for (int row = 0; row < jobs.Count(); ++row)
        EXPECT_EQ(reopened.FindOp(row)->IsEnabled(), jobs.FindOp(row)->IsEnabled()) << row;
    // Saving the reopened job gives the same lines, so repeated saves do not change it further.
    EXPECT_EQ(reopened.JobLines(), lines);
}

// Four decimals would turn 1e-300 into 0 and 0.00099996 into 0.0010, and both would then pass, so
// they are written whole. The step of 0.00004 becomes 0.0000, which is refused as well and can be
// shortened. The accepted 1.23456 is rounded to 1.2346.
INSTANTIATE_TEST_SUITE_P(
    Rows, JobListSavedRefusal,
    testing::Values(
        SavedRefusalCase{"ramp angle that four decimals make 0", 1,
                         [](Operation& op) { static_cast<ToolRecord*>(op.GetData())->RampAngle = 1e-300; }, "1e-300"},
        SavedRefusalCase{"tool diameter that four decimals round up to the least",
                         1, [](Operation& op) { static_cast<ToolRecord*>(op.GetData())->ToolDia = 0.00099996; },
                         "0.00099996"},
        SavedRefusalCase{"cut depth refused with four decimals too", 2,
                         [](Operation& op) { static_cast<CircleParams*>(op.GetData())->Zstep = 0.00004; }, "0.0000"},
        SavedRefusalCase{"accepted row", 2,
                         [](Operation& op) { static_cast<CircleParams*>(op.GetData())->Xorign = 1.23456; }, "1.2346"}),
    CaseName<SavedRefusalCase>);

// A job saved with a tap of no repetitions (a new tool's 0) leaves its tapped pattern's first
// hole untapped: reopened, the pattern is named and disabled, every line is kept to be saved
// back, and the row comes back once the tap taps.
TEST(JobListLoading, ATappedPatternWhoseTapRepeatsNothingIsReportedAndDisabled)
{
    MessageBoxAnswerer boxes;
    // TapReps is left at its default of 0, the value under test. Everything else the tap and the
    // pattern need is filled in.
    ToolRecord tap = Tool(2, 10);
    tap.ToolType = 1;
    tap.TapRPM = 300;
    tap.TapPitch = 20;
    HoleCircleParams holes;
    holes.Num = 4;
    holes.Dia = 2;
    holes.Depth = -0.5;
    holes.HoleDia = 0.25;
    holes.Type = kHoleTapped;
    JobList saved;
    saved.Append(std::make_unique<opJobSettings>(Job()));
    saved.Append(std::make_unique<opTool>(tap));
    saved.Append(std::make_unique<opHoleCircle>(holes));
    // The lines are taken before any pass has checked the rows, so all three are saved as enabled.
    const std::vector<std::string> lines = saved.JobLines();

    std::vector<std::unique_ptr<Operation>> ops;
    for (const auto& line : lines) ops.push_back(CreateOperationFromJobLine(line));
    JobList jobs;
    jobs.Load(std::move(ops), MachineLimits{});
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].message,
              "Row 3, Hole Circle: The tap's Number Reps must be a whole number of at least 1\r"
              "Operation will be disabled");
    EXPECT_FALSE(jobs.FindOp(2)->IsEnabled());
    EXPECT_EQ(jobs.BuildProgramText().find("G84"), std::string::npos);
    // The refused pattern keeps its enabled flag in the saved line, so the job is written back
    // exactly as it was read.
    EXPECT_EQ(jobs.JobLines(), lines);

    // The fault lies in the tool's row, but the pattern is the row refused. Mending the tap and
    // running a full pass is enough to bring it back, without another box.
    static_cast<ToolRecord*>(jobs.FindOp(1)->GetData())->TapReps = 1;
    jobs.RegenerateAll();
    EXPECT_TRUE(jobs.FindOp(2)->IsEnabled());
    EXPECT_NE(jobs.BuildProgramText().find(" L 1.0000 "), std::string::npos);
    EXPECT_EQ(boxes.Shown().size(), 1u);
}

TEST(JobListCaptions, TypeNames)
{
    EXPECT_EQ(JobList::TypeName(1), "Job Settings");
    EXPECT_EQ(JobList::TypeName(11), "Thread Dizi");
    EXPECT_EQ(JobList::TypeName(15), "Hole Rectangle");
    EXPECT_EQ(JobList::TypeName(22), "Polyline");
    // Type numbers run from 1 to 22; these three lie just outside or below that range.
    for (int type : {0, 23, -1}) EXPECT_EQ(JobList::TypeName(type), "Operation Not found");
}

TEST(JobListListing, EmptyJobListsOnlyTheEndLines)
{
    // The listing adds the end lines to the program's text, but not the additional empty line that
    // a written program file ends with.
    EXPECT_EQ(ProgramListing(JobList().BuildProgramText()), "M09 \r\nM05 \r\nM30 (end of file)\r\n");
}

}  // namespace
