/*
 * Checks how an operation is written to and read from one bar-separated job-file line, and how it
 * answers validation and G-code requests. The round-trip tests start from a sample job, let
 * GetJobLine write the tag and values, put a type number and an enabled flag in front, and pass
 * the result to CreateOperationFromJobLine, which gives null for a line it does not accept. The
 * record read back is reached through GetData and compared field by field. Later tests cover the
 * heights, the enabled state, cloning and the table of operation types.
 */
#include "operations/records/opJobSettings.h"

#include "operations/base/JobLine.h"
#include "operations/records/DepthChecks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string_view>

namespace {

// The values cover the special cases of the line: CustomCode has a line break to escape, Strategy
// ends in a blank that must survive, MaxFeed has more than four decimals and MaxPlunge is
// negative.
JobSetup SampleJob()
{
    JobSetup j;
    j.FileName = "/home/u/part.tap";
    j.Material = "Aluminum";
    j.MatNum = 2;
    j.SfmHss = 250;
    j.SfmHssTin = 300.5;
    j.SfmCarbide = 800;
    j.SfmCarbideTin = 1000.25;
    j.FeedFactor = 0.8;
    j.PlungeFactor = 0.5;
    j.CustomCode = "G40\r\nG49";
    j.Units = 1;
    j.Strategy = "Equal ";
    j.UseGcodeComments = true;
    j.Rapid = 1;
    j.Clear = 0.1;
    j.ToolTableName = "DefaultMM.wtl";
    j.MaxRPM = 24000;
    j.MaxFeed = 2.00004;
    j.MaxPlunge = -3;
    return j;
}

TEST(JobLine, JobSettingsLineHoldsTheValuesInOrder)
{
    opJobSettings op(SampleJob());
    // Values are found by position, so a changed order here would misread job files that were
    // saved before.
    EXPECT_EQ(op.GetJobLine(),
              "Job|/home/u/part.tap|Aluminum|2|250.0000|300.5000|800.0000|1000.2500|G40~`G49|1|Equal |1|"
              "1.0000|0.1000|DefaultMM.wtl|24000.0000|2.0000|-3.0000");
}

TEST(JobLine, RoundTripKeepsEveryStoredFieldCutToFourDecimals)
{
    opJobSettings op(SampleJob());
    // GetJobLine begins at the tag, so the type number and the enabled flag are put in front to
    // make a complete line.
    auto back = CreateOperationFromJobLine("1|1|" + op.GetJobLine());
    ASSERT_NE(back, nullptr);
    // The cast of GetData below is not checked at run time, so the type has to be right before the
    // record is read.
    ASSERT_EQ(back->Type(), 1);
    const auto& r = *static_cast<JobSetup*>(back->GetData());
    const auto w = SampleJob();
    EXPECT_EQ(r.FileName, w.FileName);
    EXPECT_EQ(r.Material, w.Material);
    EXPECT_EQ(r.MatNum, 2);
    EXPECT_EQ(r.SfmHssTin, 300.5);
    EXPECT_EQ(r.SfmCarbideTin, 1000.25);
    EXPECT_EQ(r.CustomCode, "G40\r\nG49");
    EXPECT_EQ(r.Units, 1);
    EXPECT_EQ(r.Strategy, "Equal ");
    EXPECT_TRUE(r.UseGcodeComments);
    EXPECT_EQ(r.Clear, 0.1);
    EXPECT_EQ(r.ToolTableName, w.ToolTableName);
    EXPECT_EQ(r.MaxFeed, 2.0);  // written from 2.00004
    EXPECT_EQ(r.MaxPlunge, -3);
    // Not part of the line: the reader leaves the defaults of a new record.
    EXPECT_EQ(r.FeedFactor, JobSetup{}.FeedFactor);
    EXPECT_EQ(r.PlungeFactor, JobSetup{}.PlungeFactor);
    // Rounding happens once: 2.00004 is written as 2.0000, read as 2.0 and written as 2.0000
    // again, so a second save changes nothing.
    EXPECT_EQ(back->GetJobLine(), op.GetJobLine());
}

struct FactoryCase {
    const char* line;
    bool made;
    // Compared when an operation is made; rows with made false ignore it.
    bool enabled;
};

// GoogleTest finds this overload through the type's namespace, so it has to stay beside
// FactoryCase.
void PrintTo(const FactoryCase& c, std::ostream* os)
{
    *os << c.line;
}

class JobLineFactory : public testing::TestWithParam<FactoryCase> {};

TEST_P(JobLineFactory, TypeEnabledAndTagDecideTheOperation)
{
    const auto& c = GetParam();
    auto op = CreateOperationFromJobLine(c.line);
    ASSERT_EQ(op != nullptr, c.made) << c.line;
    if (op) {
        EXPECT_EQ(op->IsEnabled(), c.enabled) << c.line;
    }
}

// The tokens are type, enabled flag and tag. Among these rows a flag of 0 alone disables: 2, -1
// and x leave the operation enabled, unlike a bool value inside the record, where -1 is false. A
// type outside the table, or a tag that is missing or does not fit the type, gives null.
INSTANTIATE_TEST_SUITE_P(
    Lines, JobLineFactory,
    testing::Values(FactoryCase{"1|1|Job|a|b|3", true, true}, FactoryCase{"1|0|Job|a", true, false},
                    FactoryCase{"1|2|Job", true, true}, FactoryCase{"1|-1|Job", true, true},
                    FactoryCase{"1|x|Job", true, true},        // no number: stays enabled
                    FactoryCase{"", false, false}, FactoryCase{"0|1|Job", false, false},
                    FactoryCase{"23|1|Job", false, false}, FactoryCase{"-1|1|Job", false, false},
                    FactoryCase{"abc|1|Job", false, false}, FactoryCase{"1", false, false},
                    FactoryCase{"1|1|job", false, false},      // tags compare with case
                    FactoryCase{"1|1|TOOL|0|3", false, false}, // tag of another class
                    FactoryCase{"1|1", false, false}));

TEST(JobLine, MissingAndNonNumericTokensKeepTheFieldsOfANewRecord)
{
    // By position, abc goes to MatNum, the empty token to SfmHss and 1e999, too large for a
    // double, to SfmHssTin; all three keep their defaults. A number followed by letters counts up
    // to the letters, so 3.5mm gives 3.5. The line ends after SfmCarbideTin, which leaves
    // CustomCode and Units without a token.
    auto op = CreateOperationFromJobLine("1|1|Job|f.tap|Steel|abc||1e999|3.5mm|12abc");
    ASSERT_NE(op, nullptr);
    const auto& r = *static_cast<JobSetup*>(op->GetData());
    const JobSetup fresh;
    EXPECT_EQ(r.FileName, "f.tap");
    EXPECT_EQ(r.MatNum, fresh.MatNum);
    EXPECT_EQ(r.SfmHss, fresh.SfmHss);
    EXPECT_EQ(r.SfmHssTin, fresh.SfmHssTin);
    EXPECT_EQ(r.SfmCarbide, 3.5);
    EXPECT_EQ(r.SfmCarbideTin, 12);
    EXPECT_EQ(r.CustomCode, "");  // text without a token is empty
    EXPECT_EQ(r.Units, fresh.Units);
}

TEST(JobLine, BoolTokensAreTrueOnlyAboveZero)
{
    // The first pair fixes the element type of the list, which lets the others be plain braces.
    for (auto [token, expected] : {std::pair{"2", true}, {"1", true}, {"0", false}, {"-1", false}}) {
        JobSetup j;
        // The flag starts opposite to the expected result, so a replacement that hit the wrong
        // field would make the test fail.
        j.UseGcodeComments = !expected;
        opJobSettings op(j);
        std::string line = op.GetJobLine();
        // Replace the 11th value (the comment flag).
        auto fields = JobLine::Split(line);
        std::string rebuilt = "1|1";
        // Index 0 is the tag, so index 11 is the 11th value; a value added ahead of the flag would
        // change this number.
        for (size_t i = 0; i < fields.size(); ++i) rebuilt += "|" + std::string(i == 11 ? token : fields[i]);
        auto back = CreateOperationFromJobLine(rebuilt);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(static_cast<JobSetup*>(back->GetData())->UseGcodeComments, expected) << token;
    }
}

// Each character is mapped by itself, a carriage return to ~ and a line feed to `, so a lone line
// feed gives a lone ` and comes back as one.
TEST(JobLine, EscapeTextMapsLineBreaksBothWays)
{
    EXPECT_EQ(JobLine::EscapeText("a\r\nb"), "a~`b");
    EXPECT_EQ(JobLine::UnescapeText("a~`b"), "a\r\nb");
    EXPECT_EQ(JobLine::EscapeText("G0 X1\nG0 X2"), "G0 X1`G0 X2");
    EXPECT_EQ(JobLine::UnescapeText("x`y~"), "x\ny\r");
    EXPECT_EQ(JobLine::FormatDouble(1.5), "1.5000");
    EXPECT_EQ(JobLine::FormatDouble(-0.1), "-0.1000");
    EXPECT_EQ(JobLine::FormatInt(-7), "-7");
    EXPECT_EQ(JobLine::FormatBool(true), "1");
}

TEST(JobLine, TextWithABarIsRefusedSoTheLineNeverShifts)
{
    JobSetup j = SampleJob();
    // Written as it is, this bar would split Material into two tokens, put C360 into MatNum and
    // move each later value one place on.
    j.Material = "Brass|C360";
    opJobSettings op(j);
    EXPECT_EQ(op.Validate(j, nullptr), kBarInTextMessage);
    op.SetEnabled(false);
    EXPECT_EQ(op.Validate(j, nullptr), "");
}

TEST(Operation, ValidationAndEnabledState)
{
    JobSetup j = SampleJob();
    // Here -1 means that no material is selected, while 0 further down is a valid choice.
    j.MatNum = -1;
    opJobSettings op(j);
    EXPECT_EQ(op.Validate(j, nullptr), "You must select a material");
    j.MatNum = 0;
    opJobSettings zero(j);
    EXPECT_EQ(zero.Validate(j, nullptr), "");
    op.SetEnabled(false);
    EXPECT_EQ(op.Validate(j, nullptr), "");
}

// The rapid height is an absolute Z; the clearance height is measured from each operation's top
// of work, where its descents by rapid stop. The operations refuse a rapid plane at or under their
// own clearance plane, and a clearance plane under their top, where a descent by rapid would
// plunge into the stock; the job settings alone cannot tell, and accept both heights.
TEST(Operation, TheRapidHeightMustStandAboveEachOperationsClearancePlaneAboveTheTop)
{
    // The default-constructed view is empty and so equals the empty string that Validate returns
    // when it has no objection.
    constexpr std::string_view accepted, underRapid = kRapidNotAboveClearanceMessage,
                                         underTop = kNegativeClearanceMessage;
    // A row is accepted when clear is not negative and rapid is greater than top + clear. With
    // rapid 1 and clear 2, a top of -1 puts the clearance plane at exactly 1 and is refused, while
    // -1.0001 puts it at 0.9999 and passes.
    const struct {
        double rapid, clear, top;
        std::string_view refusal;
    } cases[] = {
        {1, 0.1, 0, accepted},         {0.1, 0.1, 0, underRapid}, {0, 0, 0, underRapid},
        {0.05, 0.1, 0, underRapid},    {1, 2, -10, accepted},     {1, 2, -1, underRapid},
        {1, 2, -1.0001, accepted},     {-1, 0.2, -1.5, accepted}, {-1, -2, -1.5, underTop},
        {1, -0.0001, 0, underTop},     {5, -1, 0, underTop},      {1, 0, 0, accepted},
    };
    auto f = [](double v) { return JobLine::FormatDouble(v); };
    for (const auto& c : cases) {
        JobSetup j = SampleJob();
        j.Rapid = c.rapid;
        j.Clear = c.clear;
        EXPECT_EQ(opJobSettings(j).Validate(j, nullptr), "");
        ToolRecord tool;
        tool.ToolDia = 0.25;
        // The depth lies 0.5 under the top in each case, so a check that the finish is below the
        // start cannot hide the message under test.
        const std::string top = f(c.top), depth = f(c.top - 0.5);
        const std::string z = top + "|" + depth + "|0.1";
        const std::string font = DEVIZEV_RESOURCES_DIR "/Fonts/default.chr";
        // HOLECIRCLE has its top last and ENGRAVE has no step, so these two spell out their
        // heights instead of using z.
        for (const std::string& line :
             {"5|1|CIRCLE|0|0|2|0|0|" + z + "|0|50", "7|1|CIRCLEPOCKET|0|0|2|0|" + z + "|50",
              "3|1|KEYWAYSLOT|0|0|1|0|0.5|0|" + z, "4|1|ARCSLOT|0|0|10|0.5|0|90|" + z, "17|1|SPLINE|0|1|0.5|2|" + z,
              "16|1|LINK|0|0|3|1|1|0.75|1|" + z, "12|1|HOLECIRCLE|0|0|4|2|0|" + depth + "|0.1|0|0|" + top,
              "6|1|RECTANGLE|0|0|4|2|0|0|0|1|" + z + "|0|50", "21|1|POLYGON|0|0|3|0|6|0|0|0|" + z + "|1|50",
              "18|1|SURFACE|4|2|0|0|0|" + z + "|50|0",
              "9|1|ENGRAVE|0|0|1|A|" + top + "|" + depth + "|" + font + "|0"}) {
            auto op = CreateOperationFromJobLine(line);
            ASSERT_NE(op, nullptr) << line;
            EXPECT_EQ(op->Validate(j, &tool), c.refusal)
                << line << ": rapid " << c.rapid << ", clearance " << c.clear;
        }
    }
}

TEST(Operation, DisabledTextIsHiddenAndClonesStartEnabledAndEmpty)
{
    JobSetup j = SampleJob();
    opJobSettings op(j);
    ToolRecord tool;
    op.GenerateGCode(j, tool);
    EXPECT_FALSE(op.GetGcodeText().empty());
    op.SetEnabled(false);
    EXPECT_EQ(op.GetGcodeText(), "");
    op.GenerateGCode(j, tool);  // disabled: nothing happens
    // Cloned while op is disabled, so the checks below show that the disabled state is not carried
    // over but the values are.
    auto copy = op.Clone();
    EXPECT_TRUE(copy->IsEnabled());
    EXPECT_EQ(copy->GetGcodeText(), "");
    EXPECT_EQ(copy->GetJobLine(), op.GetJobLine());
    // A shared record would let an edit to the copy change the original.
    EXPECT_NE(copy->GetData(), op.GetData());
}

TEST(OperationTypes, TableNamesEveryClass)
{
    EXPECT_EQ(FindOperationType(0), nullptr);
    EXPECT_EQ(FindOperationType(23), nullptr);
    // Tags are matched exactly when a line is read, so their spelling has to stay as the table has
    // it.
    EXPECT_EQ(FindOperationType(15)->tag, "HOLERCTANGLE");
    EXPECT_EQ(FindOperationType(11)->caption, "Thread Dizi");
    EXPECT_EQ(FindOperationType(19)->tag, "UserGCode");
    for (int t = kFirstOperationType; t <= kLastOperationType; ++t) EXPECT_EQ(FindOperationType(t)->type, t);
}

// A tap has no cutting side: every operation that mills refuses it before any other check, so
// that job files and reopened jobs are covered too; the others decide for themselves.
TEST(OperationTypes, EveryOperationThatMillsRefusesATapAndNoOtherDoes)
{
    // Listed apart from the table's mills flag, so a new milling type has to be entered in both.
    const std::set<int> mills = {3, 4, 5, 6, 7, 8, 9, 10, 11, 16, 17, 18, 21, 22};
    // Each type gets this many zeros; a shorter record such as JobSetup is still created despite
    // the surplus.
    constexpr int kPolylineValues = 129;
    ToolRecord tap;
    tap.ToolType = 1;
    for (int t = kFirstOperationType; t <= kLastOperationType; ++t) {
        std::string line = std::to_string(t) + "|1|" + std::string(FindOperationType(t)->tag);
        for (int i = 0; i < kPolylineValues; ++i) line += "|0";
        auto op = CreateOperationFromJobLine(line);
        ASSERT_NE(op, nullptr) << line;
        EXPECT_EQ(FindOperationType(t)->mills, mills.contains(t)) << t;
        // A record of zeros can fail other checks too, such as a polygon without sides, so the tap
        // message shows that the tap check comes first. The other types may refuse the record for
        // a different reason.
        if (mills.contains(t))
            EXPECT_EQ(op->Validate(SampleJob(), &tap), kTapCannotMillMessage) << t;
        else
            EXPECT_NE(op->Validate(SampleJob(), &tap), kTapCannotMillMessage) << t;
    }
}

}  // namespace
