// Job files keep four decimals. A value that the rounding would turn to 0, or that would make the
// saved job fail a check it passed as entered, is refused naming its field; any other value is
// accepted and its job still passes after a save and a reload.
#include "operations/base/RecordChecks.h"
#include "operations/records/opCircle.h"
#include "operations/records/opHolePatterns.h"
#include "operations/records/opRectangle.h"
#include "tests/operations/EmitterFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct DecimalsCase {
    const char* name;
    std::function<std::unique_ptr<Operation>()> make;
    double toolDia;
    std::string message;
};

void PrintTo(const DecimalsCase& c, std::ostream* os)
{
    *os << c.name;
}

// The operation of a sound record after an edit.
template <class Op, class Record>
std::function<std::unique_ptr<Operation>()> Edited(Record record, void (*edit)(Record&))
{
    return [record, edit] {
        Record p = record;
        edit(p);
        return std::make_unique<Op>(p);
    };
}

// An inside circle of diameter 1 at the origin, 0.5 deep in passes of 0.25.
auto Circle(void (*edit)(CircleParams&))
{
    CircleParams p;
    p.Dia = 1;
    p.Zdepth = -0.5;
    p.Zstep = 0.25;
    p.StepOver = 50;
    return Edited<opCircle>(p, edit);
}

auto Rectangle(void (*edit)(RectangleParams&))
{
    RectangleParams p;
    p.Length = 3;
    p.Width = 2;
    p.InOut = 1;
    p.Zdepth = -0.5;
    p.Zstep = 0.25;
    return Edited<opRectangle>(p, edit);
}

auto HoleList(void (*edit)(HoleListParams&))
{
    HoleListParams p;
    p.Depth = -0.5;
    p.Holes[0] = {1, 1, true};
    return Edited<opHoleList>(p, edit);
}

class SavedDecimals : public testing::TestWithParam<DecimalsCase> {
protected:
    JobSetup job;
    ToolRecord tool;

    SavedDecimals()
    {
        SetZStepStrategy("");
        job.Rapid = 1;
        job.Clear = 0.1;
        tool.ToolDia = GetParam().toolDia;
        tool.Feed = 9;
        tool.Plunge = 3;
    }
};

TEST_P(SavedDecimals, AreRefusedWhenTheRoundingWouldChangeTheJob)
{
    auto op = GetParam().make();
    EXPECT_EQ(op->Validate(job, &tool), GetParam().message);
    if (!GetParam().message.empty()) return;
    // Accepted: the job file gives back an operation, job and tool that pass as well.
    auto back = CreateOperationFromJobLine(std::to_string(op->Type()) + "|1|" + op->GetJobLine());
    ASSERT_NE(back, nullptr);
    const ToolRecord savedTool = RecordChecks::AsSaved(tool);
    EXPECT_EQ(back->Validate(RecordChecks::AsSaved(job), &savedTool), "");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SavedDecimals,
    testing::Values(
        DecimalsCase{"four_decimals_are_kept", Circle([](CircleParams& p) { p.Xorign = 0.0001; }), 0.25, ""},
        DecimalsCase{"a_fifth_decimal_that_changes_nothing", Circle([](CircleParams& p) { p.Xorign = 0.12345; }), 0.25,
                     ""},
        DecimalsCase{"a_rotation_saved_as_none", Rectangle([](RectangleParams& p) { p.RotAngle = 0.00004; }), 0.25,
                     "RotAngle must have at most 4 decimals"},
        DecimalsCase{"a_negative_rotation_saved_as_none", Rectangle([](RectangleParams& p) { p.RotAngle = -0.00004; }),
                     0.25, "RotAngle must have at most 4 decimals"},
        DecimalsCase{"a_depth_saved_as_the_top", Circle([](CircleParams& p) { p.Zdepth = -0.00004; }), 0.25,
                     "Zdepth must have at most 4 decimals"},
        DecimalsCase{"a_depth_saved_onto_the_top", Circle([](CircleParams& p) { p.Ztop = 0.5; p.Zdepth = 0.49996; }),
                     0.25, "Zdepth must have at most 4 decimals"},
        DecimalsCase{"a_step_over_saved_as_one", Circle([](CircleParams& p) { p.InOut = 3; p.StepOver = 1.00004; }),
                     0.25, "StepOver must have at most 4 decimals"},
        DecimalsCase{"a_circle_saved_as_wide_as_the_tool", Circle([](CircleParams& p) { p.Dia = 0.25004; }), 0.25,
                     "Dia must have at most 4 decimals"},
        DecimalsCase{"a_tool_saved_as_wide_as_the_circle", Circle([](CircleParams& p) { p.Dia = 0.25; }), 0.24996,
                     "ToolDia must have at most 4 decimals"},
        DecimalsCase{"an_unused_hole_entry_is_not_looked_at",
                     HoleList([](HoleListParams& p) { p.Holes[5] = {0.00004, 1e300, false}; }), 0.25, ""},
        DecimalsCase{"a_used_hole_entry_is", HoleList([](HoleListParams& p) { p.Holes[5] = {0.00004, 2, true}; }),
                     0.25, "X must have at most 4 decimals"}),
    [](const testing::TestParamInfo<DecimalsCase>& info) { return std::string(info.param.name); });

// Equal passes write their step back into the record: 1 deep in steps of 0.4 cuts three passes
// of 1/3, saved as 0.3333. Read back, the job cuts the same three passes, not four of 0.25.
class EqualPassesSaved : public EmitterTest {
protected:
    void SetUp() override
    {
        EmitterTest::SetUp();
        SetZStepStrategy("Equal ");
    }
    void TearDown() override { SetZStepStrategy(""); }
};

TEST_F(EqualPassesSaved, WriteTheSameProgramAfterASaveAndReopen)
{
    for (const char* line : {"5|1|CIRCLE|0|0|2|0|0|0|-1|0.4|0|50", "7|1|CIRCLEPOCKET|0|0|2|0|0|-1|0.4|50",
                             "3|1|KEYWAYSLOT|0|0|1|0|0.5|0|0|-1|0.4", "17|1|SPLINE|0|1|0.5|2|0|-1|0.4"}) {
        SCOPED_TRACE(line);
        auto op = Read(line);
        ASSERT_NE(op, nullptr);
        op->GenerateGCode(job, tool);
        const std::string program = op->GetGcodeText();
        const std::string saved = op->GetJobLine();
        EXPECT_NE(saved.find("|0.3333"), std::string::npos) << saved;

        auto reopened = Read(std::to_string(op->Type()) + "|1|" + saved);
        ASSERT_NE(reopened, nullptr);
        reopened->GenerateGCode(job, tool);
        EXPECT_EQ(reopened->GetGcodeText(), program);
        EXPECT_EQ(reopened->GetJobLine(), saved);
    }
}

TEST(SavedDecimalsRule, ValuesAsTheJobFileGivesThemBack)
{
    EXPECT_EQ(RecordChecks::AsSaved(2.00004), 2.0);
    EXPECT_EQ(RecordChecks::AsSaved(0.00004), 0.0);
    EXPECT_EQ(RecordChecks::AsSaved(0.00006), 0.0001);
    EXPECT_EQ(RecordChecks::AsSaved(-1.5), -1.5);
    CircleParams p;
    p.Xorign = 0.12344;
    p.Yorign = 0.12346;
    const CircleParams one = RecordChecks::AsSaved(p, 1);
    EXPECT_EQ(one.Xorign, 0.12344);
    EXPECT_EQ(one.Yorign, 0.1235);
    const CircleParams all = RecordChecks::AsSaved(p);
    EXPECT_EQ(all.Xorign, 0.1234);
    EXPECT_EQ(all.Yorign, 0.1235);
}

}  // namespace
